/*
 * Checks that two battery thresholds keep their order and ranges however they are changed: through
 * the facts, through the setters or by hand in the file. A value that breaks a rule is corrected,
 * not refused, and the corrected value must be in the file as well as in the fact. Tests that need
 * other starting values write the file before they build the settings object. The last test runs a
 * grid of stored pairs and new values against the same rules, which the helper ordered()
 * expresses.
 */
#include "BatteryIndicatorSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

namespace {

// A missing key gives an invalid variant, which toInt() turns into 0. As 0 is outside both ranges,
// a missing key cannot pass for a valid threshold.
QVariant storedValue(const char *key)
{
    return SettingsTest::settingsFileContents().value(QStringLiteral("BatteryIndicator/") + QLatin1String(key));
}

// The two ranges are shifted by one so that a partner always exists: threshold 2 at its top of 98
// leaves 99 for threshold 1, and threshold 1 at its bottom of 17 leaves 16 for threshold 2.
bool ordered(BatteryIndicatorSettings &settings)
{
    const int t1 = settings.threshold1()->rawValue().toInt();
    const int t2 = settings.threshold2()->rawValue().toInt();
    return t1 >= 17 && t1 <= 99 && t2 >= 16 && t2 <= 98 && t1 > t2;
}

} // namespace

class BatteryIndicatorSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { SettingsTest::resetSettingsFile(); }

    void defaults();
    void threshold1Rules_data();
    void threshold1Rules();
    void threshold2Rules_data();
    void threshold2Rules();
    void invokableSetters();
    void fileHoldsEveryPassInTurn();
    void handEditedValuesRepaired_data();
    void handEditedValuesRepaired();
    void everyChangeEndsOrdered();
};

void BatteryIndicatorSettingsTest::defaults()
{
    BatteryIndicatorSettings settings;
    QCOMPARE(settings.valueDisplay()->rawValue(), QVariant(0u));
    QCOMPARE(settings.valueDisplay()->enumStrings(), QStringList({"Percentage", "Voltage"}));
    QCOMPARE(settings.threshold1()->rawValue(), QVariant(80u));
    QCOMPARE(settings.threshold2()->rawValue(), QVariant(60u));
    QCOMPARE(settings.threshold1()->cookedUnits(), QStringLiteral("%"));
    // Reading the defaults writes nothing.
    QVERIFY(SettingsTest::settingsFileContents().isEmpty());
}

void BatteryIndicatorSettingsTest::threshold1Rules_data()
{
    QTest::addColumn<int>("threshold2");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // Two corrections follow each other: 10 is raised to 17, and as 17 is not above 60, it is then
    // raised to 61.
    QTest::newRow("below 16 then above threshold 2") << 60 << 10 << 61;
    QTest::newRow("above 99") << 60 << 150 << 99;
    QTest::newRow("below threshold 2") << 60 << 50 << 61;
    // The order is strict, so an equal value moves up by one, from 60 to 61.
    QTest::newRow("equal to threshold 2") << 60 << 60 << 61;
    QTest::newRow("accepted") << 60 << 70 << 70;
    // One correction is enough here: 17 is already above the stored 16.
    QTest::newRow("low threshold 2") << 16 << 10 << 17;
    QTest::newRow("16 with threshold 2 at 16") << 16 << 16 << 17;
    QTest::newRow("99 with threshold 2 at 98") << 98 << 99 << 99;
}

void BatteryIndicatorSettingsTest::threshold1Rules()
{
    QFETCH(int, threshold2);
    QFETCH(int, value);
    QFETCH(int, expected);

    // Threshold 1 starts at 99, which is valid with each threshold 2 in the table, so the stored
    // pair needs no repair and the result comes from the change alone.
    SettingsTest::resetSettingsFile({{"BatteryIndicator/threshold1", 99}, {"BatteryIndicator/threshold2", threshold2}});
    BatteryIndicatorSettings settings;
    settings.threshold1()->setRawValue(value);
    QCOMPARE(settings.threshold1()->rawValue().toInt(), expected);
    // The changed threshold gives way; the other one must stay where it was.
    QCOMPARE(settings.threshold2()->rawValue().toInt(), threshold2);
    QCOMPARE(storedValue("threshold1").toInt(), expected);
}

void BatteryIndicatorSettingsTest::threshold2Rules_data()
{
    QTest::addColumn<int>("threshold1");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("below 16") << 80 << 5 << 16;
    // The upper limit is one below threshold 1, not the fixed 98: with 80 stored, 90, 80 and 1000
    // all end at 79.
    QTest::newRow("above threshold 1") << 80 << 90 << 79;
    QTest::newRow("equal to threshold 1") << 80 << 80 << 79;
    QTest::newRow("16 stays") << 80 << 16 << 16;
    QTest::newRow("accepted") << 80 << 40 << 40;
    QTest::newRow("far above") << 80 << 1000 << 79;
}

void BatteryIndicatorSettingsTest::threshold2Rules()
{
    QFETCH(int, threshold1);
    QFETCH(int, value);
    QFETCH(int, expected);

    // A threshold 2 of 30 is valid below the 80 of the rows and differs from each value set, so
    // each row makes a real change.
    SettingsTest::resetSettingsFile({{"BatteryIndicator/threshold1", threshold1}, {"BatteryIndicator/threshold2", 30}});
    BatteryIndicatorSettings settings;
    settings.threshold2()->setRawValue(value);
    QCOMPARE(settings.threshold2()->rawValue().toInt(), expected);
    QCOMPARE(settings.threshold1()->rawValue().toInt(), threshold1);
    QCOMPARE(storedValue("threshold2").toInt(), expected);
}

