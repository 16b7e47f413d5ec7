/*
 * Drives a LogViewerController directly, without a window or a real log file, and checks the rows
 * it returns and how often its signals fire. Each test builds its own controller, so no state
 * passes from one to the next. Signal counts are running totals over a whole test, so a call added
 * in the middle shifts the numbers checked below it.
 */
#include "LogViewerController.h"

#include <QtTest/QtTest>

// The log viewer's field list model: grouped rows, expansion, selection, the source and the colours.
class LogViewerControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void rows();
    void otherGroup();
    void selection();
    void source();
    void colors_data();
    void colors();
};

namespace {

// Builds the row expected for a group heading. The comparison is on whole maps, so an extra key in
// the controller's rows would fail the tests too.
QVariantMap group(const QString &name)
{
    return {{"rowType", "group"}, {"group", name}};
}

QVariantMap field(const QString &groupName, const QString &shortName, const QString &fullName)
{
    return {{"rowType", "field"}, {"group", groupName}, {"shortName", shortName}, {"fullName", fullName}};
}

} // namespace

void LogViewerControllerTest::rows()
{
    LogViewerController c;
    QSignalSpy rowsChanged(&c, &LogViewerController::fieldRowsChanged);
    // Groups come back sorted by name and collapsed, whatever the order of the input.
    c.setPlottableFields({"GPS.Lng", "ATT.Roll", "GPS.Lat"});
    QCOMPARE(c.fieldRows(), (QVariantList {group("ATT"), group("GPS")}));
    c.toggleGroupExpanded("GPS");
    QVERIFY(c.isGroupExpanded("GPS"));
    QCOMPARE(c.fieldRows(), (QVariantList {group("ATT"), group("GPS"), field("GPS", "Lat", "GPS.Lat"), field("GPS", "Lng", "GPS.Lng")}));
    // Toggling a group that has no fields adds no row, yet the state is kept and the signal fires.
    // That makes four signals so far: one for the fields and three for the toggles.
    c.toggleGroupExpanded("NOPE");
    QCOMPARE(c.fieldRows().size(), 4);
    c.toggleGroupExpanded("NOPE");
    QVERIFY(!c.isGroupExpanded("NOPE"));
    QCOMPARE(rowsChanged.size(), 4);
    // GPS stays expanded across a new field list. The name is cut at its first dot, so "a.b.c"
    // becomes group "a" with short name "b.c", and upper case sorts before lower case.
    c.setPlottableFields({"GPS.Alt", "a.b.c"});
    QCOMPARE(c.fieldRows(), (QVariantList {group("GPS"), field("GPS", "Alt", "GPS.Alt"), group("a")}));
    c.toggleGroupExpanded("a");
    QCOMPARE(c.fieldRows().constLast(), QVariant(field("a", "b.c", "a.b.c")));
}

void LogViewerControllerTest::otherGroup()
{
    LogViewerController c;
    // A name without a dot, or with nothing before it, goes to "Other" and keeps its full text as
    // short name.
    c.setPlottableFields({"Uptime", ".x"});
    QCOMPARE(c.fieldRows(), (QVariantList {group("Other")}));
    c.toggleGroupExpanded("Other");
    QCOMPARE(c.fieldRows(), (QVariantList {group("Other"), field("Other", ".x", ".x"), field("Other", "Uptime", "Uptime")}));
}

void LogViewerControllerTest::selection()
{
    LogViewerController c;
    QSignalSpy selected(&c, &LogViewerController::selectedFieldsChanged);
    c.clearSelection();
    QCOMPARE(selected.size(), 0);
    // Setting the fields signals a selection change even when nothing was selected, whereas
    // clearSelection stays silent on an empty selection.
    c.setPlottableFields({});
    QCOMPARE(selected.size(), 1);
    c.setFieldSelected("GPS.Lat", true);
    c.setFieldSelected("GPS.Lat", true);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(c.selectedFields(), QStringList {"GPS.Lat"});
    c.setFieldSelected("ATT.Roll", false);
    QCOMPARE(selected.size(), 2);
    c.setFieldSelected("ATT.Roll", true);
    QVERIFY(c.isFieldSelected("ATT.Roll") && !c.isFieldSelected("att.roll"));
    c.setFieldSelected("GPS.Lat", false);
    QCOMPARE(c.selectedFields(), QStringList {"ATT.Roll"});
    c.clearSelection();
    // One signal from the field list, two from selecting, one from deselecting and one from
    // clearing; the repeated and the needless calls add none.
    QCOMPARE(selected.size(), 5);
}

void LogViewerControllerTest::source()
{
    LogViewerController c;
    QSignalSpy type(&c, &LogViewerController::sourceTypeChanged);
    QSignalSpy path(&c, &LogViewerController::currentLogPathChanged);
    QSignalSpy rows(&c, &LogViewerController::fieldRowsChanged);
    QSignalSpy selected(&c, &LogViewerController::selectedFieldsChanged);
    // On a fresh controller clear still announces rows and selection, but not the type and path,
    // which did not change.
    c.clear();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(type.size() + path.size(), 0);
    c.openULogFile("/logs/a.ulg");
    QCOMPARE(c.sourceType(), LogViewerController::SourceType::ULog);
    QVERIFY(c.hasLoadedLog());
    // Same path, other type: only the type signal fires again.
    c.openBinLog("/logs/a.ulg");
    QCOMPARE(type.size(), 2);
    QCOMPARE(path.size(), 1);
    c.toggleGroupExpanded("GPS");
    c.clear();
    QVERIFY(!c.hasLoadedLog());
    QCOMPARE(c.sourceType(), LogViewerController::SourceType::None);
    QVERIFY(!c.isGroupExpanded("GPS"));
}

void LogViewerControllerTest::colors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("color");
    QTest::newRow("empty key") << "field" << "" << "#3776D6";
    QTest::newRow("GPS.Lat") << "field" << "GPS.Lat" << "#6EA827";
    QTest::newRow("ATT.Roll") << "field" << "ATT.Roll" << "#7B5CC9";
    QTest::newRow("mode") << "event" << "mode" << "#4A6CD4";
    QTest::newRow("error") << "event" << "error" << "#D64E8B";
    QTest::newRow("event") << "event" << "event" << "#2FA9A2";
    // "warning" and "info" are expected to share one colour.
    QTest::newRow("warning") << "event" << "warning" << "#D96A2D";
    QTest::newRow("info") << "event" << "info" << "#D96A2D";
}

void LogViewerControllerTest::colors()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, color);
    LogViewerController c;
    QCOMPARE(kind == "field" ? c.fieldColor(key) : c.eventColor(key), color);
}

QTEST_GUILESS_MAIN(LogViewerControllerTest)
#include "LogViewerControllerTest.moc"
