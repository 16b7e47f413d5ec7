/*
 * Fills tile set records through their setters and checks what they derive from them: the display
 * texts, the complete flag and the change signals. No cache is opened, so each case but the
 * ownership one builds its records on the stack and sets only the fields it needs. The selection
 * case also uses the shared ZvtMapEngineManager instance, and the last case hands records to a
 * create task to see who deletes them.
 */
#include "ZvtAppServices.h"
#include "ZvtCachedTileSet.h"
#include "ZvtCreateTileSetTask.h"
#include "ZvtMapEngineManager.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The tile set record: its texts, its change signals and who owns it while it is being created.
class ZvtCachedTileSetTest : public QObject
{
    Q_OBJECT

private slots:
    void downloadStatus_data();
    void downloadStatus();
    void countAndSizeTexts();
    void signalsOnlyOnChange();
    void selectionTellsTheManager();
    void completeFollowsCounts();
    void createTaskOwnsItsSetUntilSaved();
};

void ZvtCachedTileSetTest::downloadStatus_data()
{
    QTest::addColumn<bool>("defaultSet");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<uint>("saved");
    QTest::addColumn<QString>("status");
    // Expected texts come from the formatter in ZvtAppServices, so these rows check which sizes
    // are shown, not how a size is written.
    const auto size = [](quint64 bytes) { return ZvtAppServices::instance()->byteSizeToString(bytes); };
    // savedTileSize 2048, totalTilesSize 10240
    QTest::newRow("incomplete") << false << 10u << 2u << size(2048) + QStringLiteral(" / ") + size(10240);
    QTest::newRow("complete") << false << 10u << 10u << size(2048);
    // 12 saved of 10 expected still reads as complete, so the test for it cannot be plain
    // equality.
    QTest::newRow("more than expected") << false << 10u << 12u << size(2048);
    // Only 2 of 10 tiles are saved, yet the default set shows the total size alone, without the
    // "saved / total" form.
    QTest::newRow("default set") << true << 10u << 2u << size(10240);
}

void ZvtCachedTileSetTest::downloadStatus()
{
    QFETCH(bool, defaultSet);
    QFETCH(uint, expected);
    QFETCH(uint, saved);
    QFETCH(QString, status);
    ZvtCachedTileSet set(QStringLiteral("Set"));
    set.setDefaultSet(defaultSet);
    set.setTotalTileCount(expected);
    set.setSavedTileCount(saved);
    set.setSavedTileSize(2048);
    set.setTotalTileSize(10240);
    QCOMPARE(set.downloadStatus(), status);
}

void ZvtCachedTileSetTest::countAndSizeTexts()
{
    ZvtCachedTileSet set(QStringLiteral("Set"));
    set.setTotalTileCount(1234567);
    set.setUniqueTileSize(1536);
    set.setErrorCount(3);
    const ZvtAppServices *services = ZvtAppServices::instance();
    QCOMPARE(set.totalTileCountStr(), services->numberToString(1234567));
    // 1536 / 1024 = 1.5. A literal is used here, which pins the format itself.
    QCOMPARE(set.uniqueTileSizeStr(), QStringLiteral("1.5KB"));
    QCOMPARE(set.savedTileSizeStr(), QStringLiteral("0B"));
    QCOMPARE(set.errorCountStr(), QStringLiteral("3"));
}

void ZvtCachedTileSetTest::signalsOnlyOnChange()
{
    ZvtCachedTileSet set(QStringLiteral("Set"));
    QSignalSpy selected(&set, &ZvtCachedTileSet::selectedChanged);
    QSignalSpy name(&set, &ZvtCachedTileSet::nameChanged);
    QSignalSpy saved(&set, &ZvtCachedTileSet::savedTileSizeChanged);
    // These three calls repeat the values the record already has, so none of them may signal.
    set.setSelected(false);
    set.setName(QStringLiteral("Set"));
    set.setSavedTileSize(0);
    QCOMPARE(selected.size() + name.size() + saved.size(), 0);
    set.setSelected(true);
    set.setName(QStringLiteral("Other"));
    set.setSavedTileSize(10);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(name.size(), 1);
    QCOMPARE(saved.size(), 1);
    // setProperty() returns true only for a declared, writable property, so this also covers the
    // path QML takes.
    QVERIFY(set.setProperty("selected", false));
    QCOMPARE(selected.size(), 2);
}

void ZvtCachedTileSetTest::selectionTellsTheManager()
{
    ZvtCachedTileSet set(QStringLiteral("Set"));
    QSignalSpy count(ZvtMapEngineManager::instance(), &ZvtMapEngineManager::selectedCountChanged);
    set.setSelected(true);
    QCOMPARE(count.size(), 0);
    set.setManager(ZvtMapEngineManager::instance());
    // The set is already selected, so giving it a manager and selecting it again changes nothing
    // and the manager stays silent.
    set.setSelected(true);
    QCOMPARE(count.size(), 0);
    set.setSelected(false);
    QCOMPARE(count.size(), 1);
}

void ZvtCachedTileSetTest::completeFollowsCounts()
{
    ZvtCachedTileSet set(QStringLiteral("Set"));
    QSignalSpy complete(&set, &ZvtCachedTileSet::completeChanged);
    // Nothing saved of nothing expected counts as complete, so expecting 5 tiles is already a
    // change to incomplete.
    set.setTotalTileCount(5);
    QVERIFY(!set.complete());
    QCOMPARE(complete.size(), 1);
    set.setSavedTileCount(4);
    QCOMPARE(complete.size(), 1);
    set.setSavedTileCount(5);
    QVERIFY(set.complete());
    QCOMPARE(complete.size(), 2);
    ZvtCachedTileSet defaultSet(QStringLiteral("Default"));
    defaultSet.setDefaultSet(true);
    defaultSet.setTotalTileCount(5);
    // 0 of 5 tiles are saved: the default set is complete whatever its counts.
    QVERIFY(defaultSet.complete());
}

void ZvtCachedTileSetTest::createTaskOwnsItsSetUntilSaved()
{
    QPointer<ZvtCachedTileSet> unsaved = new ZvtCachedTileSet(QStringLiteral("A"));
    // Deleting a task whose set was never saved must delete the set too; the QPointer turns null
    // when that happens.
    delete new ZvtCreateTileSetTask(unsaved);
    QVERIFY(unsaved.isNull());

    auto *saved = new ZvtCachedTileSet(QStringLiteral("B"));
    auto *task = new ZvtCreateTileSetTask(saved);
    // From here the task no longer owns the set, so the test has to delete it itself.
    task->setTileSetSaved();
    delete task;
    QCOMPARE(saved->name(), QStringLiteral("B"));
    delete saved;
}

QTEST_GUILESS_MAIN(ZvtCachedTileSetTest)
#include "ZvtCachedTileSetTest.moc"
