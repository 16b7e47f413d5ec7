// The settings view's MAVLink page with a simulated PX4 vehicle: the streamed log's flight report is typed in and
// kept, a recorded file is uploaded as a flight report to a local server (an upload the server refuses, and one of
// a file uploaded before, are told), a recording is started and stopped with the vehicle's logging commands, and
// the selected files are deleted after a question. An upload without an e-mail address is refused with the reason.
#include "AppSettings.h"
#include "LinkManager.h"
#include "ParameterManager.h"
#include "MAVLinkLogManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "AutoConnectSettings.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// Clicks and keys go to the real page, and the results are read from the vehicle's log manager,
// the settings file, the log directory and the requests the local server received. The cases share
// one vehicle, one manager and one log directory, and depend on their declaration order. The
// report typed in by the first case, with the server's address, is what the second one uploads;
// the third empties the file list, so the last finds just its own recording. The server's handler
// and the cases work together through _uploads and _answer.
class MavlinkLogPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void reportTypedAndKept();
    void uploadedAsFlightReport();
    void recordedAndDeleted();
    void uploadWithoutAddressRefused();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    MAVLinkLogManager *_manager() const { return _vehicle ? _vehicle->mavlinkLogManager() : nullptr; }
    // Only a visible page is found, so this is null while another page is shown; the helpers below
    // check for that.
    QQuickItem *_page() const { return findVisible(_window(), QStringLiteral("mavlinkSettingsPage")); }
    /// Scrolls the page to this item of it; the item once it is on screen.
    QQuickItem *_shown(const QString &name) const;
    /// The status text of the listed file of this name, or a null string when it is not listed.
    QString _fileStatus(const QString &name) const;
    QQuickItem *_fileRow(const QString &name) const;
    /// Clicks the check box of the listed file of this name, scrolled into the window first.
    bool _toggleFile(const QString &name) const;
    static QVariant _stored(const QString &key);

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    ZvtTestHttpServer _server;
    // Filled by the server's handler. A case clears it before the click whose requests it wants to
    // count.
    QList<ZvtTestHttpServer::Request> _uploads;
    /// The status the server answers uploads with.
    int _answer = 200;
    QString _logDir;
    // The name as the page lists it, without a suffix. On disk it belongs to the .ulg file and to
    // the .uploaded marker beside it.
    const QString _oldLog = QStringLiteral("001-2026-01-02-10-00-00-000");
    // The length of 8 is given explicitly, and with the filling the file has 3008 bytes. The
    // upload has to carry them all unchanged.
    const QByteArray _oldLogBytes = QByteArray("ULog\x01\x12\x35\x01", 8) + QByteArray(3000, 'x');
};

// Reads through its own QSettings object instead of asking the manager, so it shows what was
// really stored. Keys are given without their group: Email is looked up as MAVLinkLogGroup/Email.
QVariant MavlinkLogPageTest::_stored(const QString &key)
{
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    return file.value(QStringLiteral("MAVLinkLogGroup/") + key);
}

QQuickItem *MavlinkLogPageTest::_shown(const QString &name) const
{
    QQuickItem *page = _page();
    QQuickItem *item = page ? find(page, name) : nullptr;
    if (!item || !item->isVisible()) {
        return nullptr;
    }
    // A page scrolled to its end springs back a little: the item is taken once it stands still in the window.
    const QRectF window(QPointF(0, 0), _window()->size());
    // An item counts as shown only when its whole rectangle lies in the window. In a window 800
    // high, an item 40 high at y 780 ends at 820 and is scrolled again. After five turns the
    // answer is null, as it is for an item larger than the window.
    for (int turn = 0; turn < 5; turn++) {
        if (scrollIntoView(_window(), item) && waitStill(_window(), item)
            && window.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))) {
            return item;
        }
    }
    return nullptr;
}

