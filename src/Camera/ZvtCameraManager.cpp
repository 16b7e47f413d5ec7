/*
 * Keeps the camera list of one vehicle, with the simulated camera standing in while no other is
 * listed. _addCamera puts cameras in, and a periodic check takes them out once their registry
 * entry has been silent for too long. _cameras and _cameraLabels must match index by index, and
 * _currentCameraIndex points into both; through it the joystick's zoom, photo, video and stream
 * commands find their camera. Registry entries and managers also sign up in a shared set of
 * addresses, so a pointer can be tested for life without being dereferenced.
 */
#include "ZvtCameraManager.h"

#include "CameraMetaData.h"
#include "MavlinkCameraControl.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SimulatedCameraControl.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"
#include "ZvtVehicleHooks.h"
#include "ZvtVideoStreamInfo.h"

#include <QtCore/QSet>
#include <QtQml/QQmlEngine>
#include <QtQml/QtQml>

#include <memory>
#include <vector>

ZVT_LOGGING_CATEGORY(ZvtCameraManagerLog, "zvt.camera.zvtcameramanager")

namespace {

// Addresses of the registry entries and managers that exist now. They are compared and never
// dereferenced, which lets isLive() and _isLiveManager() take a pointer whose object may be gone.
// Constructors insert and destructors remove.
QSet<const void *> &liveObjects()
{
    static QSet<const void *> s_live;
    return s_live;
}

} // namespace

// ---- Registry entry

ZvtCameraManager::CameraStruct::CameraStruct(QObject *parent, uint8_t compID_, Vehicle *vehicle_)
    : QObject(parent)
    , compID(compID_)
    , vehicle(vehicle_)
    , backoffTimer(this)
{
    // Started at construction, so elapsed() is valid even before the first call of heard().
    lastHeartbeat.start();
    backoffTimer.setSingleShot(true);
    liveObjects().insert(this);
}

ZvtCameraManager::CameraStruct::~CameraStruct()
{
    liveObjects().remove(this);
}

// Both measures of silence start over together: the time since the last heartbeat and the sum that
// _checkForLostCameras builds up.
void ZvtCameraManager::CameraStruct::heard()
{
    lastHeartbeat.start();
    silentMs = 0;
}

bool ZvtCameraManager::CameraStruct::isLive(const CameraStruct *entry)
{
    return liveObjects().contains(entry);
}

bool ZvtCameraManager::_isLiveManager(const ZvtCameraManager *manager)
{
    return liveObjects().contains(manager);
}

// The integer division doubles the delay on every second retry: counts 0 and 1 give 1000 ms, 2 and
// 3 give 2000 ms, 4 and 5 give 4000 ms. The count must not be negative, and above 43 the product
// no longer fits a 32-bit int.
int ZvtCameraManager::retryDelayMs(int retryCount)
{
    return (1 << (retryCount / 2)) * 1000;
}

// ---- Construction

ZvtCameraManager::ZvtCameraManager(Vehicle *vehicle)
    : _vehicle(vehicle)
    , _cameras(new QmlObjectListModel(this))
{
    liveObjects().insert(this);
    _simulatedCameraControl = new SimulatedCameraControl(vehicle, this);
    qCDebug(ZvtCameraManagerLog) << "ZvtCameraManager Created";
    (void)qRegisterMetaType<CameraMetaData *>("CameraMetaData");
    // Keeps the QML engine's garbage collector from deleting objects whose lifetime is managed
    // here.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(_simulatedCameraControl, QQmlEngine::CppOwnership);
    _addCamera(_simulatedCameraControl);

    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::parameterReadyVehicleAvailableChanged, this,
                  &ZvtCameraManager::_vehicleReady);
    if (_vehicle) {
        (void)connect(_vehicle, &Vehicle::mavlinkMessageReceived, this, &ZvtCameraManager::_mavlinkMessageReceived);
    }
    (void)connect(&_camerasLostHeartbeatTimer, &QTimer::timeout, this, &ZvtCameraManager::_checkForLostCameras);
    // The step clocks run from now, so a joystick step that comes right after construction is
    // dropped like one that follows another too closely.
    _lastZoomChange.start();
    _lastCameraChange.start();
    _camerasLostHeartbeatTimer.setSingleShot(false);
    _camerasLostHeartbeatTimer.start(ZvtTimerScale::ms(lostCheckIntervalMs));
    // Measures the real time between two checks, which can be longer than the timer's period.
    _lostCheckClock.start();
    _waitCameraInfoTimer.setSingleShot(true);
    (void)connect(&_waitCameraInfoTimer, &QTimer::timeout, this, &ZvtCameraManager::_waitCameraInfoTimeout);
}

