#include "SafetySettingsManager.h"
#include "MrvPluginHooks.h"
#include "MrvAPMSafetyComponent.h"

#include "MrvQmlModuleFiles.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(SafetySettingsManagerLog, "gcs.plugins.safetysettingsmanager")

const QStringList SafetySettingsManager::qmlTypeNames = {QStringLiteral("MrvAPMSafetyComponent"),
                                                         QStringLiteral("MrvArmingCheckFactBitmask")};

SafetySettingsManager::SafetySettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::SafetyComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
        return new MrvAPMSafetyComponent(vehicle, autopilot, parent);
                                      });
    logEnabledState(SafetySettingsManagerLog(), QStringLiteral("SafetySettingsManager"));
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &SafetySettingsManager::_onAppInitialized);
    }
}

QString SafetySettingsManager::displayName() const
{
    return QStringLiteral("安全配置管理插件");
}

QString SafetySettingsManager::description() const
{
    return QStringLiteral("这是一个安全配置管理插件");
}

bool SafetySettingsManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor,
                                             int versionMinor, const QString & /*typeName*/)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor,
                                       QStringLiteral("SafetySettingsManager"))) {
        return false;
    }
    MrvQmlModuleFiles::registerFiles(MrvQmlModuleFiles::keep(module), QStringLiteral("qrc:/Plugins/SafetySettingsManager/qml/"),
                                     qmlTypeNames);
    return true;
}

void SafetySettingsManager::_onAppInitialized()
{
}
