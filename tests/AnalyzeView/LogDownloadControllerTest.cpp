/*
 * Runs a LogDownloadController against a simulated vehicle and checks both the files it leaves on
 * disk and the LOG_ messages the vehicle received. A test first calls _connect(), which sets the
 * vehicle's logs and makes a new controller, then _list(), and only then selects entries and
 * downloads, since the entries come from the listing. The vehicle and its link outlive a test,
 * while the controller and the target directory do not. Tests that need a download to stand still
 * silence the vehicle's data, look at the state in between and then let it go on, cancel it or
 * drop it.
 */
#include "DataFlashTestWriter.h"
#include "LogDownloadController.h"
#include "LogTransfer.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtLogEntry.h"
#include "ZvtSimVehicle.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The log download controller against the simulated vehicle's onboard logs: listing, chunked downloads with
// lost and reordered packets, conversion, cancel and erase, and hostile LOG_DATA.
class LogDownloadControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // The controller goes before the directory, because deleting it during a download removes the
    // partial file that lies there. Both pointers are cleared, so a next test that fails before
    // making its own controller deletes nothing twice.
    void cleanup();
    void cleanupTestCase();

    void ardupilotListAndLossyDownload();
    void convertingDownloadLeavesOnlyTheText();
    void px4NamesEmptyLogAndClash();
    void listGivesUpWithError();
    void cancelRemovesThePartialFile();
    void finishedLogTakesAFreeName();
    void finishedLogKeptWhenNoNameIsFree();
    void unfinishedDownloadLeavesNoFile_data();
    void unfinishedDownloadLeavesNoFile();
    void listAndEraseRefusedWhileDownloading_data();
    void listAndEraseRefusedWhileDownloading();
    void eraseAllListsAgain();
    void hostileLogDataNeverCorruptsTheFile();

private:
    bool _connect(const QString &autopilot, const QJsonArray &logs, const QStringList &options = {});
    QList<ZvtSimVehicle::Message> _since(const QString &name) const;
    // The size is in bytes and the time in seconds since 1970. A time such as 0 or 5 is too early
    // to be real, and the file is then named "UnknownDate".
    static QJsonObject _log(int size, qint64 time) { return {{"size", size}, {"time", time}}; }
    /// Lists the logs; false if the listing has not ended within ms.
    bool _list(int ms = 10000);
    bool _download(const QList<int> &ids, bool convert = false, const QString &path = {});
    static QByteArray _expected(int number, int size);
    // Local time, with month and day unpadded: in UTC, 1715000000 gives "2024-5-6-12-53-20".
    static QString _date(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).toString("yyyy-M-d-hh-mm-ss"); }
    // The argument is the row in the model, not the id in the messages. For "ardupilot" row 0 is
    // log 1, for "px4" it is log 0.
    ZvtLogEntry *_entry(int i) const { return _controller->model()->value<ZvtLogEntry *>(i); }

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    LogDownloadController *_controller = nullptr;
    QTemporaryDir *_dir = nullptr;
    // Autopilot of the running vehicle. It is empty at first, so the first _connect() starts one.
    QString _autopilot;
    // Index into the vehicle's received messages at which the current test begins. The list keeps
    // growing across tests, so counts and searches have to start here.
    int _mark = 0;
};

namespace {
constexpr qint64 kTime1 = 1715000000;
// One hour after kTime1, so the two logs get different dates in their names.
constexpr qint64 kTime2 = 1715003600;
} // namespace

void LogDownloadControllerTest::init()
{
    _dir = new QTemporaryDir();
}

void LogDownloadControllerTest::cleanup()
{
    delete _controller;
    _controller = nullptr;
    delete _dir;
    _dir = nullptr;
}

void LogDownloadControllerTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// One simulated vehicle per autopilot, shared by the tests in a row; each test sets its logs and gets a new
// controller.
bool LogDownloadControllerTest::_connect(const QString &autopilot, const QJsonArray &logs, const QStringList &options)
{
    // The options only reach a vehicle that is started here. A later test with the same autopilot
    // keeps those of the first: the converting download therefore also runs with the loss and
    // reordering that the lossy test asked for.
    if (autopilot != _autopilot) {
        if (_sim && !VehicleTest::closeSimVehicle(_config, _sim)) {
            return false;
        }
        _autopilot = autopilot;
        _sim = new ZvtSimVehicle();
        _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0", "--autopilot", autopilot} + options);
        _vehicle = _config ? VehicleTest::waitForVehicle(1, 10000) : nullptr;
        // The vehicle must also be the active one before a controller is made, because the
        // downloads follow the active vehicle.
        if (!_vehicle
            || !QTest::qWaitFor([this]() { return MultiVehicleManager::instance()->activeVehicle() == _vehicle; },
                                10000)) {
            return false;
        }
    }
    // Sets back what an earlier test may have changed on the shared vehicle. A test that wants
    // missing entries or silent data must therefore set them after _connect().
    if (!_sim->setConfig({{"logs", logs}, {"logsListMissing", QJsonArray()}, {"logsDataSilent", false}})) {
        return false;
    }
    // Taken before the controller exists, so whatever the controller sends counts for this test.
    _mark = _sim->receivedCount();
    _controller = new LogDownloadController();
    return true;
}

QList<ZvtSimVehicle::Message> LogDownloadControllerTest::_since(const QString &name) const
{
    // Copies in the order of arrival. The result is empty if no such message came, so a caller
    // must be sure of one before using first().
    QList<ZvtSimVehicle::Message> messages;
    for (qsizetype i = _mark; i < _sim->received().size(); i++) {
        if (_sim->received().at(i).name == name) {
            messages.append(_sim->received().at(i));
        }
    }
    return messages;
}

bool LogDownloadControllerTest::_list(int ms)
{
    _controller->refresh();
    // True means that the listing has ended, not that it succeeded: entries without an answer then
    // have the status "Error". The wait relies on refresh() starting the listing before it
    // returns, otherwise it would end at once.
    return QTest::qWaitFor([this]() { return !_controller->requestingList(); }, ms);
}

bool LogDownloadControllerTest::_download(const QList<int> &ids, bool convert, const QString &path)
{
    for (int id : ids) {
        // The ids are model rows, so the logs must have been listed before.
        _entry(id)->setSelected(true);
    }
    const QString target = path.isEmpty() ? _dir->path() : path;
    convert ? _controller->downloadAndConvert(target) : _controller->download(target);
    // True only says that the download is over. Callers check the status, the signals and the
    // files for how it went.
    return QTest::qWaitFor([this]() { return !_controller->downloadingLogs(); }, 15000);
}

QByteArray LogDownloadControllerTest::_expected(int number, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int k = 0; k < size; k++) {
        // Must give the same bytes as the simulated vehicle, with number being the id in the
        // messages. k * 31 repeats after 256 bytes, so k >> 8 is added to expose a block written
        // at a wrong multiple of 256: for log 1, byte 0 is 7, byte 256 is 8 and byte 46080 is 187.
        // The number * 7 part tells the logs apart.
        bytes[k] = char((k * 31 + number * 7 + (k >> 8)) & 0xff);
    }
    return bytes;
}

