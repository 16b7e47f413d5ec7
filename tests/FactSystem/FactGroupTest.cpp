/*
 * Exercises a fact group from outside: name lookup, duplicate handling, name lists, value-change
 * signalling and metadata taken from a file. Each test builds its own groups on the stack through
 * a small subclass that opens up the adding methods, so no state passes from one test to the next.
 * The signalling tests depend on the update rate given at construction: rate 0 means a change is
 * signalled at once, while a positive rate holds changes back for a timer, which needs a running
 * event loop. Warnings count as failures unless a test announces them first.
 */
#include "Fact.h"
#include "FactGroup.h"
#include "FactMetaData.h"

#include <QtTest/QtTest>

namespace {

// A fact group whose facts and child groups the test adds.
class TestFactGroup : public FactGroup
{
public:
    TestFactGroup(int updateRateMsecs, bool ignoreCamelCase = false)
        : FactGroup(updateRateMsecs, nullptr, ignoreCamelCase)
    {
    }
    TestFactGroup(int updateRateMsecs, const QString &metaDataFile)
        : FactGroup(updateRateMsecs, metaDataFile)
    {
    }

    // Creates the fact as a child of the group, so the group frees it and the returned pointer
    // stays valid as long as the group lives. The same name serves as the fact's own name and as
    // its lookup key.
    Fact *add(const QString &name, FactMetaData::ValueType_t type = FactMetaData::valueTypeDouble)
    {
        Fact *fact = new Fact(0, name, type, this);
        _addFact(fact, name);
        return fact;
    }
    using FactGroup::_addFact;
    using FactGroup::_addFactGroup;
};

} // namespace

class FactGroupTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. A warning passes only if ignoreMessage()
    // announced it beforehand, so a test without such a call also proves that its code is silent.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void lookups_data();
    void lookups();
    void unknownFactWarns();
    void hierarchyLimit();
    void duplicates();
    void nameOrders();
    void immediateSignalsWithoutRate();
    void deferredSignalsWithRate();
    void liveUpdates();
    void liveUpdatesWithoutRate();
    void telemetryAvailable();
    void metaDataFromFile();
};

void FactGroupTest::lookups_data()
{
    QTest::addColumn<bool>("ignoreCamelCase");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");

    // Without ignoreCamelCase a lookup lowers the first letter of the name before searching:
    // "Altitude" finds "altitude". The key used on adding is not lowered, so a fact added as
    // "Speed" is out of reach, because the search is for "speed".
    QTest::newRow("exact") << false << "altitude" << "altitude";
    QTest::newRow("upper first letter") << false << "Altitude" << "altitude";
    QTest::newRow("added upper, camel case") << false << "Speed" << "";
    QTest::newRow("child fact") << false << "gps.lat" << "lat";
    // Both halves of a dotted name are lowered: "Gps.Lat" becomes group "gps" and fact "lat".
    QTest::newRow("child group upper") << false << "Gps.Lat" << "lat";
    QTest::newRow("missing child group") << false << "none.lat" << "";
    // With ignoreCamelCase names must match exactly, which turns the results round: "Speed" is
    // found, while "Altitude" no longer finds "altitude".
    QTest::newRow("ignore camel case upper") << true << "Speed" << "Speed";
    QTest::newRow("ignore camel case lower") << true << "speed" << "";
    QTest::newRow("ignore camel case altitude") << true << "Altitude" << "";
}

void FactGroupTest::lookups()
{
    QFETCH(bool, ignoreCamelCase);
    QFETCH(QString, name);
    QFETCH(QString, found);

    TestFactGroup group(0, ignoreCamelCase);
    group.add(QStringLiteral("altitude"));
    group.add(QStringLiteral("Speed"));
    TestFactGroup gps(0);
    gps.add(QStringLiteral("lat"));
    group._addFactGroup(&gps, QStringLiteral("gps"));

    // A failed lookup warns, except when the child group itself is missing: "none.lat" gives null
    // silently. Only one warning is announced, so a second one from factExists() below would fail
    // the row.
    if (found.isEmpty() && !name.startsWith(QLatin1String("none."))) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unknown Fact")));
    }
    Fact *fact = group.getFact(name);
    QCOMPARE(fact ? fact->name() : QString(), found);
    QCOMPARE(group.factExists(name), !found.isEmpty());
}

