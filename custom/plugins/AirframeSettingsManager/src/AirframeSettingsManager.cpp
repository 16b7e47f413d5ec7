/*
 * Keeps one AirframeSettings object for each vehicle the application reports, and offers the frame
 * page and its QML types to the rest of the program. The constructor installs the page maker and
 * registers the types at once, but listening for vehicles starts only when the application signals
 * that it is initialized. From then on the vehicle signals fill and empty a map keyed by vehicle
 * pointer, which QML queries through airframeSettings().
 */
#include "AirframeSettingsManager.h"
#include "MrvPluginHooks.h"

#include "AirframeSettings.h"
#include "AirframeSettingsStatus.h"
#include "MrvAPMAirframeComponent.h"
#include "MrvAPMAirframeComponentController.h"
#include "MultiVehicleManager.h"
#include "TiltServoInfo.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(AirframeSettingsManagerLog, "gcs.plugins.airframesettingsmanager")

AirframeSettingsManager *AirframeSettingsManager::_instance = nullptr;

AirframeSettingsManager::AirframeSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::AirframeComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
        // The lambda captures nothing and finds the manager through instance() on each call. A
        // page is therefore still made and returned when no manager exists; it is just not
        // recorded as the current one.
        auto *component = new MrvAPMAirframeComponent(vehicle, autopilot, parent);
        if (AirframeSettingsManager *manager = AirframeSettingsManager::instance()) {
            manager->setCurrentAirframeComponent(component);
        }
        return component;
                                      });
    // The first manager built keeps the static pointer. A second one leaves it alone, and the
    // destructor clears it only for the object it points to.
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(AirframeSettingsManagerLog(), pluginName());
    const char *module = defaultModuleUri;
    qmlRegisterUncreatableMetaObject(AirframeSettingsStatus::staticMetaObject, module, 1, 0, "AirframeSettingsStatus",
                                     QStringLiteral("Error: only enums"));
    qmlRegisterType<MrvAPMAirframeComponentController>(module, 1, 0, "MrvAPMAirframeComponentController");
    qmlRegisterUncreatableType<TiltServoInfo>(module, 1, 0, "TiltServoInfo", QStringLiteral("reference only"));
    qmlRegisterUncreatableType<AirframeSettings>(module, 1, 0, "AirframeSettings", QStringLiteral("reference only"));
    // The Frame page and its summary, also as types of the module.
    qmlRegisterType(QUrl(QStringLiteral("qrc:/Plugins/AirframeSettingsManager/qml/MrvAPMAirframeComponent.qml")), module,
                    1, 0, "MrvAPMAirframeComponent");
    qmlRegisterType(QUrl(QStringLiteral("qrc:/Plugins/AirframeSettingsManager/qml/MrvAPMAirframeComponentSummary.qml")),
                    module, 1, 0, "MrvAPMAirframeComponentSummary");
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &AirframeSettingsManager::_onAppInitialized);
    }
}

AirframeSettingsManager::~AirframeSettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

QString AirframeSettingsManager::displayName() const
{
    return QStringLiteral("机架配置管理插件");
}

QString AirframeSettingsManager::description() const
{
    return QStringLiteral("这是一个机架配置管理插件");
}

AirframeSettings *AirframeSettingsManager::airframeSettings(Vehicle *vehicle) const
{
    return vehicle ? _settings.value(vehicle, nullptr) : nullptr;
}

void AirframeSettingsManager::_onAppInitialized()
{
    // Unique connections let this slot run twice without a vehicle being handled twice.
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    if (!vehicles) {
        return;
    }
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &AirframeSettingsManager::_onVehicleAdded,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &AirframeSettingsManager::_onVehicleRemoved,
                  Qt::UniqueConnection);
}

void AirframeSettingsManager::_onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle) {
        return;
    }
    // An entry under the same pointer is taken out and deleted first. A plain insert would
    // overwrite the pointer and leave the old object alive as a child of the manager.
    if (AirframeSettings *earlier = _settings.take(vehicle)) {
        delete earlier;
    }
    _settings.insert(vehicle, new AirframeSettings(vehicle, this));
    qCDebug(AirframeSettingsManagerLog) << "Airframe settings for vehicle" << vehicle->id();
}

void AirframeSettingsManager::_onVehicleRemoved(Vehicle *vehicle)
{
    // The pointer serves only as a key here. For an unknown vehicle take() returns null, and
    // deleting null does nothing.
    delete _settings.take(vehicle);
}

MrvAPMAirframeComponent *AirframeSettingsManager::currentAirframeComponent() const
{
    return _currentAirframeComponent;
}

void AirframeSettingsManager::setCurrentAirframeComponent(MrvAPMAirframeComponent *component)
{
    _currentAirframeComponent = component;
}