void LogDownloadControllerTest::ardupilotListAndLossyDownload()
{
    // 46081 is one byte more than a chunk of 512 packets of 90 bytes, which leaves a second chunk
    // with a single byte. The time 5 stands for a vehicle without a clock.
    QVERIFY(_connect("ardupilot", {_log(100, kTime1), _log(46081, kTime2), _log(500, 5)},
                     {"--loss", "0.05", "--loss-messages", "LOG_DATA", "--reorder", "0.1"}));
    QVERIFY(_list());
    const auto list = _since("LOG_REQUEST_LIST");
    QVERIFY(!list.isEmpty());
    // The first request covers the whole id range, as the number of logs is not known yet.
    QCOMPARE(list.first().number("start"), 0);
    QCOMPARE(list.first().number("end"), 0xffff);
    QCOMPARE(list.first().compid, 190);
    QCOMPARE(_controller->model()->count(), 3);
    QCOMPARE(_entry(1)->size(), 46081u);
    QCOMPARE(_entry(1)->status(), QStringLiteral("Available"));

    QSignalSpy downloaded(_controller, &LogDownloadController::logDownloaded);
    QVERIFY(_download({0, 1, 2}));
    QCOMPARE(downloaded.count(), 3);
    const QStringList names = {"log_0_" + _date(kTime1) + ".bin", "log_1_" + _date(kTime2) + ".bin",
                               "log_2_UnknownDate.bin"};
    const QList<int> sizes = {100, 46081, 500};
    for (int i = 0; i < 3; i++) {
        QCOMPARE(downloaded.at(i).at(0).toString(), QDir(_dir->path()).filePath(names.at(i)));
        QFile file(downloaded.at(i).at(0).toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The ids start at 1 here, hence i + 1 for row i.
        QVERIFY2(file.readAll() == _expected(i + 1, sizes.at(i)), qPrintable(names.at(i)));
        QCOMPARE(_entry(i)->status(), QStringLiteral("Downloaded"));
        QVERIFY(!_entry(i)->selected());
    }
    const auto requests = _since("LOG_REQUEST_DATA");
    QCOMPARE(requests.first().number("id"), 1);
    // Requests are in whole packets: 100 bytes need two of 90, so 180 are asked for.
    QCOMPARE(requests.first().number("count"), 180);
    // The second log's second chunk is one bin; gaps were asked for again.
    bool secondChunk = false;
    for (const auto &r : requests) {
        // The last byte, at offset 46080, is also asked for as a full packet of 90.
        secondChunk |= r.number("id") == 2 && r.number("ofs") == 46080 && r.number("count") == 90;
    }
    QVERIFY(secondChunk);
    // The three logs span 1 + 2 + 1 chunks. More than six requests can't come from asking once for
    // each chunk, so lost packets were requested again.
    QVERIFY(requests.size() > 1 + 2 + 3);
}

void LogDownloadControllerTest::px4NamesEmptyLogAndClash()
{
    QVERIFY(_connect("px4", {_log(0, kTime1), _log(1000, kTime1)}));
    QVERIFY(_list());
    QCOMPARE(_controller->model()->count(), 2);
    const QString clash = QDir(_dir->path()).filePath("log_1_" + _date(kTime1) + ".ulg");
    QFile existing(clash);
    // Takes the name of the second log in advance. The download has to move to the "_1" name and
    // leave these 4 bytes as they are.
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();

    QSignalSpy downloaded(_controller, &LogDownloadController::logDownloaded);
    QVERIFY(_download({0, 1}));
    QCOMPARE(downloaded.count(), 2);
    const QString empty = QDir(_dir->path()).filePath("log_0_" + _date(kTime1) + ".ulg");
    QCOMPARE(downloaded.at(0).at(0).toString(), empty);
    QCOMPARE(QFileInfo(empty).size(), 0);
    QCOMPARE(downloaded.at(1).at(0).toString(), QDir(_dir->path()).filePath("log_1_" + _date(kTime1) + "_1.ulg"));
    QFile file(downloaded.at(1).at(0).toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), _expected(1, 1000));
    QCOMPARE(QFileInfo(clash).size(), 4);
    // The first data request is for log 1, so the empty log got its file without asking the
    // vehicle for anything.
    QCOMPARE(_since("LOG_REQUEST_DATA").first().number("id"), 1);
}

void LogDownloadControllerTest::listGivesUpWithError()
{
    // At product length (the three unanswered requests take 5 s each): the first answer must come within the
    // list's wait, and the entries within the retry wait after one another, or the list is asked for again.
    QVERIFY(_connect("px4", {_log(10, 0), _log(10, 0), _log(10, 0)}));
    // Row 1 never gets an answer, while the entries around it do.
    QVERIFY(_sim->setConfig({{"logsListMissing", QJsonArray{1}}}));
    // The 20 s are one 5 s wait more than the three unanswered requests take.
    QVERIFY(_list(VehicleTest::protocolDeadline(4 * 5000, 10000)));
    QCOMPARE(_entry(0)->status(), QStringLiteral("Available"));
    QCOMPARE(_entry(1)->status(), QStringLiteral("Error"));
    QCOMPARE(_entry(2)->status(), QStringLiteral("Available"));
    const auto requests = _since("LOG_REQUEST_LIST");
    // One request for the full list and three more for the missing entry. The last one asks for id
    // 1 alone, so entries that have arrived are not fetched again.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.last().number("start"), 1);
    QCOMPARE(requests.last().number("end"), 1);
}

