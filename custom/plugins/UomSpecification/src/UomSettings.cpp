/*
 * Keeps the identity data of one aircraft, decides whether it is complete and turns the result
 * into a status message. Values arrive through the setters, either directly or from the database
 * manager's synchrodataFinished; the setter of a stored field takes over a changed value, hands it
 * to the manager under the vehicle's serial number and then signals. Signals of the required
 * fields lead to isValidChanged and from there to _updateMsg, which also runs when arming, flight,
 * module or worker state changes. Whether a module was found comes from the CAN monitor and
 * affects validity only under forced binding.
 */
#include "UomSettings.h"

#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "RidDataWorker.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"

#include <QtQml/QJSEngine>

#include <utility>

UomSettings::UomSettings(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
{
    // Keeps the QML engine from garbage-collecting this object once it has been handed to QML.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    _vehicleSerialNumber = vehicle ? vehicle->sn() : QString();
    // Runs before the connections below exist, so the first vehicle triggers no validity signal;
    // _updateMsg at the end of the constructor sets the first message.
    setVehicle(vehicle);

    // These are the inputs of isValid() apart from the module. Category and aircraft class are
    // left out because validity does not depend on them.
    for (auto changed : {&UomSettings::vehicleChanged, &UomSettings::snChanged, &UomSettings::uasModelChanged,
                         &UomSettings::uasIDChanged, &UomSettings::manufacturerIDChanged, &UomSettings::appIdChanged,
                         &UomSettings::appKeyChanged}) {
        (void)connect(this, changed, this, &UomSettings::isValidChanged);
    }
    (void)connect(this, &UomSettings::isValidChanged, this, &UomSettings::_updateMsg);
    (void)connect(this, &UomSettings::enabledChanged, this, &UomSettings::_updateMsg);

    if (DroneCan *droneCan = DroneCan::instance()) {
        (void)connect(droneCan, &DroneCan::ridMonitorAdded, this, &UomSettings::_onRidMonitorAdded);
        (void)connect(droneCan, &DroneCan::ridMonitorRemoved, this, &UomSettings::_onRidMonitorRemoved);
    }
    // Picks up a monitor that was added before this object connected to the signal. This can
    // already reach _updateMsg while there is no worker, hence the null checks on _worker there.
    _onRidMonitorAdded(vehicle);

    _worker = new RidDataWorker(this, this);
    (void)connect(_worker, &TimerWorkerInterface::lastErrorChanged, this, &UomSettings::_updateMsg);
    (void)connect(_worker, &TimerWorkerInterface::sendingChanged, this, &UomSettings::_updateMsg);

    UomSpecification *plugin = UomSpecification::instance();
    if (UomSpecificationSettings *settings = plugin ? plugin->settings() : nullptr) {
        (void)connect(settings, &UomSpecificationSettings::forceBindChanged, this, [this, settings]() {
            // Forced binding locks the serial number. Lifting it unlocks the field only if no
            // number is known and no module was found; otherwise the lock stays.
            if (settings->forceBind()) {
                setSnEditable(false);
            } else if (_sn.isEmpty() && !_isFindedTargetDevice) {
                setSnEditable(true);
            }
        });
    }
    // Written directly, without a signal, as the starting value.
    _snEditable = !_forceBind();
    _updateMsg();
}

UomSettings::~UomSettings()
{
    // From here on the manager can no longer deliver data to an object that is being destroyed.
    if (_dataBaseManager) {
        (void)disconnect(_dataBaseManager, nullptr, this, nullptr);
    }
    // The member is cleared first, so code reached while the worker is being deleted finds null
    // instead of a dying object. Deleting it here also means that it goes while the members of
    // this object still exist.
    RidDataWorker *worker = std::exchange(_worker, nullptr);
    (void)disconnect(worker, nullptr, this, nullptr);
    delete worker;
}

bool UomSettings::_forceBind() const
{
    UomSpecification *plugin = UomSpecification::instance();
    return plugin && plugin->settings() && plugin->settings()->forceBind();
}

QStringList UomSettings::availableCategorys() const
{
    // Translated at each call, so a fresh call follows a change of language.
    return {tr("Undeclared"), tr("Open"), tr("Specific"), tr("Certified")};
}

QStringList UomSettings::availableAircraftClasss() const
{
    return {tr("Micro"), tr("Light"), tr("Small"), tr("Middle"), tr("Large")};
}

bool UomSettings::markLengthValid(const QString &uasID)
{
    // Only a leading prefix is dropped, in any letter case: "UAS12345678" and "12345678" both
    // leave 8 characters and pass. UomMsgRidData::registrationMark, by contrast, removes every
    // occurrence.
    const QString mark = uasID.startsWith(QStringLiteral("uas"), Qt::CaseInsensitive) ? uasID.mid(3) : uasID;
    return mark.size() == 8;
}

bool UomSettings::isValid() const
{
    // _updateMsg tests the same list for its "Incomplete information" message; a new required
    // field belongs in both places and among the signals connected in the constructor.
    if (!_vehicle || _sn.isEmpty() || _uasModel.isEmpty() || _uasID.isEmpty() || _manufacturerID.isEmpty()
        || _appId.isEmpty() || _appKey.isEmpty()) {
        return false;
    }
    // With forced binding, complete data is not enough: the module must have been found as well.
    return _forceBind() ? _isFindedTargetDevice : true;
}

void UomSettings::setDataBaseManager(UomDataBaseManager *dataBaseManager)
{
    // Without this, a replaced manager would go on feeding its data into these settings.
    if (_dataBaseManager) {
        (void)disconnect(_dataBaseManager, nullptr, this, nullptr);
    }
    _dataBaseManager = dataBaseManager;
    if (dataBaseManager) {
        (void)connect(dataBaseManager, &UomDataBaseManager::synchrodataFinished, this, &UomSettings::_onSynchrodataFinished);
    }
}

void UomSettings::_onSynchrodataFinished(bool hasInfo, const UomDataBaseManager::InfoData &info)
{
    if (hasInfo) {
        // The first time only takes the stored values over; later ones (from the module) are written back.
        setSn(info.sn);
        setUasModel(info.uasModel);
        setUasID(info.uasId);
        setManufacturerID(info.uscCode);
        // Text that is not a number converts to 0; a number outside the enum's range becomes
        // Unknown rather than an invalid enum value.
        const int category = info.category.toInt();
        setCategory(category >= CategoryType_Undeclared && category <= CategoryType_Unknown ? CategoryType(category)
                                                                                              : CategoryType_Unknown);
        const int aircraftClass = info.aircraftClass.toInt();
        setAircraftClass(aircraftClass >= AircraftClass_Micro && aircraftClass <= AircraftClass_Unknown
                             ? AircraftClass(aircraftClass)
                             : AircraftClass_Unknown);
        setAppId(info.appId);
        setAppKey(info.appKey);
        // A serial number that came with the data locks the field, and an empty one opens it.
        setSnEditable(info.sn.isEmpty());
    }
    // Set last, so that the setters above still run with the flag false on the first load; setting
    // it earlier would break the rule stated at the top of the block. It is set even when nothing
    // was read.
    _loaded = true;
}

void UomSettings::_updateMsg()
{
    ErrorType type = NoError;
    QString message;
    // The first matching case wins: missing module, incomplete data, worker error, then the plain
    // progress text. While a module is required but absent, a worker error therefore stays hidden.
    if (_forceBind() && !_isFindedTargetDevice) {
        type = RIDNotFoundError;
        message = tr("Not available RID module.");
    } else if (!_vehicle || _sn.isEmpty() || _uasModel.isEmpty() || _uasID.isEmpty() || _manufacturerID.isEmpty()
               || _appId.isEmpty() || _appKey.isEmpty()) {
        type = InvalidError;
        message = tr("Incomplete information,Not yet submitted");
    } else if (_worker && !_worker->lastError().isEmpty()) {
        // The cast relies on the worker's error numbers matching the values of ErrorType.
        type = ErrorType(_worker->lastErrorType());
        message = _worker->lastError();
    } else if (_enabled) {
        // _vehicle needs no check here, because a null one was caught by the incomplete-data case.
        if (_vehicle->armed() && _vehicle->flying()) {
            message = _worker && _worker->sending() ? tr("Submitting") : tr("Start submitting");
        } else {
            message = tr("Vehicle not flying");
        }
    }
    // The type is set before the text, so whoever reacts to submitErrorMsgChanged already reads
    // the matching type. When submitting is disabled and nothing is wrong, the text is empty.
    setErrorType(type);
    setSubmitErrorMsg(message);
}

void UomSettings::_onRidMonitorAdded(Vehicle *vehicle)
{
    DroneCan *droneCan = DroneCan::instance();
    // The signal reports monitors of all vehicles; those of others are ignored.
    if (!droneCan || !vehicle || vehicle != _vehicle) {
        return;
    }
    if (DroneCANMonitor *monitor = droneCan->monitor(vehicle)) {
        _monitor = monitor;
        (void)connect(monitor, &DroneCANMonitor::isFindedTargetDeviceChanged, this,
                      &UomSettings::_onIsFindedTargetDeviceChanged, Qt::UniqueConnection);
        // The module may have been found before the connection was made, so the present state is
        // read at once instead of waiting for the next change.
        _onIsFindedTargetDeviceChanged();
    }
}

void UomSettings::_onRidMonitorRemoved(Vehicle *vehicle)
{
    // Removals for other vehicles are ignored, as are those that arrive when no monitor is held.
    if (vehicle != _vehicle || !_monitor) {
        return;
    }
    (void)disconnect(_monitor, &DroneCANMonitor::isFindedTargetDeviceChanged, this,
                     &UomSettings::_onIsFindedTargetDeviceChanged);
    _monitor = nullptr;
}

void UomSettings::_onIsFindedTargetDeviceChanged()
{
    DroneCan *droneCan = DroneCan::instance();
    // Asks for the monitor again rather than using _monitor; none counts as no module found.
    DroneCANMonitor *monitor = droneCan && _vehicle ? droneCan->monitor(_vehicle) : nullptr;
    if (monitor && monitor->isFindedTargetDevice()) {
        setIsFindedTargetDevice(true);
        // True for a found module whose name is not moduleNodeName; without a module it is reset
        // to false.
        _setIsFunction3(!monitor->findedTargetNames().contains(QString::fromLatin1(UomDataBaseManager::moduleNodeName)));
    } else {
        setIsFindedTargetDevice(false);
        _setIsFunction3(false);
    }
    // Emitted even if the flag did not change, and needed because isFindedTargetDeviceChanged
    // itself is not connected to isValidChanged. Under forced binding the found state decides
    // isValid().
    emit isValidChanged();
}

void UomSettings::setVehicleSerialNumber(const QString &vehicleSerialNumber)
{
    if (_vehicleSerialNumber != vehicleSerialNumber) {
        // This number is the first argument of the calls to the store, so it has to be right
        // before a stored field is set.
        _vehicleSerialNumber = vehicleSerialNumber;
        emit vehicleSerialNumberChanged();
    }
}

void UomSettings::setVehicle(Vehicle *vehicle)
{
    if (_vehicle == vehicle) {
        return;
    }
    // The old vehicle must be released first, or its arming and flight changes would keep
    // refreshing the message of the new one.
    if (_vehicle) {
        (void)disconnect(_vehicle, &Vehicle::armedChanged, this, &UomSettings::_updateMsg);
        (void)disconnect(_vehicle, &Vehicle::flyingChanged, this, &UomSettings::_updateMsg);
    }
    (void)disconnect(this, &UomSettings::isFindedTargetDeviceChanged, this, &UomSettings::_updateMsg);
    _vehicle = vehicle;
    // The connection to the module flag exists only while there is a vehicle; it was removed above
    // so that a change of vehicle does not leave it doubled.
    if (vehicle) {
        (void)connect(vehicle, &Vehicle::armedChanged, this, &UomSettings::_updateMsg);
        (void)connect(vehicle, &Vehicle::flyingChanged, this, &UomSettings::_updateMsg);
        (void)connect(this, &UomSettings::isFindedTargetDeviceChanged, this, &UomSettings::_updateMsg);
    }
    emit vehicleChanged();
}

void UomSettings::setEnabled(bool enabled)
{
    if (_enabled != enabled) {
        _enabled = enabled;
        emit enabledChanged();
    }
}

void UomSettings::setSn(const QString &sn)
{
    // An unchanged value ends here, which also stops echoes: data that comes back from the store
    // with the same content is neither written again nor signalled. The other stored fields follow
    // the same pattern.
    if (_sn == sn) {
        return;
    }
    // The order is member, store, signal, so a listener that reads sn() already gets the new
    // value.
    _sn = sn;
    if (UomDataBaseManager *store = _store()) {
        store->setSn(_vehicleSerialNumber, sn);
    }
    emit snChanged();
}

void UomSettings::setUasModel(const QString &uasModel)
{
    if (_uasModel == uasModel) {
        return;
    }
    _uasModel = uasModel;
    if (UomDataBaseManager *store = _store()) {
        store->setUasModel(_vehicleSerialNumber, uasModel);
    }
    emit uasModelChanged();
}

void UomSettings::setUasID(const QString &uasID)
{
    if (_uasID == uasID) {
        return;
    }
    _uasID = uasID;
    if (UomDataBaseManager *store = _store()) {
        store->setUasId(_vehicleSerialNumber, uasID);
    }
    emit uasIDChanged();
    // Comes after uasIDChanged, so a listener of that signal still sees the availability of the
    // previous ID; uasIdAvailableChanged follows if the result differs.
    setUasIdAvailable(markLengthValid(uasID));
}

void UomSettings::setManufacturerID(const QString &manufacturerID)
{
    if (_manufacturerID == manufacturerID) {
        return;
    }
    _manufacturerID = manufacturerID;
    if (UomDataBaseManager *store = _store()) {
        // The manufacturer ID is what the store and the request headers call uscCode;
        // _onSynchrodataFinished maps it back.
        store->setUscCode(_vehicleSerialNumber, manufacturerID);
    }
    emit manufacturerIDChanged();
}

void UomSettings::setCategory(CategoryType category)
{
    if (_category == category) {
        return;
    }
    _category = category;
    if (UomDataBaseManager *store = _store()) {
        // Stored as the enum's number, which _onSynchrodataFinished parses and range-checks on the
        // way back, so renumbering the enum would change the meaning of data already stored.
        store->setCategory(_vehicleSerialNumber, uint(category));
    }
    emit categoryChanged();
}

void UomSettings::setAircraftClass(AircraftClass aircraftClass)
{
    if (_aircraftClass == aircraftClass) {
        return;
    }
    _aircraftClass = aircraftClass;
    if (UomDataBaseManager *store = _store()) {
        store->setAircraftClass(_vehicleSerialNumber, uint(aircraftClass));
    }
    emit aircraftClassChanged();
}

void UomSettings::setAppId(const QString &appId)
{
    if (_appId == appId) {
        return;
    }
    _appId = appId;
    if (UomDataBaseManager *store = _store()) {
        store->setAppId(_vehicleSerialNumber, appId);
    }
    emit appIdChanged();
}

void UomSettings::setAppKey(const QString &appKey)
{
    if (_appKey == appKey) {
        return;
    }
    _appKey = appKey;
    if (UomDataBaseManager *store = _store()) {
        store->setAppKey(_vehicleSerialNumber, appKey);
    }
    emit appKeyChanged();
}

void UomSettings::setGcsLocationType(int gcsLocationType)
{
    // UomMsgRidData::record() calls this for each record, so the comparison keeps repeated reports
    // from signalling. The range is not checked here but where the type is read, in
    // _locationType().
    if (_gcsLocationType != gcsLocationType) {
        _gcsLocationType = gcsLocationType;
        emit gcsLocationTypeChanged();
    }
}

void UomSettings::setSnEditable(bool snEditable)
{
    if (_snEditable != snEditable) {
        _snEditable = snEditable;
        emit snEditableChanged();
    }
}

void UomSettings::setIsFindedTargetDevice(bool isFindedTargetDevice)
{
    // The signal leads to _updateMsg while a vehicle is set, so the message follows the module's
    // coming and going.
    if (_isFindedTargetDevice != isFindedTargetDevice) {
        _isFindedTargetDevice = isFindedTargetDevice;
        emit isFindedTargetDeviceChanged();
    }
}

void UomSettings::_setIsFunction3(bool isFunction3)
{
    if (_isFunction3 != isFunction3) {
        _isFunction3 = isFunction3;
        emit isFunction3Changed();
    }
}

void UomSettings::setSubmitErrorMsg(const QString &submitErrorMsg)
{
    // _updateMsg runs on many signals and often arrives at the same text; only a real change is
    // passed on.
    if (_submitErrorMsg != submitErrorMsg) {
        _submitErrorMsg = submitErrorMsg;
        emit submitErrorMsgChanged();
    }
}

void UomSettings::setErrorType(ErrorType errorType)
{
    if (_errorType != errorType) {
        _errorType = errorType;
        emit errorTypeChanged();
    }
}

void UomSettings::setUasIdAvailable(bool uasIdAvailable)
{
    // Reflects only the length check of the mark in setUasID, not whether the ID is registered.
    if (_uasIdAvailable != uasIdAvailable) {
        _uasIdAvailable = uasIdAvailable;
        emit uasIdAvailableChanged();
    }
}
