#include "UomSpecificationSettings.h"

#include "FlightController.h"
#include "FlightControllerManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "UomDataBaseManager.h"
#include "UomDeployment.h"
#include "UomSettings.h"
#include "UomSpecificationHttpClient.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtSecretStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <memory>

ZVT_LOGGING_CATEGORY(UomSpecificationSettingsLog, "gcs.plugins.uom.settings")

namespace {

const QString kHashesKey = QStringLiteral("RequestApiTime/parameHashs");
const QString kTimestampsKey = QStringLiteral("RequestApiTime/timestamps");

std::unique_ptr<QSettings> openGroup()
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QString::fromLatin1(UomSpecificationSettings::settingsGroup));
    return settings;
}

} // namespace

QString UomSpecificationSettings::defaultFlightStatusSendUrl()
{
    return QStringLiteral(MRV_UOM_FLIGHT_DATA_HOST "/addFlightRoute");
}

QString UomSpecificationSettings::defaultRidDataSendUrl()
{
    return QStringLiteral(MRV_UOM_FLIGHT_DATA_HOST "/ridData");
}

QString UomSpecificationSettings::defaultVerifyRegisterUrl()
{
    return QStringLiteral(MRV_UOM_REGISTRATION_HOST "/api/uom/openapi/uavreg/gqb/verifyRegisterFactory");
}

QString UomSpecificationSettings::defaultReportActiveStateUrl()
{
    return QStringLiteral(MRV_UOM_REGISTRATION_HOST "/api/uom/openapi/uavreg/gqb/reportActiveStateFactory");
}

QString UomSpecificationSettings::defaultCancelRegisterUrl()
{
    return QStringLiteral(MRV_UOM_REGISTRATION_HOST "/api/uom/openapi/uavreg/gqb/cancelRegisterFactory");
}

QString UomSpecificationSettings::requestFingerprint(const QString &url, const QString &producerId,
                                                     const QString &keyId, const QString &sn)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((url + producerId + keyId + sn).toUtf8(), QCryptographicHash::Sha256).toHex());
}

UomSpecificationSettings::UomSpecificationSettings(QObject *parent)
    : QObject(parent)
{
}

UomSpecificationSettings::~UomSpecificationSettings()
{
    // Later, as at a vehicle's removal; the data-base managers go with this object.
    for (UomSettings *settings : std::as_const(_uomSettings)) {
        settings->deleteLater();
    }
    for (UomVerifyManager *manager : std::as_const(_verifyManagers)) {
        manager->deleteLater();
    }
}

void UomSpecificationSettings::setUp()
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &UomSpecificationSettings::_onVehicleAdded);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &UomSpecificationSettings::_onVehicleRemoved);
    (void)connect(this, &UomSpecificationSettings::enabledSendChanged, this, &UomSpecificationSettings::_onEnabledChanged);
    (void)connect(this, &UomSpecificationSettings::needToActiveChanged, this,
                  &UomSpecificationSettings::_onNeedToActiveChanged);
    if (FlightControllerManager *manager = FlightControllerManager::instance()) {
        (void)connect(manager, &FlightControllerManager::flightControllerAdded, this,
                      &UomSpecificationSettings::_onFlightControllerAdded);
    }
    _load();
    QmlObjectListModel *list = vehicles->vehicles();
    for (int i = 0; i < list->count(); ++i) {
        auto *vehicle = list->value<Vehicle *>(i);
        // The flight controllers made before this object are followed too.
        FlightControllerManager *manager = FlightControllerManager::instance();
        if (Mrv::FlightController *controller = manager && vehicle ? manager->getFlightController(vehicle) : nullptr) {
            _onFlightControllerAdded(controller);
        }
        if (_isLeftOut(vehicle)) {
            continue;
        }
        _onVehicleAdded(vehicle);
        _attachDataBaseManager(vehicle);
    }
}

