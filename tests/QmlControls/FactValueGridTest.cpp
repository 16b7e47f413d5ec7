/*
 * Checks how FactValueGrid keeps its layout in QSettings, loads it back and shares it between
 * grids. A layout lies under the settings group, a hyphen and the vehicle class, so "CoreGrid"
 * with the class 2 vehicle of init() becomes "CoreGrid-2". Tests either write a layout with
 * storeLayout() before newGrid() loads it, or change a grid and read the settings back. Where
 * nothing usable is stored, the grid gets its layout from DefaultLayoutHooks, which main()
 * installs before any test runs. Settings, vehicle and grids are renewed for each test function.
 */
#include "FactValueGrid.h"
#include "InstrumentValueData.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ZvtAppServices.h"
#include "ZvtControlsHooks.h"
#include "ZvtTestSupport.h"
#include "ZvtTestVehicle.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace {

// The station's default layouts for a multirotor, standing in for its core plug-in: a card has two columns of
// one row in the small font, any other grid three columns of two rows in the large font; each cell is labelled
// with its fact's short description.
class DefaultLayoutHooks final : public ZvtControlsHooks
{
public:
    void factValueGridCreateDefaultSettings(FactValueGrid *grid) override
    {
        // A card is recognised by having a vehicle of its own; a grid without one follows the
        // active vehicle.
        const bool card = grid->specificVehicleForCard() != nullptr;
        grid->setFontSize(card ? FactValueGrid::SmallFontSize : FactValueGrid::LargeFontSize);
        const int columns = card ? 2 : 3;
        // The first column brings the first row with it. A card thus ends as two columns of one
        // cell, and any other grid needs just one appendRow() after its three columns to reach 3 x
        // 2.
        for (int i = 0; i < columns; i++) {
            grid->appendColumn();
        }
        if (!card) {
            grid->appendRow();
        }
        // Indexed by column, then row, so each inner pair is one column from top to bottom. A card
        // reads only row 0 of the first two columns; the condition gives it GroundSpeed there,
        // where the larger grid has ClimbRate above GroundSpeed.
        const char *const names[3][2] = {{"AltitudeRelative", "DistanceToHome"},
                                          {card ? "GroundSpeed" : "ClimbRate", "GroundSpeed"},
                                          {"FlightTime", "FlightDistance"}};
        for (int column = 0; column < columns; column++) {
            for (int row = 0; row < grid->rowCount(); row++) {
                auto *value = grid->columns()->value<QmlObjectListModel *>(column)->value<InstrumentValueData *>(row);
                const QString group = QStringLiteral("Vehicle");
                const QString name = QString::fromLatin1(names[column][row]);
                value->setFact(group, name);
                value->setText(value->factShortDescription(group, name));
                value->setShowUnits(true);
            }
        }
    }
};

// Returns a new object on each call, which the caller must delete; the tests wrap it in a
// QScopedPointer. QSettings objects on the same store within one process see each other's changes
// at once, so a fresh one shows what a grid has just written.
QSettings *settings()
{
    return ZvtAppServices::createSettings();
}

// One stored layout of columns x rows cells, each cell bound to groundSpeed with its text.
void storeLayout(const QString &key, int version, int rowCount, const QList<QStringList> &columns, int fontSize = 0)
{
    QScopedPointer<QSettings> s(settings());
    s->beginGroup(key);
    s->setValue(QStringLiteral("version"), version);
    s->setValue(QStringLiteral("fontSize"), fontSize);
    s->setValue(QStringLiteral("rowCount"), rowCount);
    // Nested arrays: QSettings counts array entries from 1 in its keys, so the text of the first
    // cell lands under columns/1/rows/1/text. Both endArray() calls are needed, since they write
    // the array sizes that a reader relies on.
    s->beginWriteArray(QStringLiteral("columns"));
    for (int i = 0; i < columns.size(); i++) {
        s->setArrayIndex(i);
        s->beginWriteArray(QStringLiteral("rows"));
        for (int j = 0; j < columns[i].size(); j++) {
            s->setArrayIndex(j);
            s->setValue(QStringLiteral("text"), columns[i][j]);
            s->setValue(QStringLiteral("factGroupName"), QStringLiteral("Vehicle"));
            s->setValue(QStringLiteral("factName"), QStringLiteral("groundSpeed"));
        }
        s->endArray();
    }
    s->endArray();
    s->endGroup();
}