void LogDownloadControllerTest::cancelRemovesThePartialFile()
{
    // Ten chunks of 46080 bytes, and with the data silenced below the download can't finish before
    // it is canceled.
    QVERIFY(_connect("px4", {_log(460800, 0)}));
    QVERIFY(_list());
    QVERIFY(_sim->setConfig({{"logsDataSilent", true}}));
    _entry(0)->setSelected(true);
    _controller->download(_dir->path());
    // No events run between download() and these checks, so the state and the partial file must be
    // there as soon as the call returns.
    QVERIFY(_controller->downloadingLogs());
    // Until it is complete the log has a name that says so.
    const QString partial = QDir(_dir->path()).filePath("log_0_UnknownDate.ulg.part");
    QVERIFY(QFile::exists(partial));
    QVERIFY(!QFile::exists(QDir(_dir->path()).filePath("log_0_UnknownDate.ulg")));
    QVERIFY(_sim->waitForMessage("LOG_REQUEST_DATA", 5000, {}, _mark));
    _controller->cancel();
    // Checked without waiting: cancel() itself has to end the download and remove the file. Only
    // the LOG_REQUEST_END needs time to reach the vehicle.
    QVERIFY(!_controller->downloadingLogs());
    QVERIFY(!QFile::exists(partial));
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(_entry(0)->status(), QStringLiteral("Canceled"));
    QVERIFY(_sim->waitForMessage("LOG_REQUEST_END", 5000, {}, _mark));
}

void LogDownloadControllerTest::finishedLogTakesAFreeName()
{
    // The log's name is taken while it downloads: the finished log goes to the next free name, and the next
    // log's download does not take it away.
    QVERIFY(_connect("px4", {_log(1000, 0), _log(500, 0)}));
    QVERIFY(_list());
    QVERIFY(_sim->setConfig({{"logsDataSilent", true}}));
    QSignalSpy downloaded(_controller, &LogDownloadController::logDownloaded);
    _entry(0)->setSelected(true);
    _entry(1)->setSelected(true);
    _controller->download(_dir->path());
    // The request shows that the download has begun, so the name was still free at that point.
    // Creating the file earlier would only repeat the clash that px4NamesEmptyLogAndClash()
    // covers.
    QVERIFY(_sim->waitForMessage("LOG_REQUEST_DATA", 5000, {}, _mark));
    const QDir dir(_dir->path());
    QFile taken(dir.filePath("log_0_UnknownDate.ulg"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    QCOMPARE(taken.write("other"), qint64(5));
    taken.close();
    QVERIFY(_sim->setConfig({{"logsDataSilent", false}}));
    QVERIFY(QTest::qWaitFor([this]() { return !_controller->downloadingLogs(); }, 15000));

    QCOMPARE(downloaded.count(), 2);
    // The free name has to be found when the finished log is renamed, not just at the start.
    QCOMPARE(downloaded.at(0).at(0).toString(), dir.filePath("log_0_UnknownDate_1.ulg"));
    QCOMPARE(_entry(0)->status(), QStringLiteral("Downloaded"));
    QFile first(dir.filePath("log_0_UnknownDate_1.ulg"));
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), _expected(0, 1000));
    QFile second(dir.filePath("log_1_UnknownDate.ulg"));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), _expected(1, 500));
    QCOMPARE(QFileInfo(taken.fileName()).size(), 5);
    // The exact list also proves that no ".part" file is left. Sorting puts the plain name before
    // "_1", as "." comes before "_".
    QCOMPARE(dir.entryList(QDir::Files), (QStringList{"log_0_UnknownDate.ulg", "log_0_UnknownDate_1.ulg", "log_1_UnknownDate.ulg"}));
}