// Rows carry no name of their own, so the file name labels are searched and the matching label's
// parent is taken as the row. The label therefore has to stay a direct child of the row item that
// also holds the check box and the status.
QQuickItem *MavlinkLogPageTest::_fileRow(const QString &name) const
{
    QQuickItem *page = _page();
    if (!page) {
        return nullptr;
    }
    for (QQuickItem *label : items(page->window(), QStringLiteral("mavlinkLogFileName"))) {
        if (page->isAncestorOf(label) && label->property("text").toString() == name) {
            return label->parentItem();
        }
    }
    return nullptr;
}

// A click flips the box, so the outcome depends on its state before. An upload try clears the
// selection, whether it succeeds or fails, which is why uploadedAsFlightReport() calls this again
// before each new try.
bool MavlinkLogPageTest::_toggleFile(const QString &name) const
{
    // The list into the page's view, then the row into the list's.
    if (!_shown(QStringLiteral("mavlinkLogFiles"))) {
        return false;
    }
    QQuickItem *row = _fileRow(name);
    QQuickItem *box = row ? find(row, QStringLiteral("mavlinkLogFileSelect")) : nullptr;
    const QRectF window(QPointF(0, 0), _window()->size());
    // A file that is not listed has no box; the loop is then skipped and the answer is false.
    for (int turn = 0; box && turn < 5; turn++) {
        if (scrollIntoView(_window(), box) && waitStill(_window(), box)
            && window.contains(box->mapRectToScene(QRectF(0, 0, box->width(), box->height())))) {
            return click(_window(), box);
        }
    }
    return false;
}

QString MavlinkLogPageTest::_fileStatus(const QString &name) const
{
    QQuickItem *row = _fileRow(name);
    QQuickItem *status = row ? find(row, QStringLiteral("mavlinkLogFileStatus")) : nullptr;
    return status ? status->property("text").toString() : QString();
}

void MavlinkLogPageTest::initTestCase()
{
    QVERIFY(startStation());
    // With automatic UDP connection off, the station does not look for vehicles by itself, and the
    // link made below is the one the test works with.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    // A log recorded in an earlier session, listed once the vehicle's manager starts.
    _logDir = SettingsManager::instance()->appSettings()->logSavePath();
    QVERIFY(QDir().mkpath(_logDir));
    QFile old(QDir(_logDir).filePath(_oldLog + QStringLiteral(".ulg")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(_oldLogBytes) == _oldLogBytes.size());
    // Closed here so that the bytes are on disk before the manager or an upload reads the file.
    old.close();

    QVERIFY(_server.listen());
    // The request is recorded before the answer is chosen, so refused uploads are counted too.
    // _answer is read anew for each request, which lets a case change the server's behaviour
    // between two uploads without another handler.
    _server.setHandler([this](const ZvtTestHttpServer::Request &request) {
        _uploads.append(request);
        if (_answer != 200) {
            return ZvtTestHttpServer::Route{_answer, "Internal Server Error", "{\"error\":\"busy\"}"};
        }
        return ZvtTestHttpServer::Route{200, "OK", "{\"url\":\"review\"}"};
    });

    _sim = new ZvtSimVehicle();
    // Its airframe set and sticks mapped, so that no message about them stands over the page.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "px4", "--rate", "0", "--param", "SYS_AUTOSTART=4001:INT32",
                                                     "--param", "SYS_AUTOCONFIG=0:INT32", "--param", "RC_MAP_ROLL=1:INT32",
                                                     "--param", "RC_MAP_PITCH=2:INT32", "--param", "RC_MAP_YAW=4:INT32",
                                                     "--param", "RC_MAP_THROTTLE=3:INT32"});
    QVERIFY(_config);
    // The assignment inside the check is intended: it keeps the vehicle for all cases and fails
    // when none appears in time.
    QVERIFY((_vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000))));
    QVERIFY(_manager());
    Vehicle *vehicle = _vehicle;
    // The page is opened only after the parameters have arrived, so the cases do not run against a
    // vehicle that is still being set up.
    QVERIFY(QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(15000)));
    // Has to come before the page is opened: a message still standing there would take the clicks
    // meant for it.
    QVERIFY(dismissMessages(_window()));
    QVERIFY(openSettingsPage(_window(), QStringLiteral("MAVLink")));
    QTRY_VERIFY_WITH_TIMEOUT(_page(), ZvtTest::scaledMs(5000));
}

void MavlinkLogPageTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

void MavlinkLogPageTest::cleanup()
{
    // Qt Test calls this after each case. Whatever is still open is closed so that it cannot cover
    // the page for the next case, and its name fails the case that left it.
    const QString left = closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void MavlinkLogPageTest::reportTypedAndKept()
{
    // The MAVLink settings group is still on the page, above the log's own section.
    QVERIFY(find(_page(), QStringLiteral("mavlinkLogNoVehicle")) && !find(_page(), QStringLiteral("mavlinkLogNoVehicle"))->isVisible());
    MAVLinkLogManager *manager = _manager();

    // The manager is compared with a retrying macro here and below, because the page may hand the
    // text over a moment after the last key.
    QVERIFY(typeInto(_window(), _shown(QStringLiteral("mavlinkLogEmail")), QStringLiteral("pilot@example.org")));
    QTRY_COMPARE(manager->emailAddress(), QStringLiteral("pilot@example.org"));
    QVERIFY(typeInto(_window(), _shown(QStringLiteral("mavlinkLogDescription")), QStringLiteral("Survey at dawn")));
    QTRY_COMPARE(manager->description(), QStringLiteral("Survey at dawn"));
    QQuickItem *url = _shown(QStringLiteral("mavlinkLogUploadURL"));
    QVERIFY(url);
    // Sends later uploads to the local server. uploadedAsFlightReport() relies on this address and
    // on its path, /upload.
    QVERIFY(typeInto(_window(), url, _server.base() + QStringLiteral("/upload")));
    QTRY_COMPARE(manager->uploadURL(), _server.base() + QStringLiteral("/upload"));
    QQuickItem *video = _shown(QStringLiteral("mavlinkLogVideoURL"));
    QVERIFY(typeInto(_window(), video, QStringLiteral("https://video.example.org/1")));
    QTRY_COMPARE(manager->videoURL(), QStringLiteral("https://video.example.org/1"));

    // The combo boxes show one text and store another value: Breeze becomes 5, and Good becomes
    // the key good. The same two values are expected later in the settings file and in the upload.
    QVERIFY(chooseInCombo(_window(), _shown(QStringLiteral("mavlinkLogWindSpeed")), QStringLiteral("Breeze")));
    QTRY_COMPARE(manager->windSpeed(), 5);
    QVERIFY(chooseInCombo(_window(), _shown(QStringLiteral("mavlinkLogRating")), QStringLiteral("Good")));
    QTRY_COMPARE(manager->rating(), QStringLiteral("good"));

    // Feedback is kept when the operator leaves the box.
    QQuickItem *feedback = _shown(QStringLiteral("mavlinkLogFeedback"));
    QVERIFY(click(_window(), feedback));
    // Key events go to the window, which passes them to the item with the focus. Typed before the
    // focus has arrived, the first letters would be lost.
    QTRY_VERIFY(feedback->hasActiveFocus());
    for (const char c : QByteArray("hover drift")) {
        if (c) {
            QTest::keyClick(_window(), c);
        }
    }
    // This click is there to take the focus away from the feedback box; the address itself is not
    // changed.
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogEmail"))));
    QTRY_COMPARE(manager->feedback(), QStringLiteral("hover drift"));

    QQuickItem *publicLog = _shown(QStringLiteral("mavlinkLogPublic"));
    // The starting state is checked first, as a click only flips the box: from checked it leads to
    // a log that is not public.
    QVERIFY(publicLog->property("checked").toBool());
    QVERIFY(click(_window(), publicLog));
    QTRY_VERIFY(!manager->publicLog());
    QQuickItem *autoUpload = _shown(QStringLiteral("mavlinkLogAutoUpload"));
    // Automatic upload is switched off for the rest of the run as well. A stopped recording then
    // stays in the list with an empty status, as the later cases expect.
    QVERIFY(autoUpload->property("checked").toBool());
    QVERIFY(click(_window(), autoUpload));
    QTRY_VERIFY(!manager->enableAutoUpload());
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogAutoStart"))));
    QTRY_VERIFY(manager->enableAutoStart());
    // Flipped back after the check, so that the recordings in the later cases come from the Start
    // button alone.
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogAutoStart"))));
    QTRY_VERIFY(!manager->enableAutoStart());

    // What the page set is in the settings file, for the next session.
    QCOMPARE(_stored(QStringLiteral("Email")).toString(), QStringLiteral("pilot@example.org"));
    QCOMPARE(_stored(QStringLiteral("Description")).toString(), QStringLiteral("Survey at dawn"));
    QCOMPARE(_stored(QStringLiteral("WindSpeed")).toInt(), 5);
    QCOMPARE(_stored(QStringLiteral("RateKey")).toString(), QStringLiteral("good"));
    QCOMPARE(_stored(QStringLiteral("PublicLog")).toBool(), false);
    QCOMPARE(_stored(QStringLiteral("EnableAutoUpload")).toBool(), false);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("mavlink-log-page")));
}

