/*
 * Checks the palette's colour table, its light or dark theme and its change signals from C++ and
 * from QML, with the colours the edition's plug-in supplies. The theme and the table are shared by
 * the whole process, while the enabled or disabled group belongs to one palette object. Tests that
 * switch the theme therefore switch it back at their end, so that the next one starts in Dark.
 * main() creates the plug-in before Qt Test runs the slots.
 */
#include "CustomPlugin.h"
#include "Fact.h"
#include "ZvtPalette.h"

#include <QtCore/QScopedPointer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

// The palette as the product builds it: the edition's plug-in replaces the colours of every row.
class ZvtPaletteTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of declaration, and this one has to stay first: later
    // tests set Dark themselves and would hide a wrong start value.
    void themeIsDarkBeforeTheSettings();
    void colorNames();
    void fourValueLists_data();
    void fourValueLists();
    void readsFollowThemeAndGroup();
    void themeChangeNotifiesEveryPaletteOnce();
    void colorGroupAlwaysNotifiesThisPalette();
    void writeChangesOneValueForEveryone();
    void tableOutlivesThePalettes();
    void colorsWithoutRow();
    void editionHook_data();
    void editionHook();
    void qmlSeesTheProperties();
    void themeFollowsSetting();
};

void ZvtPaletteTest::themeIsDarkBeforeTheSettings()
{
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Dark);
}

// Pins the size and order of the name list by its first, fifth and last entries, and ties each
// name to two properties found by string.
void ZvtPaletteTest::colorNames()
{
    ZvtPalette palette;
    const QStringList names = palette.colors();
    QCOMPARE(names.size(), 67);
    QCOMPARE(names.first(), QStringLiteral("window"));
    QCOMPARE(names.at(4), QStringLiteral("text"));
    QCOMPARE(names.last(), QStringLiteral("surveyPolygonTerrainCollision"));
    QVERIFY(!names.contains(QStringLiteral("buttonHover")));
    QVERIFY(!names.contains(QStringLiteral("buttonSelected")));
    // removeDuplicates() works on a copy and returns how many entries it removed, so 0 means that
    // all names differ.
    QCOMPARE(QStringList(names).removeDuplicates(), 0);
    // Every name has its property and its four-value list.
    for (const QString &name : names) {
        // property() gives an invalid QVariant for an unknown name, which turns into an invalid
        // QColor here and an empty list below; a name without its property fails on either check.
        QVERIFY2(palette.property(name.toLatin1()).value<QColor>().isValid(), qPrintable(name));
        QCOMPARE(palette.property((name + QStringLiteral("Colors")).toLatin1()).toStringList().size(), 4);
    }
}

void ZvtPaletteTest::fourValueLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // Light enabled, light disabled, dark enabled, dark disabled; alpha dropped.
    QTest::newRow("text") << "textColors" << QStringList{"#000000", "#000000", "#ffffff", "#ffffff"};
    QTest::newRow("window") << "windowColors" << QStringList{"#60807a", "#60807a", "#131a18", "#131a18"};
    QTest::newRow("alpha dropped") << "tabHoverstartColors" << QStringList{"#36b39e", "#36b39e", "#36b39e", "#36b39e"};
    // The two values of each theme differ here, so this row catches a swap of enabled and disabled
    // that the rows with equal pairs would let through.
    QTest::newRow("enabled first") << "buttonColors" << QStringList{"#a3bfba", "#cbe0bc", "#60807a", "#495057"};
    QTest::newRow("survey") << "surveyPolygonInteriorColors" << QStringList{"#008000", "#008000", "#008000", "#008000"};
}

// The list must come out the same under all four pairs of theme and group, since it shows the
// whole table entry and not the current colour.
void ZvtPaletteTest::fourValueLists()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    ZvtPalette palette;
    const ZvtPalette::Theme theme = ZvtPalette::globalTheme();
    for (ZvtPalette::Theme t : {ZvtPalette::Light, ZvtPalette::Dark}) {
        ZvtPalette::setGlobalTheme(t);
        for (bool enabled : {true, false}) {
            palette.setColorGroupEnabled(enabled);
            QCOMPARE(palette.property(name.toLatin1()).toStringList(), expected);
        }
    }
    ZvtPalette::setGlobalTheme(theme);
}

