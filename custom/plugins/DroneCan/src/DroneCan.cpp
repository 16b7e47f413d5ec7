#include "DroneCan.h"
#include "MrvPluginHooks.h"
#include "MrvAPMDroneCanComponent.h"

#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCanFact.h"
#include "DroneCanNodeInfo.h"
#include "MrvAPMDroneCanComponentController.h"
#include "MultiVehicleManager.h"
#include "NodeInfoTableDataModel.h"
#include "TableDataModel.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(DroneCanLog, "gcs.plugins.dronecan")

namespace {

DroneCan *&firstInstance()
{
    static DroneCan *plugin = nullptr;
    return plugin;
}

} // namespace

const QStringList DroneCan::targetNames = {QStringLiteral("net.telkaro.vexa.gb"), QStringLiteral("net.telkaro.vexa-pro")};
const QStringList DroneCan::requiredParameters = {QStringLiteral("DID_ENABLE")};

DroneCan::DroneCan(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::DroneCanComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
                                          return new MrvAPMDroneCanComponent(vehicle, autopilot, parent);
                                      });
    MrvPluginHooks::setCanRemoteIDMonitor(this, [](Vehicle *vehicle) -> QObject * {
        DroneCan *plugin = DroneCan::instance();
        return plugin ? plugin->monitor(vehicle) : nullptr;
    });
    if (!firstInstance()) {
        firstInstance() = this;
    }
    qCDebug(DroneCanLog) << (enabled() ? "DroneCan plugin is enabled" : "DroneCan plugin is disabled");
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &DroneCan::_onAppInitialized);
    }
}

DroneCan::~DroneCan()
{
    qCDebug(DroneCanLog) << "DroneCan plugin cleaned up";
    if (firstInstance() == this) {
        firstInstance() = nullptr;
    }
}

DroneCan *DroneCan::instance()
{
    return firstInstance();
}

DroneCANMonitor *DroneCan::monitor(Vehicle *vehicle) const
{
    return _monitors.value(vehicle, nullptr);
}

QString DroneCan::description() const
{
    return QStringLiteral("DroneCan 设备管理插件");
}

bool DroneCan::initialize()
{
    if (enabled()) {
        _initialized = true;
        qCDebug(DroneCanLog) << "DroneCan plugin initialized successfully";
    } else {
        qCDebug(DroneCanLog) << "Plugin is disabled, skipping initialization";
    }
    return true;
}

void DroneCan::cleanup()
{
    qCDebug(DroneCanLog) << "DroneCan plugin cleaned up";
}

bool DroneCan::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                const QString &typeName)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor,
                                       typeName.isEmpty() ? QStringLiteral("DroneCan") : typeName)) {
        return false;
    }
    const QByteArray name = module.toUtf8();
    // The registrations keep the module name's pointer.
    static QList<QByteArray> modules;
    modules.append(name);
    const char *moduleName = modules.last().constData();
    qmlRegisterType<MrvAPMDroneCanComponentController>(moduleName, 1, 0, "MrvAPMDroneCanComponentController");
    qmlRegisterUncreatableType<DroneCanFact>(moduleName, 1, 0, "DroneCanFact", QString());
    qmlRegisterUncreatableType<TableDataModel>(moduleName, 1, 0, "TableDataModel", QString());
    qmlRegisterUncreatableType<DroneCanNodeInfo>(moduleName, 1, 0, "DroneCanNodeInfo", QString());
    qmlRegisterUncreatableType<NodeInfoTableDataModel>(moduleName, 1, 0, "NodeInfoTableDataModel", QString());
    qCDebug(DroneCanLog) << "Registered DroneCan singleton in module:" << module;
    return true;
}

void DroneCan::_onAppInitialized()
{
    if (!enabled()) {
        return;
    }
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    (void)connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &DroneCan::_onVehicleAdded,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &DroneCan::_onVehicleRemoved,
                  Qt::UniqueConnection);
    qCDebug(DroneCanLog) << "DroneCan plugin app initialized";
}

void DroneCan::_onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle || _monitors.contains(vehicle)) {
        return;
    }
    auto *monitor = new DroneCANMonitor(vehicle, targetNames, this);
    monitor->setRequiredParameters(requiredParameters);
    _monitors.insert(vehicle, monitor);
    emit ridMonitorAdded(vehicle);
}

void DroneCan::_onVehicleRemoved(Vehicle *vehicle)
{
    emit ridMonitorRemoved(vehicle);
    if (DroneCANMonitor *monitor = _monitors.take(vehicle)) {
        // Forwarding ends while the vehicle can still be told; the monitor goes once its signals have run.
        if (DroneCANManager *manager = monitor->droneCANManager()) {
            manager->start(false);
        }
        monitor->deleteLater();
    }
}
