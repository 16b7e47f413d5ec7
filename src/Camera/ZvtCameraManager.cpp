#include "ZvtCameraManager.h"

#include "CameraMetaData.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtVehicleHooks.h"

ZVT_LOGGING_CATEGORY(ZvtCameraManagerLog, "zvt.camera.zvtcameramanager")

ZvtCameraManager::ZvtCameraManager(Vehicle *vehicle)
    : QObject(vehicle)
{
    (void)qRegisterMetaType<CameraMetaData *>();
    if (QObject *joysticks = ZvtVehicleHooks::instance()->joystickManager()) {
        (void)connect(joysticks, SIGNAL(activeJoystickChanged(Joystick*)), this, SLOT(_activeJoystickChanged()));
        _activeJoystickChanged();
    }
}

void ZvtCameraManager::_activeJoystickChanged()
{
    qCDebug(ZvtCameraManagerLog) << "Joystick changed";
    if (_activeJoystick) {
        (void)disconnect(_activeJoystick, nullptr, this, nullptr);
    }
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

void ZvtCameraManager::_stepZoom(int direction)
{
    qCDebug(ZvtCameraManagerLog) << "Step zoom" << direction << "without a camera";
}

void ZvtCameraManager::_startZoom(int direction)
{
    qCDebug(ZvtCameraManagerLog) << "Start zoom" << direction << "without a camera";
}

void ZvtCameraManager::_stopZoom()
{
    qCDebug(ZvtCameraManagerLog) << "Stop zoom without a camera";
}

void ZvtCameraManager::_stepCamera(int direction)
{
    qCDebug(ZvtCameraManagerLog) << "Step camera" << direction << "without a camera";
}

void ZvtCameraManager::_stepStream(int direction)
{
    qCDebug(ZvtCameraManagerLog) << "Step stream" << direction << "without a camera";
}

void ZvtCameraManager::_triggerCamera()
{
    qCDebug(ZvtCameraManagerLog) << "Trigger without a camera";
}

void ZvtCameraManager::_startVideoRecording()
{
    qCDebug(ZvtCameraManagerLog) << "Start video recording without a camera";
}

void ZvtCameraManager::_stopVideoRecording()
{
    qCDebug(ZvtCameraManagerLog) << "Stop video recording without a camera";
}

void ZvtCameraManager::_toggleVideoRecording()
{
    qCDebug(ZvtCameraManagerLog) << "Toggle video recording without a camera";
}

ZvtCameraManager::~ZvtCameraManager() = default;

void ZvtCameraManager::registerQmlTypes()
{
}

QVariantList ZvtCameraManager::staticCameraList() const
{
    // The entries live for the whole run.
    static const QVariantList cameras = []() {
        QVariantList list;
        const QString path = QStringLiteral(":/json/CameraMetaData.json");
        for (CameraMetaData *camera : CameraMetaData::parseCameraMetaData(path)) {
            list.append(QVariant::fromValue(camera));
        }
        return list;
    }();
    return cameras;
}