// Takes the column first, then the row, and checks neither, so both must lie inside the grid. The
// tests ask for the cell again after a grid has reloaded instead of keeping the old pointer.
InstrumentValueData *cell(FactValueGrid *grid, int column, int row)
{
    return grid->columns()->value<QmlObjectListModel *>(column)->value<InstrumentValueData *>(row);
}

// Gives one number per column, its count of cells: {2, 2, 2} is three columns of two rows, and an
// empty list is a grid without columns.
QList<int> gridShape(FactValueGrid *grid)
{
    QList<int> cells;
    for (int i = 0; i < grid->columns()->count(); i++) {
        cells.append(grid->columns()->value<QmlObjectListModel *>(i)->count());
    }
    return cells;
}

} // namespace

// _grids holds the grids that cleanup() has to delete. A test that deletes a grid itself must take
// it out of the list first, or it would be deleted twice.
class FactValueGridTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultLayoutWhenNothingStored();
    void unsupportedVersionResets();
    void storedFontSize_data();
    void storedFontSize();
    void storedShape_data();
    void storedShape();
    void saveReloadsTheOtherGridsOfTheKey();
    void updateBracketWritesOnce();
    void batchSave();
    void deleteKeepsOneColumnAndRow();
    void cellFontSizeAgainstDefault();
    void largeBarPresetDefaults();
    void rangesRoundTrip();
    void customPageCount_data();
    void customPageCount();
    void vehicleTypeChangeMovesTheKey();
    void followsTheActiveVehicle();
    void resetByPrefix();
    void noVehicleNoKey();
    void staticNames();
    void anotherRunKeepsToItsOwnSettings();

private:
    FactValueGrid *newGrid(const QString &group, Vehicle *card = nullptr, bool complete = true);

    ZvtTestVehicle *_vehicle = nullptr;
    QList<FactValueGrid *> _grids;
};

// The settings are emptied first, so that no layout of an earlier test is loaded. The vehicle gets
// its facts before it becomes active, so that the default layout finds them when a grid asks for
// it.
void FactValueGridTest::init()
{
    QScopedPointer<QSettings>(settings())->clear();
    _vehicle = new ZvtTestVehicle(2); // quadrotor: vehicle class 2
    _vehicle->addDefaultLayoutFacts();
    MultiVehicleManager::instance()->setActiveVehicle(_vehicle);
    // The active vehicle changes in two steps.
    QTRY_COMPARE(MultiVehicleManager::instance()->activeVehicle(), _vehicle);
}

// The order matters: grids go while their vehicle still exists, then the manager lets go of the
// vehicle, and only after that has taken effect is the vehicle deleted. The last call carries out
// pending deleteLater() requests now, so that none reach into the next test.
void FactValueGridTest::cleanup()
{
    qDeleteAll(_grids);
    _grids.clear();
    MultiVehicleManager::instance()->setActiveVehicle(nullptr);
    QTRY_VERIFY(!MultiVehicleManager::instance()->activeVehicle());
    delete _vehicle;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Group and card are set before componentComplete(), because together they decide the key from
// which the layout is loaded. With complete set to false the grid stays in the state before that
// load.
FactValueGrid *FactValueGridTest::newGrid(const QString &group, Vehicle *card, bool complete)
{
    auto *grid = new FactValueGrid();
    grid->setSettingsGroup(group);
    grid->setSpecificVehicleForCard(card);
    if (complete) {
        grid->componentComplete();
    }
    _grids.append(grid);
    return grid;
}

void FactValueGridTest::defaultLayoutWhenNothingStored()
{
    FactValueGrid *grid = newGrid(QStringLiteral("CoreGrid"));
    QCOMPARE(gridShape(grid), (QList<int>{2, 2, 2}));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->fontSize(), FactValueGrid::LargeFontSize);
    // The hook sets no label type, so it stays at -1, the unset value.
    QCOMPARE(grid->labelType(), -1);
    QCOMPARE(cell(grid, 0, 0)->factName(), QStringLiteral("AltitudeRelative"));
    // Building the default layout is not a change by the user: nothing is written until a cell or
    // the grid is edited.
    QVERIFY(!QScopedPointer<QSettings>(settings())->childGroups().contains(QStringLiteral("CoreGrid-2")));
}

