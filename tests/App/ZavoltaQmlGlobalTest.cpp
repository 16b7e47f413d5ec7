// The QML global: flight-map persistence, main-window state, helpers and settings, against the real settings file.
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsTestSupport.h"
#include "ZavoltaQmlGlobal.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// An absent key comes back as an invalid QVariant, so the tests can tell "never written"
// (isValid() is false) from a stored zero or empty text.
QVariant storedValue(const QString &key)
{
    QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
    return settings->value(key);
}

// The settings object is destroyed when this returns, which writes out what is still unsaved.
// Tests call it before they construct the object that has to read the values.
void storeValues(const QVariantMap &values)
{
    QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        settings->setValue(it.key(), it.value());
    }
}

// QSettings::remove() takes the key of that name and everything below it, so one call clears for
// example x, y, width, height and visibility of MainWindowState.
void removeGroup(const QString &group)
{
    QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
    settings->remove(group);
}

} // namespace

// Most slots prepare stored values, drive a ZavoltaQmlGlobal on the stack and then read the
// settings back through storedValue(), so they check what was really stored and not only what the
// object reports.
class ZavoltaQmlGlobalTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void flightMapLoadedFromSettings();
    void samePositionEmitsOnce();
    void positionWithAltitudeAlwaysChanges();
    void zoomBurstSavedOnce();
    void pendingChangeFlushedOnDestruction();
    void mainWindowSetterWritesAtOnce();
    void saveWindowedState();
    void saveMaximizedWritesVisibilityOnly();
    void saveRefusesNonWindowAndMinimized();
    void restoreBringsOffScreenWindowBack();
    void restoreWithoutStoredSizeFails();
    void linesIntersect_data();
    void linesIntersect();
    void altitudeModeTexts_data();
    void altitudeModeTexts();
    void globalSettings();
    void loggingCategoriesSorted();
    void mockLinksDoNothing();
    void versionText();
};

// Qt Test runs this before each test function and before each data row. Only these three groups
// are cleared: a test that writes elsewhere, such as LoggingFilters or DeleteAllSettingsNextBoot,
// has to undo that itself.
void ZavoltaQmlGlobalTest::init()
{
    removeGroup(QStringLiteral("FlightMapPosition"));
    removeGroup(QStringLiteral("MainWindowState"));
    removeGroup(QStringLiteral("ZvtQml"));
}

void ZavoltaQmlGlobalTest::flightMapLoadedFromSettings()
{
    // Stored before the object exists, because nothing below asks it to load: construction alone
    // has to be enough.
    storeValues({{QStringLiteral("FlightMapPosition/Latitude"), 47.25},
                 {QStringLiteral("FlightMapPosition/Longitude"), 8.5},
                 {QStringLiteral("FlightMapPosition/FlightMapZoom"), 12.5}});
    ZavoltaQmlGlobal global;
    QCOMPARE(global.flightMapPosition(), QGeoCoordinate(47.25, 8.5));
    QCOMPARE(global.flightMapZoom(), 12.5);
    // Read through the meta-object, as QML would. The initial zoom stays 17 although a zoom of
    // 12.5 was stored, so the two values are independent.
    QCOMPARE(global.property("flightMapInitialZoom").toDouble(), 17.0);
    // The view is process-wide: a second object shows the same.
    ZavoltaQmlGlobal other;
    // 13.0 differs from the stored 12.5, so the second object can only have it from this setter
    // and not from the settings.
    global.setFlightMapZoom(13.0);
    QCOMPARE(other.flightMapZoom(), 13.0);
}

void ZavoltaQmlGlobalTest::samePositionEmitsOnce()
{
    ZavoltaQmlGlobal global;
    QSignalSpy changed(&global, &ZavoltaQmlGlobal::flightMapPositionChanged);
    global.setFlightMapPosition(QGeoCoordinate(10.5, 20.25));
    // An equal coordinate is no change: it emits nothing, which leaves the count at 1.
    global.setFlightMapPosition(QGeoCoordinate(10.5, 20.25));
    QCOMPARE(changed.count(), 1);
    // The setter only marks a save as pending. The wait below runs the event loop until the save
    // is done, and only then are the stored values read.
    QVERIFY(global.flightMapSavePending());
    QTRY_VERIFY_WITH_TIMEOUT(!global.flightMapSavePending(), 10000);
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/Latitude")).toDouble(), 10.5);
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/Longitude")).toDouble(), 20.25);
}