void LogDownloadControllerTest::finishedLogKeptWhenNoNameIsFree()
{
    // Every name the log could take is a link into a missing folder: no rename works, and the complete log stays
    // in its ".part" file, also once the next log's download and the whole download are over.
    QVERIFY(_connect("px4", {_log(1000, 0), _log(500, 0)}));
    QVERIFY(_list());
    const QDir dir(_dir->path());
    const QString missing = dir.filePath(QStringLiteral("missing/log.ulg"));
    // QFile::exists() is false for a link whose target is missing, so a check for existence would
    // take this name as free. It is the rename itself that has to fail and be handled.
    QVERIFY(QFile::link(missing, dir.filePath(QStringLiteral("log_0_UnknownDate.ulg"))));
    // Blocks each numbered name up to and including the limit. Using the constant of LogTransfer
    // keeps the test valid when the limit changes.
    for (int n = 1; n <= LogTransfer::maxRenameTries; n++) {
        QVERIFY(QFile::link(missing, dir.filePath(QStringLiteral("log_0_UnknownDate_%1.ulg").arg(n))));
    }
    QSignalSpy downloaded(_controller, &LogDownloadController::logDownloaded);
    _entry(0)->setSelected(true);
    _entry(1)->setSelected(true);
    _controller->download(_dir->path());
    QVERIFY(QTest::qWaitFor([this]() { return !_controller->downloadingLogs(); }, 15000));

    // The status names the file, as the user has no other hint where the complete log is.
    QCOMPARE(_entry(0)->status(), QStringLiteral("Kept as log_0_UnknownDate.ulg.part"));
    QCOMPARE(_entry(1)->status(), QStringLiteral("Downloaded"));
    // Only the second log is announced. A log kept under its partial name does not count as
    // downloaded.
    QCOMPARE(downloaded.count(), 1);
    QFile kept(dir.filePath(QStringLiteral("log_0_UnknownDate.ulg.part")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), _expected(0, 1000));
    QFile second(dir.filePath(QStringLiteral("log_1_UnknownDate.ulg")));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), _expected(1, 500));
}

void LogDownloadControllerTest::unfinishedDownloadLeavesNoFile_data()
{
    QTest::addColumn<bool>("otherVehicle");
    QTest::newRow("station closed") << false;
    QTest::newRow("another vehicle made active") << true;
}

void LogDownloadControllerTest::unfinishedDownloadLeavesNoFile()
{
    QFETCH(bool, otherVehicle);
    QVERIFY(_connect("px4", {_log(460800, 0)}));
    QVERIFY(_list());
    QVERIFY(_sim->setConfig({{"logsDataSilent", true}}));
    _entry(0)->setSelected(true);
    _controller->download(_dir->path());
    // Wait for the request so that the download is under way on the vehicle's side too, not just
    // started in the controller.
    QVERIFY(_sim->waitForMessage("LOG_REQUEST_DATA", 5000, {}, _mark));
    QVERIFY(QFile::exists(QDir(_dir->path()).filePath("log_0_UnknownDate.ulg.part")));
    if (otherVehicle) {
        VehicleTestPeer peer(QStringLiteral("SecondLogVehicle"));
        peer.setRefuseCommands(true);
        Vehicle *second = VehicleTest::connectVehicle(&peer, 2);
        QVERIFY(second);
        // The download belongs to the first vehicle, so it must end when another one becomes
        // active. The end message still has to go to the first one, which is checked on _sim.
        MultiVehicleManager::instance()->setActiveVehicle(second);
        QTRY_VERIFY_WITH_TIMEOUT(!_controller->downloadingLogs(), 10000);
        QVERIFY(_sim->waitForMessage("LOG_REQUEST_END", 5000, {}, _mark));
        // Puts the shared vehicle back before the second one leaves. Later tests reuse it, and
        // _connect() does not wait for the active vehicle again when the autopilot stays the same.
        MultiVehicleManager::instance()->setActiveVehicle(_vehicle);
        QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle() == _vehicle, 10000);
        peer.closeLink();
        // Waits until the second vehicle is really gone, so the next test starts with one vehicle
        // again.
        QTRY_COMPARE_WITH_TIMEOUT(MultiVehicleManager::instance()->vehicles()->count(), 1, 10000);
    } else {
        delete _controller;
        // Keeps cleanup() from deleting the controller a second time.
        _controller = nullptr;
    }
    // Holds for both rows: neither the partial file nor a short log under the final name may
    // remain.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), QStringList());
}