void UomSpecificationSettings::_load()
{
    const std::unique_ptr<QSettings> settings = openGroup();
    const bool testing = settings->value(QStringLiteral("testing"), false).toBool();
    const bool needToActive = settings->value(QStringLiteral("needToActive"), true).toBool();
    const bool forceNeedToActive = settings->value(QStringLiteral("forceNeedToActive"), false).toBool();
    const bool enabledSend = settings->value(QStringLiteral("enabledSend"), true).toBool();
    const bool forceSend = settings->value(QStringLiteral("forceSend"), false).toBool();
    const QString urls[5] = {
        settings->value(QStringLiteral("flightStatusSendUrl"), defaultFlightStatusSendUrl()).toString(),
        settings->value(QStringLiteral("ridDataSendUrl"), defaultRidDataSendUrl()).toString(),
        settings->value(QStringLiteral("verifyRegisterUrl"), defaultVerifyRegisterUrl()).toString(),
        settings->value(QStringLiteral("reportActiveStateUrl"), defaultReportActiveStateUrl()).toString(),
        settings->value(QStringLiteral("cancelRegisterUrl"), defaultCancelRegisterUrl()).toString(),
    };
    const bool forceBind = settings->value(QStringLiteral("forceBind"), false).toBool();
    const bool skipUomForSimulator = settings->value(QStringLiteral("skipUomForSimulator"), true).toBool();
    _proxyHost = settings->value(QStringLiteral("proxyHost")).toString();
    _proxyPort = settings->value(QStringLiteral("proxyPort"), 0).toUInt();
    _proxyUser = settings->value(QStringLiteral("proxyUser")).toString();
    const QString legacyPassword = settings->value(QStringLiteral("proxyPwd")).toString();
    bool ok = false;
    const quint64 minInterval = settings->value(QStringLiteral("RequestApiTime/minInterval"), defaultMinInterval).toULongLong(&ok);
    _minInterval = ok ? minInterval : defaultMinInterval;
    const QStringList hashes = settings->value(kHashesKey).toStringList();
    const QStringList timestamps = settings->value(kTimestampsKey).toStringList();

    setIntegrationTesting(testing);
    setNeedToActive(needToActive);
    setForceNeedToActive(forceNeedToActive);
    setEnabledSend(enabledSend);
    setForceSend(forceSend);
    auto setUrl = [this](QString &member, const QString &value, void (UomSpecificationSettings::*changed)()) {
        if (member != value) {
            member = value;
            emit(this->*changed)();
        }
    };
    setUrl(_flightStatusSendUrl, urls[0], &UomSpecificationSettings::flightStatusSendUrlChanged);
    setUrl(_ridDataSendUrl, urls[1], &UomSpecificationSettings::ridDataSendUrlChanged);
    setUrl(_verifyRegisterUrl, urls[2], &UomSpecificationSettings::verifyRegisterUrlChanged);
    setUrl(_reportActiveStateUrl, urls[3], &UomSpecificationSettings::reportActiveStateUrlChanged);
    setUrl(_cancelRegisterUrl, urls[4], &UomSpecificationSettings::cancelRegisterUrlChanged);
    setForceBind(forceBind);
    setSkipUomForSimulator(skipUomForSimulator);
    const qsizetype pairs = qMin(hashes.size(), timestamps.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        // A time that is no number reads as 0: older than any window, dropped at the next check.
        recordRequestTime(hashes.at(i), timestamps.at(i).toULongLong());
    }
    if (_forceSend) {
        setEnabledSend(true);
    }
    if (_forceNeedToActive) {
        setNeedToActive(true);
    }
    _loadProxyPassword(legacyPassword);
}

void UomSpecificationSettings::_loadProxyPassword(const QString &legacyPassword)
{
    const QString key = QString::fromLatin1(proxyPasswordKey);
    ZvtSecretStore::instance()->read(key, this, [this, key, legacyPassword](ZvtSecretStore::ReadResult result,
                                                                         const QString &value) {
        if (result == ZvtSecretStore::ReadResult::Found) {
            _proxyPassword = value;
            if (!legacyPassword.isEmpty()) {
                openGroup()->remove(QStringLiteral("proxyPwd"));
            }
        } else if (result == ZvtSecretStore::ReadResult::NotFound && !legacyPassword.isEmpty()) {
            // A password of an older settings file moves into the secret store.
            _proxyPassword = legacyPassword;
            ZvtSecretStore::instance()->write(key, legacyPassword, this, [](bool ok, const QString &errorString) {
                if (!ok) {
                    qCWarning(UomSpecificationSettingsLog) << "The proxy password could not be moved to the secret store:"
                                                           << errorString;
                    return;
                }
                openGroup()->remove(QStringLiteral("proxyPwd"));
            });
        } else if (result == ZvtSecretStore::ReadResult::Failed) {
            qCWarning(UomSpecificationSettingsLog) << "The secret store could not be read for the proxy password";
            _proxyPassword = legacyPassword;
        }
        _proxyPasswordLoaded = true;
        emit proxyPasswordRead();
    });
}

void UomSpecificationSettings::applyProxy(UomSpecificationHttpClient *client)
{
    if (!client) {
        return;
    }
    auto apply = [this, client]() {
        if (!_proxyHost.isEmpty() && _proxyPort != 0) {
            client->setProxy(_proxyHost, int(_proxyPort), _proxyUser, _proxyPassword);
        }
    };
    apply();
    if (!_proxyPasswordLoaded) {
        (void)connect(this, &UomSpecificationSettings::proxyPasswordRead, client, apply, Qt::SingleShotConnection);
    }
}