void ZavoltaQmlGlobalTest::positionWithAltitudeAlwaysChanges()
{
    ZavoltaQmlGlobal global;
    QSignalSpy changed(&global, &ZavoltaQmlGlobal::flightMapPositionChanged);
    // The position is kept without its altitude, which reads back as NaN. A coordinate with an
    // altitude of 100 therefore never equals the kept one, and setting it twice counts as two
    // changes.
    global.setFlightMapPosition(QGeoCoordinate(1, 2, 100));
    global.setFlightMapPosition(QGeoCoordinate(1, 2, 100));
    QCOMPARE(changed.count(), 2);
    QVERIFY(std::isnan(global.flightMapPosition().altitude()));
    // The signal carries the coordinate as the caller passed it, altitude included, unlike the
    // getter.
    QCOMPARE(changed.at(0).at(0).value<QGeoCoordinate>().altitude(), 100.0);
}

void ZavoltaQmlGlobalTest::zoomBurstSavedOnce()
{
    ZavoltaQmlGlobal global;
    // A known start: zoom 3.0 with no save pending, so that the first change in the loop begins a
    // fresh delay.
    global.setFlightMapZoom(3.0);
    QTRY_VERIFY_WITH_TIMEOUT(!global.flightMapSavePending(), 10000);

    // A change every 100 ms until the save comes: it comes while they go on.
    QElapsedTimer clock;
    clock.start();
    double zoom = 3.0;
    // Nothing is pending on entry, so the test on 3.0 lets the first pass in. After it zoom is 4.0
    // and the pending flag alone decides.
    while (global.flightMapSavePending() || zoom == 3.0) {
        // Ends the loop with a failure if each change kept pushing the save back, which would
        // otherwise go on for ever.
        QVERIFY2(clock.elapsed() < 20000, "no save while the changes went on");
        zoom += 1.0;
        global.setFlightMapZoom(zoom);
        // Checked straight after the setter, before events run: the setter itself must not do the
        // save.
        QVERIFY(global.flightMapSavePending());
        (void)QTest::qWaitFor([&global]() { return !global.flightMapSavePending(); }, 100);
    }
    // The clock started before the first change, so this time covers the whole delay. The check
    // below allows 50 ms for a timer that fires a little early.
    const qint64 savedAt = clock.elapsed();
    // The first change sets 4.0, so a larger zoom proves that at least one more change came in
    // before the save.
    QVERIFY2(zoom > 4.0, "saved after the first change alone");
    // One save, no sooner than the delay after the first change, with the zoom of that moment.
    QVERIFY2(savedAt >= ZavoltaQmlGlobal::flightMapSaveDelayMs - 50, qPrintable(QString::number(savedAt)));
    // The loop stops without another change once the save is seen, so zoom still holds the last
    // value set. The save must have taken that one and not the value that started the delay.
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/FlightMapZoom")).toDouble(), zoom);

    // Changes while this thread is held, so that no timer runs out between them: the last comes after the first
    // one's delay, and the save is due as soon as events run again. The first change started the one timer; one
    // that every change restarted would still wait.
    for (const double held : {30.0, 31.0, 32.0}) {
        // No pause before the first change, since that is the one that starts the timer.
        if (held != 30.0) {
            // Two pauses of 3/5 put the last change 6/5 of the delay after the first. A timer
            // started by the first change is then overdue, while one restarted by the last change
            // would have its full delay ahead. Sleeping blocks the thread, so no timer event is
            // handled in between.
            QThread::msleep(ZavoltaQmlGlobal::flightMapSaveDelayMs * 3 / 5);
        }
        global.setFlightMapZoom(held);
    }
    // A single pass without waiting is enough for an overdue timer, and it would not be for one
    // that still has time to run.
    QCoreApplication::processEvents();
    QVERIFY(!global.flightMapSavePending());
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/FlightMapZoom")).toDouble(), 32.0);

    // A later change starts a new cycle.
    global.setFlightMapZoom(20.0);
    // The finished save must not leave the object unable to schedule another one.
    QVERIFY(global.flightMapSavePending());
    QTRY_COMPARE_WITH_TIMEOUT(storedValue(QStringLiteral("FlightMapPosition/FlightMapZoom")).toDouble(), 20.0, 10000);
}