void FactGroupTest::unknownFactWarns()
{
    TestFactGroup group(0);
    // The warning quotes the name after its first letter was lowered, hence "missing" for a
    // request for "Missing".
    QTest::ignoreMessage(QtWarningMsg, "Unknown Fact \"missing\"");
    QVERIFY(!group.getFact(QStringLiteral("Missing")));
    QVERIFY(!group.factExists(QStringLiteral("Missing"))); // no warning
    QVERIFY(!group.getFactGroup(QStringLiteral("Missing")));
}

void FactGroupTest::hierarchyLimit()
{
    TestFactGroup group(0);
    QTest::ignoreMessage(QtWarningMsg, "Only single level of hierarchy supported");
    QVERIFY(!group.getFact(QStringLiteral("a.b.c")));
    // Each ignoreMessage() call covers one message, so the second lookup needs its own. Unlike for
    // an unknown name, factExists() does warn here.
    QTest::ignoreMessage(QtWarningMsg, "Only single level of hierarchy supported");
    QVERIFY(!group.factExists(QStringLiteral("a.b.c")));
}

void FactGroupTest::duplicates()
{
    TestFactGroup group(0);
    Fact *first = group.add(QStringLiteral("alt"));
    // Created after the first add, so the count of 0 below speaks only of the refused duplicate.
    QSignalSpy namesSpy(&group, &FactGroup::factNamesChanged);
    Fact second(0, QStringLiteral("alt"), FactMetaData::valueTypeDouble);
    QTest::ignoreMessage(QtWarningMsg, "Duplicate Fact \"alt\"");
    group._addFact(&second, QStringLiteral("alt"));
    QCOMPARE(group.getFact(QStringLiteral("alt")), first);
    QCOMPARE(group.factNames(), QStringList({"alt"}));
    QCOMPARE(namesSpy.count(), 0);

    TestFactGroup childA(0);
    TestFactGroup childB(0);
    group._addFactGroup(&childA, QStringLiteral("child"));
    QTest::ignoreMessage(QtWarningMsg, "Duplicate FactGroup \"child\"");
    group._addFactGroup(&childB, QStringLiteral("child"));
    QCOMPARE(group.getFactGroup(QStringLiteral("child")), &childA);
}

void FactGroupTest::nameOrders()
{
    TestFactGroup group(0);
    QSignalSpy groupNamesSpy(&group, &FactGroup::factGroupNamesChanged);
    group.add(QStringLiteral("zeta"));
    group.add(QStringLiteral("alpha"));
    group.add(QStringLiteral("mid"));
    TestFactGroup z(0), a(0);
    group._addFactGroup(&z, QStringLiteral("zulu"));
    // Facts and child groups have separate names: "alpha" is already a fact here, yet the group is
    // accepted without a duplicate warning.
    group._addFactGroup(&a, QStringLiteral("alpha"));
    // Facts keep the order in which they were added, while group names come out sorted: "zulu" was
    // added first but is listed last.
    QCOMPARE(group.factNames(), QStringList({"zeta", "alpha", "mid"}));
    QCOMPARE(group.factGroupNames(), QStringList({"alpha", "zulu"}));
    QCOMPARE(group.property("factGroupNames").toStringList(), QStringList({"alpha", "zulu"}));
    QCOMPARE(groupNamesSpy.count(), 2);
}

void FactGroupTest::immediateSignalsWithoutRate()
{
    TestFactGroup group(0);
    Fact *fact = group.add(QStringLiteral("alt"));
    QVERIFY(fact->sendValueChangedSignals());
    QSignalSpy spy(fact, &Fact::valueChanged);
    fact->containerSetRawValue(1.0);
    fact->containerSetRawValue(2.0);
    QCOMPARE(spy.count(), 2);
}

