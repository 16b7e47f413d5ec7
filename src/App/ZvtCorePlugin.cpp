#include "ZvtCorePlugin.h"

#include "CustomPlugin.h"
#include "FactMetaData.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlApplicationEngine>

ZVT_LOGGING_CATEGORY(ZvtCorePluginLog, "zvt.api.zvtcoreplugin")

ZvtCorePlugin::ZvtCorePlugin(QObject *parent)
    : QObject(parent)
{
}

ZvtCorePlugin::~ZvtCorePlugin() = default;

ZvtCorePlugin *ZvtCorePlugin::instance()
{
    return CustomPlugin::instance();
}

bool ZvtCorePlugin::overrideSettingsGroupVisibility(const QString & /*name*/)
{
    return true;
}

bool ZvtCorePlugin::adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData)
{
    // The application settings live at the top level of the settings file.
    if (settingsGroup.isEmpty()) {
        if (metaData.name() == QLatin1String("indoorPalette")) {
            metaData.setRawDefaultValue(1);
            return true;
        }
        if (metaData.name() == QLatin1String("androidSaveToSDCard")) {
            return false;
        }
    }
    return true;
}

QQmlApplicationEngine *ZvtCorePlugin::createQmlApplicationEngine(QObject *parent)
{
    auto *engine = new QQmlApplicationEngine(parent);
    engine->addImportPath(QStringLiteral("qrc:/qml"));
    return engine;
}

void ZvtCorePlugin::createRootWindow(QQmlApplicationEngine *qmlEngine)
{
    qmlEngine->load(QUrl(QStringLiteral("qrc:/qml/Zavolta/MainWindow/MainWindow.qml")));
}

QString ZvtCorePlugin::newVersionDownloadLocation() const
{
    return QStringLiteral("telkaro.example");
}