void ZavoltaQmlGlobalTest::pendingChangeFlushedOnDestruction()
{
    {
        // The inner block ends the object's life while its save is still pending. No events run in
        // it, so the timer cannot do the work and only the destructor is left.
        ZavoltaQmlGlobal global;
        global.setFlightMapPosition(QGeoCoordinate(-33.5, 151.25));
        global.setFlightMapZoom(9.0);
        QVERIFY(global.flightMapSavePending());
        // init() removed the group, so an invalid value here proves that nothing was stored before
        // the destruction.
        QVERIFY(!storedValue(QStringLiteral("FlightMapPosition/Latitude")).isValid());
    }
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/Latitude")).toDouble(), -33.5);
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/Longitude")).toDouble(), 151.25);
    QCOMPARE(storedValue(QStringLiteral("FlightMapPosition/FlightMapZoom")).toDouble(), 9.0);
}

void ZavoltaQmlGlobalTest::mainWindowSetterWritesAtOnce()
{
    ZavoltaQmlGlobal global;
    QSignalSpy changed(&global, &ZavoltaQmlGlobal::mainWindowStateChanged);
    global.setMainWindowX(120);
    global.setMainWindowHeight(700);
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/x")).toInt(), 120);
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/height")).toInt(), 700);
    // Each setter writes its own key only: y was never set and stays absent.
    QVERIFY(!storedValue(QStringLiteral("MainWindowState/y")).isValid());
    // The single setters store without announcing. saveMainWindowState() does emit the signal, as
    // saveWindowedState() checks.
    QCOMPARE(changed.count(), 0);

    // A second object has to get its values from the settings. The missing y reads as 0.
    ZavoltaQmlGlobal reloaded;
    QCOMPARE(reloaded.mainWindowX(), 120);
    QCOMPARE(reloaded.mainWindowHeight(), 700);
    QCOMPARE(reloaded.mainWindowY(), 0);
}

void ZavoltaQmlGlobalTest::saveWindowedState()
{
    ZavoltaQmlGlobal global;
    QWindow window;
    window.setGeometry(40, 50, 640, 480);
    window.show();
    // The frame geometry is compared further down, so the window has to be on screen before its
    // state is saved.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(&global, &ZavoltaQmlGlobal::mainWindowStateChanged);
    QVERIFY(global.saveMainWindowState(&window));
    // Five values are stored, but the change is announced once.
    QCOMPARE(changed.count(), 1);
    // The stored rectangle is the outer frame, not the client area passed to setGeometry(). The
    // restore has to take the frame margins off again.
    const QRect frame = window.frameGeometry();
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/x")).toInt(), frame.x());
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/y")).toInt(), frame.y());
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/width")).toInt(), frame.width());
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/height")).toInt(), frame.height());
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/visibility")).toInt(), int(QWindow::Windowed));
}

void ZavoltaQmlGlobalTest::saveMaximizedWritesVisibilityOnly()
{
    // Old values for x and width show whether the save overwrites them. Height is left out on
    // purpose: if the save wrote the geometry, the key would appear.
    storeValues({{QStringLiteral("MainWindowState/x"), 7}, {QStringLiteral("MainWindowState/width"), 800}});
    ZavoltaQmlGlobal global;
    QWindow window;
    window.showMaximized();
    // The platform may apply the state later than the call, so the visibility is polled before
    // saving.
    QTRY_COMPARE(window.visibility(), QWindow::Maximized);
    QVERIFY(global.saveMainWindowState(&window));
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/visibility")).toInt(), int(QWindow::Maximized));
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/x")).toInt(), 7);
    QCOMPARE(storedValue(QStringLiteral("MainWindowState/width")).toInt(), 800);
    QVERIFY(!storedValue(QStringLiteral("MainWindowState/height")).isValid());
}