void FactValueGridTest::unsupportedVersionResets()
{
    // The stored font size 2 and the single cell "old" differ from the defaults, so any part of
    // the rejected layout that slipped through would show.
    storeLayout(QStringLiteral("Versioned-2"), 2, 1, {{QStringLiteral("old")}}, 2);
    // ignoreMessage() also demands the message: the test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "Settings version 2 for Versioned is not supported. Setup will be reset to defaults.")));
    FactValueGrid *grid = newGrid(QStringLiteral("Versioned"));
    // After a version reset the font size ends up unset, although the hook asks for the large
    // font. With nothing stored at all, as in defaultLayoutWhenNothingStored(), the hook's font
    // size stays.
    QCOMPARE(grid->fontSize(), FactValueGrid::UnsetFontSize);
    QCOMPARE(grid->labelType(), -1);
    QCOMPARE(gridShape(grid), (QList<int>{2, 2, 2}));
    QCOMPARE(cell(grid, 0, 0)->text(), QStringLiteral("altitudeRelative description"));
    // The rejected layout is removed from the settings, and the default one is not written in its
    // place.
    QVERIFY(!QScopedPointer<QSettings>(settings())->childGroups().contains(QStringLiteral("Versioned-2")));
}

// Values outside the known sizes load as -1, meaning unset. A stored 0 is the size named "Default"
// and must not be mixed up with unset.
void FactValueGridTest::storedFontSize_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("seven") << 7 << -1;
    QTest::newRow("minus three") << -3 << -1;
    QTest::newRow("medium") << 2 << 2;
    QTest::newRow("default") << 0 << 0;
}

void FactValueGridTest::storedFontSize()
{
    QFETCH(int, stored);
    QFETCH(int, loaded);
    storeLayout(QStringLiteral("Font-2"), 1, 1, {{QStringLiteral("a")}}, stored);
    FactValueGrid *grid = newGrid(QStringLiteral("Font"));
    QCOMPARE(int(grid->fontSize()), loaded);
}

// Each inner string list is one stored column from top to bottom. The stored rowCount, not the
// number of stored cells, decides the height, and lastText is the text expected in the bottom cell
// of the last column.
void FactValueGridTest::storedShape_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QList<int>>("shape");
    QTest::addColumn<QString>("lastText");
    // With rowCount 3, columns of one and two stored cells are both filled up to three, so the
    // last cell is an added one without text.
    QTest::newRow("rows beyond the stored cells") << 3 << QList<QStringList>{{"a"}, {"b", "c"}} << QList<int>{3, 3} << "";
    // A row count of 0 yields no columns at all, even though two are stored.
    QTest::newRow("no rows") << 0 << QList<QStringList>{{"a"}, {"b"}} << QList<int>{} << "";
    // Surplus cells are dropped: "x" and "y" lie below the single row, which makes "b" the last
    // cell.
    QTest::newRow("more cells than rows") << 1 << QList<QStringList>{{"a", "x"}, {"b", "y"}} << QList<int>{1, 1} << "b";
    QTest::newRow("full") << 2 << QList<QStringList>{{"a", "b"}, {"c", "d"}} << QList<int>{2, 2} << "d";
}

