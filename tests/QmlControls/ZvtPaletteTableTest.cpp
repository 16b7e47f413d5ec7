/*
 * Checks the palette's colour table from three sides: the rows passed to a plug-in hook, the
 * colours read from C++, and the property names seen by QML. main installs a plug-in that only
 * records, before a test creates a palette, and s_plugin lets the tests read that record. The
 * theme and the table are shared by all palettes, while the enabled flag belongs to each palette.
 * Tests that change the theme therefore return it to Dark before they end.
 */
#include "ZvtCorePlugin.h"
#include "ZvtPalette.h"

#include <QtCore/QScopedPointer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

namespace {

// A core plug-in that records the palette's hook calls and changes nothing.
class RecordingPlugin : public ZvtCorePlugin
{
public:
    // Turns the colours into text during the call, so the record does not depend on what happens
    // to the set later. A name and its values are appended together, so the same index in calls
    // and in sets means the same row.
    void adjustPaletteColors(const QString &colorName, ZvtPalette::ColorSet &colors) override
    {
        calls.append(colorName);
        QStringList values;
        for (int theme = 0; theme < ZvtPalette::cMaxTheme; theme++) {
            for (int group = 0; group < ZvtPalette::cMaxColorGroup; group++) {
                // HexArgb keeps the alpha and puts it first, as in #1a36b39e; a plain name() would
                // drop it.
                values << colors[theme][group].name(QColor::HexArgb);
            }
        }
        sets.append(values);
    }

    QStringList calls;
    QList<QStringList> sets;
};

// Set by the factory in main and null until then. The tests read through it and do not delete it.
RecordingPlugin *s_plugin = nullptr;

} // namespace

// The core colour table with a core plug-in that changes nothing.
class ZvtPaletteTableTest : public QObject
{
    Q_OBJECT

private slots:
    void hookSeesEveryRowOnce();
    void names();
    void fourValueLists_data();
    void fourValueLists();
    void readsFollowThemeAndGroup();
    void qmlPropertyOrder();
};

void ZvtPaletteTableTest::hookSeesEveryRowOnce()
{
    // This slot is declared first and so runs first, which means the theme seen here is the
    // starting one.
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Dark);
    ZvtPalette first;
    ZvtPalette second;
    // Two palettes exist, yet the calls equal a single list of names in the same order, so the
    // hook runs once per row and not once per palette.
    QCOMPARE(s_plugin->calls, first.colors());
    QCOMPARE(s_plugin->calls.size(), 67);
    // Each row arrives in the set's order [theme][group]: light disabled, light enabled, dark disabled, dark enabled.
    QCOMPARE(s_plugin->sets.at(4), (QStringList{"#ff9d9d9d", "#ff000000", "#ff707070", "#ffffffff"}));
    // The leading 1a is the alpha, so the hook receives translucent colours as well as opaque
    // ones.
    QCOMPARE(s_plugin->sets.at(48), (QStringList{"#1a36b39e", "#1a36b39e", "#1a36b39e", "#1a36b39e"}));
}

void ZvtPaletteTableTest::names()
{
    ZvtPalette palette;
    const QStringList names = palette.colors();
    QCOMPARE(names.size(), 67);
    QCOMPARE(names.first(), QStringLiteral("window"));
    QCOMPARE(names.last(), QStringLiteral("surveyPolygonTerrainCollision"));
    // These two are colour properties, as qmlPropertyOrder shows, but not rows of the table: 69
    // properties less these 2 gives the 67 names.
    QVERIFY(!names.contains(QStringLiteral("buttonHover")));
    QVERIFY(!names.contains(QStringLiteral("buttonSelected")));
}

// These lists run light enabled, light disabled, dark enabled, dark disabled, which is not the
// order the hook sees. For text, #000000 comes first here but second in the hook's set.
void ZvtPaletteTableTest::fourValueLists_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text") << QByteArray("textColors") << QStringList{"#000000", "#9d9d9d", "#ffffff", "#707070"};
    QTest::newRow("alpha dropped") << QByteArray("tabHoverstartColors") << QStringList{"#36b39e", "#36b39e", "#36b39e", "#36b39e"};
    // A colour given by name reads back as hex digits; green is #008000.
    QTest::newRow("colour name") << QByteArray("surveyPolygonInteriorColors") << QStringList{"#008000", "#008000", "#008000", "#008000"};
    QTest::newRow("upper-case digits") << QByteArray("topToolbarColors") << QStringList{"#60807a", "#60807a", "#131a18", "#131a18"};
}

void ZvtPaletteTableTest::fourValueLists()
{
    QFETCH(QByteArray, property);
    QFETCH(QStringList, expected);
    ZvtPalette palette;
    // A list holds all four values, so it must read the same in each of the four combinations of
    // theme and enabled flag.
    for (ZvtPalette::Theme theme : {ZvtPalette::Light, ZvtPalette::Dark}) {
        ZvtPalette::setGlobalTheme(theme);
        for (bool enabled : {true, false}) {
            palette.setColorGroupEnabled(enabled);
            QCOMPARE(palette.property(property).toStringList(), expected);
        }
    }
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
}

