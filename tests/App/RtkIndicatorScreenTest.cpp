// The RTK base station in the station's window: with no vehicle the toolbar indicator shows the running base, its
// panel shows the survey-in facts, and "Current Base Position" copies the surveyed position into the settings.
#include "Fact.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "RTKSettings.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtTestSupport.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cmath>

using namespace ScreenTest;

// Qt Test runs initTestCase first, cleanup after the case, passed or failed, and cleanupTestCase
// last, so the case works on one station that is already started.
class RtkIndicatorScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void indicatorAndPage();
    void cleanupTestCase();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    GPSRtk *_rtk() const { return GPSManager::instance()->rtkSession(); }
};

void RtkIndicatorScreenTest::initTestCase()
{
    // Set before the station starts, so a warning naming a file under Toolbar/ or Controls/ fails
    // the test even when it comes while the window loads.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("(Toolbar|Controls)/")));
    QVERIFY(startStation(QSize(1280, 800)));
}

void RtkIndicatorScreenTest::indicatorAndPage()
{
    // The indicator must be absent first; otherwise finding it below would not show that the
    // connection brought it up.
    QVERIFY(!findVisible(_window(), QStringLiteral("rtkGpsIndicator")));
    // A base station on a port that is not there keeps running (and retrying) until it is stopped.
    _rtk()->connectGPS(QStringLiteral("/nonexistent/ttyRTK"), u"Trimble RTK GPS");
    GPSRTKFactGroup *facts = _rtk()->statusFactGroup();
    // Feeds a survey-in report by slot name, so no receiver is needed. The Q_ARG types must match
    // the slot's parameters exactly, or invokeMethod returns false and the check fails. The values
    // come back below as "75 s", 1800 shown as "1.8 m", and "RTK Streaming" for the flags true and
    // false.
    QVERIFY(QMetaObject::invokeMethod(_rtk(), "_onGPSSurveyInStatus", Q_ARG(float, 75.0f), Q_ARG(float, 1800.0f),
                                      Q_ARG(double, 47.3977419), Q_ARG(double, 8.5455938), Q_ARG(float, 488.25f),
                                      Q_ARG(bool, true), Q_ARG(bool, false)));
    // The survey-in report carries neither satellites nor constellations, so these two facts are
    // set directly.
    facts->numSatellites()->setRawValue(17);
    facts->gnss()->setRawValue(QStringLiteral("GPS+Galileo"));

    QQuickItem *indicator = nullptr;
    // The assignment sits inside the retried condition, so the lookup is repeated until the item
    // shows and the pointer is then ready for the click.
    QTRY_VERIFY((indicator = findVisible(_window(), QStringLiteral("rtkGpsIndicator"))));
    QVERIFY(click(_window(), indicator));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("gpsIndicatorPage"))));
    // This first text is retried while the page settles; the texts after it are read once.
    QTRY_COMPARE(find(page, QStringLiteral("rtkSatellites"))->property("text").toString(), QStringLiteral("17"));
    QCOMPARE(find(page, QStringLiteral("rtkState"))->property("text").toString(), QStringLiteral("RTK Streaming"));
    QCOMPARE(find(page, QStringLiteral("rtkDuration"))->property("text").toString(), QStringLiteral("75 s"));
    QCOMPARE(find(page, QStringLiteral("rtkAccuracy"))->property("text").toString(), QStringLiteral("1.8 m"));
    QCOMPARE(find(page, QStringLiteral("rtkGnss"))->property("text").toString(), QStringLiteral("GPS+Galileo"));
    // Without a drawn frame the grab could hold the panel half laid out. The picture goes to the
    // working directory, and a failed save fails the case.
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("RtkIndicatorScreenTest-page.png")));

    QQuickItem *button = find(page, QStringLiteral("currentBasePositionButton"));
    // A click on a disabled button would do nothing and only show up later as a settings timeout.
    QVERIFY(button && button->isEnabled());
    QVERIFY(click(_window(), button));
    RTKSettings *settings = SettingsManager::instance()->rtkSettings();
    // Retried because the click is handled through events; once the latitude has arrived the other
    // values are compared directly.
    QTRY_COMPARE(settings->fixedBasePositionLatitude()->rawValue().toDouble(), 47.3977419);
    QCOMPARE(settings->fixedBasePositionLongitude()->rawValue().toDouble(), 8.5455938);
    QCOMPARE(settings->fixedBasePositionAltitude()->rawValue().toFloat(), 488.25f);
    // Compared with a tolerance because 1.8 has no exact binary form: as a float it is about 5e-8
    // off, well inside 1e-6 but unequal to the double.
    QVERIFY(std::fabs(settings->fixedBasePositionAccuracy()->rawValue().toDouble() - 1.8) < 1e-6);
    // The stored base position takes effect on a restart, which the station says.
    QVERIFY(acknowledgeMessage(_window(), QStringLiteral("Restart application for changes to take effect.")));
    // A panel left open here would be reported by cleanup() as a failure.
    QVERIFY(closeByPressOutside(_window(), QStringLiteral("rtkGpsIndicatorPanel")));

    _rtk()->disconnectGPS();
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("rtkGpsIndicator")));
}

void RtkIndicatorScreenTest::cleanupTestCase()
{
    // Repeats the stop for a run in which a failed check left the case early, before its own
    // disconnectGPS().
    _rtk()->disconnectGPS();
}

void RtkIndicatorScreenTest::cleanup()
{
    // The leftovers are closed before the check, so the window is cleared even when this fails.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

ZVT_SCREEN_TEST_MAIN(RtkIndicatorScreenTest)
#include "RtkIndicatorScreenTest.moc"