ZvtCameraManager::~ZvtCameraManager()
{
    // Signs off first, so that _isLiveManager() already answers false while the entries are torn
    // down.
    liveObjects().remove(this);
    for (CameraStruct *entry : std::as_const(_cameraInfoRequest)) {
        if (entry) {
            entry->backoffTimer.stop();
            (void)entry->backoffTimer.disconnect();
            delete entry;
        }
    }
    _cameraInfoRequest.clear();
    _camerasLostHeartbeatTimer.stop();
}

void ZvtCameraManager::registerQmlTypes()
{
    // Message QML reports when a script tries to create one of these types; instances come from
    // C++ alone.
    const QString reason = QStringLiteral("Reference only");
    (void)qmlRegisterUncreatableType<MavlinkCameraControl>("Zavolta.Vehicle", 1, 0, "MavlinkCameraControl", reason);
    (void)qmlRegisterUncreatableType<ZvtCameraManager>("Zavolta.Vehicle", 1, 0, "ZvtCameraManager", reason);
    (void)qmlRegisterUncreatableType<ZvtVideoStreamInfo>("Zavolta.Vehicle", 1, 0, "ZvtVideoStreamInfo", reason);
}

// ---- The list

MavlinkCameraControl *ZvtCameraManager::findCamera(int id)
{
    for (int i = 0; i < _cameras->count(); i++) {
        QObject *object = _cameras->get(i);
        if (!object) {
            continue;
        }
        auto *camera = qobject_cast<MavlinkCameraControl *>(object);
        if (!camera) {
            qCCritical(ZvtCameraManagerLog) << "Null MavlinkCameraControl instance";
            continue;
        }
        if (camera->compId() == id) {
            return camera;
        }
    }
    return nullptr;
}

// Returns nullptr when the list is empty or the index lies past its end, so callers have to test
// the result.
MavlinkCameraControl *ZvtCameraManager::currentCameraInstance() const
{
    if (_currentCameraIndex < _cameras->count() && _cameras->count()) {
        return qobject_cast<MavlinkCameraControl *>(_cameras->get(_currentCameraIndex));
    }
    return nullptr;
}

// An index outside the list, or the current one, is ignored without a signal. Otherwise
// streamChanged follows as well, because the stream getters read from the current camera.
void ZvtCameraManager::setCurrentCamera(int index)
{
    if (index == _currentCameraIndex || index < 0 || index >= _cameras->count()) {
        return;
    }
    _currentCameraIndex = index;
    emit currentCameraChanged();
    emit streamChanged();
}

ZvtVideoStreamInfo *ZvtCameraManager::currentStreamInstance() const
{
    MavlinkCameraControl *camera = currentCameraInstance();
    return camera ? camera->currentStreamInstance() : nullptr;
}

ZvtVideoStreamInfo *ZvtCameraManager::thermalStreamInstance() const
{
    MavlinkCameraControl *camera = currentCameraInstance();
    return camera ? camera->thermalStreamInstance() : nullptr;
}

void ZvtCameraManager::_setCurrentZoomLevel(int level)
{
    if (level != _currentZoomLevel) {
        _currentZoomLevel = level;
        emit currentZoomLevelChanged();
    }
}

QVariantList ZvtCameraManager::staticCameraList() const
{
    // The entries live for the whole run and are freed at its exit.
    static std::vector<std::unique_ptr<CameraMetaData>> owned;
    // Parsed once, on the first call. The list holds bare pointers; the vector declared before it
    // owns the objects and is destroyed after it.
    static const QVariantList cameras = []() {
        QVariantList list;
        for (CameraMetaData *camera : CameraMetaData::parseCameraMetaData(QStringLiteral(":/json/CameraMetaData.json"))) {
            owned.emplace_back(camera);
            list.append(QVariant::fromValue(camera));
        }
        return list;
    }();
    return cameras;
}

