/*
 * Holds a MrvGPSSettings object for each ArduPilot vehicle and remembers which setup page belongs
 * to which vehicle. The constructor installs the maker of the GPS page and registers the QML
 * types; vehicles are followed once the application is initialized. Settings are created when a
 * vehicle's parameters are ready, either at once in onVehicleAdded or later in
 * onVehicleParametersReady. A setup request raised by a settings object is cleared as soon as its
 * vehicle is the active one, whichever of the two happens last.
 */
#include "GPSSettingsManager.h"
#include "MrvPluginHooks.h"

#include "APMGPSComponent.h"
#include "MrvAPMGPS.h"
#include "MrvGPS.h"
#include "MrvDBCANGPSProvider.h"
#include "MrvGPSCANListener.h"
#include "MrvGPSConfigurator.h"
#include "MrvGPSSettings.h"
#include "MrvQmlModuleFiles.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

#include <utility>

ZVT_LOGGING_CATEGORY(GPSSettingsManagerLog, "gcs.plugins.gpssettingsmanager")

namespace {

const QStringList kGPSPageTypes{QStringLiteral("GPSSettingsComponent"), QStringLiteral("GPSSelectorGroup"),
                             QStringLiteral("GPSSelector"), QStringLiteral("GPSDualAntenna"), QStringLiteral("GCSwitch"),
                             QStringLiteral("GPSConnectionExampleGroup"), QStringLiteral("GPSConnectionExample"),
                             QStringLiteral("GPSIsContainsTarnParames")};

} // namespace

GPSSettingsManager *GPSSettingsManager::_instance = nullptr;

GPSSettingsManager::GPSSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::GPSComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
        auto *component = new APMGPSComponent(vehicle, autopilot, parent);
        // The manager is looked up when a page is made, not captured, so a page can still be built
        // with no manager present; it is then just not recorded.
        if (GPSSettingsManager *manager = GPSSettingsManager::instance()) {
            manager->registerGPSComponent(vehicle, component);
        }
        return component;
                                      });
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(GPSSettingsManagerLog(), pluginName());
    const char *module = defaultModuleUri;
    const QString reason = QStringLiteral("reference only");
    qmlRegisterUncreatableType<MrvGPSSettings>(module, 1, 0, "GPSSettings", reason);
    qmlRegisterUncreatableType<MrvGPS>(module, 1, 0, "GPS", reason);
    qmlRegisterUncreatableType<MrvGPSConfigurator>(module, 1, 0, "GPSConfigurator", reason);
    qmlRegisterType<MrvGPSCANListener>(module, 1, 0, "GPSCANListener");
    qmlRegisterType<MrvDBCANGPSProvider>(module, 1, 0, "DBCANGPSProvider");
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &GPSSettingsManager::_onAppInitialized);
    }
}

GPSSettingsManager::~GPSSettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

QString GPSSettingsManager::displayName() const
{
    return QStringLiteral("gps配置管理插件");
}

QString GPSSettingsManager::description() const
{
    return QStringLiteral("这是gps配置管理插件");
}

bool GPSSettingsManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                          const QString &typeName)
{
    // The base class registers first; if it fails, the page files are not registered either.
    if (!PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, typeName)) {
        return false;
    }
    // An empty module name falls back to the default one, where the constructor registers its
    // types.
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    MrvQmlModuleFiles::registerFiles(MrvQmlModuleFiles::keep(module),
                                     QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/"), kGPSPageTypes);
    return true;
}

void GPSSettingsManager::cleanup()
{
    // The member list is emptied before the objects are deleted, so a lookup made during their
    // destruction cannot find a half-deleted entry.
    const QList<MrvGPSSettings *> settings = std::exchange(_settings, {});
    qDeleteAll(settings);
    _components.clear();
}

void GPSSettingsManager::registerGPSComponent(Vehicle *vehicle, APMGPSComponent *component)
{
    if (!vehicle || !component) {
        return;
    }
    // A second page for the same vehicle replaces the first in the table.
    _components.insert(vehicle, component);
    // The entry goes with its page; a newer page of the vehicle keeps its own entry.
    (void)connect(component, &QObject::destroyed, this, [this, vehicle, component]() {
        const auto found = _components.constFind(vehicle);
        // Qt clears a QPointer before it emits destroyed, so the entry of the dying page normally
        // reads null here. If page B has replaced page A, the end of A finds B in the entry and
        // leaves it.
        if (found != _components.constEnd() && (found->isNull() || found->data() == component)) {
            _components.remove(vehicle);
        }
    });
}

APMGPSComponent *GPSSettingsManager::gpsComponent(Vehicle *vehicle) const
{
    return _components.value(vehicle);
}

