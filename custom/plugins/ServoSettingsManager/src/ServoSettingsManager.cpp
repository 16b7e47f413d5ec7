/*
 * Plugs the Servo page into the application. Construction installs a maker for the servo setup
 * component, claims the shared instance slot and registers the C++ types that the page's QML uses.
 * The page's QML files are registered separately, in registerQmlTypes, once the base class has
 * accepted the request.
 */
#include "ServoSettingsManager.h"
#include "MrvPluginHooks.h"
#include "MrvAPMServoComponent.h"

#include "MrvAPMServoComponentController.h"
#include "MrvQmlModuleFiles.h"
#include "ServoInfo.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(ServoSettingsManagerLog, "gcs.plugins.servosettingsmanager")

namespace {

// Holds the shared instance in a function-local static, which is created at first use. As a
// QPointer it turns null by itself when the plug-in is destroyed, so instance() does not return a
// dangling pointer.
QPointer<ServoSettingsManager> &servoPluginInstance()
{
    static QPointer<ServoSettingsManager> plugin;
    return plugin;
}

} // namespace

// These names are passed to registerFiles together with the qml directory, so a name here must
// match its QML file.
const QStringList ServoSettingsManager::qmlTypeNames = {QStringLiteral("MrvAPMServoComponent"),
                                                        QStringLiteral("ServoInfoRow")};

ServoSettingsManager::ServoSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    // The maker captures nothing, so it does not depend on this object's state. The component it
    // returns gets the parent passed in by the caller.
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::ServoComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
        return new MrvAPMServoComponent(vehicle, autopilot, parent);
                                      });
    // The first object keeps the slot; a later one takes it only if the earlier one has been
    // destroyed.
    if (!servoPluginInstance()) {
        servoPluginInstance() = this;
    }
    logEnabledState(ServoSettingsManagerLog(), QStringLiteral("ServoSettingsManager"));
    // Both types go into the default module as version 1.0. ServoInfo is registered as uncreatable
    // because its rows come from the controller's model: QML may name the type and read its
    // properties but cannot instantiate it.
    const char *module = MrvQmlModuleFiles::keep(QString::fromLatin1(defaultModuleUri));
    (void)qmlRegisterType<MrvAPMServoComponentController>(module, 1, 0, "MrvAPMServoComponentController");
    (void)qmlRegisterUncreatableType<ServoInfo>(module, 1, 0, "ServoInfo", QStringLiteral("Reference only"));
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &ServoSettingsManager::_onAppInitialized);
    }
}

ServoSettingsManager *ServoSettingsManager::instance()
{
    return servoPluginInstance();
}

QString ServoSettingsManager::displayName() const
{
    return QStringLiteral("伺服配置管理插件");
}

QString ServoSettingsManager::description() const
{
    return QStringLiteral("这是一个伺服配置管理插件");
}

bool ServoSettingsManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor,
                                            int versionMinor, const QString &typeName)
{
    // The base class decides first. If it refuses, no QML file is registered and the caller gets
    // false.
    if (!PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, typeName)) {
        return false;
    }
    // An empty uri selects the default module, the one the constructor registers the C++ types in,
    // so that the page finds its controller there.
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    MrvQmlModuleFiles::registerFiles(MrvQmlModuleFiles::keep(module), QStringLiteral("qrc:/Plugins/ServoSettingsManager/qml/"),
                                     qmlTypeNames);
    return true;
}

void ServoSettingsManager::_onAppInitialized()
{
}
