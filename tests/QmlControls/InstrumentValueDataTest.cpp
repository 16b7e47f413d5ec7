/*
 * Tests single InstrumentValueData cells: how they bind to a vehicle's facts, pick a colour,
 * opacity or icon from value bands, and list the facts an editor can offer. The cells sit on a
 * grid whose card vehicle is a ZvtTestVehicle, so names are looked up there and no active vehicle
 * is needed. A typical test binds with setFact(), sets a range type and its lists, then changes
 * the fact's raw value and reads the current result. componentComplete() is not called on the
 * grid, so no layout is loaded.
 */
#include "Fact.h"
#include "FactValueGrid.h"
#include "InstrumentValueData.h"
#include "MultiVehicleManager.h"
#include "ZvtTestVehicle.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <cmath>

// Lets the enum travel through the test data table, in addColumn() and QFETCH.
Q_DECLARE_METATYPE(InstrumentValueData::RangeType)

// Cells of a grid bound to a test vehicle (the card vehicle of the grid).
class InstrumentValueDataTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshCell();
    void rangeTypeDefaults_data();
    void rangeTypeDefaults();
    void colorBands_data();
    void colorBands();
    void opacityAndIconBands();
    void bandsUseTheRawValue();
    void addAndRemoveRangeValues();
    void bindFirstFactOfGroup();
    void missingGroupBindsLater();
    void emptyGroupStaysUnbound();
    void factValueIcon();
    void clearFactKeepsGroup();
    void editorLists();
    void setterSignals();

private:
    InstrumentValueData *newCell();

    ZvtTestVehicle *_vehicle = nullptr;
    FactValueGrid *_grid = nullptr;
};

// Several tests rely on these values. altitudeRelative is the first fact listed for the vehicle,
// and groundSpeed starts at 3, which lies in the middle band of the default thresholds 0 and 100.
void InstrumentValueDataTest::init()
{
    _vehicle = new ZvtTestVehicle(2);
    _vehicle->addFact(QStringLiteral("altitudeRelative"), 12.5);
    _vehicle->addFact(QStringLiteral("groundSpeed"), 3);
    _vehicle->addGroup(QStringLiteral("battery0"), {QStringLiteral("voltage"), QStringLiteral("percentRemaining")});
    _grid = new FactValueGrid();
    _grid->setSpecificVehicleForCard(_vehicle);
}

// The grid goes first, since it and its cells refer to the vehicle.
void InstrumentValueDataTest::cleanup()
{
    delete _grid;
    delete _vehicle;
}

// The grid is passed both as the one the cell belongs to and as its parent, so cleanup() removes
// the cells along with it.
InstrumentValueData *InstrumentValueDataTest::newCell()
{
    return new InstrumentValueData(_grid, _grid);
}

void InstrumentValueDataTest::freshCell()
{
    InstrumentValueData *cell = newCell();
    QCOMPARE(cell->factValueGrid(), _grid);
    QVERIFY(!cell->fact());
    QVERIFY(cell->showUnits());
    QCOMPARE(cell->fontSize(), -1);
    QCOMPARE(cell->rangeType(), InstrumentValueData::NoRangeInfo);
    // Without a range the results are neutral: an invalid colour, meaning none is chosen, and full
    // opacity.
    QVERIFY(!cell->currentColor().isValid());
    QCOMPARE(cell->currentOpacity(), 1.0);
    QCOMPARE(cell->rangeTypeNames(), (QStringList{"None", "Color", "Opacity", "Icon"}));
}

// The default thresholds 0 and 100 cut the scale into three bands, so the list of the chosen kind
// gets three equal entries and the other two stay empty.
void InstrumentValueDataTest::rangeTypeDefaults_data()
{
    QTest::addColumn<InstrumentValueData::RangeType>("type");
    QTest::addColumn<QVariantList>("colors");
    QTest::addColumn<QVariantList>("opacities");
    QTest::addColumn<QVariantList>("icons");
    const QColor green(QStringLiteral("green"));
    QTest::newRow("color") << InstrumentValueData::ColorRange << QVariantList{green, green, green} << QVariantList{}
                           << QVariantList{};
    QTest::newRow("opacity") << InstrumentValueData::OpacityRange << QVariantList{} << QVariantList{1.0, 1.0, 1.0}
                             << QVariantList{};
    // The first of the value icons, by name.
    const QString first = QStringLiteral("air-speed.svg");
    QTest::newRow("icon") << InstrumentValueData::IconSelectRange << QVariantList{} << QVariantList{}
                          << QVariantList{first, first, first};
}