MrvGPSSettings *GPSSettingsManager::getGPSSettings(Vehicle *vehicle) const
{
    if (!vehicle) {
        return nullptr;
    }
    for (MrvGPSSettings *settings : _settings) {
        if (settings->vehicle() == vehicle) {
            return settings;
        }
    }
    return nullptr;
}

void GPSSettingsManager::_onAppInitialized()
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    if (!vehicles) {
        return;
    }
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &GPSSettingsManager::onVehicleAdded,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &GPSSettingsManager::onVehicleRemoved,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this,
                  &GPSSettingsManager::onActiveVehicleChanged, Qt::UniqueConnection);
    // Vehicles already connected are passed through the same slot; those that have settings or
    // other firmware are turned away there.
    for (int i = 0; i < vehicles->vehicles()->count(); i++) {
        onVehicleAdded(qobject_cast<Vehicle *>(vehicles->vehicles()->get(i)));
    }
}

void GPSSettingsManager::onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle || !vehicle->apmFirmware() || getGPSSettings(vehicle)) {
        return;
    }
    ParameterManager *parameters = vehicle->parameterManager();
    if (!parameters) {
        return;
    }
    // If the parameters are not ready yet, creation is left to the ready signal, and the unique
    // connection keeps repeated calls from adding a second one.
    if (parameters->parametersReady()) {
        _createGPSSettings(vehicle);
    } else {
        (void)connect(parameters, &ParameterManager::parametersReadyChanged, this,
                      &GPSSettingsManager::onVehicleParametersReady, Qt::UniqueConnection);
    }
}

void GPSSettingsManager::onVehicleParametersReady(bool ready)
{
    // The signal carries no vehicle, so the sender identifies the parameter manager and the loop
    // below finds its owner. A direct call has no sender and does nothing.
    auto *parameters = qobject_cast<ParameterManager *>(sender());
    if (!ready || !parameters) {
        return;
    }
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    for (int i = 0; vehicles && i < vehicles->vehicles()->count(); i++) {
        auto *vehicle = qobject_cast<Vehicle *>(vehicles->vehicles()->get(i));
        // The connection stays in place after the first signal, so a later one must not create a
        // second settings object.
        if (vehicle && vehicle->parameterManager() == parameters && !getGPSSettings(vehicle)) {
            _createGPSSettings(vehicle);
        }
    }
}

void GPSSettingsManager::_createGPSSettings(Vehicle *vehicle)
{
    auto *settings = new MrvGPSSettings(vehicle, this);
    (void)connect(settings, &MrvGPSSettings::requestToSetupChanged, this, &GPSSettingsManager::onRequestToSetupChanged);
    // The object is in the list before gpsSettingsAdded goes out, so a receiver can already find
    // it with getGPSSettings.
    _settings.append(settings);
    qCDebug(GPSSettingsManagerLog) << "GPS settings for vehicle" << vehicle->id();
    emit gpsSettingsAdded();
    // Covers a request that was already set before the connection above could report it.
    _clearRequestIfActive(settings);
}

void GPSSettingsManager::_clearRequestIfActive(MrvGPSSettings *settings)
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    // The request of a vehicle in the background is kept until onActiveVehicleChanged brings that
    // vehicle here. Testing requestToSetup first also ends the round trip when clearing it
    // triggers onRequestToSetupChanged again.
    if (settings && settings->requestToSetup() && vehicles && settings->vehicle()
        && settings->vehicle() == vehicles->activeVehicle()) {
        settings->setRequestToSetup(false);
    }
}

void GPSSettingsManager::onActiveVehicleChanged(Vehicle *vehicle)
{
    _clearRequestIfActive(getGPSSettings(vehicle));
}

void GPSSettingsManager::onRequestToSetupChanged()
{
    _clearRequestIfActive(qobject_cast<MrvGPSSettings *>(sender()));
}

void GPSSettingsManager::onVehicleRemoved(Vehicle *vehicle)
{
    // The index does not advance after a removal, because the entry moved into the gap has not
    // been examined. Removing the first of A, B, C leaves C, B, and C is checked next at index 0;
    // the order of the list is therefore not kept.
    for (int i = 0; i < _settings.size();) {
        // Also an entry whose vehicle is gone already.
        Vehicle *owner = _settings.at(i)->vehicle();
        if (owner && owner != vehicle) {
            i++;
            continue;
        }
        _settings.at(i)->deleteLater();
        // The last entry takes the freed place.
        _settings[i] = _settings.last();
        _settings.removeLast();
    }
    // This drops the table entry and does not delete the page.
    _components.remove(vehicle);
}
