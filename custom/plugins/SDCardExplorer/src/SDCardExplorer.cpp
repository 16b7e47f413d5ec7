/*
 * Ties the SD card page and its models into the application. The constructor hooks in a maker that
 * builds the setup page for a vehicle, and registerQmlTypes() later offers the models to QML. The
 * model from fileSystemModel() belongs to the plug-in and is a different object from those QML
 * creates.
 */
#include "SDCardExplorer.h"
#include "MrvPluginHooks.h"
#include "SDCardComponent.h"

#include "FileSystemModel.h"
#include "FileSystemTableModel.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(SDCardExplorerLog, "gcs.plugins.SDCardExplorer")

SDCardExplorer::SDCardExplorer(QObject *parent)
    : PluginsBase(parent)
{
    // The leading :: in the maker picks the component class, not the ZvtSetupHooks value of the
    // same name.
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::SDCardComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
        return new ::SDCardComponent(vehicle, autopilot, parent);
                                      });
    logEnabledState(SDCardExplorerLog(), QStringLiteral("SDCardExplorer"));
}

QString SDCardExplorer::displayName() const
{
    return QStringLiteral("SD卡资源管理器插件");
}

QString SDCardExplorer::description() const
{
    return QStringLiteral("这是一个SD卡资源管理器插件");
}

FileSystemModel *SDCardExplorer::fileSystemModel()
{
    // Later calls return this same model; as a child of the plug-in it is deleted with it.
    if (!_fileSystemModel) {
        _fileSystemModel = new FileSystemModel(this);
    }
    return _fileSystemModel;
}

bool SDCardExplorer::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                      const QString &)
{
    // The version arguments reach only the base class; the models are registered as 1.0 whatever
    // is asked for.
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("SDCardExplorer"))) {
        return false;
    }
    // Holds the bytes that constData() points to until the registrations below are done.
    const QByteArray moduleName = module.toUtf8();
    (void)qmlRegisterType<FileSystemModel>(moduleName.constData(), 1, 0, "FileSystemModel");
    (void)qmlRegisterUncreatableType<FileSystemTableModel>(moduleName.constData(), 1, 0, "FileSystemTableModel",
                                                           QStringLiteral("refrence only"));
    // The core's own module offers a tree model too, a new one for each engine.
    static const bool coreRegistered = qmlRegisterSingletonType<FileSystemModel>(
        "Zavolta", 1, 0, "FileSystemModel", [](QQmlEngine *, QJSEngine *) -> QObject * { return new FileSystemModel(); }) >= 0;
    (void)coreRegistered;
    qCDebug(SDCardExplorerLog) << "Registered SDCardExplorer types in module:" << module;
    return true;
}