void ZvtPaletteTest::readsFollowThemeAndGroup()
{
    ZvtPalette disabled;
    disabled.setColorGroupEnabled(false);
    // No group is set on this one: a new palette starts in the enabled group.
    ZvtPalette enabled;
    ZvtPalette::setGlobalTheme(ZvtPalette::Light);
    QCOMPARE(enabled.text(), QColor(QStringLiteral("#000000")));
    // Qt reads eight digits as #AARRGGBB, so this is black with alpha 0x80. The four-value list
    // shows the same entry as "#000000".
    QCOMPARE(disabled.text(), QColor(QStringLiteral("#80000000")));
    QCOMPARE(disabled.text().alpha(), 0x80);
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
    QCOMPARE(enabled.text(), QColor(QStringLiteral("#ffffff")));
    QCOMPARE(disabled.text(), QColor(QStringLiteral("#80ffffff")));
}

void ZvtPaletteTest::themeChangeNotifiesEveryPaletteOnce()
{
    // Starting from Dark makes the second call below a change to the same value, which must send
    // no signal.
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
    ZvtPalette a;
    ZvtPalette b;
    QSignalSpy spyA(&a, &ZvtPalette::paletteChanged);
    QSignalSpy spyB(&b, &ZvtPalette::paletteChanged);
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
    QCOMPARE(spyA.count(), 0);
    // Written through one object's property, the theme still changes for the process, so b is
    // notified as well, and each palette exactly once.
    a.setProperty("globalTheme", QVariant::fromValue(ZvtPalette::Light));
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Light);
    QCOMPARE(spyA.count(), 1);
    QCOMPARE(spyB.count(), 1);
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
}

// The palette is already enabled, yet setting the same group again sends the signal, unlike
// setting the same theme. Other palettes stay silent because the group is not shared.
void ZvtPaletteTest::colorGroupAlwaysNotifiesThisPalette()
{
    ZvtPalette a;
    ZvtPalette b;
    QSignalSpy spyA(&a, &ZvtPalette::paletteChanged);
    QSignalSpy spyB(&b, &ZvtPalette::paletteChanged);
    a.setColorGroupEnabled(true);
    QCOMPARE(spyA.count(), 1);
    QCOMPARE(spyB.count(), 0);
}