void UomSpecificationSettings::_writeValue(const char *key, const QVariant &value) const
{
    openGroup()->setValue(QString::fromLatin1(key), value);
}

void UomSpecificationSettings::setIntegrationTesting(bool integrationTesting)
{
    if (_integrationTesting != integrationTesting) {
        _integrationTesting = integrationTesting;
        emit integrationTestingChanged();
    }
}

void UomSpecificationSettings::setNeedToActive(bool needToActive)
{
    if (_needToActive != needToActive) {
        _needToActive = needToActive;
        _writeValue("needToActive", needToActive);
        emit needToActiveChanged();
    }
}

void UomSpecificationSettings::setForceNeedToActive(bool forceNeedToActive)
{
    if (_forceNeedToActive != forceNeedToActive) {
        _forceNeedToActive = forceNeedToActive;
        _writeValue("forceNeedToActive", forceNeedToActive);
        emit forceNeedToActiveChanged();
    }
}

void UomSpecificationSettings::setEnabledSend(bool enabledSend)
{
    if (_enabledSend != enabledSend) {
        _enabledSend = enabledSend;
        _writeValue("enabledSend", enabledSend);
        emit enabledSendChanged();
    }
}

void UomSpecificationSettings::setForceSend(bool forceSend)
{
    if (_forceSend != forceSend) {
        _forceSend = forceSend;
        _writeValue("forceSend", forceSend);
        emit forceSendChanged();
    }
}

void UomSpecificationSettings::setForceBind(bool forceBind)
{
    if (_forceBind != forceBind) {
        _forceBind = forceBind;
        _writeValue("forceBind", forceBind);
        emit forceBindChanged();
    }
}

void UomSpecificationSettings::setSkipUomForSimulator(bool skipUomForSimulator)
{
    if (_skipUomForSimulator != skipUomForSimulator) {
        _skipUomForSimulator = skipUomForSimulator;
        _writeValue("skipUomForSimulator", skipUomForSimulator);
        emit skipUomForSimulatorChanged();
    }
}

bool UomSpecificationSettings::vehicleIsSimulator(Vehicle *vehicle) const
{
    if (!vehicle) {
        return false;
    }
    if (vehicle->isSimulation()) {
        return true;
    }
    FlightControllerManager *manager = FlightControllerManager::instance();
    Mrv::FlightController *controller = manager ? manager->getFlightController(vehicle) : nullptr;
    return controller && (controller->isSimulation() || controller->isSimOnHardWare());
}

bool UomSpecificationSettings::_isLeftOut(Vehicle *vehicle) const
{
    return !vehicle || vehicle->rover() || vehicle->sub() || (_skipUomForSimulator && vehicleIsSimulator(vehicle));
}

UomSettings *UomSpecificationSettings::getUomSettings(Vehicle *vehicle) const
{
    return _uomSettings.value(vehicle, nullptr);
}

UomSettings *UomSpecificationSettings::getUomSettings(const QString &fcSn) const
{
    if (fcSn.isEmpty()) {
        return nullptr;
    }
    for (UomSettings *settings : _uomSettings) {
        if (settings->vehicleSerialNumber() == fcSn) {
            return settings;
        }
    }
    return nullptr;
}

UomVerifyManager *UomSpecificationSettings::getUomVerifyManager(Vehicle *vehicle) const
{
    return _verifyManagers.value(vehicle, nullptr);
}

UomVerifyManager *UomSpecificationSettings::getUomVerifyManager(const QString &fcSn) const
{
    if (fcSn.isEmpty()) {
        return nullptr;
    }
    for (UomVerifyManager *manager : _verifyManagers) {
        if (manager->vehicleSerialNumber() == fcSn) {
            return manager;
        }
    }
    return nullptr;
}

QString UomSpecificationSettings::getClipboardText() const
{
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                          : nullptr;
    return clipboard ? clipboard->text() : QString();
}

UomSettings *UomSpecificationSettings::obtainUomSettings(Vehicle *vehicle)
{
    if (_isLeftOut(vehicle)) {
        return nullptr;
    }
    if (UomSettings *settings = _uomSettings.value(vehicle, nullptr)) {
        return settings;
    }
    auto *settings = new UomSettings(vehicle);
    settings->setEnabled(_enabledSend);
    _uomSettings.insert(vehicle, settings);
    emit uomSettingsCountChanged(int(_uomSettings.size()));
    return settings;
}

UomVerifyManager *UomSpecificationSettings::obtainUomVerifyManager(Vehicle *vehicle)
{
    if (_isLeftOut(vehicle)) {
        return nullptr;
    }
    if (UomVerifyManager *manager = _verifyManagers.value(vehicle, nullptr)) {
        return manager;
    }
    auto *manager = new UomVerifyManager(vehicle);
    manager->setEnabled(_needToActive);
    _verifyManagers.insert(vehicle, manager);
    emit uomVerifyCountChanged(int(_verifyManagers.size()));
    return manager;
}