void FactGroupTest::deferredSignalsWithRate()
{
    // With a rate of 30 ms the group turns off the fact's direct signals and sends changes from
    // its timer.
    TestFactGroup group(30);
    Fact *fact = group.add(QStringLiteral("alt"));
    Fact *sentinel = group.add(QStringLiteral("sentinel"));
    Fact *unchanged = group.add(QStringLiteral("unchanged"));
    QVERIFY(!fact->sendValueChangedSignals());

    QSignalSpy spy(fact, &Fact::valueChanged);
    QSignalSpy unchangedSpy(unchanged, &Fact::valueChanged);
    for (int i = 1; i <= 10; i++) {
        fact->containerSetRawValue(double(i));
    }
    // The loop never returns to the event loop, so the timer can't have fired yet. The ten changes
    // are then merged into one signal carrying the last value, 10.
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0), QVariant(10.0));

    // One more tick: the sentinel changed after the first tick, the fact did not.
    QSignalSpy sentinelSpy(sentinel, &Fact::valueChanged);
    sentinel->containerSetRawValue(1.0);
    // The sentinel's signal proves that a later tick has run. Without it, a count that stays at 1
    // could just mean that no further tick had happened yet.
    QVERIFY(sentinelSpy.wait(2000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(unchangedSpy.count(), 0);
}

void FactGroupTest::liveUpdates()
{
    TestFactGroup group(30);
    Fact *fact = group.add(QStringLiteral("alt"));
    QSignalSpy spy(fact, &Fact::valueChanged);

    group.setLiveUpdates(true);
    QVERIFY(fact->sendValueChangedSignals());
    fact->containerSetRawValue(1.0);
    fact->containerSetRawValue(2.0);
    QCOMPARE(spy.count(), 2);

    // Leaving live mode brings deferral back: 3.0 and 4.0 are held, then go out as one signal with
    // 4.0, which takes the count from 2 to 3.
    group.setLiveUpdates(false);
    QVERIFY(!fact->sendValueChangedSignals());
    fact->containerSetRawValue(3.0);
    fact->containerSetRawValue(4.0);
    QCOMPARE(spy.count(), 2);
    QVERIFY(spy.wait(2000)); // the restarted timer sends the held-back change
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.last().at(0), QVariant(4.0));
}

void FactGroupTest::liveUpdatesWithoutRate()
{
    TestFactGroup group(0);
    Fact *fact = group.add(QStringLiteral("alt"));
    // At rate 0 switching live updates off must not start holding changes back, so direct signals
    // stay on in both states.
    group.setLiveUpdates(false);
    QVERIFY(fact->sendValueChangedSignals());
    group.setLiveUpdates(true);
    QVERIFY(fact->sendValueChangedSignals());
}

void FactGroupTest::telemetryAvailable()
{
    TestFactGroup group(0);
    QVERIFY(!group.telemetryAvailable());
    QSignalSpy spy(&group, &FactGroup::telemetryAvailableChanged);
    group.setTelemetryAvailable(true);
    // Setting the same value again must not signal, so two calls give one signal.
    group.setTelemetryAvailable(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void FactGroupTest::metaDataFromFile()
{
    TestFactGroup group(0, QStringLiteral(":/unittest/GroupFact.json"));
    // The file's metadata is loaded by the constructor, before any fact is added, and add() then
    // matches it by name.
    QCOMPARE(group.nameToFactMetaDataMap().count(), 2);
    Fact *voltage = group.add(QStringLiteral("voltage"));
    Fact *other = group.add(QStringLiteral("other"));
    QCOMPARE(voltage->metaData()->parent(), &group);
    QCOMPARE(voltage->shortDescription(), QStringLiteral("Voltage"));
    QCOMPARE(voltage->cookedUnits(), QStringLiteral("V"));
    // No value is ever set here; 12.5 arrives with the file's metadata when the fact is added.
    QCOMPARE(voltage->rawValue(), QVariant(12.5));
    QCOMPARE(voltage->decimalPlaces(), 2);
    QCOMPARE(other->metaData()->parent(), other); // keeps the metadata it was made with
}

// Runs on a QCoreApplication without a GUI, which still supplies the event loop that the timer
// tests wait in.
QTEST_GUILESS_MAIN(FactGroupTest)
#include "FactGroupTest.moc"