// Appends the camera and its label, then retires the simulated camera. From [simulated], adding A
// gives [simulated, A] and then [A]. From [A], adding B leaves [A, B], since the first entry is
// not the simulated one.
void ZvtCameraManager::_addCamera(MavlinkCameraControl *camera)
{
    QQmlEngine::setObjectOwnership(camera, QQmlEngine::CppOwnership);
    _cameras->append(camera);
    _cameraLabels.append(camera->modelName());
    emit camerasChanged();
    emit cameraLabelsChanged();

    if (_cameras->count() == 2 && _cameras->get(0) == _simulatedCameraControl) {
        (void)_cameras->removeAt(0);
        _cameraLabels.removeAt(0);
        emit camerasChanged();
        emit cameraLabelsChanged();
        // The index stays the same, but the camera at that place is now another one.
        emit currentCameraChanged();
    }
}

void ZvtCameraManager::_checkForLostCameras()
{
    const qint64 silentMs = ZvtTimerScale::ms(static_cast<qint64>(silentTimeoutMs));
    // Silence is the time the station listened: a check that comes late, when the station itself was held up and
    // what its link received meanwhile may not be read yet, adds no more than two of its periods.
    const qint64 step = qMin(_lostCheckClock.restart(), 2 * ZvtTimerScale::ms(static_cast<qint64>(lostCheckIntervalMs)));
    // Keys are gathered first and removed in a second loop, because take() would invalidate the
    // iterator of this one.
    QStringList lost;
    for (auto it = _cameraInfoRequest.cbegin(); it != _cameraInfoRequest.cend(); ++it) {
        CameraStruct *entry = it.value();
        // Silence is counted only for entries whose camera information has arrived.
        if (!entry || !entry->infoReceived) {
            continue;
        }
        // The sum may not exceed the real time since the last heartbeat. If that came half a
        // period before this check, silentMs is 0 and the step a whole period, and the bound
        // leaves half a period.
        entry->silentMs = qMin(entry->silentMs + step, entry->lastHeartbeat.elapsed());
        if (entry->silentMs > silentMs) {
            lost.append(it.key());
        }
    }

    bool removed = false;
    for (const QString &key : std::as_const(lost)) {
        // The entry leaves the registry and is deleted even when no listed camera has its
        // component id.
        CameraStruct *entry = _cameraInfoRequest.take(key);
        MavlinkCameraControl *camera = findCamera(entry->compID);
        const int index = camera ? _cameras->indexOf(camera) : -1;
        if (index >= 0) {
            qCDebug(ZvtCameraManagerLog) << "Removing lost camera" << camera->modelName();
            // The label goes with the same index as the camera, or the labels behind it would name
            // the wrong cameras.
            _cameraLabels.removeAt(index);
            (void)_cameras->removeAt(index);
            // Deleted from the event loop, so code still running with this pointer can finish
            // first.
            camera->deleteLater();
            removed = true;
        }
        delete entry;
    }

    if (!removed) {
        return;
    }
    // The simulated camera was only taken off the list, not deleted, so it can be put back here.
    if (_cameras->count() == 0) {
        _addCamera(_simulatedCameraControl);
    }
    emit cameraLabelsChanged();
    emit camerasChanged();
    // The current camera may be gone even where its index stays: the screens take the one now current.
    _currentCameraIndex = 0;
    emit currentCameraChanged();
    emit streamChanged();
}

// ---- Vehicle ready and joystick

void ZvtCameraManager::_vehicleReady(bool ready)
{
    qCDebug(ZvtCameraManagerLog) << "_vehicleReady(" << ready << ")";
    if (!ready) {
        return;
    }
    // Each time the vehicle becomes ready the count of information requests starts again from
    // zero.
    _apmInfoRequests = 0;
    // The joystick is wired up only when this manager's vehicle is the active one; the information
    // request below goes out in either case.
    if (_vehicle && MultiVehicleManager::instance()->activeVehicle() == _vehicle) {
        if (QObject *joysticks = ZvtVehicleHooks::instance()->joystickManager()) {
            _activeJoystickChanged(nullptr);
            (void)connect(joysticks, SIGNAL(activeJoystickChanged(Joystick*)), this,
                          SLOT(_activeJoystickChanged(Joystick*)), Qt::UniqueConnection);
        }
    }
    _requestAPMCameraInfo();
}