void MavlinkLogPageTest::uploadedAsFlightReport()
{
    // The file of the earlier session is listed; selected and uploaded, the server gets the report and the file.
    QTRY_VERIFY_WITH_TIMEOUT(_fileRow(_oldLog), ZvtTest::scaledMs(5000));
    // Qt treats null and empty strings as equal, so an unlisted file would pass this check too.
    // The wait for the row just before it is what gives it meaning.
    QCOMPARE(_fileStatus(_oldLog), QString());
    QQuickItem *upload = _shown(QStringLiteral("mavlinkLogUpload"));
    // With no file selected there is nothing to send, so the button must be disabled.
    QVERIFY(upload && !upload->isEnabled());
    // Searched among the page's child objects, not its visible items, so the text can be fetched
    // while its dialog is still closed and read each time it opens.
    QObject *message = _page()->findChild<QObject *>(QStringLiteral("mavlinkLogMessageText"));
    QVERIFY(message);

    // A service that answers with an error: the file says so, and so does a message.
    _answer = 500;
    QVERIFY(_toggleFile(_oldLog));
    QTRY_VERIFY(upload->isEnabled());
    QVERIFY(click(_window(), upload));
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(_window(), QStringLiteral("mavlinkLogMessageDialog")), ZvtTest::scaledMs(10000));
    // Code and reason both come from the server's reply: the handler answers 500 with Internal
    // Server Error, and the message has to repeat them after the file's name.
    QTRY_COMPARE(message->property("text").toString(),
                 _oldLog + QStringLiteral(" was not uploaded: the service answered 500 Internal Server Error."));
    QCOMPARE(_fileStatus(_oldLog), QStringLiteral("Upload failed"));
    // The marker file stands for a completed upload. If a refused one left it behind, the second
    // try below would be turned away as sent already.
    QVERIFY(!QFile::exists(QDir(_logDir).filePath(_oldLog + QStringLiteral(".uploaded"))));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("mavlink-log-upload-failed")));
    QVERIFY(answerDialog(_window(), QStringLiteral("mavlinkLogMessageDialog"), QStringLiteral("OK")));
    _answer = 200;

    QVERIFY(_toggleFile(_oldLog));
    QTRY_VERIFY(upload->isEnabled());
    // Drops the refused request, so that the count of 1 below belongs to the second try alone.
    _uploads.clear();
    QVERIFY(click(_window(), upload));
    QTRY_COMPARE_WITH_TIMEOUT(_fileStatus(_oldLog), QStringLiteral("Uploaded"), ZvtTest::scaledMs(10000));
    QCOMPARE(_uploads.size(), 1);
    // A reference into _uploads, good only until the list changes. It must not be used after the
    // list is cleared further down.
    const ZvtTestHttpServer::Request &request = _uploads.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/upload"));
    QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data"));
    // Matches a form field with its complete value: the name, an empty line, the value and a line
    // end. For windSpeed, 5 has to be followed directly by the line end, so 50 would not pass. A
    // further header between name and value would not match either.
    const auto part = [&request](const char *name, const QByteArray &value) {
        return request.body.contains(QByteArray("name=\"") + name + "\"\r\n\r\n" + value + "\r\n");
    };
    // These values were typed in or chosen by reportTypedAndKept(); run alone, this case would not
    // find them.
    QVERIFY(part("email", "pilot@example.org"));
    QVERIFY(part("description", "Survey at dawn"));
    QVERIFY(part("type", "flightreport"));
    QVERIFY(part("windSpeed", "5"));
    QVERIFY(part("rating", "good"));
    QVERIFY(part("public", "false"));
    QVERIFY(part("feedback", "hover drift"));
    QVERIFY(part("videoUrl", "https://video.example.org/1"));
    QVERIFY(request.body.contains("filename=\"" + _oldLog.toUtf8() + ".ulg\""));
    // The recorded bytes must appear in one unbroken piece, so a shortened or re-encoded file is
    // noticed.
    QVERIFY(request.body.contains(_oldLogBytes));
    QVERIFY(QFile::exists(QDir(_logDir).filePath(_oldLog + QStringLiteral(".uploaded"))));
    // The button goes back to disabled because a finished upload clears the selection.
    QTRY_VERIFY(!upload->isEnabled());
    QVERIFY(_shown(QStringLiteral("mavlinkLogCancel")));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("mavlink-log-files")));

    // Uploaded once, it is not sent again, and the page says so.
    QVERIFY(_toggleFile(_oldLog));
    // A file already uploaded can still be selected and the button pressed; it is held back only
    // after the click.
    QTRY_VERIFY(upload->isEnabled());
    _uploads.clear();
    QVERIFY(click(_window(), upload));
    QTRY_COMPARE(message->property("text").toString(), QStringLiteral("Uploaded already, not sent again: %1.").arg(_oldLog));
    QVERIFY(answerDialog(_window(), QStringLiteral("mavlinkLogMessageDialog"), QStringLiteral("OK")));
    // The message alone would not prove that nothing was sent, so the server's side is checked
    // too.
    QVERIFY(_uploads.isEmpty());
    QCOMPARE(_fileStatus(_oldLog), QStringLiteral("Uploaded"));
}