void InstrumentValueDataTest::rangeTypeDefaults()
{
    QFETCH(InstrumentValueData::RangeType, type);
    QFETCH(QVariantList, colors);
    QFETCH(QVariantList, opacities);
    QFETCH(QVariantList, icons);
    InstrumentValueData *cell = newCell();
    QSignalSpy values(cell, &InstrumentValueData::rangeValuesChanged);
    cell->setRangeType(type);
    QCOMPARE(values.count(), 1);
    QCOMPARE(cell->rangeValues(), (QVariantList{0.0, 100.0}));
    QCOMPARE(cell->rangeColors(), colors);
    QCOMPARE(cell->rangeOpacities(), opacities);
    QCOMPARE(cell->rangeIcons(), icons);
    // Going back to no range empties the thresholds as well as the results; nothing is kept for a
    // later return to the type.
    cell->setRangeType(InstrumentValueData::NoRangeInfo);
    QVERIFY(cell->rangeValues().isEmpty());
    QVERIFY(cell->rangeColors().isEmpty());
    QVERIFY(cell->rangeOpacities().isEmpty());
    QVERIFY(cell->rangeIcons().isEmpty());
}

// A threshold belongs to the band below it: 0 is still red and 100 still yellow, while 101 is
// green. NaN lands in the first band. Comparisons with NaN are false, so turning the band test
// round, for instance from "greater" to "not less or equal", could move it elsewhere.
void InstrumentValueDataTest::colorBands_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("color");
    QTest::newRow("below") << -5.0 << "red";
    QTest::newRow("at first threshold") << 0.0 << "red";
    QTest::newRow("between") << 50.0 << "yellow";
    QTest::newRow("at second threshold") << 100.0 << "yellow";
    QTest::newRow("above") << 101.0 << "green";
    QTest::newRow("nan") << std::nan("") << "red";
}

void InstrumentValueDataTest::colorBands()
{
    QFETCH(double, value);
    QFETCH(QString, color);
    InstrumentValueData *cell = newCell();
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("groundSpeed"));
    QVERIFY(cell->fact());
    cell->setRangeType(InstrumentValueData::ColorRange);
    // The list is set after the type, which would otherwise overwrite it with its default colours.
    // The named "green" is #008000 and differs from Qt::green, #00ff00, hence the string here and
    // in the data.
    cell->setRangeColors({QColor(Qt::red), QColor(Qt::yellow), QColor(QStringLiteral("green"))});
    // The cell follows the fact by itself; no update call is needed after the raw value changes.
    cell->fact()->setRawValue(value);
    QCOMPARE(cell->currentColor(), QColor(color));
}

void InstrumentValueDataTest::opacityAndIconBands()
{
    InstrumentValueData *cell = newCell();
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("groundSpeed"));
    cell->setRangeType(InstrumentValueData::OpacityRange);
    cell->setRangeOpacities({0.2, 0.5}); // shorter than the three bands
    QCOMPARE(cell->currentOpacity(), 0.5); // groundSpeed is 3: the middle band
    QSignalSpy opacity(cell, &InstrumentValueData::currentOpacityChanged);
    cell->fact()->setRawValue(-1);
    QCOMPARE(cell->currentOpacity(), 0.2);
    cell->fact()->setRawValue(500);
    // 500 falls into the third band, for which the list has no entry, so full opacity is used.
    QCOMPARE(cell->currentOpacity(), 1.0);
    // The spy was created at 0.5, which leaves two changes: to 0.2 and to 1.0.
    QCOMPARE(opacity.count(), 2);
    // The fact still holds 500, so the new type picks its third icon at once, and the opacity no
    // longer comes from a range.
    cell->setRangeType(InstrumentValueData::IconSelectRange);
    cell->setRangeIcons({QStringLiteral("a.svg"), QStringLiteral("b.svg"), QStringLiteral("c.svg")});
    QCOMPARE(cell->currentIcon(), QStringLiteral("c.svg"));
    QCOMPARE(cell->currentOpacity(), 1.0);
    cell->clearFact();
    QCOMPARE(cell->currentIcon(), QStringLiteral("c.svg")); // cleared cells keep the last result until the next update
    // Writing back the same list is enough to force an update, because list setters do not skip
    // equal values. With no fact bound the icon then becomes empty.
    cell->setRangeIcons(cell->rangeIcons());
    QVERIFY(cell->currentIcon().isEmpty());
}

void InstrumentValueDataTest::bandsUseTheRawValue()
{
    InstrumentValueData *cell = newCell();
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("altitudeRelative"));
    cell->setRangeType(InstrumentValueData::ColorRange);
    // Thresholds are in the raw unit. Compared with the displayed 49, the value would lie above 20
    // and give blue.
    cell->setRangeValues({10.0, 20.0});
    cell->setRangeColors({QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::blue)});
    cell->fact()->setRawValue(15); // 49 ft when shown in feet: still the middle band
    QCOMPARE(cell->currentColor(), QColor(Qt::yellow));
}