void ZvtPaletteTableTest::readsFollowThemeAndGroup()
{
    ZvtPalette disabled;
    // Done before the spies exist, so a signal from this call is not counted.
    disabled.setColorGroupEnabled(false);
    ZvtPalette enabled;
    QSignalSpy spyDisabled(&disabled, &ZvtPalette::paletteChanged);
    QSignalSpy spyEnabled(&enabled, &ZvtPalette::paletteChanged);
    ZvtPalette::setGlobalTheme(ZvtPalette::Light);
    QCOMPARE(disabled.text().name(), QStringLiteral("#9d9d9d"));
    QCOMPARE(enabled.text().name(), QStringLiteral("#000000"));
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
    QCOMPARE(disabled.text().name(), QStringLiteral("#707070"));
    QCOMPARE(enabled.text().name(), QStringLiteral("#ffffff"));
    // Two theme changes, to Light and back to Dark, reach both palettes, so each spy counts 2.
    QCOMPARE(spyDisabled.count(), 2);
    QCOMPARE(spyEnabled.count(), 2);

    // A colour written under Dark through a disabled palette changes that one value, for every palette.
    disabled.setWindow(QColor(QStringLiteral("#123456")));
    // The write went through the other palette, yet this one signals too: 2 + 1 = 3.
    QCOMPARE(spyEnabled.count(), 3);
    // Only the last entry, dark disabled, holds the new colour. This palette is enabled, so its
    // own window colour stays at the third entry.
    QCOMPARE(enabled.windowColors(), (QStringList{"#ffffff", "#ffffff", "#222222", "#123456"}));
    QCOMPARE(enabled.window().name(), QStringLiteral("#222222"));
    // The table is not tied to these two palettes, so the trial colour is written over before the
    // test ends.
    disabled.setWindow(QColor(QStringLiteral("#222222")));
}

// A for-in loop in QML walks a QObject's properties in declaration order, so this pins the order
// in which the palette declares them. Signals and methods turn up as functions and are filtered
// out, as is objectName, which comes from QObject.
void ZvtPaletteTableTest::qmlPropertyOrder()
{
    ZvtPalette palette;
    QQmlEngine engine;
    // The context only refers to the palette. Declared before the engine, the palette outlives it.
    engine.rootContext()->setContextProperty(QStringLiteral("zvtPalette"), &palette);
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "    property var names: {\n"
                      "        var list = []\n"
                      "        for (var name in zvtPalette) {\n"
                      "            if (typeof zvtPalette[name] !== 'function' && name !== 'objectName') list.push(name)\n"
                      "        }\n"
                      "        return list\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QStringList expected{QStringLiteral("globalTheme"), QStringLiteral("colorGroupEnabled"), QStringLiteral("colors")};
    const char *order[] = {"window", "windowShadeLight", "windowShade", "windowShadeDark", "text", "warningText",
        "button", "buttonBorder", "buttonText", "buttonHighlight", "buttonHighlightText", "primaryButton",
        "primaryButtonText", "textField", "textFieldText", "mapButton", "mapButtonHighlight", "mapIndicator",
        "mapIndicatorChild", "mapWidgetBorderLight", "mapWidgetBorderDark", "mapMissionTrajectory", "brandingPurple",
        "brandingBlue", "colorGreen", "colorYellow", "colorYellowGreen", "colorOrange", "colorRed", "colorGrey",
        "colorBlue", "alertBackground", "alertBorder", "alertText", "missionItemEditor", "statusFailedText",
        "statusPassedText", "statusPendingText", "surveyPolygonInterior", "surveyPolygonTerrainCollision",
        "toolbarBackground", "toolStripFGColor", "toolStripHoverColor", "groupBorder", "topToolbar", "topDropPanel",
        "toolbar", "bigPanel", "generalPanel", "interactionComponent", "specialTag", "panelBoard", "lightColor",
        "middleColor", "darkColor", "tabNormalstart", "tabHoverstart", "tabNormalstop", "tabHoverstop",
        "mainToolBarIcon", "mainToolBarHover", "mainToolBarSeleted", "toolBarIcon", "toolBarHover", "toolBarSeleted",
        "buttonHover", "buttonSelected", "progressBar", "progressBarFinished"};
    // Each colour stands for two neighbouring properties: window is followed by windowColors.
    for (const char *name : order) {
        expected << QLatin1String(name) << QLatin1String(name) + QStringLiteral("Colors");
    }
    // 3 general properties and 69 pairs make 141. Checking the size first tells a slip in the list
    // above from a change in the palette.
    QCOMPARE(expected.size(), 3 + 69 * 2);
    QCOMPARE(object->property("names").toStringList(), expected);
}

// Written out instead of using QTEST_MAIN, because the factory must be in place before the plug-in
// is first asked for.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ZvtCorePlugin::setFactory([]() -> ZvtCorePlugin * {
        s_plugin = new RecordingPlugin();
        return s_plugin;
    });
    (void)ZvtCorePlugin::instance();
    // instance() has been called by now, so the plug-in exists before the first slot reads
    // s_plugin.
    ZvtPaletteTableTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ZvtPaletteTableTest.moc"