void ZvtPaletteTest::writeChangesOneValueForEveryone()
{
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
    ZvtPalette writer;
    writer.setColorGroupEnabled(false);
    ZvtPalette reader;
    QSignalSpy spy(&reader, &ZvtPalette::paletteChanged);
    const QColor old = writer.window();
    // Writes the entry for the writer's current theme and group, here dark and disabled: the last
    // of the four values turns to #123456 and the other three stay.
    writer.setWindow(QColor(QStringLiteral("#123456")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(reader.windowColors(), (QStringList{"#60807a", "#60807a", "#131a18", "#123456"}));
    // The reader is still in the enabled group, so its own colour is unchanged although it was
    // notified.
    QCOMPARE(reader.window(), QColor(QStringLiteral("#131a18")));
    reader.setColorGroupEnabled(false);
    QCOMPARE(reader.window(), QColor(QStringLiteral("#123456")));
    // Puts the shared entry back. This works only while the theme is still Dark and the writer
    // still disabled, as the write goes to the current entry.
    writer.setWindow(old);
}

// The colour written through a destroyed palette must be seen by the next one, and the names must
// not be added a second time. The new mapButton colour stays in the table for the rest of the run.
void ZvtPaletteTest::tableOutlivesThePalettes()
{
    {
        ZvtPalette palette;
        palette.setMapButton(QColor(QStringLiteral("#abcdef")));
    }
    ZvtPalette later;
    QCOMPARE(later.colors().size(), 67);
    QCOMPARE(later.mapButton(), QColor(QStringLiteral("#abcdef")));
}

// These two colours have a property but no table entry: they start invalid, can be written and
// read back, and a write does not add them to the name list.
void ZvtPaletteTest::colorsWithoutRow()
{
    ZvtPalette palette;
    QVERIFY(!palette.buttonHover().isValid());
    QVERIFY(!palette.buttonSelected().isValid());
    palette.setButtonHover(Qt::red);
    QCOMPARE(palette.buttonHover(), QColor(Qt::red));
    QVERIFY(!palette.colors().contains(QStringLiteral("buttonHover")));
}

void ZvtPaletteTest::editionHook_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected"); // light disabled, light enabled, dark disabled, dark enabled
    const QStringList untouched{"#010101", "#020202", "#030303", "#040404"};
    QTest::newRow("window") << "window" << QStringList{"#60807a", "#60807a", "#131a18", "#131a18"};
    QTest::newRow("last") << "surveyPolygonTerrainCollision" << QStringList{"#ff0000", "#ff0000", "#ff0000", "#ff0000"};
    QTest::newRow("no row") << "buttonHover" << untouched;
    QTest::newRow("letter case counts") << "Window" << untouched;
}

// Calls the hook directly on a local set, so the shared table is not touched. Four different start
// colours show which entries were replaced: a name the hook does not know must leave all four as
// they were.
void ZvtPaletteTest::editionHook()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    ZvtPalette::ColorSet colors;
    colors[ZvtPalette::Light][ZvtPalette::ColorGroupDisabled] = QColor(QStringLiteral("#010101"));
    colors[ZvtPalette::Light][ZvtPalette::ColorGroupEnabled] = QColor(QStringLiteral("#020202"));
    colors[ZvtPalette::Dark][ZvtPalette::ColorGroupDisabled] = QColor(QStringLiteral("#030303"));
    colors[ZvtPalette::Dark][ZvtPalette::ColorGroupEnabled] = QColor(QStringLiteral("#040404"));
    CustomPlugin::instance()->adjustPaletteColors(name, colors);
    const QStringList result{colors[0][0].name(), colors[0][1].name(), colors[1][0].name(), colors[1][1].name()};
    QCOMPARE(result, expected);
}

void ZvtPaletteTest::qmlSeesTheProperties()
{
    // Declared before the engine so that it is destroyed after it; the context property does not
    // own the palette.
    ZvtPalette palette;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("zvtPalette"), &palette);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property var text: zvtPalette.text
            property var names: zvtPalette.colors
            property var list: zvtPalette.mapMissionTrajectoryColors
        })", QUrl());
    // create() returns null when the QML fails to compile, so the pointer is checked before its
    // properties are read.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("names").toStringList().size(), 67);
    QCOMPARE(object->property("list").toStringList(), (QStringList{"#ffaa00", "#ffaa00", "#ffaa00", "#ffaa00"}));
    // The QML binding on text has to be evaluated again through the palette's change signal;
    // without it the old colour would remain.
    ZvtPalette::setGlobalTheme(ZvtPalette::Light);
    QCOMPARE(object->property("text").value<QColor>(), QColor(QStringLiteral("#000000")));
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
    QCOMPARE(object->property("text").value<QColor>(), QColor(QStringLiteral("#ffffff")));
}

void ZvtPaletteTest::themeFollowsSetting()
{
    // The application's colour scheme setting (non-zero: "Indoor", dark) sets the theme at once and at every change.
    Fact setting(0, QStringLiteral("indoorPalette"), FactMetaData::valueTypeUint32);
    // Set before binding: the theme is Dark at this point, so Light afterwards proves that binding
    // applies the current value at once.
    setting.setRawValue(0);
    ZvtPalette::bindThemeSetting(&setting);
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Light);
    ZvtPalette palette;
    // Created after the binding, so the count covers only the two later changes of the setting.
    QSignalSpy spy(&palette, &ZvtPalette::paletteChanged);
    setting.setRawValue(1);
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Dark);
    QCOMPARE(spy.count(), 1);
    setting.setRawValue(0);
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Light);
    QCOMPARE(spy.count(), 2);
    ZvtPalette::setGlobalTheme(ZvtPalette::Dark);
}

// A core application is enough because no window is shown. qExec() returns the number of failed
// tests, which becomes the exit status.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The product's plug-in, as the station makes it: its colours go into the palette's table.
    (void)ZvtCorePlugin::instance();
    ZvtPaletteTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ZvtPaletteTest.moc"