void InstrumentValueDataTest::addAndRemoveRangeValues()
{
    InstrumentValueData *cell = newCell();
    cell->setRangeType(InstrumentValueData::ColorRange);
    cell->setRangeColors({QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::blue)});
    QSignalSpy colors(cell, &InstrumentValueData::rangeColorsChanged);
    cell->addRangeValue();
    // The new threshold is the last one plus one, 100 + 1 = 101. A colour is added with it, since
    // there must be one more colour than thresholds: four for three.
    QCOMPARE(cell->rangeValues(), (QVariantList{0.0, 100.0, 101.0}));
    QCOMPARE(cell->rangeColors().size(), 4);
    QCOMPARE(cell->rangeColors().last().value<QColor>(), QColor(QStringLiteral("green")));
    QCOMPARE(colors.count(), 1);
    cell->removeRangeValue(0);
    QCOMPARE(cell->rangeValues(), (QVariantList{100.0, 101.0}));
    // Removing threshold 0 drops the colour of the band above it, yellow at index 1, and not the
    // first one. Red now reaches up to 100.
    QCOMPARE(cell->rangeColors(), (QVariantList{QColor(Qt::red), QColor(Qt::blue), QColor(QStringLiteral("green"))}));
    // Indexes outside the list, too large or negative, are ignored.
    cell->removeRangeValue(5);
    cell->removeRangeValue(-1);
    QCOMPARE(cell->rangeValues().size(), 2);
    cell->removeRangeValue(1);
    cell->removeRangeValue(0); // a single threshold stays
    QCOMPARE(cell->rangeValues(), (QVariantList{100.0}));

    // A cell without a range type starts its thresholds at 0 and gets no colour, as no kind of
    // result has been chosen.
    InstrumentValueData *plain = newCell();
    plain->addRangeValue();
    QCOMPARE(plain->rangeValues(), (QVariantList{0.0}));
    QVERIFY(plain->rangeColors().isEmpty());
}

void InstrumentValueDataTest::bindFirstFactOfGroup()
{
    InstrumentValueData *cell = newCell();
    QSignalSpy factChanged(cell, &InstrumentValueData::factChanged);
    // An empty fact name asks for the first fact of the group. The cell reports the name with a
    // capital first letter, while the fact itself keeps its lower-case one.
    cell->setFact(QStringLiteral("Vehicle"), QString());
    QVERIFY(cell->fact());
    QCOMPARE(cell->factName(), QStringLiteral("AltitudeRelative"));
    QCOMPARE(cell->fact()->name(), QStringLiteral("altitudeRelative"));
    QCOMPARE(factChanged.count(), 1);
    // Group and fact are found although they were added as "battery0" and "voltage".
    cell->setFact(QStringLiteral("Battery0"), QStringLiteral("Voltage"));
    QVERIFY(cell->fact());
    QCOMPARE(cell->fact()->name(), QStringLiteral("voltage"));
}

void InstrumentValueDataTest::missingGroupBindsLater()
{
    InstrumentValueData *cell = newCell();
    // The group exists here but the fact does not, and that case gives a warning the test insists
    // on.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown Fact")));
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("heading"));
    QVERIFY(!cell->fact());
    cell->setFact(QStringLiteral("Gust"), QStringLiteral("Speed"));
    QVERIFY(!cell->fact());
    // The wanted name is kept while unbound, so that the cell can still bind when the group turns
    // up.
    QCOMPARE(cell->factName(), QStringLiteral("Speed"));
    QVERIFY(!cell->factGroupNames().contains(QStringLiteral("Gust")));
    _vehicle->addGroup(QStringLiteral("gust"), {QStringLiteral("speed")});
    // Adding the group binds the cell directly, without another setFact() and without waiting for
    // the event loop.
    QVERIFY(cell->fact());
    QCOMPARE(cell->fact()->name(), QStringLiteral("speed"));
    QVERIFY(cell->factGroupNames().contains(QStringLiteral("Gust")));
}

void InstrumentValueDataTest::emptyGroupStaysUnbound()
{
    _vehicle->addGroup(QStringLiteral("empty"), {});
    InstrumentValueData *cell = newCell();
    // The group is found but has no first fact to choose, so the cell stays unbound and its fact
    // name empty.
    cell->setFact(QStringLiteral("Empty"), QString());
    QVERIFY(!cell->fact());
    QVERIFY(cell->factName().isEmpty());
    QVERIFY(cell->factValueNames().isEmpty());
}