void ZavoltaQmlGlobalTest::saveRefusesNonWindowAndMinimized()
{
    ZavoltaQmlGlobal global;
    QObject notAWindow;
    // Null and a QObject that is no window are both refused with false, without a crash.
    QVERIFY(!global.saveMainWindowState(nullptr));
    QVERIFY(!global.saveMainWindowState(&notAWindow));
    QVERIFY(!global.restoreMainWindowState(&notAWindow));

    QWindow window;
    window.showMinimized();
    QTRY_COMPARE(window.visibility(), QWindow::Minimized);
    QVERIFY(!global.saveMainWindowState(&window));
    // A refused save must not leave part of the state behind, not even the visibility.
    QVERIFY(!storedValue(QStringLiteral("MainWindowState/visibility")).isValid());
}

void ZavoltaQmlGlobalTest::restoreBringsOffScreenWindowBack()
{
    // The offscreen platform's one screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The positions expected below hold only for a screen of 800 by 800 at the origin, so another
    // screen fails here first.
    QCOMPARE(screen, QRect(0, 0, 800, 800));
    const int width = 400;
    const int height = 300;
    // With a width of 400 the window would end near x = -4600, on no screen. Its y of 10 would be
    // on the screen, yet both coordinates are replaced when the window is centred.
    storeValues({{QStringLiteral("MainWindowState/x"), -5000},
                 {QStringLiteral("MainWindowState/y"), 10},
                 {QStringLiteral("MainWindowState/width"), width},
                 {QStringLiteral("MainWindowState/height"), height},
                 {QStringLiteral("MainWindowState/visibility"), int(QWindow::Windowed)}});
    ZavoltaQmlGlobal global;
    QWindow window;
    // Makes the platform window without showing it, so the restore has to set the visibility
    // itself.
    window.create();
    QVERIFY(global.restoreMainWindowState(&window));
    // In the middle of the screen: 200 px free on either side, 250 px above and below.
    QCOMPARE(window.framePosition(), QPoint(200, 250));
    // The same result by QRect's integer arithmetic: x runs from 200 to 599 and y from 250 to 549,
    // so the centre is (399, 399), as it is for a screen from 0 to 799.
    QCOMPARE(QRect(window.framePosition(), QSize(width, height)).center(), screen.center());
    const QMargins margins = window.frameMargins();
    // The stored size is that of the frame, so the client area is smaller by the margins on both
    // sides.
    QCOMPARE(window.size(), QSize(width - margins.left() - margins.right(), height - margins.top() - margins.bottom()));
    QCOMPARE(window.visibility(), QWindow::Windowed);

    // A position that is on a screen stays where it was.
    storeValues({{QStringLiteral("MainWindowState/x"), screen.x() + 5}, {QStringLiteral("MainWindowState/y"), screen.y() + 6}});
    // A new object, because the values were changed after the first one was constructed. Width and
    // height are still the ones stored above.
    ZavoltaQmlGlobal onScreen;
    QWindow second;
    QVERIFY(onScreen.restoreMainWindowState(&second));
    QCOMPARE(second.framePosition(), QPoint(screen.x() + 5, screen.y() + 6));
}

void ZavoltaQmlGlobalTest::restoreWithoutStoredSizeFails()
{
    // A width without a height is not enough: the restore returns false although a position is
    // stored too.
    storeValues({{QStringLiteral("MainWindowState/x"), 10}, {QStringLiteral("MainWindowState/width"), 500}});
    ZavoltaQmlGlobal global;
    QWindow window;
    QVERIFY(!global.restoreMainWindowState(&window));
}

