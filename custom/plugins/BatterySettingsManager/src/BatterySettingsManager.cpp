#include "BatterySettingsManager.h"

#include "MrvAPMBatteryGroup.h"
#include "MrvAPMBatteryManager.h"
#include "MrvBattery.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(BatterySettingsManagerLog, "gcs.plugins.batterysettingsmanager")

BatterySettingsManager *BatterySettingsManager::_instance = nullptr;

BatterySettingsManager::BatterySettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    if (!_instance) {
        _instance = this;
    }
    logEnabledState(BatterySettingsManagerLog(), pluginName());
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &BatterySettingsManager::_onAppInitialized);
    }
}

BatterySettingsManager::~BatterySettingsManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

BatterySettingsManager *BatterySettingsManager::instance()
{
    return _instance;
}

QString BatterySettingsManager::displayName() const
{
    return QStringLiteral("电池配置管理插件");
}

QString BatterySettingsManager::description() const
{
    return QStringLiteral("这是一个电池配置管理插件");
}

bool BatterySettingsManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor,
                                              int versionMinor, const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("BatterySettings"))) {
        return false;
    }
    // The registrations keep the module name's pointer.
    static QList<QByteArray> s_modules;
    s_modules.append(module.toUtf8());
    const char *moduleName = s_modules.last().constData();
    qmlRegisterUncreatableType<MrvBattery>(moduleName, 1, 0, "MrvBattery", QStringLiteral("get from BatterySettings only"));
    qmlRegisterUncreatableType<MrvAPMBatteryGroup>(moduleName, 1, 0, "MrvAPMBatteryGroup",
                                                   QStringLiteral("get from BatterySettings only"));
    qmlRegisterUncreatableType<MrvAPMBatteryManager>(moduleName, 1, 0, "MrvAPMBatteryManager",
                                                     QStringLiteral("get from MrvAPMBatteryGroup only"));
    return true;
}

MrvAPMBatteryGroup *BatterySettingsManager::getBatteryGroup(Vehicle *vehicle) const
{
    if (!vehicle) {
        return nullptr;
    }
    for (MrvAPMBatteryGroup *group : _groups) {
        if (group->vehicle() == vehicle) {
            return group;
        }
    }
    return nullptr;
}

void BatterySettingsManager::_onAppInitialized()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    connect(manager, &MultiVehicleManager::vehicleAdded, this, &BatterySettingsManager::onVehicleAdded,
            Qt::UniqueConnection);
    connect(manager, &MultiVehicleManager::vehicleRemoved, this, &BatterySettingsManager::onVehicleRemoved,
            Qt::UniqueConnection);
    QmlObjectListModel *vehicles = manager->vehicles();
    for (int i = 0; vehicles && i < vehicles->count(); i++) {
        onVehicleAdded(qobject_cast<Vehicle *>(vehicles->get(i)));
    }
}

void BatterySettingsManager::onVehicleAdded(Vehicle *vehicle)
{
    if (!vehicle || !vehicle->apmFirmware()) {
        return;
    }
    ParameterManager *parameters = vehicle->parameterManager();
    if (!parameters) {
        return;
    }
    if (parameters->parametersReady()) {
        _addGroup(vehicle);
        return;
    }
    connect(parameters, &ParameterManager::parametersReadyChanged, this, &BatterySettingsManager::onParametersReadyChanged,
            Qt::UniqueConnection);
}

void BatterySettingsManager::onParametersReadyChanged(bool ready)
{
    auto *parameters = qobject_cast<ParameterManager *>(sender());
    if (parameters && ready) {
        _addGroup(parameters->vehicle());
    }
}

void BatterySettingsManager::_addGroup(Vehicle *vehicle)
{
    // Parameters that are downloaded again keep the vehicle's one group.
    if (!vehicle || getBatteryGroup(vehicle)) {
        return;
    }
    _groups.append(new MrvAPMBatteryGroup(vehicle, this));
    qCDebug(BatterySettingsManagerLog) << "battery group added for vehicle" << vehicle->id();
}

void BatterySettingsManager::onVehicleRemoved(Vehicle *vehicle)
{
    for (qsizetype i = 0; i < _groups.size(); i++) {
        if (_groups.at(i)->vehicle() != vehicle) {
            continue;
        }
        _groups.takeAt(i)->deleteLater();
        return;
    }
}