void InstrumentValueDataTest::factValueIcon()
{
    InstrumentValueData *cell = newCell();
    QVERIFY(cell->factValueIcon(QStringLiteral("AltitudeRelative")).isEmpty()); // no group yet
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("AltitudeRelative"));
    // The path is made from group and fact, each with its first letter in lower case, joined by an
    // underscore.
    QCOMPARE(cell->factValueIcon(QStringLiteral("AltitudeRelative")), QStringLiteral("custom/img/vehicle_altitudeRelative.svg"));
    QCOMPARE(cell->factShortDescription(QStringLiteral("Vehicle"), QStringLiteral("GroundSpeed")), QStringLiteral("groundSpeed description"));
    QVERIFY(cell->factShortDescription(QStringLiteral("Nothing"), QStringLiteral("GroundSpeed")).isEmpty());
}

void InstrumentValueDataTest::clearFactKeepsGroup()
{
    InstrumentValueData *cell = newCell();
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("groundSpeed"));
    cell->setText(QStringLiteral("GS"));
    cell->setIcon(QStringLiteral("x.svg"));
    // Set to the opposite of the default, so that clearing the fact has to change it back and
    // sends exactly one signal.
    cell->setShowUnits(false);
    QSignalSpy units(cell, &InstrumentValueData::showUnitsChanged);
    cell->clearFact();
    QVERIFY(!cell->fact());
    QVERIFY(cell->factName().isEmpty());
    QVERIFY(cell->text().isEmpty());
    QVERIFY(cell->icon().isEmpty());
    QVERIFY(cell->showUnits());
    // The group stays, so another fact of it can be chosen next; name, text, icon and units go
    // back to those of a fresh cell.
    QCOMPARE(cell->factGroupName(), QStringLiteral("Vehicle"));
    QCOMPARE(units.count(), 1);
}

void InstrumentValueDataTest::editorLists()
{
    InstrumentValueData *cell = newCell();
    // Every vehicle has its telemetry groups besides the test's own; the vehicle's own facts come first.
    const QStringList groups = cell->factGroupNames();
    QCOMPARE(groups.value(0), QStringLiteral("Vehicle"));
    for (const char *name : {"Battery0", "Gps", "Gps2", "GpsAggregate", "Wind", "Terrain"}) {
        QVERIFY2(groups.contains(QLatin1String(name)), name);
    }
    cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("groundSpeed"));
    QCOMPARE(cell->factValueNames(), (QStringList{"AltitudeRelative", "GroundSpeed"}));
    const QVariantList all = cell->allAvailableFacts();
    // One entry for each fact of the vehicle and of each of its groups.
    qsizetype expected = _vehicle->factNames().size();
    // The expected size is counted from the vehicle itself, so the test does not depend on how
    // many facts the built-in groups have.
    for (const QString &name : _vehicle->factGroupNames()) {
        expected += _vehicle->getFactGroup(name)->factNames().size();
    }
    QCOMPARE(all.size(), expected);
    const QVariantMap first = all.first().toMap();
    QCOMPARE(first.value(QStringLiteral("groupName")).toString(), QStringLiteral("Vehicle"));
    QCOMPARE(first.value(QStringLiteral("factName")).toString(), QStringLiteral("AltitudeRelative"));
    QCOMPARE(first.value(QStringLiteral("displayText")).toString(), QStringLiteral("altitudeRelative description"));
    QCOMPARE(first.value(QStringLiteral("longDescription")).toString(), QStringLiteral("altitudeRelative long description"));
    // Entries 0 and 1 are the vehicle's two facts and entry 2 is the battery's first, so index 3
    // is its second. This shows that the test's own group directly follows the vehicle.
    QCOMPARE(all.at(3).toMap().value(QStringLiteral("groupName")).toString(), QStringLiteral("Battery0"));
    _vehicle->addGroup(QStringLiteral("gust"), {QStringLiteral("speed")});
    // The list reflects the vehicle at the time of the call: the new group with its single fact
    // adds one entry.
    QCOMPARE(cell->allAvailableFacts().size(), expected + 1);
}

void InstrumentValueDataTest::setterSignals()
{
    InstrumentValueData *cell = newCell();
    QSignalSpy text(cell, &InstrumentValueData::textChanged);
    QSignalSpy values(cell, &InstrumentValueData::rangeValuesChanged);
    cell->setText(QStringLiteral("a"));
    // Setting an equal text again is silent, unlike the range lists below.
    cell->setText(QStringLiteral("a"));
    QCOMPARE(text.count(), 1);
    cell->setRangeValues({});
    cell->setRangeValues({});
    QCOMPARE(values.count(), 2); // lists always notify
}

int main(int argc, char *argv[])
{
    // Switches the standard paths to test locations apart from the user's own, before the
    // application object is created.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    InstrumentValueDataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InstrumentValueDataTest.moc"