void LogDownloadControllerTest::listAndEraseRefusedWhileDownloading_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("Refresh") << false;
    QTest::newRow("Erase All") << true;
}

void LogDownloadControllerTest::listAndEraseRefusedWhileDownloading()
{
    QFETCH(bool, erase);
    QVERIFY(_connect("px4", {_log(1000, 0), _log(20000, 0)}));
    QVERIFY(_list());
    _entry(0)->setSelected(true);
    _entry(1)->setSelected(true);
    QSignalSpy downloaded(_controller, &LogDownloadController::logDownloaded);
    _controller->download(_dir->path());
    QVERIFY(_controller->downloadingLogs());
    // Called before any events run, so the download is certainly still active. Both calls must do
    // nothing: a new listing would replace the entries being downloaded.
    erase ? _controller->eraseAll() : _controller->refresh();
    QCOMPARE(_controller->model()->count(), 2);
    QVERIFY(!_controller->requestingList());
    QTRY_VERIFY_WITH_TIMEOUT(!_controller->downloadingLogs(), 15000);
    QCOMPARE(downloaded.count(), 2);
    QFile file(QDir(_dir->path()).filePath("log_1_UnknownDate.ulg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), _expected(1, 20000));
    // Looked at after the download has ended, so an erase that was merely put off would show up as
    // well.
    QCOMPARE(_since("LOG_ERASE").size(), 0);
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files), (QStringList{"log_0_UnknownDate.ulg", "log_1_UnknownDate.ulg"}));
}

void LogDownloadControllerTest::eraseAllListsAgain()
{
    QVERIFY(_connect("px4", {_log(10, 0), _log(20, 0)}));
    QVERIFY(_list());
    QCOMPARE(_controller->model()->count(), 2);
    _controller->eraseAll();
    QVERIFY(_sim->waitForMessage("LOG_ERASE", 5000, {}, _mark));
    // eraseAll() starts the new listing by itself, so the test only waits for it to end.
    QTRY_VERIFY_WITH_TIMEOUT(!_controller->requestingList(), 10000);
    QCOMPARE(_controller->model()->count(), 0);
    // One request from _list() and one after the erase.
    QCOMPARE(_since("LOG_REQUEST_LIST").size(), 2);
}

