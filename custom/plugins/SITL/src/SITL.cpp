/*
 * Offers the simulator's settings page and QML types, and makes the one Mrv::Simulator when the
 * application reports that it is initialized. Page and types are set up in the constructor, so QML
 * may meet a null simulator first and learns of the real one through simulatorChanged.
 */
#include "SITL.h"
#include "MrvPluginHooks.h"
#include "QmlComponentInfo.h"

#include "MrvQmlModuleFiles.h"
#include "SITLConnection.h"
#include "Simulator.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(SITLLog, "mrv.plugin.sitl")

SITL::SITL(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::addSettingsPage(this, MrvPluginHooks::SimulatorPage, [](QObject *parent) {
        return new QmlComponentInfo(tr("Simulator"), QUrl(QStringLiteral("qrc:/Plugins/SITL/qml/SITLV2.qml")), QUrl(), parent);
    });
    logEnabledState(SITLLog(), pluginName());
    // Uncreatable types: QML can name them and use their enums, but gets the objects from C++.
    qmlRegisterUncreatableType<Mrv::Simulator>(defaultModuleUri, 1, 0, "Simulator", QString());
    qmlRegisterUncreatableType<Mrv::SITLConnection>(defaultModuleUri, 1, 0, "SITLConnection", QString());
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &SITL::_onAppInitialized);
    }
}

QString SITL::displayName() const
{
    return QStringLiteral("仿真管理");
}

QString SITL::description() const
{
    return QStringLiteral("仿真管理");
}

bool SITL::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                            const QString &typeName)
{
    // An empty uri falls back to the default module, for the singleton as well as the pages.
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, typeName)) {
        return false;
    }
    MrvQmlModuleFiles::registerFiles(MrvQmlModuleFiles::keep(module), QStringLiteral("qrc:/Plugins/SITL/qml/"),
                                     {QStringLiteral("SITLV2"), QStringLiteral("SITLCreator"), QStringLiteral("SITLTableV2"),
                                      QStringLiteral("SITLMap"), QStringLiteral("SITLVehicleItem")});
    return true;
}

void SITL::_onAppInitialized()
{
    // A second signal must not replace the manager that QML already holds.
    if (_simulator) {
        return;
    }
    _simulator = new Mrv::Simulator(this);
    // Sent after the pointer is set, so that bindings read the new object.
    emit simulatorChanged();
}