void MavlinkLogPageTest::recordedAndDeleted()
{
    MAVLinkLogManager *manager = _manager();
    // Counted rather than assumed, since the list already holds the files of earlier cases.
    const int before = manager->logFiles()->count();
    QQuickItem *start = _shown(QStringLiteral("mavlinkLogStart"));
    QQuickItem *stop = _shown(QStringLiteral("mavlinkLogStop"));
    QVERIFY(start && stop && start->isEnabled() && !stop->isEnabled());
    // Marks how many messages the vehicle has received before the click. The search starts there,
    // so a command from an earlier step cannot pass for this one. Start has to send command 2510,
    // and Stop, after a new mark, 2511.
    int from = _sim->receivedCount();
    QVERIFY(click(_window(), start));
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                 [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == 2510; }, from));
    QTRY_VERIFY(stop->isEnabled());
    QVERIFY(!start->isEnabled());
    QTRY_COMPARE(manager->logFiles()->count(), before + 1);
    QString recorded;
    // The manager names the new recording itself, so its name is found as the one that differs
    // from _oldLog. That works because the list holds just these two files.
    for (int i = 0; i < manager->logFiles()->count(); i++) {
        const QString name = manager->logFiles()->get(i)->property("name").toString();
        if (name != _oldLog) {
            recorded = name;
        }
    }
    QTRY_COMPARE(_fileStatus(recorded), QStringLiteral("Writing"));
    // A file still being written cannot be selected, which keeps it out of uploads and deletions
    // until the recording has stopped.
    QVERIFY(!find(_fileRow(recorded), QStringLiteral("mavlinkLogFileSelect"))->isEnabled());
    from = _sim->receivedCount();
    QVERIFY(click(_window(), stop));
    QVERIFY(_sim->waitForMessage(QStringLiteral("COMMAND_LONG"), ZvtTest::scaledMs(5000),
                                 [](const ZvtSimVehicle::Message &m) { return int(m.number("command")) == 2511; }, from));
    // The empty status shows that writing has ended; only then can Check All below include this
    // file.
    QTRY_COMPARE(_fileStatus(recorded), QString(""));
    QTRY_VERIFY(start->isEnabled());

    // Both files selected with Check All, deleted after the question: gone from the list and the disk.
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogCheckAll"))));
    QQuickItem *remove = _shown(QStringLiteral("mavlinkLogDelete"));
    QTRY_VERIFY(remove->isEnabled());
    QVERIFY(click(_window(), remove));
    // Answering No must change nothing: the count stays, and so does the selection, since Delete
    // is clicked again without selecting anew.
    QVERIFY(answerDialog(_window(), QStringLiteral("mavlinkLogDeleteDialog"), QStringLiteral("No")));
    QCOMPARE(manager->logFiles()->count(), before + 1);
    QVERIFY(click(_window(), remove));
    QVERIFY(answerDialog(_window(), QStringLiteral("mavlinkLogDeleteDialog"), QStringLiteral("Yes")));
    QTRY_COMPARE(manager->logFiles()->count(), 0);
    // The marker of the uploaded log has to go together with its file. Left behind, it would be a
    // marker without a log.
    QVERIFY(QDir(_logDir).entryList({QStringLiteral("*.ulg"), QStringLiteral("*.uploaded")}, QDir::Files).isEmpty());
    QTRY_VERIFY(!remove->isEnabled());
}

