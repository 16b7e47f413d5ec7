#include "CustomPlugin.h"
#include "FactMetaData.h"
#include "QmlComponentInfo.h"
#include "QmlObjectListModel.h"
#include "ZvtApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtOptions.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

class ZvtCorePluginTest : public QObject
{
    Q_OBJECT

private slots:
    void instanceIsEdition();
    void firstRunPrompts_data();
    void firstRunPrompts();
    void analyzePagesAreBuiltOnce();
    void customMapItems();
    void settingMetaData_data();
    void settingMetaData();
    void groupVisibility();
    void advancedUiSignal();
    void optionsFromQml();
    void uncreatableTypes();
};

void ZvtCorePluginTest::instanceIsEdition()
{
    QVERIFY(qobject_cast<CustomPlugin *>(ZvtCorePlugin::instance()));
    QCOMPARE(ZvtCorePlugin::instance(), ZvtCorePlugin::instance());
    QVERIFY(ZvtCorePlugin::instance()->versionCheckUrl().isEmpty());
}

void ZvtCorePluginTest::firstRunPrompts_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariantList>("expected");
    QTest::newRow("none") << QString() << QVariantList{1, 2};
    QTest::newRow("units shown") << "1" << QVariantList{2};
    QTest::newRow("both") << "2,1" << QVariantList{};
    QTest::newRow("unknown id") << "7,,2" << QVariantList{1};
}

void ZvtCorePluginTest::firstRunPrompts()
{
    QFETCH(QString, shown);
    QFETCH(QVariantList, expected);
    {
        QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
        settings->setValue(QStringLiteral("firstRunPromptIdsShown"), shown);
    }
    QCOMPARE(ZvtCorePlugin::instance()->firstRunPromptsToShow(), expected);
    QCOMPARE(ZvtCorePlugin::instance()->firstRunPromptResource(1), QStringLiteral("/FirstRunPromptDialogs/UnitsFirstRunPrompt.qml"));
    QCOMPARE(ZvtCorePlugin::instance()->firstRunPromptResource(2), QStringLiteral("/FirstRunPromptDialogs/OfflineVehicleFirstRunPrompt.qml"));
    QVERIFY(ZvtCorePlugin::instance()->firstRunPromptResource(3).isEmpty());
}

void ZvtCorePluginTest::analyzePagesAreBuiltOnce()
{
    const QVariantList first = ZvtCorePlugin::instance()->analyzePages();
    const QVariantList second = ZvtCorePlugin::instance()->analyzePages();
    QCOMPARE(first.size(), 6);
    QStringList titles;
    for (int i = 0; i < first.size(); i++) {
        QCOMPARE(first[i].value<QmlComponentInfo *>(), second[i].value<QmlComponentInfo *>());
        titles << first[i].value<QmlComponentInfo *>()->title();
    }
    QCOMPARE(titles, (QStringList{"Log", "Log Viewer", "GeoTag Images", "MAVLink Console", "MAVLink Inspector", "Vibration"}));
    auto *vibration = first[5].value<QmlComponentInfo *>();
    QCOMPARE(vibration->url(), QUrl(QStringLiteral("qrc:/qml/Zavolta/AnalyzeView/VibrationPage.qml")));
    QCOMPARE(vibration->icon(), QUrl(QStringLiteral("qrc:/qmlimages/VibrationPageIcon")));
    const QVariantList indicators = ZvtCorePlugin::instance()->toolBarIndicators();
    QCOMPARE(indicators, QVariantList{QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/RTKGPSIndicator.qml"))});
}

void ZvtCorePluginTest::customMapItems()
{
    QmlObjectListModel *items = ZvtCorePlugin::instance()->customMapItems();
    QCOMPARE(items, ZvtCorePlugin::instance()->customMapItems());
    QCOMPARE(items->count(), 2);
    QCOMPARE(items->value<QmlComponentInfo *>(0)->title(), QStringLiteral("RemoteIdScanner"));
    QCOMPARE(items->value<QmlComponentInfo *>(1)->url(), QUrl(QStringLiteral("qrc:/Plugins/NoFlyZoneManager/qml/NoFlyZone.qml")));
}

void ZvtCorePluginTest::settingMetaData_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QVariant>("defaultValue");
    const QVariant unchanged(5);
    QTest::newRow("indoor palette") << QString() << "indoorPalette" << true << QVariant(1);
    QTest::newRow("indoor palette elsewhere") << "FlyView" << "indoorPalette" << true << unchanged;
    QTest::newRow("sd card hidden") << QString() << "androidSaveToSDCard" << false << unchanged;
    QTest::newRow("offline firmware") << QString() << "offlineEditingFirmwareClass" << true << QVariant(12);
    QTest::newRow("offline vehicle") << QString() << "offlineEditingVehicleClass" << true << QVariant(2);
    QTest::newRow("offline elsewhere") << "Units" << "offlineEditingVehicleClass" << true << unchanged;
    QTest::newRow("other") << QString() << "audioMuted" << true << unchanged;
}

void ZvtCorePluginTest::settingMetaData()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(bool, visible);
    QFETCH(QVariant, defaultValue);
    FactMetaData metaData(FactMetaData::valueTypeUint32, name);
    metaData.setRawDefaultValue(5);
    QCOMPARE(ZvtCorePlugin::instance()->adjustSettingMetaData(group, metaData), visible);
    QCOMPARE(metaData.rawDefaultValue().toInt(), defaultValue.toInt());
}