void LogDownloadControllerTest::convertingDownloadLeavesOnlyTheText()
{
    ZvtTest::DataFlashTestWriter writer;
    writer.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89).fmt(1, "ATT", "Qff", "TimeUS,Roll,Pitch");
    // Each message takes 3 + 8 + 4 + 4 = 19 bytes. With the two FMT records of 89 bytes the log
    // has 57178 bytes, more than one chunk of 46080, so the text is only right if the chunks were
    // joined correctly.
    for (int i = 0; i < 3000; i++) {
        writer.values(1, {qulonglong(i), i * 0.25f, -i * 0.5f});
    }
    const QString fixture = _dir->filePath("fixture.bin");
    QFile file(fixture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writer.bytes());
    file.close();
    const QString expectedText = _dir->filePath("expected.log");
    // The expected text comes from the same converter, so this test checks the transfer and the
    // handling of files. The text format itself is covered by LogConvertTest.
    QVERIFY(LogDownloadController::_convertBinaryLog(fixture, expectedText));

    // Here the vehicle sends the bytes of a real file instead of its number pattern. The size must
    // match that file.
    QVERIFY(_connect("ardupilot", {QJsonObject{{"file", fixture}, {"size", writer.bytes().size()}, {"time", kTime1}}}));
    QVERIFY(_list());
    // This directory does not exist yet, so the download has to create it.
    const QString out = _dir->filePath("converted");
    QSignalSpy downloaded(_controller, &LogDownloadController::logDownloaded);
    QVERIFY(_download({0}, true, out));
    // _download() waits for downloadingLogs() alone, so that must stay true until the conversion
    // is done, or the signal would be missing here.
    QCOMPARE(downloaded.count(), 1);
    const QString text = QDir(out).filePath("log_0_" + _date(kTime1) + ".log");
    QCOMPARE(downloaded.at(0).at(0).toString(), text);
    QCOMPARE(_entry(0)->status(), QStringLiteral("Converted to .log"));
    QFile a(text), b(expectedText);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QFileInfo(text).fileName()});
    // The binary log is fetched into the shared temporary directory and must be removed once its
    // text is written.
    QVERIFY(!QFile::exists(QDir(sharedTempDirPath()).filePath("log_0_" + _date(kTime1) + ".bin")));
    QVERIFY(!_controller->convertingLogs());
}

void LogDownloadControllerTest::hostileLogDataNeverCorruptsTheFile()
{
    // One full chunk and a second one of ten packets, so there is a valid offset outside the chunk
    // being requested.
    constexpr int size = 46080 + 900;
    QVERIFY(_connect("px4", {_log(size, 0)}));
    QVERIFY(_list());
    // The vehicle sends no data of its own, so the packets made below are the only ones that
    // arrive for now.
    QVERIFY(_sim->setConfig({{"logsDataSilent", true}}));
    _entry(0)->setSelected(true);
    _controller->download(_dir->path());
    QVERIFY(_sim->waitForMessage("LOG_REQUEST_DATA", 5000, {}, _mark));
    const QByteArray expected = _expected(0, size);
    const auto packet = [&](int id, int ofs, int count, bool garbage) {
        QJsonArray data;
        for (int i = 0; i < 90; i++) {
            // The cast to uint8_t keeps bytes from 0x80 up positive where char is signed: 0xff
            // would otherwise be sent as -1. Places past the end of the log are filled, as the
            // data field always has 90 bytes.
            data.append(garbage || ofs + i >= size ? 0x5a : int(uint8_t(expected.at(ofs + i))));
        }
        return _sim->send("LOG_DATA", {{"id", id}, {"ofs", ofs}, {"count", count}, {"data", data}});
    };
    QVERIFY(packet(0, 45, 90, true));           // misaligned
    QVERIFY(packet(3, 0, 90, true));            // another log
    // The offset is aligned and inside the log, but it lies in the second chunk while the first is
    // being fetched.
    QVERIFY(packet(0, 46080, 90, true));        // another chunk
    QVERIFY(packet(0, size + 90, 90, true));    // past the size
    QVERIFY(packet(0, 90, 0, true));            // nothing in it
    // The bytes are correct, but the count claims 200. Were it believed, the places from 270 on
    // would count as received without any data and would not be asked for again.
    QVERIFY(packet(0, 180, 200, false));        // more than the data field: its 90 bytes only
    // Makes sure the packets have been handled before the real data starts. Otherwise they could
    // arrive late and the test would prove less.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    // None of the packets may have ended the download, neither as finished nor as failed.
    QVERIFY(_controller->downloadingLogs());
    QVERIFY(_sim->setConfig({{"logsDataSilent", false}}));
    QVERIFY(QTest::qWaitFor([this]() { return !_controller->downloadingLogs(); }, 15000));
    QFile file(QDir(_dir->path()).filePath("log_0_UnknownDate.ulg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Garbage that was accepted would stay in the file, as a place that counts as received is not
    // requested again. Equal contents therefore show that the bad packets were dropped.
    QVERIFY(file.readAll() == expected);
}

ZVT_VEHICLE_TEST_MAIN(LogDownloadControllerTest)
#include "LogDownloadControllerTest.moc"
