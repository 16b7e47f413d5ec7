/*
 * Puts two tuning pages into the host program and makes their QML types importable. The
 * constructor hands one maker function for each page to the hooks, so a page is built only when a
 * hook calls its maker with a vehicle. Independently of that, registerQmlTypes fills a QML module
 * with the singleton, the controller, the proposal types and the page files. The static instance
 * pointer follows the construction and destruction of the plug-in.
 */
#include "TuningSettingsManager.h"
#include "MrvPluginHooks.h"
#include "MrvAPMTuningComponent.h"
#include "MrvAPMTuningComponentVtol.h"

#include "ModifyFact.h"
#include "ModifyFactGroup.h"
#include "MrvAPMTuningComponentController.h"
#include "MrvQmlModuleFiles.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(TuningSettingsManagerLog, "gcs.plugins.tuningsettingsmanager")

TuningSettingsManager *TuningSettingsManager::_instance = nullptr;

const QStringList TuningSettingsManager::qmlTypeNames = {
    QStringLiteral("MrvAPMTuningComponentCopter"), QStringLiteral("MrvAPMTuningComponentFixedWing"),
    QStringLiteral("MrvAPMTuningComponentVtol"),   QStringLiteral("MrvAutoTuneCopter"),
    QStringLiteral("MrvAutoTuneVtol"),             QStringLiteral("MrvAutoTuneSelectAxisSlider"),
    QStringLiteral("MrvChartView"),                QStringLiteral("MrvFactSliderPanel"),
    QStringLiteral("MrvPIDTuning"),                QStringLiteral("MrvTuningSlider"),
};

TuningSettingsManager::TuningSettingsManager(QObject *parent)
    : PluginsBase(parent)
{
    // The makers capture nothing, so they don't depend on this object's lifetime; parent inside
    // them is the argument of the call, not the constructor's parent.
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::TuningComponent,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
                                          return new MrvAPMTuningComponent(vehicle, autopilot, parent);
                                      });
    MrvPluginHooks::setComponentMaker(this, ZvtSetupHooks::TuningComponentVtol,
                                      [](Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent) -> VehicleComponent * {
                                          return new MrvAPMTuningComponentVtol(vehicle, autopilot, parent);
                                      });
    _instance = this;
    logEnabledState(TuningSettingsManagerLog(), QStringLiteral("TuningSettingsManager"));
}

TuningSettingsManager::~TuningSettingsManager()
{
    // A plug-in constructed later has already taken the pointer over; destroying the older one
    // must then leave it alone.
    if (_instance == this) {
        _instance = nullptr;
    }
}

QString TuningSettingsManager::displayName() const
{
    return QStringLiteral("调参配置管理插件");
}

QString TuningSettingsManager::description() const
{
    return QStringLiteral("这是一个调参配置管理插件");
}

bool TuningSettingsManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor,
                                             int versionMinor, const QString & /*typeName*/)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    // "TuningSettings" is the key of the vehicle's remote settings.
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("TuningsSettings"))) {
        // The base registration comes first, so on false none of the plug-in's own types have been
        // added.
        return false;
    }
    const char *moduleName = MrvQmlModuleFiles::keep(module);
    // QML may name these two types and hold references to them but can't create them; "Reference"
    // is the error text of such an attempt. The passed version goes to the base call only, as the
    // types here are always 1.0.
    qmlRegisterUncreatableType<ModifyFact>(moduleName, 1, 0, "ModifyFact", QStringLiteral("Reference"));
    qmlRegisterUncreatableType<ModifyFactGroup>(moduleName, 1, 0, "ModifyFactGroup", QStringLiteral("Reference"));
    qmlRegisterType<MrvAPMTuningComponentController>(moduleName, 1, 0, "MrvAPMTuningComponentController");
    MrvQmlModuleFiles::registerFiles(moduleName, QStringLiteral("qrc:/Plugins/TuningSettingsManager/qml/"), qmlTypeNames);
    qCDebug(TuningSettingsManagerLog) << "Registered the tuning types in module:" << module;
    return true;
}