void FactValueGridTest::storedShape()
{
    QFETCH(int, rowCount);
    QFETCH(QList<QStringList>, columns);
    QFETCH(QList<int>, shape);
    QFETCH(QString, lastText);
    storeLayout(QStringLiteral("Shape-2"), 1, rowCount, columns);
    FactValueGrid *grid = newGrid(QStringLiteral("Shape"));
    QCOMPARE(gridShape(grid), shape);
    QCOMPARE(grid->rowCount(), shape.isEmpty() ? 0 : rowCount);
    if (!shape.isEmpty()) {
        InstrumentValueData *last = cell(grid, shape.size() - 1, shape.last() - 1);
        QCOMPARE(last->text(), lastText);
        // The binding must come from the stored names, since the default layout would put
        // AltitudeRelative in this cell.
        QCOMPARE(cell(grid, 0, 0)->fact(), _vehicle->getFact(QStringLiteral("groundSpeed")));
    }
}

// Changing one cell saves the whole layout, and every other grid with the same key loads it anew.
// Here a and b share "Shared-2", while other has a key of its own.
void FactValueGridTest::saveReloadsTheOtherGridsOfTheKey()
{
    FactValueGrid *a = newGrid(QStringLiteral("Shared"));
    FactValueGrid *b = newGrid(QStringLiteral("Shared"));
    FactValueGrid *other = newGrid(QStringLiteral("Other"));
    QSignalSpy aColumns(a, &FactValueGrid::columnsChanged);
    QSignalSpy bColumns(b, &FactValueGrid::columnsChanged);
    QSignalSpy otherColumns(other, &FactValueGrid::columnsChanged);
    // The setter alone triggers the save. Grid a must not reload from its own save, hence no
    // columnsChanged from it, while b has already reloaded when the call returns.
    cell(a, 1, 1)->setText(QStringLiteral("changed"));
    QCOMPARE(aColumns.count(), 0);
    QCOMPARE(bColumns.count(), 1);
    QCOMPARE(otherColumns.count(), 0);
    QCOMPARE(cell(b, 1, 1)->text(), QStringLiteral("changed"));
    QScopedPointer<QSettings> s(settings());
    QCOMPARE(s->value(QStringLiteral("Shared-2/version")).toInt(), 1);
    QCOMPARE(s->value(QStringLiteral("Shared-2/rowCount")).toInt(), 2);
}

// beginUpdate() calls nest. With a depth of 2 the ten changes and the first endUpdate() write
// nothing; the second brings the depth to 0 and saves once, so b reloads a single time and shows
// the last text, "9".
void FactValueGridTest::updateBracketWritesOnce()
{
    FactValueGrid *a = newGrid(QStringLiteral("Bracket"));
    FactValueGrid *b = newGrid(QStringLiteral("Bracket"));
    QSignalSpy reloads(b, &FactValueGrid::columnsChanged);
    a->beginUpdate();
    a->beginUpdate();
    for (int i = 0; i < 10; i++) {
        cell(a, 0, 0)->setText(QString::number(i));
    }
    a->endUpdate();
    QCOMPARE(reloads.count(), 0);
    QVERIFY(!QScopedPointer<QSettings>(settings())->childGroups().contains(QStringLiteral("Bracket-2")));
    a->endUpdate();
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(cell(b, 0, 0)->text(), QStringLiteral("9"));
    a->endUpdate(); // unbalanced: saves at once
    QCOMPARE(reloads.count(), 2);
}

