// The parameter names the tuning and safety pages use by the vehicle's ArduPilot firmware, in the station's
// window: releases after 4.6 use the new names except 4.7 "dev" builds; the arming list has "All" only with the
// old names. One table over the multicopter page, the VTOL page and the Safety page.
#include "SetupPageSupport.h"
#include "TuningTestVehicles.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace SetupPageSupport;

// A single data-driven case: a row of names_data() picks the vehicle and firmware, and names()
// connects it, walks the tuning page through its start, throttle axis and other-parameters steps,
// then opens the Safety page. The pages are judged by object names only. cleanup() runs after a
// row and fails it for QML warnings collected or windows left open.
class PageNamingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void names_data();
    void names();

private:
    // Kept across rows. Its connect() closes the previous vehicle when the options differ, which
    // the version in them ensures between rows of the same type, so only the last vehicle is left
    // for cleanupTestCase().
    Connection _vehicle;
};

void PageNamingTest::initTestCase()
{
    // Installed before the station starts, so that warnings raised while its window loads are
    // collected too.
    installWarningCollector();
    QVERIFY(SetupPageSupport::startStation());
}

void PageNamingTest::cleanupTestCase()
{
    QVERIFY(_vehicle.close());
}

void PageNamingTest::cleanup()
{
    // Closing comes before both checks, because a failing QVERIFY2 returns at once and would leave
    // the windows open for the next row.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join(QLatin1Char('\n'))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

// In the lists a leading "-" marks a name that must be absent. The first entry of startTune and of
// throttleAxis must be a name that is present, without "-", because names() also uses it directly
// as an object name.
void PageNamingTest::names_data()
{
    QTest::addColumn<bool>("quadPlane");
    QTest::addColumn<QString>("version");
    // Per step: names that must be on the page, names that must not.
    QTest::addColumn<QStringList>("startTune");
    QTest::addColumn<QStringList>("throttleAxis");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QStringList>("safety");
    // Decides more than the names: the multicopter's parameter set, the step of the acceleration
    // slider, and whether the Safety page shows its skip note.
    QTest::addColumn<bool>("newNames");

    const QStringList copterOld{"tuningSlider_ATC_ACCEL_R_MAX", "-tuningSlider_ATC_ACC_R_MAX"};
    const QStringList copterNew{"tuningSlider_ATC_ACC_R_MAX", "-tuningSlider_ATC_ACCEL_R_MAX"};
    const QStringList throttleOld{"tuningSlider_PSC_ACCZ_P", "tuningSlider_PSC_POSZ_P", "-tuningSlider_PSC_D_ACC_P"};
    const QStringList throttleNew{"tuningSlider_PSC_D_ACC_P", "tuningSlider_PSC_D_POS_P", "-tuningSlider_PSC_ACCZ_P"};
    const QStringList othersOld{"paramRow_WPNAV_SPEED", "paramRow_LOIT_BRK_JERK", "paramRow_PILOT_SPEED_UP",
                                "paramRow_ANGLE_MAX", "paramRow_PHLD_BRAKE_RATE", "-paramRow_WP_SPD", "-paramRow_ATC_ANGLE_MAX"};
    const QStringList othersNew{"paramRow_WP_SPD", "paramRow_LOIT_BRK_JRK_M", "paramRow_PILOT_SPD_UP",
                                "paramRow_ATC_ANGLE_MAX", "paramRow_PHLD_BRK_RATE", "-paramRow_WPNAV_SPEED", "-paramRow_ANGLE_MAX"};
    const QStringList safetyOld{"safetyField_RTL_ALT", "safetyField_LAND_SPEED", "armingCheck_All", "armingCheck_Airspeed",
                                "-safetyField_RTL_ALT_M"};
    const QStringList safetyNew{"safetyField_RTL_ALT_M", "safetyField_LAND_SPD_MS", "safetyField_LAND_ALT_LOW_M",
                                "-armingCheck_All", "-armingCheck_Airspeed", "-safetyField_RTL_ALT"};
    QTest::newRow("copter 4.6") << false << "4.6.0" << copterOld << throttleOld << othersOld << safetyOld << false;
    // Same release number as the next row. Only the "-0" suffix differs, and it must keep the old
    // names.
    QTest::newRow("copter 4.7 dev") << false << "4.7.0-0" << copterOld << throttleOld << othersOld << safetyOld << false;
    QTest::newRow("copter 4.7") << false << "4.7.0" << copterNew << throttleNew << othersNew << safetyNew << true;
    // The QuadPlane's pilot speeds keep their old names.
    QTest::newRow("QuadPlane 4.7 dev")
        << true << "4.7.0-0" << QStringList{"tuningSlider_Q_A_ACCEL_R_MAX", "-tuningSlider_Q_A_ACC_R_MAX"}
        << QStringList{"tuningSlider_Q_P_ACCZ_P", "-tuningSlider_Q_P_D_ACC_P"}
        << QStringList{"paramRow_Q_WP_SPEED", "paramRow_Q_PILOT_SPD_UP", "paramRow_Q_ANGLE_MAX", "paramRow_Q_P_ANGLE_MAX",
                       "-paramRow_Q_WP_SPD", "-paramRow_THR_DZ", "-paramRow_PHLD_BRAKE_ANGLE"}
        << QStringList{"armingCheck_All"} << false;
    // Both QuadPlane rows load the same parameter list, so the difference in the expected names
    // comes from the version alone.
    QTest::newRow("QuadPlane 4.7")
        << true << "4.7.0" << QStringList{"tuningSlider_Q_A_ACC_R_MAX", "-tuningSlider_Q_A_ACCEL_R_MAX"}
        << QStringList{"tuningSlider_Q_P_D_ACC_P", "tuningSlider_Q_P_D_VEL_P", "-tuningSlider_Q_P_ACCZ_P"}
        << QStringList{"paramRow_Q_WP_SPD", "paramRow_Q_WP_RADIUS_M", "paramRow_Q_PILOT_SPD_UP", "paramRow_Q_A_ANGLE_MAX",
                       "paramRow_Q_LOIT_SPEED_MS", "-paramRow_Q_ANGLE_MAX"}
        << QStringList{"-armingCheck_All"} << true;
}

void PageNamingTest::names()
{
    QFETCH(bool, quadPlane);
    QFETCH(QString, version);
    QFETCH(QStringList, startTune);
    QFETCH(QStringList, throttleAxis);
    QFETCH(QStringList, others);
    QFETCH(QStringList, safety);
    QFETCH(bool, newNames);

    QStringList entries = quadPlane ? TuningTestVehicles::quadPlane()
                                    : (newNames ? TuningTestVehicles::copterNewNames() : TuningTestVehicles::copterOldNames());
    if (quadPlane) {
        // No power-module question to answer here.
        entries << "BATT_ARM_VOLT=0";
    }
    QVERIFY(_vehicle.connect(TuningTestVehicles::paramsOption(entries)
                             + QStringList{"--type", quadPlane ? "1" : "quadrotor", "--flight-sw-version", version}));
    // "-paramRow_WP_SPD" gives absent = true and the name "paramRow_WP_SPD", and passes when
    // find() returns null (false != true). Without the "-" the item has to be found. A failure
    // leaves only the lambda: the rest of that list is skipped, the row is marked failed and
    // names() goes on.
    const auto check = [](QQuickItem *root, const QStringList &names) {
        for (const QString &entry : names) {
            const bool absent = entry.startsWith(QLatin1Char('-'));
            const QString name = absent ? entry.mid(1) : entry;
            QVERIFY2((find(root, name) != nullptr) != absent, qPrintable(entry));
        }
    };
    QQuickItem *page = quadPlane ? openPage(QStringLiteral("VTOL Tuning"), QStringLiteral("tuningVtolPage"))
                                 : openPage(QStringLiteral("Tuning"), QStringLiteral("tuningCopterPage"));
    // openPage() returns null after noting what the window showed instead; the steps below need a
    // real page.
    QVERIFY(page);
    QVERIFY(click(window(), visibleIn(page, QStringLiteral("stepStartTune"))));
    QTRY_VERIFY(visibleIn(page, QStringLiteral("pidTuning")));
    check(page, startTune);
    // The acceleration limits step by 1 in the new units, by 100 in the old.
    QQuickItem *accel = find(page, startTune.first());
    QCOMPARE(accel->property("step").toDouble(), newNames ? 1.0 : 100.0);
    QVERIFY(click(window(), visibleIn(page, QStringLiteral("pidAxis_3"))));
    // Waits for a name that must be there before the list is checked. On a step not yet built, the
    // "-" entries would pass without proving anything.
    QTRY_VERIFY(find(page, throttleAxis.first()));
    check(page, throttleAxis);
    QVERIFY(click(window(), visibleIn(page, QStringLiteral("stepOthers"))));
    QTRY_VERIFY(visibleIn(page, QStringLiteral("othersStep")));
    check(page, others);

    QQuickItem *safetyPage = openPage(QStringLiteral("Safety"), QStringLiteral("safetySetupPage"));
    QVERIFY(safetyPage);
    check(safetyPage, safety);
    // Checked both ways: the note must show with the new names and must not show with the old
    // ones.
    QCOMPARE(visibleIn(safetyPage, QStringLiteral("safetySkipNote")) != nullptr, newNames);
}

ZVT_SCREEN_TEST_MAIN(PageNamingTest)

#include "PageNamingTest.moc"