void ZvtCorePluginTest::groupVisibility()
{
    QVERIFY(!ZvtCorePlugin::instance()->overrideSettingsGroupVisibility(QStringLiteral("BrandImage")));
    QVERIFY(ZvtCorePlugin::instance()->overrideSettingsGroupVisibility(QStringLiteral("Units")));
}

void ZvtCorePluginTest::advancedUiSignal()
{
    ZvtCorePlugin *plugin = ZvtCorePlugin::instance();
    QVERIFY(plugin->showAdvancedUI());
    QVERIFY(!plugin->showTouchAreas());
    QSignalSpy spy(plugin, &ZvtCorePlugin::showAdvancedUIChanged);
    plugin->setShowAdvancedUI(true);
    QCOMPARE(spy.count(), 0);
    plugin->setShowAdvancedUI(false);
    plugin->setShowAdvancedUI(false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toBool(), false);
    plugin->setShowAdvancedUI(true);
}

void ZvtCorePluginTest::optionsFromQml()
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("corePlugin"), ZvtCorePlugin::instance());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property bool roi: corePlugin.options.flyView.guidedBarShowROI
            property real ratio: corePlugin.options.devicePixelRatio
            property real density: corePlugin.options.devicePixelDensity
            property url checklist: corePlugin.options.preFlightChecklistUrl
            property bool firmware: corePlugin.options.showFirmwareUpgrade
            property bool wifi: corePlugin.options.wifiReliableForCalibration
            property int units: corePlugin.unitsFirstRunPromptId
        })", QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("roi").toBool(), true);
    QCOMPARE(object->property("ratio").toDouble(), 0.0);
    QCOMPARE(object->property("density").toDouble(), 0.0);
    QCOMPARE(object->property("checklist").toUrl(), QUrl(QStringLiteral("qrc:/qml/Zavolta/FlightDisplay/PreFlightCheckList.qml")));
    QCOMPARE(object->property("firmware").toBool(), true);
    QCOMPARE(object->property("units").toInt(), 1);
}

void ZvtCorePluginTest::uncreatableTypes()
{
    ZvtCorePlugin::registerQmlTypes();
    QQmlEngine engine;
    for (const char *type : {"ZvtCorePlugin", "ZvtOptions", "ZvtFlyViewOptions"}) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import Zavolta 1.0\n") + type + " {}", QUrl());
        QVERIFY(component.isError());
        QVERIFY2(component.errorString().contains(QStringLiteral("Reference only")), qPrintable(component.errorString()));
    }
}

int main(int argc, char *argv[])
{
    // A private home: the save directory lives under the documents directory, which test mode does not move.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    ZvtApplication app(argc, argv, true);
    app.init();
    ZvtCorePluginTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtCorePluginTest.moc"