void FactValueGridTest::batchSave()
{
    FactValueGrid *a = newGrid(QStringLiteral("BatchA"));
    FactValueGrid *b = newGrid(QStringLiteral("BatchB"));
    FactValueGrid *c = newGrid(QStringLiteral("BatchC"));
    FactValueGrid *aTwin = newGrid(QStringLiteral("BatchA"));
    QSignalSpy twinReloads(aTwin, &FactValueGrid::columnsChanged);
    // The two calls go through different grids but raise one common depth to 2.
    a->beginBatchSave();
    b->beginBatchSave();
    // Two edits of the same grid leave one entry in the queue, so the twin of a reloads once at
    // the end and not twice.
    cell(a, 0, 0)->setText(QStringLiteral("a1"));
    cell(a, 0, 1)->setText(QStringLiteral("a2"));
    cell(b, 0, 0)->setText(QStringLiteral("b"));
    cell(c, 0, 0)->setText(QStringLiteral("c"));
    // A grid deleted inside the batch drops out of it; the batch depth is shared by every grid.
    _grids.removeOne(c);
    delete c;
    b->endBatchSave(); // depth 2 -> 1: nothing yet
    QVERIFY(QScopedPointer<QSettings>(settings())->childGroups().isEmpty());
    a->endBatchSave();
    const QStringList groups = QScopedPointer<QSettings>(settings())->childGroups();
    // BatchC is missing although one of its cells was edited, because the grid was gone before the
    // queue was saved.
    QCOMPARE(groups, (QStringList{"BatchA-2", "BatchB-2"}));
    QCOMPARE(twinReloads.count(), 1);
    QCOMPARE(cell(aTwin, 0, 1)->text(), QStringLiteral("a2"));
    // Unlike an unbalanced endUpdate(), which saves at once, this writes nothing when no grid is
    // waiting.
    a->endBatchSave(); // unbalanced, empty queue: nothing
    QCOMPARE(twinReloads.count(), 1);
}

void FactValueGridTest::deleteKeepsOneColumnAndRow()
{
    storeLayout(QStringLiteral("Single-2"), 1, 1, {{QStringLiteral("a")}});
    FactValueGrid *grid = newGrid(QStringLiteral("Single"));
    QSignalSpy rows(grid, &FactValueGrid::rowCountChanged);
    // With one column and one row left, both deletions do nothing, and rowCountChanged is not
    // emitted either.
    grid->deleteLastColumn();
    grid->deleteLastRow();
    QCOMPARE(gridShape(grid), QList<int>{1});
    QCOMPARE(rows.count(), 0);
    // Rows are added to every column, and a new column takes the current height: {1} becomes {2},
    // then {2, 2}. The two deletions below lead back through {1, 1} to {1}.
    grid->appendRow();
    grid->appendColumn();
    QCOMPARE(gridShape(grid), (QList<int>{2, 2}));
    grid->deleteLastRow();
    grid->deleteLastColumn();
    QCOMPARE(gridShape(grid), QList<int>{1});
    // The store has followed the edits down to one row again.
    QScopedPointer<QSettings> s(settings());
    QCOMPARE(s->value(QStringLiteral("Single-2/rowCount")).toInt(), 1);
}

// A cell's font size is written only if it differs from the default. Size 1 equals it here and
// leaves no fontSizeItem key, while size 2 is written. The grid's own fontSize is stored even when
// it is DefaultFontSize.
void FactValueGridTest::cellFontSizeAgainstDefault()
{
    FactValueGrid *grid = newGrid(QStringLiteral("CellFont"));
    grid->setFontSize(FactValueGrid::DefaultFontSize);
    cell(grid, 0, 0)->setFontSize(1); // the default without fly-view settings
    cell(grid, 0, 1)->setFontSize(2);
    QScopedPointer<QSettings> s(settings());
    s->beginGroup(QStringLiteral("CellFont-2"));
    QVERIFY(s->contains(QStringLiteral("fontSize")));
    s->beginReadArray(QStringLiteral("columns"));
    // Index 0 of the outer array is the column; the indexes set inside "rows" below are the rows
    // of that column.
    s->setArrayIndex(0);
    s->beginReadArray(QStringLiteral("rows"));
    s->setArrayIndex(0);
    QVERIFY(!s->contains(QStringLiteral("fontSizeItem")));
    s->setArrayIndex(1);
    QCOMPARE(s->value(QStringLiteral("fontSizeItem")).toInt(), 2);
    s->endArray();
    s->endArray();
    s->endGroup();
    FactValueGrid *reloaded = newGrid(QStringLiteral("CellFont"));
    // A missing key loads as -1, so a cell once set to the default size comes back as unset
    // instead of with a fixed 1.
    QCOMPARE(cell(reloaded, 0, 0)->fontSize(), -1);
    QCOMPARE(cell(reloaded, 0, 1)->fontSize(), 2);
}

