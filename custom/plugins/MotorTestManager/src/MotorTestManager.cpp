#include "MotorTestManager.h"
#include "MrvPluginHooks.h"
#include "MrvAPMMotorComponent.h"

#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(MotorTestManagerLog, "gcs.plugins.motortestmanager")

namespace {

QPointer<MotorTestManager> &motorTestPluginInstance()
{
    static QPointer<MotorTestManager> plugin;
    return plugin;
}

} // namespace

MotorTestManager::MotorTestManager(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::MotorComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
        return new MrvAPMMotorComponent(vehicle, autopilot, parent);
                                      });
    if (!motorTestPluginInstance()) {
        motorTestPluginInstance() = this;
    }
    logEnabledState(MotorTestManagerLog(), QStringLiteral("MotorTestManager"));
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &MotorTestManager::_onAppInitialized);
    }
}

MotorTestManager *MotorTestManager::instance()
{
    return motorTestPluginInstance();
}

QString MotorTestManager::displayName() const
{
    return QStringLiteral("电机测试管理插件");
}

QString MotorTestManager::description() const
{
    return QStringLiteral("这是一个电机测试管理插件");
}

void MotorTestManager::_onAppInitialized()
{
}