void ZvtCameraManager::_activeJoystickChanged(Joystick * /*joystick*/)
{
    qCDebug(ZvtCameraManagerLog) << "Joystick changed";
    // Without this the previous joystick would go on steering the cameras alongside the new one.
    if (_activeJoystick) {
        (void)disconnect(_activeJoystick, nullptr, this, nullptr);
    }
    // The argument is the manager's active joystick; the layer below knows it only as a QObject.
    QObject *joysticks = ZvtVehicleHooks::instance()->joystickManager();
    _activeJoystick = joysticks ? joysticks->property("activeJoystick").value<QObject *>() : nullptr;
    if (!_activeJoystick) {
        return;
    }
    (void)connect(_activeJoystick, SIGNAL(stepZoom(int)), this, SLOT(_stepZoom(int)));
    (void)connect(_activeJoystick, SIGNAL(startContinuousZoom(int)), this, SLOT(_startZoom(int)));
    (void)connect(_activeJoystick, SIGNAL(stopContinuousZoom()), this, SLOT(_stopZoom()));
    (void)connect(_activeJoystick, SIGNAL(stepCamera(int)), this, SLOT(_stepCamera(int)));
    (void)connect(_activeJoystick, SIGNAL(stepStream(int)), this, SLOT(_stepStream(int)));
    (void)connect(_activeJoystick, SIGNAL(triggerCamera()), this, SLOT(_triggerCamera()));
    (void)connect(_activeJoystick, SIGNAL(startVideoRecord()), this, SLOT(_startVideoRecording()));
    (void)connect(_activeJoystick, SIGNAL(stopVideoRecord()), this, SLOT(_stopVideoRecording()));
    (void)connect(_activeJoystick, SIGNAL(toggleVideoRecord()), this, SLOT(_toggleVideoRecording()));
}

// Steps that come too soon after the last accepted one are dropped, not queued. The clock restarts
// even when there is no current camera.
void ZvtCameraManager::_stepZoom(int direction)
{
    if (_lastZoomChange.elapsed() <= zoomStepMinMs) {
        return;
    }
    _lastZoomChange.start();
    qCDebug(ZvtCameraManagerLog) << "Step Camera Zoom" << direction;
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        camera->stepZoom(direction);
    }
}

void ZvtCameraManager::_startZoom(int direction)
{
    qCDebug(ZvtCameraManagerLog) << "Start Camera Zoom" << direction;
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        camera->startZoom(direction);
    }
}

void ZvtCameraManager::_stopZoom()
{
    qCDebug(ZvtCameraManagerLog) << "Stop Camera Zoom";
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        camera->stopZoom();
    }
}

// Steps past either end wrap around: with three cameras, +1 from index 2 gives 0 and -1 from index
// 0 gives 2. A lone camera wraps to itself, which setCurrentCamera ignores, as it does the index
// that results from an empty list.
void ZvtCameraManager::_stepCamera(int direction)
{
    if (_lastCameraChange.elapsed() <= cameraStepMinMs) {
        return;
    }
    _lastCameraChange.start();
    qCDebug(ZvtCameraManagerLog) << "Step Camera" << direction;
    int camera = _currentCameraIndex + direction;
    if (camera < 0) {
        camera = _cameras->count() - 1;
    } else if (camera >= _cameras->count()) {
        camera = 0;
    }
    setCurrentCamera(camera);
}

// Shares its clock with _stepCamera, so a stream step right after a camera step is dropped, and
// the other way round. The stream index wraps like the camera index.
void ZvtCameraManager::_stepStream(int direction)
{
    if (_lastCameraChange.elapsed() <= cameraStepMinMs) {
        return;
    }
    _lastCameraChange.start();
    MavlinkCameraControl *camera = currentCameraInstance();
    if (!camera) {
        return;
    }
    qCDebug(ZvtCameraManagerLog) << "Step Camera Stream" << direction;
    QmlObjectListModel *streams = camera->streams();
    if (!streams) {
        return;
    }
    int stream = camera->currentStream() + direction;
    if (stream < 0) {
        stream = streams->count() - 1;
    } else if (stream >= streams->count()) {
        stream = 0;
    }
    camera->setCurrentStream(stream);
}

// Here and in the recording slots below, a press without a current camera does nothing, and the
// camera's own answer to the command is discarded.
void ZvtCameraManager::_triggerCamera()
{
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        (void)camera->takePhoto();
    }
}

void ZvtCameraManager::_startVideoRecording()
{
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        (void)camera->startVideoRecording();
    }
}

void ZvtCameraManager::_stopVideoRecording()
{
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        (void)camera->stopVideoRecording();
    }
}

void ZvtCameraManager::_toggleVideoRecording()
{
    if (MavlinkCameraControl *camera = currentCameraInstance()) {
        (void)camera->toggleVideoRecording();
    }
}