// Under this group name other defaults apply: an unset grid font, label type 0 and cell size 3
// count as defaults and are left out. Size 2 is stored, as it differs from 3; compare
// cellFontSizeAgainstDefault(), where size 1 is the one left out.
void FactValueGridTest::largeBarPresetDefaults()
{
    const QString group = QStringLiteral("TelemetryLargeBarRightPreset_Quad_P0");
    FactValueGrid *grid = newGrid(group);
    grid->setFontSize(FactValueGrid::UnsetFontSize);
    grid->setLabelType(0);
    cell(grid, 0, 0)->setFontSize(3);
    cell(grid, 1, 0)->setFontSize(2);
    QScopedPointer<QSettings> s(settings());
    s->beginGroup(group + QStringLiteral("-2"));
    QVERIFY(!s->contains(QStringLiteral("fontSize")));
    QVERIFY(!s->contains(QStringLiteral("labelType")));
    s->beginReadArray(QStringLiteral("columns"));
    s->setArrayIndex(0);
    s->beginReadArray(QStringLiteral("rows"));
    s->setArrayIndex(0);
    QVERIFY(!s->contains(QStringLiteral("fontSizeItem")));
    // The inner array has to be closed before the column index moves on, because setArrayIndex()
    // acts on the innermost open array.
    s->endArray();
    s->setArrayIndex(1);
    s->beginReadArray(QStringLiteral("rows"));
    s->setArrayIndex(0);
    QCOMPARE(s->value(QStringLiteral("fontSizeItem")).toInt(), 2);
    s->endArray();
    s->endArray();
}

void FactValueGridTest::rangesRoundTrip()
{
    FactValueGrid *grid = newGrid(QStringLiteral("Ranges"));
    InstrumentValueData *value = cell(grid, 1, 1);
    // The type comes first, since setting it fills the lists with defaults that would replace
    // values given earlier. Two thresholds, -1.5 and 7, make three bands and so need three
    // colours.
    value->setRangeType(InstrumentValueData::ColorRange);
    value->setRangeValues({-1.5, 7.0});
    // The last colour has an alpha of 0x80, which shows that transparency survives storing too.
    value->setRangeColors({QColor(Qt::red), QColor(Qt::blue), QColor(QStringLiteral("#80112233"))});
    InstrumentValueData *opacity = cell(grid, 0, 1);
    opacity->setRangeType(InstrumentValueData::OpacityRange);
    opacity->setRangeOpacities({0.1, 0.2, 0.3});
    // Each setter above has already saved, so a second grid with the same group sees the result
    // purely through the settings.
    FactValueGrid *reloaded = newGrid(QStringLiteral("Ranges"));
    QCOMPARE(cell(reloaded, 1, 1)->rangeType(), InstrumentValueData::ColorRange);
    QCOMPARE(cell(reloaded, 1, 1)->rangeValues(), (QVariantList{-1.5, 7.0}));
    QCOMPARE(cell(reloaded, 1, 1)->rangeColors(), (QVariantList{QColor(Qt::red), QColor(Qt::blue), QColor(QStringLiteral("#80112233"))}));
    QCOMPARE(cell(reloaded, 0, 1)->rangeOpacities(), (QVariantList{0.1, 0.2, 0.3}));
    QVERIFY(cell(reloaded, 0, 1)->rangeColors().isEmpty());
    QCOMPARE(cell(reloaded, 1, 1)->factName(), QStringLiteral("GroundSpeed"));
}

// Counts are limited to 0 through 10 on writing: 15 is stored as 10 and -2 as 0. With an empty
// base nothing is stored, so reading gives back the caller's fallback.
void FactValueGridTest::customPageCount_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stored");
    QTest::newRow("above") << "Bar" << 15 << 10;
    QTest::newRow("below") << "Bar" << -2 << 0;
    QTest::newRow("inside") << "Bar" << 4 << 4;
    QTest::newRow("empty base") << "" << 4 << -7;
}