// The rows fix a rule that is not symmetric: touching an end of the first segment is no
// intersection, touching an end of the second one is. Swapping the two segments can therefore
// change the answer.
void ZavoltaQmlGlobalTest::linesIntersect_data()
{
    QTest::addColumn<QPointF>("a1");
    QTest::addColumn<QPointF>("a2");
    QTest::addColumn<QPointF>("b1");
    QTest::addColumn<QPointF>("b2");
    QTest::addColumn<bool>("intersects");
    // Both diagonals pass through (1, 1), inside each segment.
    QTest::newRow("crossing") << QPointF(0, 0) << QPointF(2, 2) << QPointF(0, 2) << QPointF(2, 0) << true;
    QTest::newRow("at first end point") << QPointF(0, 0) << QPointF(2, 2) << QPointF(2, 2) << QPointF(3, 0) << false;
    // The second segment passes through (0, 0) at its own middle, but that is where the first one
    // starts, so it does not count.
    QTest::newRow("at first start point") << QPointF(0, 0) << QPointF(2, 2) << QPointF(-1, 1) << QPointF(1, -1) << false;
    // (1, 1) is the middle of the first segment and an end of the second, which counts.
    QTest::newRow("at second end point only") << QPointF(0, 0) << QPointF(2, 2) << QPointF(1, 1) << QPointF(3, 0) << true;
    QTest::newRow("parallel") << QPointF(0, 0) << QPointF(2, 0) << QPointF(0, 1) << QPointF(2, 1) << false;
    // The lines y = x and x + y = 3 meet at (1.5, 1.5), past the first segment's end at (1, 1).
    QTest::newRow("lines cross beyond the segments") << QPointF(0, 0) << QPointF(1, 1) << QPointF(3, 0) << QPointF(2, 1) << false;
}

void ZavoltaQmlGlobalTest::linesIntersect()
{
    QFETCH(QPointF, a1);
    QFETCH(QPointF, a2);
    QFETCH(QPointF, b1);
    QFETCH(QPointF, b2);
    ZavoltaQmlGlobal global;
    QTEST(global.linesIntersect(a1, a2, b1, b2), "intersects");
}

void ZavoltaQmlGlobalTest::altitudeModeTexts_data()
{
    // The mode is an int so that a row can hold 42, which must give empty texts just as mode 5
    // does.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shortDescription");
    QTest::addColumn<QString>("extraUnits");
    QTest::newRow("mixed") << 0 << "Mixed Modes" << "";
    QTest::newRow("relative") << 1 << "Relative To Launch" << "";
    QTest::newRow("absolute") << 2 << "AMSL" << "(AMSL)";
    QTest::newRow("calc above terrain") << 3 << "Calc Above Terrain" << "(CalcT)";
    QTest::newRow("terrain frame") << 4 << "Terrain Frame" << "(TerrF)";
    QTest::newRow("none") << 5 << "" << "";
    QTest::newRow("out of range") << 42 << "" << "";
}

void ZavoltaQmlGlobalTest::altitudeModeTexts()
{
    QFETCH(int, mode);
    ZavoltaQmlGlobal global;
    const auto altMode = static_cast<ZavoltaQmlGlobal::AltMode>(mode);
    // Only the mixed mode logs this warning. ignoreMessage() also demands it: the test fails if
    // the exact text does not arrive, so it must be registered before the call.
    if (mode == 0) {
        QTest::ignoreMessage(QtWarningMsg, "Internal Error: ZavoltaQmlGlobal::altitudeModeExtraUnits called with altMode == AltitudeModeMixed");
    }
    QTEST(global.altitudeModeShortDescription(altMode), "shortDescription");
    QTEST(global.altitudeModeExtraUnits(altMode), "extraUnits");
}