void BatteryIndicatorSettingsTest::invokableSetters()
{
    BatteryIndicatorSettings settings;
    // Calling by name succeeds only if the method is known to Qt's meta-object system. With the
    // default threshold 2 of 60, the value 10 ends at 61.
    QVERIFY(QMetaObject::invokeMethod(&settings, "setThreshold1", Q_ARG(int, 10)));
    QCOMPARE(settings.threshold1()->rawValue().toInt(), 61);
    // Builds on the step before: threshold 1 is now 61, so 90 is cut to 60. With the default of 80
    // still in place it would be 79.
    QVERIFY(QMetaObject::invokeMethod(&settings, "setThreshold2", Q_ARG(int, 90)));
    QCOMPARE(settings.threshold2()->rawValue().toInt(), 60);
    settings.setThreshold2(30);
    QCOMPARE(settings.threshold2()->rawValue().toInt(), 30);
}

void BatteryIndicatorSettingsTest::fileHoldsEveryPassInTurn()
{
    BatteryIndicatorSettings settings;
    // 10, then 17 and 61: each pass is a change of its own, nested inside the first and written as it happens.
    QSignalSpy spy(settings.threshold1(), &Fact::rawValueChanged);
    settings.threshold1()->setRawValue(10);
    // The signal of the outer change reaches the spy last, so entries 0 and 1 hold the nested
    // passes, 17 and 61.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toInt(), 17);
    QCOMPARE(spy.at(1).at(0).toInt(), 61);
    QCOMPARE(storedValue("threshold1").toInt(), 61);
}

void BatteryIndicatorSettingsTest::handEditedValuesRepaired_data()
{
    QTest::addColumn<int>("stored1");
    QTest::addColumn<int>("stored2");
    QTest::addColumn<int>("expected1");
    QTest::addColumn<int>("expected2");

    QTest::newRow("in order") << 80 << 60 << 80 << 60;
    // Threshold 2 is limited first, from 99 to 98, and threshold 1 then has to rise above it, from
    // 50 to 99.
    QTest::newRow("threshold 2 at 99") << 50 << 99 << 99 << 98;
    QTest::newRow("both far above") << 150 << 200 << 99 << 98;
    QTest::newRow("threshold 1 below 17") << 5 << 16 << 17 << 16;
    QTest::newRow("both zero") << 0 << 0 << 17 << 16;
    // Threshold 2 is kept when the pair is reversed, and threshold 1 moves to one above it: 70
    // gives 71. The values are not exchanged.
    QTest::newRow("swapped") << 50 << 70 << 71 << 70;
    QTest::newRow("equal") << 40 << 40 << 41 << 40;
}

void BatteryIndicatorSettingsTest::handEditedValuesRepaired()
{
    QFETCH(int, stored1);
    QFETCH(int, stored2);
    QFETCH(int, expected1);
    QFETCH(int, expected2);

    SettingsTest::resetSettingsFile({{"BatteryIndicator/threshold1", stored1}, {"BatteryIndicator/threshold2", stored2}});
    BatteryIndicatorSettings settings;
    // Either accessor first: both come into line together.
    QCOMPARE(settings.threshold2()->rawValue().toInt(), expected2);
    QCOMPARE(settings.threshold1()->rawValue().toInt(), expected1);
    // The repair also reaches the file, so the next start finds a valid pair.
    QCOMPARE(storedValue("threshold1").toInt(), expected1);
    QCOMPARE(storedValue("threshold2").toInt(), expected2);
}

void BatteryIndicatorSettingsTest::everyChangeEndsOrdered()
{
    const QList<QPair<int, int>> storedPairs = {{80, 60}, {50, 99}, {150, 200}, {10, 10}, {17, 16}};
    // The values lie on and around the limits 16, 17, 98 and 99, with 0 and 100000 far outside.
    // With five stored pairs and two thresholds this makes 90 combinations.
    const QList<int> values = {0, 15, 16, 17, 60, 98, 99, 100, 100000};
    for (const auto &[stored1, stored2] : storedPairs) {
        for (int value : values) {
            for (int which = 1; which <= 2; which++) {
                // Reset inside the innermost loop, since init() runs just once for the whole
                // function and a combination must not inherit the result of the one before.
                SettingsTest::resetSettingsFile(
                    {{"BatteryIndicator/threshold1", stored1}, {"BatteryIndicator/threshold2", stored2}});
                BatteryIndicatorSettings settings;
                int changes = 0;
                // The accessor runs before the connection is made, so a repair of the stored pair
                // is over by then and is not counted.
                connect(settings.threshold1(), &Fact::rawValueChanged, this, [&changes]() { changes++; });
                connect(settings.threshold2(), &Fact::rawValueChanged, this, [&changes]() { changes++; });
                (which == 1 ? settings.threshold1() : settings.threshold2())->setRawValue(value);
                const QByteArray context = QStringLiteral("stored %1/%2, threshold%3 set to %4")
                                               .arg(stored1).arg(stored2).arg(which).arg(value).toLatin1();
                QVERIFY2(ordered(settings), context.constData());
                // Three is the longest chain, as when 10 becomes 17 and then 61. More would mean
                // that the corrections keep triggering each other.
                QVERIFY2(changes <= 3, context.constData());
                QCOMPARE(storedValue("threshold1").toInt(), settings.threshold1()->rawValue().toInt());
                QCOMPARE(storedValue("threshold2").toInt(), settings.threshold2()->rawValue().toInt());
            }
        }
    }
}

int main(int argc, char *argv[])
{
    // Comes before the application and the settings objects, so that they work in the temporary
    // home from the start.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    BatteryIndicatorSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BatteryIndicatorSettingsTest.moc"