void FactValueGridTest::customPageCount()
{
    QFETCH(QString, base);
    QFETCH(int, count);
    QFETCH(int, stored);
    // The fallback -7 lies outside the permitted range, so it cannot be taken for a stored count.
    // This first read shows that nothing is stored yet.
    QCOMPARE(FactValueGrid::vehicleCustomPageCount(base, QStringLiteral("V1"), -7), -7);
    FactValueGrid::setVehicleCustomPageCount(base, QStringLiteral("V1"), count);
    QCOMPARE(FactValueGrid::vehicleCustomPageCount(base, QStringLiteral("V1"), -7), stored);
    QScopedPointer<QSettings> s(settings());
    QCOMPARE(s->childGroups().contains(QStringLiteral("TelemetryCustomPageCount")), !base.isEmpty());
    if (!base.isEmpty()) {
        // Base and vehicle are joined with an underscore to form the key, "Bar_V1" here.
        QCOMPARE(s->value(QStringLiteral("TelemetryCustomPageCount/Bar_V1")).toInt(), stored);
    }
}

void FactValueGridTest::vehicleTypeChangeMovesTheKey()
{
    // Only class 1 has a stored layout. The card starts with class 2 and thus with the default of
    // two single-cell columns; the change of type moves it to "Typed-1" and loads "plane".
    storeLayout(QStringLiteral("Typed-1"), 1, 1, {{QStringLiteral("plane")}});
    ZvtTestVehicle card(2);
    card.addDefaultLayoutFacts();
    FactValueGrid *grid = newGrid(QStringLiteral("Typed"), &card);
    QCOMPARE(grid->vehicleClass(), 2);
    QCOMPARE(gridShape(grid), (QList<int>{1, 1}));
    card.setVehicleType(1); // fixed wing: class 1
    QCOMPARE(grid->vehicleClass(), 1);
    QCOMPARE(gridShape(grid), QList<int>{1});
    QCOMPARE(cell(grid, 0, 0)->text(), QStringLiteral("plane"));
    // The grid refers to the local card vehicle, so it must be deleted before that goes out of
    // scope; cleanup() would come too late.
    _grids.removeOne(grid);
    delete grid;
}

void FactValueGridTest::followsTheActiveVehicle()
{
    storeLayout(QStringLiteral("Follow-10"), 1, 1, {{QStringLiteral("rover")}});
    FactValueGrid *grid = newGrid(QStringLiteral("Follow"));
    QCOMPARE(grid->activeVehicle(), _vehicle);
    ZvtTestVehicle rover(10);
    MultiVehicleManager::instance()->setActiveVehicle(&rover);
    QTRY_COMPARE(grid->activeVehicle(), &rover);
    QCOMPARE(cell(grid, 0, 0)->text(), QStringLiteral("rover"));
    // The rover is a local object and must stop being the active vehicle before it is destroyed.
    // With no active vehicle the grid falls back to the manager's offline editing vehicle.
    MultiVehicleManager::instance()->setActiveVehicle(nullptr);
    QTRY_COMPARE(grid->activeVehicle(), MultiVehicleManager::instance()->offlineEditingVehicle());
}

void FactValueGridTest::resetByPrefix()
{
    storeLayout(QStringLiteral("PresetA_1-2"), 1, 1, {{QStringLiteral("a")}});
    storeLayout(QStringLiteral("Keep-2"), 1, 1, {{QStringLiteral("k")}});
    FactValueGrid *preset = newGrid(QStringLiteral("PresetA_1"));
    FactValueGrid *keep = newGrid(QStringLiteral("Keep"));
    QCOMPARE(gridShape(preset), QList<int>{1});
    // A prefix is matched against the group name, so "PresetA_" covers "PresetA_1". Stored layouts
    // under it are removed and live grids return to the default at once; a prefix that matches
    // nothing has no effect.
    FactValueGrid::resetGridsWithSettingsGroupPrefixes({QStringLiteral("PresetA_"), QStringLiteral("Nothing")});
    QCOMPARE(gridShape(preset), (QList<int>{2, 2, 2}));
    QCOMPARE(gridShape(keep), QList<int>{1});
    const QStringList groups = QScopedPointer<QSettings>(settings())->childGroups();
    // The restored default layout is not written back, which leaves Keep-2 as the only group.
    QCOMPARE(groups, QStringList{QStringLiteral("Keep-2")});
}

