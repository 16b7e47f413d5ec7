// The remote-ID scanner screens in the assembled station's window under Xvfb, with broadcasts fed through the
// registry: the scanner view with its tool column and sections, the timing and proximity-alarm dialogs, and the
// fly map's layer with its popup.
#include "FlyViewSettings.h"
#include "Fact.h"
#include "OpenDroneID.h"
#include "OpenDroneIDManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIdScanner.h"
#include "RemoteIdScannerSettings.h"
#include "RemoteIdTestFrames.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"

#include <QtCore/QDateTime>
#include <cmath>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtPositioning/QGeoCoordinate>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace RemoteIdTestFrames;
using Mrv::remote_id::OpenDroneID;
using Mrv::remote_id::OpenDroneIDManager;
using Mrv::remote_id::RemoteIdScannerSettings;

namespace {

// Centre of the map in the layer case and the origin of the ASTM aircraft, which are placed by
// distance and bearing from it. Assertions about where an aircraft lies follow from these offsets,
// so moving the point keeps the relations between them.
const QGeoCoordinate kPlace(47.3977, 8.5456);

// Wall-clock milliseconds since the epoch, used as the reception time of each broadcast. Being
// current, it keeps the records of a case from counting as old.
qulonglong now()
{
    return qulonglong(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

class RemoteIdScreensTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once for the class, while init and cleanup run around each test function
    // and around each data row of timingDialog.
    void initTestCase();
    void init();
    void cleanup();
    void flyViewButtonOpensEmptyView();
    void recordButtonsAndSections();
    void gbRecordSections();
    void timingDialog_data();
    void timingDialog();
    void proximityAlarmDialog();
    void mapLayerAndPopup();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    OpenDroneIDManager *_manager() const { return RemoteIdScanner::instance()->openDroneIDMgr(); }
    RemoteIdScannerSettings *_settings() const { return RemoteIdScanner::instance()->settings(); }
    // Read from the window property at each call, since the view comes and goes during a case.
    // Null means that no view is open, which _closeView relies on.
    QObject *_view() const { return _window()->property("remoteIdScannerView").value<QObject *>(); }
    /// A dialog of the view's tool column, and the item of its content.
    QObject *_dialog(const char *name) const
    {
        // Null when the view is closed, when it has no tools, or when they have no dialog of that
        // property name, so the cases verify the result before reading from it.
        QObject *tools = _view() ? _view()->property("tools").value<QObject *>() : nullptr;
        return tools ? tools->property(name).value<QObject *>() : nullptr;
    }
    // Lookups inside a dialog start at its contentItem, because a Qt Quick popup is a plain
    // QObject and not an item that can be searched for children.
    QQuickItem *_dialogItem(const char *name) const
    {
        QObject *dialog = _dialog(name);
        return dialog ? dialog->property("contentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *_viewItem(const QString &name) const;
    /// The value text of the view's row with this label, in the section of that object name.
    QString _value(const QString &section, const QString &label) const;
    // The row itself rather than its text, for checks of visibility. A hidden row is still found,
    // so null means that the row does not exist at all.
    QQuickItem *_row(const QString &section, const QString &label) const;
    void _openView();
    void _closeView();
    // Feeds one broadcast straight into the manager, with no radio involved. The "BT" transport is
    // why the Bluetooth row is expected to carry the address while the WiFi Beacon row stays
    // hidden. Each test aircraft has an address of its own.
    void _receive(const QByteArray &payload, const QString &address)
    {
        _manager()->onReceiveData(frame(payload), now(), address, 0, -50, QStringLiteral("BT"));
    }
    // Identification and position travel in one pack, so a single call gives a record both its UAS
    // ID and its place. The last location argument, 120, is read back in the view as the altitude
    // "120.0meter".
    void _receiveAstm(const QByteArray &uasId, const QString &address, const QGeoCoordinate &at)
    {
        _receive(pack({basicId(1, 2, uasId), location(2, at.latitude(), at.longitude(), 120)}), address);
    }
};

// Returns null without an open view. Most callers use the result directly, so they must have
// opened the view first.
QQuickItem *RemoteIdScreensTest::_viewItem(const QString &name) const
{
    QQuickItem *contentItem = _view() ? _view()->property("contentItem").value<QQuickItem *>() : nullptr;
    return contentItem ? find(contentItem, name) : nullptr;
}

// Rows are named by their label with a fixed prefix, and the search is limited to one section, so
// the same label may occur in several sections without being mixed up.
QQuickItem *RemoteIdScreensTest::_row(const QString &section, const QString &label) const
{
    QQuickItem *sectionItem = _viewItem(section);
    return sectionItem ? find(sectionItem, QStringLiteral("ridValue_") + label) : nullptr;
}

// A missing row or text gives "<no row>" instead of an empty string, so it cannot pass for a value
// that is really shown and the failure message tells the two apart.
QString RemoteIdScreensTest::_value(const QString &section, const QString &label) const
{
    QQuickItem *row = _row(section, label);
    QQuickItem *text = row ? find(row, QStringLiteral("ridValueText")) : nullptr;
    return text ? text->property("text").toString() : QStringLiteral("<no row>");
}

void RemoteIdScreensTest::_openView()
{
    QVERIFY(QMetaObject::invokeMethod(_window(), "showRemoteIdScanner"));
    // The invocation only starts the opening. The view counts as usable once it reports opened,
    // and the frame awaited after that lets its items be laid out before a click is aimed at them.
    QTRY_VERIFY(_view() && _view()->property("opened").toBool());
    QVERIFY(waitForFrame(_window()));
}

void RemoteIdScreensTest::_closeView()
{
    // Does nothing without a view, so cleanup can call it after every case, whichever way the view
    // was opened. It waits until the window has let go of the view, so the next case starts
    // without one.
    if (QObject *view = _view()) {
        QVERIFY(QMetaObject::invokeMethod(view, "close"));
        QTRY_VERIFY(!_view());
    }
}

void RemoteIdScreensTest::initTestCase()
{
    {
        // Scanning only when asked: this machine has no radio to scan with.
        QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
        // Must be stored before startStation. The scoped pointer destroys the settings object at
        // the end of this block, and QSettings writes pending changes when it is destroyed.
        settings->setValue(QStringLiteral("RemoteIdScanner/startTiming"), int(RemoteIdScannerSettings::ScannerTiming_Manual));
    }
    QVERIFY(startStation());
    QVERIFY(RemoteIdScanner::instance());
    SettingsManager::instance()->flyViewSettings()->remoteIdScannerDisplay()->setRawValue(true);
}

void RemoteIdScreensTest::init()
{
    // These three settings are changed by cases below: the map switch by the layer case, the own
    // aircraft by the alarm dialog, the expanded flag by the sections. Setting them here keeps a
    // case that stopped halfway from affecting the next.
    _settings()->setShowAtMapEnabled(true);
    _settings()->setMyUAVs({});
    _settings()->setUasIdExpanded(true);
}

void RemoteIdScreensTest::cleanup()
{
    // The view goes first, so that only what a case left open beyond it is reported.
    _closeView();
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    _manager()->removeAll();
    // Later cases address records by index and compare counts, so they need an empty list to start
    // from.
    QTRY_COMPARE(_manager()->openDroneIDList()->count(), 0);
    // Checked last because a failing QVERIFY2 returns at once, which would otherwise skip the
    // removal of the records.
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void RemoteIdScreensTest::flyViewButtonOpensEmptyView()
{
    QVERIFY(QMetaObject::invokeMethod(_window(), "showView", Q_ARG(QVariant, QStringLiteral("fly"))));
    QQuickItem *button = find(_window(), QStringLiteral("toolStripButton_remoteIdScannerButton"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    // This case goes through the tool strip button; the others call the window's function or use
    // the map popup.
    QVERIFY(click(_window(), button));
    QTRY_VERIFY(_view() && _view()->property("opened").toBool());
    QVERIFY(waitForFrame(_window()));

    // No aircraft: every value is N/A, the first discovery a zero clock, no record button.
    for (const auto &[section, label] : QList<QPair<QString, QString>>{
             {QStringLiteral("ridSectionVehicleId"), QStringLiteral("UAS ID")},
             {QStringLiteral("ridSectionVehicleId"), QStringLiteral("UA type")},
             {QStringLiteral("ridSectionLocation"), QStringLiteral("Latitude")},
             {QStringLiteral("ridSectionLocation"), QStringLiteral("Heading")},
             {QStringLiteral("ridSectionOperator"), QStringLiteral("Height")},
             {QStringLiteral("ridSectionSelf"), QStringLiteral("Description")},
             {QStringLiteral("ridSectionType"), QStringLiteral("Category")},
             {QStringLiteral("ridSectionOther"), QStringLiteral("Last seen")}}) {
        QCOMPARE(_value(section, label), QStringLiteral("N/A"));
    }
    QCOMPARE(_value(QStringLiteral("ridSectionOther"), QStringLiteral("First discovery")), QStringLiteral("00:00:00"));
    // How long an aircraft not heard stays listed.
    QCOMPARE(_value(QStringLiteral("ridSectionOther"), QStringLiteral("Kept for")), QStringLiteral("30 min after last seen"));
    QVERIFY(!_viewItem(QStringLiteral("ridVehicleDistance"))->isVisible());
    // Manual start timing was stored before the station started, so opening the view has not begun
    // a scan and the button still offers to start one.
    QCOMPARE(_viewItem(QStringLiteral("ridStartStop"))->property("text").toString(), QStringLiteral("Start"));
    QCOMPARE(items(_viewItem(QStringLiteral("ridRecordList")), QStringLiteral("ridRecordButton")).size(), 0);
    // A second request while it is open opens no second view.
    QObject *view = _view();
    QVERIFY(QMetaObject::invokeMethod(_window(), "showRemoteIdScanner"));
    // Comparing the pointers shows that the same object is still in place, which a check of the
    // opened flag alone would not.
    QCOMPARE(_view(), view);
}

void RemoteIdScreensTest::recordButtonsAndSections()
{
    _openView();
    for (int i = 0; i < 11; i++) {
        // Index, identity and place go together: i = 1 gives "SN-1", an address ending in 01 and a
        // place 100 m east of the origin. Its button reads "02", because buttons count from one.
        _receiveAstm(QByteArray("SN-") + QByteArray::number(i), QStringLiteral("AA:00:00:00:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                     kPlace.atDistanceAndAzimuth(100 * i, 90));
    }
    // Compared without waiting, as the records are added within the receiving call.
    QCOMPARE(_manager()->openDroneIDList()->count(), 11);
    QQuickItem *list = _viewItem(QStringLiteral("ridRecordList"));
    QVERIFY(list);
    // Buttons read their positions with two digits, 10 and 11 as they are.
    QTRY_COMPARE(items(list, QStringLiteral("ridRecordLabel")).size() >= 2, true);
    QStringList labels;
    for (QQuickItem *label : items(list, QStringLiteral("ridRecordLabel"))) {
        labels << label->property("text").toString();
    }
    QCOMPARE(labels.mid(0, 3), QStringList({"01", "02", "03"}));
    // An item view creates delegates only around its visible part, so the last button may not
    // exist until the list is scrolled to the end.
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
    // The labels are collected anew at each poll, since scrolling creates and drops delegates.
    QTRY_VERIFY([&]() {
        for (QQuickItem *label : items(list, QStringLiteral("ridRecordLabel"))) {
            if (label->property("text").toString() == QLatin1String("11")) {
                return true;
            }
        }
        return false;
    }());
    // Scrolled back so that the button "02" exists again and lies where it can be clicked.
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtBeginning"));

    // The first record came first, so it is active; a click on "02" makes the second active.
    QCOMPARE(_manager()->activeOpenDroneIDIndex(), 0);
    QQuickItem *second = nullptr;
    // The search is repeated until the delegate is there, and it leaves the button in second for
    // the click that follows.
    QTRY_VERIFY([&]() {
        for (QQuickItem *button : items(list, QStringLiteral("ridRecordButton"))) {
            if (button->property("text").toString() == QLatin1String("02")) {
                second = button;
            }
        }
        return second != nullptr;
    }());
    QVERIFY(click(_window(), second));
    QTRY_COMPARE(_manager()->activeOpenDroneIDIndex(), 1);
    QTRY_COMPARE(_value(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UAS ID")), QStringLiteral("SN-1"));
    const QGeoCoordinate secondPlace = kPlace.atDistanceAndAzimuth(100, 90);
    // The view cuts off after seven decimals instead of rounding: 47.39769998 becomes 47.3976999,
    // where rounding would give 47.3977000. The expected text is built from the record's own
    // latitude, so any precision lost in the broadcast does not matter.
    QCOMPARE(_value(QStringLiteral("ridSectionLocation"), QStringLiteral("Latitude")),
             QString::number(std::trunc(_manager()->record(1)->location()->latitude() * 1e7) / 1e7, 'f', 7));
    // Checked against the place that was sent, with a tolerance of a millionth of a degree, less
    // than 0.1 m at this latitude, to allow for the coarser number in the broadcast.
    QVERIFY(qAbs(_value(QStringLiteral("ridSectionLocation"), QStringLiteral("Longitude")).toDouble() - secondPlace.longitude()) < 1e-6);
    QCOMPARE(_value(QStringLiteral("ridSectionLocation"), QStringLiteral("Altitude")), QStringLiteral("120.0meter"));
    // An ASTM record shows the UA type and hides the registration marks; gbRecordSections expects
    // the reverse.
    QVERIFY(_row(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UA type"))->isVisible());
    QVERIFY(!_row(QStringLiteral("ridSectionVehicleId"), QStringLiteral("Registration Marks"))->isVisible());
    QVERIFY(_viewItem(QStringLiteral("ridSectionSelf"))->isVisible());
    QVERIFY(_row(QStringLiteral("ridSectionOther"), QStringLiteral("Bluetooth"))->isVisible());
    QVERIFY(!_row(QStringLiteral("ridSectionOther"), QStringLiteral("WiFi Beacon"))->isVisible());
    QCOMPARE(_value(QStringLiteral("ridSectionOther"), QStringLiteral("Bluetooth")), QStringLiteral("AA:00:00:00:00:01"));

    // Collapsing a section writes its flag, and the flag collapses it.
    QQuickItem *header = _viewItem(QStringLiteral("ridSectionHeader_Vehicle ID"));
    QVERIFY(click(_window(), header));
    QTRY_VERIFY(!_settings()->uasIdExpanded());
    QTRY_VERIFY(!_viewItem(QStringLiteral("ridSectionBody_Vehicle ID"))->isVisible());
    // Written to the settings directly, without a click, to show that the body follows the flag in
    // this direction too.
    _settings()->setUasIdExpanded(true);
    QTRY_VERIFY(_viewItem(QStringLiteral("ridSectionBody_Vehicle ID"))->isVisible());

    // The removal buttons: every old record (none here), then all.
    QVERIFY(click(_window(), _viewItem(QStringLiteral("ridRemoveOld"))));
    // All eleven were received moments ago, so removing the old ones must leave the count as it
    // was.
    QCOMPARE(_manager()->openDroneIDList()->count(), 11);
    QVERIFY(click(_window(), _viewItem(QStringLiteral("ridRemoveAll"))));
    QTRY_COMPARE(_manager()->openDroneIDList()->count(), 0);
    // With the active record gone the fields return to the text of the empty view.
    QTRY_COMPARE(_value(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UAS ID")), QStringLiteral("N/A"));
}

void RemoteIdScreensTest::gbRecordSections()
{
    _openView();
    // The view is already open when the broadcast arrives, so the fields have to fill in live. The
    // marks are shown with "UAS" in front of the number sent, and the latitude 30.5 is padded to
    // seven decimals.
    _receive(gbAircraft("GB-0042", "87654321", 30.5, 120.25, 88), QStringLiteral("BB:00:00:00:00:01"));
    QCOMPARE(_manager()->openDroneIDList()->count(), 1);
    QTRY_COMPARE(_value(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UAS ID")), QStringLiteral("GB-0042"));
    QQuickItem *marks = _row(QStringLiteral("ridSectionVehicleId"), QStringLiteral("Registration Marks"));
    QVERIFY(marks && marks->isVisible());
    QCOMPARE(_value(QStringLiteral("ridSectionVehicleId"), QStringLiteral("Registration Marks")), QStringLiteral("UAS87654321"));
    // The rows that do not apply are hidden, not absent, which is why they can be looked up and
    // asked for their visibility.
    QVERIFY(!_row(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UA type"))->isVisible());
    QVERIFY(!_row(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UAS ID 2"))->isVisible());
    QVERIFY(!_row(QStringLiteral("ridSectionOperator"), QStringLiteral("Operator ID"))->isVisible());
    QVERIFY(!_viewItem(QStringLiteral("ridSectionSelf"))->isVisible());
    QCOMPARE(_value(QStringLiteral("ridSectionLocation"), QStringLiteral("Latitude")), QStringLiteral("30.5000000"));
    QCOMPARE(_value(QStringLiteral("ridSectionLocation"), QStringLiteral("Altitude")), QStringLiteral("88.0meter"));
}

// Each row names the radio button to press, tells whether it belongs to the start or the stop
// setting, and gives the value expected there. Manual occurs for both settings, so the value alone
// would not tell which one is meant.
void RemoteIdScreensTest::timingDialog_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("forStart");
    QTest::addColumn<int>("timing");
    QTest::newRow("start with the program") << "ridStartTimingApp" << true << int(RemoteIdScannerSettings::ScannerTiming_StartApp);
    QTest::newRow("start on entering") << "ridStartTimingView" << true << int(RemoteIdScannerSettings::ScannerTiming_EnterView);
    QTest::newRow("start by hand") << "ridStartTimingManual" << true << int(RemoteIdScannerSettings::ScannerTiming_Manual);
    QTest::newRow("stop on leaving") << "ridStopTimingView" << false << int(RemoteIdScannerSettings::ScannerTiming_ExitView);
    QTest::newRow("stop by hand") << "ridStopTimingManual" << false << int(RemoteIdScannerSettings::ScannerTiming_Manual);
}

void RemoteIdScreensTest::timingDialog()
{
    QFETCH(QString, choice);
    QFETCH(bool, forStart);
    QFETCH(int, timing);
    // Something else first, so that the press is what writes the choice.
    const auto other = timing == RemoteIdScannerSettings::ScannerTiming_Manual
                           ? (forStart ? RemoteIdScannerSettings::ScannerTiming_EnterView : RemoteIdScannerSettings::ScannerTiming_ExitView)
                           : RemoteIdScannerSettings::ScannerTiming_Manual;
    // For "start by hand" the other value is EnterView, for "stop by hand" it is ExitView, and for
    // the remaining rows it is Manual. It is set before the view opens, so the dialog first
    // appears with the tested choice unchecked.
    forStart ? _settings()->setStartTiming(other) : _settings()->setStopTiming(other);
    _openView();
    QVERIFY(click(_window(), _viewItem(QStringLiteral("ridTimingButton"))));
    QObject *dialog = _dialog("timingDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Scanner timing"));
    QQuickItem *radio = find(_dialogItem("timingDialog"), choice);
    QVERIFY(radio);
    QVERIFY(!radio->property("checked").toBool());
    QVERIFY(click(_window(), radio));
    QTRY_COMPARE(int(forStart ? _settings()->startTiming() : _settings()->stopTiming()), timing);
    QVERIFY(radio->property("checked").toBool());
    // The setting, changed elsewhere, moves the choice.
    forStart ? _settings()->setStartTiming(other) : _settings()->setStopTiming(other);
    // The opposite direction to the click: the radio button has to follow the setting while the
    // dialog stays open.
    QTRY_VERIFY(!radio->property("checked").toBool());
    // init does not reset the timings, so both return to manual here. Otherwise a later case that
    // opens the view could start a scan by entering it.
    _settings()->setStartTiming(RemoteIdScannerSettings::ScannerTiming_Manual);
    _settings()->setStopTiming(RemoteIdScannerSettings::ScannerTiming_Manual);
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
}

void RemoteIdScreensTest::proximityAlarmDialog()
{
    // init does not set the alarm distance, so the case gives it a known value. The field must
    // show 10 at first, and 42 is then a real change.
    _settings()->setAlarmDis(10);
    _openView();
    QVERIFY(click(_window(), _viewItem(QStringLiteral("ridMyVehiclesButton"))));
    QObject *alarmDialog = _dialog("alarmDialog");
    QVERIFY(alarmDialog);
    QTRY_VERIFY(alarmDialog->property("opened").toBool());
    QCOMPARE(alarmDialog->property("title").toString(), QStringLiteral("Proximity Alarm"));
    QQuickItem *dialog = _dialogItem("alarmDialog");
    QVERIFY(waitForFrame(_window()));
    QQuickItem *distance = find(dialog, QStringLiteral("ridAlarmDistance"));
    QQuickItem *invalid = find(dialog, QStringLiteral("ridAlarmDistanceInvalid"));
    QCOMPARE(distance->property("text").toString(), QStringLiteral("10"));
    QVERIFY(!invalid->isVisible());
    QVERIFY(find(dialog, QStringLiteral("ridAlarmExplanation"))->property("text").toString().startsWith(QStringLiteral("    With")));

    // Emptied: "Invalid", and nothing written; a number is written when the edit ends.
    QVERIFY(click(_window(), distance));
    // Select all and delete empties the field, which must bring up the notice while typing is
    // still going on. Return then ends the edit with no number in it, and the setting has to
    // remain 10.
    QTest::keyClick(_window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(_window(), Qt::Key_Delete);
    QTRY_VERIFY(invalid->isVisible());
    QTest::keyClick(_window(), Qt::Key_Return);
    QCOMPARE(_settings()->alarmDis(), 10);
    QVERIFY(typeInto(_window(), distance, QStringLiteral("42")));
    QTRY_COMPARE(_settings()->alarmDis(), 42);
    QVERIFY(!invalid->isVisible());

    QQuickItem *alarm = find(dialog, QStringLiteral("ridAlarmSwitch"));
    // The switch is tested against whatever state it had, as init does not set it. Afterwards the
    // alarm is turned off for the cases that follow.
    const bool before = _settings()->closeDisAlarmEnabled();
    QVERIFY(click(_window(), alarm));
    QTRY_COMPARE(_settings()->closeDisAlarmEnabled(), !before);
    _settings()->setCloseDisAlarmEnabled(false);

    // An own aircraft added trimmed, an empty one not; the list deletes it again.
    QQuickItem *newId = find(dialog, QStringLiteral("ridMyVehicleNew"));
    QQuickItem *add = find(dialog, QStringLiteral("ridMyVehicleAdd"));
    QVERIFY(typeInto(_window(), newId, QStringLiteral("  MY-7 ")));
    QVERIFY(click(_window(), add));
    // "  MY-7 " is stored without its surrounding spaces, and the input field is emptied once the
    // entry has been taken.
    QTRY_COMPARE(_settings()->myUAVs(), QStringList{QStringLiteral("MY-7")});
    QCOMPARE(newId->property("text").toString(), QString());
    QVERIFY(typeInto(_window(), newId, QStringLiteral("   ")));
    QVERIFY(click(_window(), add));
    // Three spaces trim to nothing, so the list must still hold just the one entry.
    QCOMPARE(_settings()->myUAVs(), QStringList{QStringLiteral("MY-7")});
    QQuickItem *remove = nullptr;
    // The delete button belongs to a list entry and may appear only after the entry is added, so
    // it is looked up at each poll. The assignment inside the condition keeps the item for the
    // click.
    QTRY_VERIFY((remove = find(dialog, QStringLiteral("ridMyVehicleDelete"))) && remove->isVisible());
    QVERIFY(click(_window(), remove));
    QTRY_VERIFY(_settings()->myUAVs().isEmpty());
    QVERIFY(QMetaObject::invokeMethod(alarmDialog, "close"));
}

void RemoteIdScreensTest::mapLayerAndPopup()
{
    QVERIFY(QMetaObject::invokeMethod(_window(), "showView", Q_ARG(QVariant, QStringLiteral("fly"))));
    QQuickItem *map = find(_window(), QStringLiteral("flightMap"));
    QQuickItem *layer = find(_window(), QStringLiteral("remoteIdMapItems"));
    QVERIFY(map && layer);
    // At this zoom and latitude a pixel covers about 3.2 m with 256-pixel tiles, so an aircraft
    // 150 m away lies some 46 pixels from the centre, well apart from the middle and still on the
    // map.
    map->setProperty("zoomLevel", 15);
    map->setProperty("center", QVariant::fromValue(kPlace));
    // The order of reception decides the indexes: the western aircraft becomes record 0, the
    // eastern one record 1.
    _receiveAstm("MINE-1", QStringLiteral("CC:00:00:00:00:01"), kPlace.atDistanceAndAzimuth(150, 270));
    _receiveAstm("OTHER-2", QStringLiteral("CC:00:00:00:00:02"), kPlace.atDistanceAndAzimuth(150, 90));
    // Marked on the record itself, without going through the list of own aircraft in the settings.
    _manager()->record(0)->setIsMy(true);
    QList<QQuickItem *> entries;
    // The own aircraft has an entry in the layer too, so two are expected although only one is
    // visible.
    QTRY_COMPARE((entries = items(layer, QStringLiteral("remoteIdMapEntry"))).size(), 2);
    QVERIFY(waitForFrame(_window()));
    // The own aircraft is not drawn; the other with its number.
    QQuickItem *mine = nullptr;
    QQuickItem *other = nullptr;
    // Entries are told apart by their record index, so the order in which the search returns them
    // does not matter.
    for (QQuickItem *entry : entries) {
        (entry->property("recordIndex").toInt() == 0 ? mine : other) = entry;
    }
    QVERIFY(mine && other);
    QVERIFY(!mine->isVisible());
    QVERIFY(other->isVisible());
    // Record 1 reads "02", the same number as its button in the scanner view. The hidden own
    // aircraft keeps its number, and the others do not move up.
    QCOMPARE(find(other, QStringLiteral("remoteIdAircraftNumber"))->property("text").toString(), QStringLiteral("02"));
    QQuickItem *aircraft = find(other, QStringLiteral("remoteIdAircraft"));
    const QPointF onMap = map->mapFromItem(aircraft, QPointF(aircraft->width() / 2, aircraft->height() / 2));
    // A place due east of the map centre must lie in the right half and at nearly the same height;
    // 20 pixels are allowed for the vertical difference. The message gives the measured point when
    // this fails.
    QVERIFY2(onMap.x() > map->width() / 2 && onMap.x() < map->width() && qAbs(onMap.y() - map->height() / 2) < 20,
             qPrintable(QStringLiteral("%1,%2").arg(onMap.x()).arg(onMap.y())));
    // The map switch hides the layer.
    _settings()->setShowAtMapEnabled(false);
    QTRY_VERIFY(!layer->isVisible());
    _settings()->setShowAtMapEnabled(true);
    QTRY_VERIFY(layer->isVisible());

    // Hovering opens the popup; its open-view button opens the scanner view on that record.
    QQuickItem *area = find(other, QStringLiteral("remoteIdAircraftArea"));
    QVERIFY(waitForFrame(_window()));
    QTest::mouseMove(_window(), scenePoint(area));
    QObject *popup = other->property("popup").value<QObject *>();
    QVERIFY(popup);
    // The pointer's move gets two seconds to open the popup; if that does not happen, a click on
    // the same area opens it. The checks after this hold for either way.
    if (!QTest::qWaitFor([popup]() { return popup->property("opened").toBool(); }, 2000)) {
        QVERIFY(click(_window(), area));
    }
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem *popupContent = popup->property("contentItem").value<QQuickItem *>();
    QCOMPARE(find(popupContent, QStringLiteral("remoteIdPopupId"))->property("text").toString(), QStringLiteral("OTHER-2"));
    QVERIFY(find(popupContent, QStringLiteral("remoteIdPopupOperatorDistance"))->property("text").toString().startsWith(QStringLiteral("Operator dis:")));
    // Opening the popup alone must not change the active record. Only its button makes record 1
    // active, and the index is checked again after the click.
    QCOMPARE(_manager()->activeOpenDroneIDIndex(), 0);
    QVERIFY(click(_window(), find(popupContent, QStringLiteral("remoteIdPopupOpenView"))));
    QTRY_VERIFY(_view() && _view()->property("opened").toBool());
    QCOMPARE(_manager()->activeOpenDroneIDIndex(), 1);
    QTRY_COMPARE(_value(QStringLiteral("ridSectionVehicleId"), QStringLiteral("UAS ID")), QStringLiteral("OTHER-2"));
    // The popup has to be closed once the scanner view has opened from it.
    QVERIFY(!popup->property("opened").toBool());
}

// The class is declared with Q_OBJECT in a source file, so the moc output has to be included at
// the end for its slots to be known to QtTest.
ZVT_SCREEN_TEST_MAIN(RemoteIdScreensTest)

#include "RemoteIdScreensTest.moc"