void UomSpecificationSettings::_attachDataBaseManager(Vehicle *vehicle)
{
    auto *dataBase = new UomDataBaseManager(vehicle, this);
    if (UomDataBaseManager *old = _dataBaseManagers.value(vehicle, nullptr)) {
        old->deleteLater();
    }
    _dataBaseManagers.insert(vehicle, dataBase);
    if (UomSettings *settings = obtainUomSettings(vehicle)) {
        settings->setVehicleSerialNumber(vehicle->sn());
        settings->setDataBaseManager(dataBase);
    }
    if (UomVerifyManager *manager = obtainUomVerifyManager(vehicle)) {
        manager->setVehicleSerialNumber(vehicle->sn());
        manager->setDataBaseManager(dataBase);
    }
    dataBase->setUp();
}

void UomSpecificationSettings::_onVehicleAdded(Vehicle *vehicle)
{
    if (_isLeftOut(vehicle)) {
        return;
    }
    (void)connect(vehicle, &Vehicle::snChanged, this, &UomSpecificationSettings::_onVehicleSnChanged,
                  Qt::UniqueConnection);
}

void UomSpecificationSettings::_onVehicleSnChanged()
{
    auto *vehicle = qobject_cast<Vehicle *>(sender());
    if (vehicle) {
        _attachDataBaseManager(vehicle);
    }
}

void UomSpecificationSettings::_deleteVehicleObjects(Vehicle *vehicle)
{
    // Later: one of them may be waiting for an answer further up the stack.
    if (UomSettings *settings = _uomSettings.take(vehicle)) {
        settings->deleteLater();
    }
    if (UomVerifyManager *manager = _verifyManagers.take(vehicle)) {
        manager->deleteLater();
    }
    if (UomDataBaseManager *dataBase = _dataBaseManagers.take(vehicle)) {
        dataBase->deleteLater();
    }
    if (vehicle) {
        (void)disconnect(vehicle, &Vehicle::snChanged, this, &UomSpecificationSettings::_onVehicleSnChanged);
    }
    emit uomSettingsCountChanged(int(_uomSettings.size()));
    emit uomVerifyCountChanged(int(_verifyManagers.size()));
}

void UomSpecificationSettings::_onVehicleRemoved(Vehicle *vehicle)
{
    _deleteVehicleObjects(vehicle);
}

void UomSpecificationSettings::_onEnabledChanged()
{
    for (UomSettings *settings : std::as_const(_uomSettings)) {
        settings->setEnabled(_enabledSend);
    }
}

void UomSpecificationSettings::_onNeedToActiveChanged()
{
    for (UomVerifyManager *manager : std::as_const(_verifyManagers)) {
        manager->setEnabled(_needToActive);
    }
}

void UomSpecificationSettings::_onFlightControllerAdded(Mrv::FlightController *fc)
{
    if (!fc) {
        return;
    }
    (void)connect(fc, &Mrv::FlightController::isSimulationChanged, this,
                  &UomSpecificationSettings::_onFlightControllerSimulatorChanged, Qt::UniqueConnection);
    (void)connect(fc, &Mrv::FlightController::isSimOnHardWareChanged, this,
                  &UomSpecificationSettings::_onFlightControllerSimulatorChanged, Qt::UniqueConnection);
}

void UomSpecificationSettings::_onFlightControllerSimulatorChanged()
{
    auto *fc = qobject_cast<Mrv::FlightController *>(sender());
    Vehicle *vehicle = fc ? fc->vehicle() : nullptr;
    if (vehicle && _skipUomForSimulator && vehicleIsSimulator(vehicle)) {
        _onVehicleRemoved(vehicle);
    }
}

void UomSpecificationSettings::recordRequestTime(const QString &fingerprint, quint64 time)
{
    if (fingerprint.isEmpty()) {
        return;
    }
    _requestTimes.insert(fingerprint, time);
    _writeRequestTimes();
}

void UomSpecificationSettings::removeRequestTime(const QString &fingerprint)
{
    _requestTimes.remove(fingerprint);
    _writeRequestTimes();
}

void UomSpecificationSettings::_writeRequestTimes() const
{
    QStringList timestamps;
    for (const quint64 time : _requestTimes) {
        timestamps << QString::number(time);
    }
    const std::unique_ptr<QSettings> settings = openGroup();
    settings->setValue(kHashesKey, QStringList(_requestTimes.keys()));
    settings->setValue(kTimestampsKey, timestamps);
}