void MavlinkLogPageTest::uploadWithoutAddressRefused()
{
    MAVLinkLogManager *manager = _manager();
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogStart"))));
    // Stop is disabled until the recording runs, so a click before this wait would have no effect.
    QTRY_VERIFY(manager->logRunning());
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogStop"))));
    QTRY_VERIFY(!manager->logRunning());
    // The previous case emptied the list, so the single entry, at index 0, is the recording just
    // made.
    QTRY_COMPARE(manager->logFiles()->count(), 1);
    const QString name = manager->logFiles()->get(0)->property("name").toString();

    // Typing an empty text clears the address left by reportTypedAndKept(). The other fields keep
    // their values, so the missing address is the only reason for a refusal.
    QVERIFY(typeInto(_window(), _shown(QStringLiteral("mavlinkLogEmail")), QString()));
    QTRY_COMPARE(manager->emailAddress(), QString());
    QVERIFY(_toggleFile(name));
    _uploads.clear();
    QVERIFY(click(_window(), _shown(QStringLiteral("mavlinkLogUpload"))));
    QObject *text = _page()->findChild<QObject *>(QStringLiteral("mavlinkLogMessageText"));
    QVERIFY(text);
    QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Enter the e-mail address for log uploads first."));
    QVERIFY(answerDialog(_window(), QStringLiteral("mavlinkLogMessageDialog"), QStringLiteral("OK")));
    // Nothing was sent and the selection stays for the next try.
    QVERIFY(_uploads.isEmpty());
    // Unlike an upload the server refuses, which clears the selection, this one is stopped before
    // the file is taken up. The operator can enter the address and press Upload again.
    QVERIFY(manager->logFiles()->get(0)->property("selected").toBool());
    QCOMPARE(_fileStatus(name), QString(""));
}

ZVT_SCREEN_TEST_MAIN(MavlinkLogPageTest)

#include "MavlinkLogPageTest.moc"