void ZavoltaQmlGlobalTest::globalSettings()
{
    ZavoltaQmlGlobal global;
    QCOMPARE(global.loadGlobalSetting(QStringLiteral("missing"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    QCOMPARE(global.loadBoolGlobalSetting(QStringLiteral("missingBool"), true), true);
    global.saveGlobalSetting(QStringLiteral("text"), QStringLiteral("hello"));
    // False is stored and later loaded with a default of true, so the answer can only come from
    // the settings.
    global.saveBoolGlobalSetting(QStringLiteral("flag"), false);
    // Keys are stored below the ZvtQml group, which init() clears.
    QCOMPARE(storedValue(QStringLiteral("ZvtQml/text")).toString(), QStringLiteral("hello"));
    QCOMPARE(global.loadGlobalSetting(QStringLiteral("text"), QString()), QStringLiteral("hello"));
    QCOMPARE(global.loadBoolGlobalSetting(QStringLiteral("flag"), true), false);

    global.deleteAllSettingsNextBoot();
    // This key lies at the top level, outside the groups that init() clears. Clearing the request
    // removes the key instead of storing false.
    QCOMPARE(storedValue(QStringLiteral("DeleteAllSettingsNextBoot")).toBool(), true);
    global.clearDeleteAllSettingsNextBoot();
    QVERIFY(!storedValue(QStringLiteral("DeleteAllSettingsNextBoot")).isValid());
}

void ZavoltaQmlGlobalTest::loggingCategoriesSorted()
{
    ZavoltaQmlGlobal global;
    const QStringList categories = global.loggingCategories();
    QVERIFY(categories.contains(QStringLiteral("zvt.zvtapplication")));
    QVERIFY(categories.contains(QStringLiteral("zvt.zavoltaqmlglobal")));
    QStringList sorted = categories;
    // The order is case-sensitive, so capitals come before small letters.
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(categories, sorted);

    QVERIFY(!global.categoryLoggingOn(QStringLiteral("zvt.zavoltaqmlglobal")));
    global.setCategoryLoggingOn(QStringLiteral("zvt.zavoltaqmlglobal"), true);
    QCOMPARE(storedValue(QStringLiteral("LoggingFilters/zvt.zavoltaqmlglobal")).toBool(), true);
    QVERIFY(global.categoryLoggingOn(QStringLiteral("zvt.zavoltaqmlglobal")));
    // Switched off again because init() does not touch LoggingFilters, and the setting would stay
    // on for the tests that follow.
    global.setCategoryLoggingOn(QStringLiteral("zvt.zavoltaqmlglobal"), false);
}

void ZavoltaQmlGlobalTest::mockLinksDoNothing()
{
    ZavoltaQmlGlobal global;
    LinkManager *links = LinkManager::instance();
    // Counts are taken beforehand and compared later, so the test does not depend on the managers
    // being empty.
    const qsizetype linkCount = links->links().size();
    const qsizetype configurationCount = links->linkConfigurations().size();
    const int vehicleCount = MultiVehicleManager::instance()->vehicles()->count();
    const QByteArray settingsBefore = SettingsTest::settingsFileText();
    QSignalSpy positionChanged(&global, &ZavoltaQmlGlobal::flightMapPositionChanged);
    QSignalSpy zoomChanged(&global, &ZavoltaQmlGlobal::flightMapZoomChanged);
    QSignalSpy windowChanged(&global, &ZavoltaQmlGlobal::mainWindowStateChanged);

    for (const char *method : {"startPX4MockLink", "startGenericMockLink", "startAPMArduCopterMockLink",
                               "startAPMArduPlaneMockLink", "startAPMArduSubMockLink", "startAPMArduRoverMockLink"}) {
        for (const bool sendStatusText : {true, false}) {
            // invokeMethod() finds the method by name and returns false if there is none with a
            // bool argument, so this also checks that QML can call it.
            QVERIFY2(QMetaObject::invokeMethod(&global, method, Q_ARG(bool, sendStatusText)), method);
        }
    }
    QVERIFY(QMetaObject::invokeMethod(&global, "stopOneMockLink"));
    // Lets work that the calls may have queued run before the comparison.
    QCoreApplication::processEvents();

    // No link, no configuration, no vehicle, nothing stored, nothing announced.
    QCOMPARE(links->links().size(), linkCount);
    QCOMPARE(links->linkConfigurations().size(), configurationCount);
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), vehicleCount);
    QCOMPARE(SettingsTest::settingsFileText(), settingsBefore);
    // Counts cannot be negative, so a sum of 0 means that none of the three signals was emitted.
    QCOMPARE(positionChanged.count() + zoomChanged.count() + windowChanged.count(), 0);
}

void ZavoltaQmlGlobalTest::versionText()
{
    ZavoltaQmlGlobal global;
    QVERIFY(global.zvtVersion().startsWith(QCoreApplication::applicationVersion()));
    // The version ends in the word size of the build, so either suffix is accepted.
    QVERIFY(global.zvtVersion().endsWith(QLatin1String(" 64 bit")) || global.zvtVersion().endsWith(QLatin1String(" 32 bit")));
    QCOMPARE(global.property("appName").toString(), QCoreApplication::applicationName());
    QCOMPARE(global.property("telemetryFileExtension").toString(), QStringLiteral("tlog"));
}

// The home is set up before the application object is constructed, because the tests remove and
// write groups in its settings.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    ZavoltaQmlGlobalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZavoltaQmlGlobalTest.moc"
#include "ZvtTestSupport.h"