void FactValueGridTest::noVehicleNoKey()
{
    // componentComplete() is left out. In this state appending, clearing and reloading leave the
    // settings untouched, and the reload keeps the appended column instead of replacing it with
    // the default layout.
    FactValueGrid *grid = newGrid(QStringLiteral("Early"), nullptr, false);
    grid->appendColumn();
    grid->clearSettingsGroup(QStringLiteral("Early"));
    grid->reloadFromSettings();
    QCOMPARE(gridShape(grid), QList<int>{1});
    QVERIFY(QScopedPointer<QSettings>(settings())->childGroups().isEmpty());
}

void FactValueGridTest::staticNames()
{
    // The position in the list is the number used for sizes elsewhere, from 0 for Default to 3 for
    // Large.
    QCOMPARE(FactValueGrid::fontSizeNames(), (QStringList{"Default", "Small", "Medium", "Large"}));
    // The value icons, by name ignoring case; among them those the setup pages name. Each draws at its size.
    const QStringList icons = FactValueGrid::iconNames();
    QStringList sorted = icons;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(icons, sorted);
    for (const QString &name : {QStringLiteral("folder-outline.svg"), QStringLiteral("reload.svg"),
                                QStringLiteral("altitude.svg"), QStringLiteral("battery.svg"), QStringLiteral("warning.svg")}) {
        QVERIFY2(icons.contains(name), qPrintable(name));
    }
    // Lower-case words joined by single hyphens, such as "folder-outline.svg"; digits, capitals
    // and underscores do not match.
    static const QRegularExpression kName(QStringLiteral("^[a-z]+(-[a-z]+)*\\.svg$"));
    for (const QString &name : icons) {
        QVERIFY2(kName.match(name).hasMatch(), qPrintable(name));
        const QImage image(QStringLiteral(":/InstrumentValueIcons/") + name);
        // A name without a loadable file gives a null image of size 0 x 0, so this also proves
        // that each listed icon exists.
        QCOMPARE(image.size(), QSize(24, 24));
    }
}

// Another run of this program at the same time, in the same environment (a second build tree, a loop beside
// ctest), clears and writes the settings of its own grids: those of this run stay as they were.
void FactValueGridTest::anotherRunKeepsToItsOwnSettings()
{
    storeLayout(QStringLiteral("Mine-2"), 1, 1, {{QStringLiteral("mine")}});
    QByteArray out;
    QByteArray err;
    // Naming one test function keeps the child from running this test again and starting further
    // children without end.
    ZvtTest::runProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("saveReloadsTheOtherGridsOfTheKey")}, &out,
                        &err, ZvtTest::scaledMs(60000));
    // The PASS line proves that the child really ran its test; otherwise an early failure to start
    // would leave Mine-2 alone and look like success.
    QVERIFY2(out.contains("PASS   : FactValueGridTest::saveReloadsTheOtherGridsOfTheKey()"), (out + err).constData());
    QCOMPARE(QScopedPointer<QSettings>(settings())->childGroups(), QStringList{QStringLiteral("Mine-2")});
}

int main(int argc, char *argv[])
{
    // The settings file is this run's own: the tests clear it and read back what they wrote.
    QTemporaryDir home;
    // Set before the application object and the first settings object exist, so that both see the
    // temporary home.
    ZvtTest::useHome(home.path());
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    // The grids reach the hooks through a global pointer, so the object is declared before the
    // test and therefore outlives it.
    DefaultLayoutHooks hooks;
    ZvtControlsHooks::setInstance(&hooks);
    FactValueGridTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FactValueGridTest.moc"
