/*
 * Drives the firmware upgrade controller through catalogue download, board search, image download
 * and flashing, and checks the results in the log lines, the signals, the HTTP requests and the
 * requests the fake bootloader received. Nearly all the tests take the same path: start a
 * FakeBootloader, call _controller() to get a controller whose catalogue download has ended, then
 * _connectBoard(), then start an upgrade and wait for flashComplete or error. The HTTP server, the
 * listed ports, the settings, the host override and the LinkManager state are shared by all tests,
 * so init() and cleanup() reset what one test could leave for the next. _connectBoard() reads the
 * log item that _controller() creates, so the two must be called in that order.
 */
#include "BadInputRunner.h"
#include "FakeBootloader.h"
#include "FirmwareUpgradeController.h"
#include "FirmwareUpgradeSettings.h"
#include "FirmwareUpgradeTestSupport.h"
#include "LinkManager.h"
#include "SettingsManager.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtSerialPortInfo.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QNetworkProxy>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The page's rich-text status area and progress bar, as far as the controller uses them.
class StatusLogItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(float value MEMBER value)
public:
    // Invokable, so it can be called by name through the meta-object, as a method of a QML item
    // would be. Lines are kept in order of arrival, which lets the tests index the closing lines
    // from the end.
    Q_INVOKABLE void append(const QString &line) { lines.append(line); }
    QStringList lines;
    // A MEMBER property is written straight into this field, so a test can read the last progress
    // without a signal. A finished flash leaves it at 1.0.
    float value = 0;
};

namespace {

using FirmwareUpgradeTest::gzip;
using FirmwareUpgradeTest::listPorts;
using FirmwareUpgradeTest::manifestEntry;

// The location is the station end of the fake's pty pair, so opening the listed port reaches the
// scripted bootloader.
ZvtSerialPortInfo pixhawkPort(const QString &location)
{
    return FirmwareUpgradeTest::port(location, FirmwareUpgradeTest::pixhawkVid, 50, QStringLiteral("PX4 FMU v5"));
}

// Builds a .px4 file as JSON around a compressed image. The same arguments give the same bytes on
// each call, and the digest test relies on that when it hashes its own copy of what init() serves.
QByteArray px4Image(int boardId, int size)
{
    const QByteArray image(size, char(0x42));
    QJsonObject json;
    json.insert(QStringLiteral("board_id"), boardId);
    // The size before compression. px4Image(50, 1000) states 1000 here however short the base64
    // text is, and 1000 is the figure the controller compares with the board's flash size.
    json.insert(QStringLiteral("image_size"), size);
    // qCompress() puts a four-byte length in front of the zlib stream. mid(4) drops it, so what
    // gets encoded is a plain zlib stream that other tools could read too.
    json.insert(QStringLiteral("image"), QString::fromLatin1(qCompress(image).mid(4).toBase64()));
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

} // namespace

// The upgrade controller end to end: the catalogues from a local HTTP server (standing in for the project hosts),
// the board from a fake port list and the scripted bootloader on a pty pair.
class FirmwareUpgradeControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, and init() and cleanup() around each test function, or
    // around each row where a _data slot supplies rows. State set in init() is therefore fresh for
    // each row as well.
    void initTestCase();
    void init();
    void cleanup();

    void px4StableFlashedEndToEnd();
    void imageAgainstFlashSize_data();
    void imageAgainstFlashSize();
    void digestListGuardsDownloads_data();
    void digestListGuardsDownloads();
    void digestMatchedOnPath_data();
    void digestMatchedOnPath();
    void downloadThatCannotStartFails();
    void radioFetchesItsImage_data();
    void radioFetchesItsImage();
    void cancelAbandonsImageDownload();
    void outsideTextEscapedInLog();
    void downloadPolicy_data();
    void downloadPolicy();
    void remoteHttpImageRefused();
    void selfSignedServerRefused();
    void manifestCachedAndNamesBuilt();
    void badCatalogueKeepsEntries();

private:
    /// A controller with its page items, whose catalogue download has ended.
    FirmwareUpgradeController *_controller();
    /// Searches, plugs in fake's port and waits for the bootloader lines in the log.
    bool _connectBoard(FirmwareUpgradeController *controller, FakeBootloader &fake);
    // Serves both as the body init() compresses and as the text the cached file is compared with,
    // so it has to return the same bytes on each call.
    QByteArray _manifest() const;

    // One server for the whole run: it listens once in initTestCase(), and init() clears its
    // routes and recorded requests. Request counts therefore start from zero in each test.
    ZvtTestHttpServer _server;
    // The items belong to the controller. Deleting the controller turns these pointers null, so
    // cleanup() can delete them without freeing anything twice.
    QPointer<StatusLogItem> _log;
    QPointer<StatusLogItem> _progress;
};

QByteArray FirmwareUpgradeControllerTest::_manifest() const
{
    // The entries are out of order on purpose: Aardvark stands fourth here but comes first in the
    // expected names. The last three, BoardA-heli, the one with "APJ" in capitals and the one with
    // a plain http address, must not show up in the list that manifestCachedAndNamesBuilt()
    // expects.
    QJsonArray firmware{manifestEntry(QStringLiteral("BoardA"), QStringLiteral("BoardA"), 50),
                        manifestEntry(QStringLiteral("BoardA-bdshot"), QStringLiteral("BoardA"), 50),
                        manifestEntry(QStringLiteral("OtherBoard"), QStringLiteral("BoardA"), 50),
                        manifestEntry(QStringLiteral("Aardvark"), QString(), 50),
                        manifestEntry(QStringLiteral("BoardA-heli"), QStringLiteral("BoardA"), 50),
                        manifestEntry(QStringLiteral("Upper"), QStringLiteral("Upper"), 50, QStringLiteral("APJ")),
                        manifestEntry(QStringLiteral("Plain"), QStringLiteral("Plain"), 50, QStringLiteral("apj"),
                                      QStringLiteral("Copter"), QStringLiteral("http://firmware.ardupilot.org/x.apj"))};
    QJsonObject root;
    root.insert(QStringLiteral("firmware"), firmware);
    return QJsonDocument(root).toJson();
}

void FirmwareUpgradeControllerTest::initTestCase()
{
    QVERIFY(_server.listen());
    // Set before any controller exists, because a controller starts fetching its catalogues as
    // soon as it is made. Tests that need the ordinary address rules lift the override for a while
    // and then put it back.
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    FirmwareUpgradeTest::useListedPorts();
}

void FirmwareUpgradeControllerTest::init()
{
    // Starts with no port listed, so a search first reports that no board is found.
    // _connectBoard() waits for exactly that.
    listPorts({});
    _server.clearRoutes();
    _server.clearRequests();
    // The newest release is a prerelease and must become the beta version. The first one not
    // marked so, v1.15.4, must become the stable version, ahead of the older v1.15.3, whose entry
    // has no prerelease key at all.
    _server.setRoute("/repos/PX4/Firmware/releases",
                     QByteArray(R"([{"name":"v1.16.0-beta1","prerelease":true},{"name":"v1.15.4","prerelease":false},{"name":"v1.15.3"}])"));
    _server.setRoute("/manifest.json.gz", gzip(_manifest()));
    _server.setRoute("/Firmware/stable/px4_fmu-v5_default.px4", px4Image(50, 1000));
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    // Both the time stamp and the cached file go. With a recent cache left from an earlier test, a
    // new controller would make no manifest request, and the request counts would depend on the
    // order of the tests.
    settings->remove(QLatin1String(FirmwareUpgradeController::manifestLastUpdateKey));
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ArduPilot.Manifest.json"));
    // Empties both digest settings, so a list set by a digestListGuardsDownloads() row does not
    // apply to the tests that run after it.
    SettingsManager::instance()->firmwareUpgradeSettings()->firmwareDigestListUrl()->setRawValue(QString());
    SettingsManager::instance()->firmwareUpgradeSettings()->firmwareDigestListSha256()->setRawValue(QString());
}

void FirmwareUpgradeControllerTest::cleanup()
{
    // Runs after a failed test too. A failing QVERIFY returns at once and skips the test's own
    // delete, so the port list, the page items and the suspended links are all put back here.
    listPorts({});
    delete _log.data();
    delete _progress.data();
    LinkManager::instance()->allowConnections();
}

FirmwareUpgradeController *FirmwareUpgradeControllerTest::_controller()
{
    // The test object is the parent, so a controller that a failed test never deletes is still
    // freed with it at the end of the run.
    auto *controller = new FirmwareUpgradeController(this);
    // The controller owns its items, so a second controller in one test leaves none behind.
    _log = new StatusLogItem;
    _log->setParent(controller);
    _progress = new StatusLogItem;
    _progress->setParent(controller);
    // Both items are in place before the wait below runs the event loop, so log lines and progress
    // from the download have somewhere to go.
    controller->setStatusLog(_log);
    controller->setProgressBar(_progress);
    // Waits for the manifest download alone. The PX4 release list is a separate request and may
    // still be under way on return, so a test that needs it must wait for it. A timeout gives a
    // warning and the controller is returned all the same.
    if (!QTest::qWaitFor([controller] { return !controller->downloadingFirmwareList(); }, ZvtTest::scaledMs(10000))) {
        qWarning() << "the catalogue download did not end";
    }
    return controller;
}

bool FirmwareUpgradeControllerTest::_connectBoard(FirmwareUpgradeController *controller, FakeBootloader &fake)
{
    // wait() sees just the signals that arrive after it is called, so noBoardFound has to come
    // from the event loop and not from inside startBoardSearch(). The board is listed after that
    // signal, which makes it one plugged in during the search and not one already there.
    QSignalSpy noBoard(controller, &FirmwareUpgradeController::noBoardFound);
    controller->startBoardSearch();
    if (!noBoard.wait(ZvtTest::scaledMs(5000))) {
        return false;
    }
    listPorts({pixhawkPort(fake.stationPort())});
    // The bootloader report has four lines: a heading, version, board ID and flash size. The check
    // counts all lines in the log, so it needs a log that was empty when the search began.
    return QTest::qWaitFor([this] { return _log->lines.size() >= 4; }, ZvtTest::scaledMs(5000));
}

void FirmwareUpgradeControllerTest::px4StableFlashedEndToEnd()
{
    FakeBootloader fake;
    // The flash size of 2048 is well above the 1000 bytes of the served image, so the size check
    // cannot stop this flash.
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50"), QStringLiteral("--flash-size"), QStringLiteral("2048")}),
             qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    // The release list comes on its own, beside the manifest.
    QTRY_COMPARE_WITH_TIMEOUT(controller->px4StableVersion(), QStringLiteral("v1.15.4"), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(controller->px4BetaVersion(), QStringLiteral("v1.16.0-beta1"), ZvtTest::scaledMs(5000));
    QSignalSpy select(controller, &FirmwareUpgradeController::showFirmwareSelectDlg);
    QVERIFY(_connectBoard(controller, fake));
    // The links are suspended from the moment the board is found and must stay so until the
    // upgrade ends. The same test checks at its end that they are released.
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    QCOMPARE(LinkManager::instance()->connectionsSuspendedReason(), QStringLiteral("Connect not allowed during Firmware Upgrade."));
    QCOMPARE(_log->lines.mid(0, 4), (QStringList{QStringLiteral("Connected to bootloader:"), QStringLiteral("  Version: 5"),
                                                 QStringLiteral("  Board ID: 50"), QStringLiteral("  Flash size: 2048")}));
    // The dialog is asked for once, and no image is fetched until flash() is called.
    QCOMPARE(select.count(), 1);

    // Created before flash(), so the signal cannot be missed. If it does not come in time, the
    // whole log becomes the failure message.
    QSignalSpy complete(controller, &FirmwareUpgradeController::flashComplete);
    controller->flash(FirmwareUpgradeController::AutoPilotStackPX4);
    QVERIFY2(complete.wait(ZvtTest::scaledMs(10000)), qPrintable(_log->lines.join(QLatin1Char('\n'))));
    QCOMPARE(_server.count("/Firmware/stable/px4_fmu-v5_default.px4"), 1);
    QVERIFY(_log->lines.contains(QStringLiteral("Downloading firmware...")));
    QVERIFY(_log->lines.contains(QStringLiteral("Erasing previous program...")));
    QVERIFY(_log->lines.contains(QStringLiteral("Rebooting board")));
    // An upgrade closes with two lines, the coloured result and then a rule of 42 dashes. The
    // result is therefore always looked up as the last line but one.
    QCOMPARE(_log->lines.at(_log->lines.size() - 2), QStringLiteral("<font color=\"yellow\">Upgrade complete</font>"));
    QCOMPARE(_log->lines.last(), QString(42, QLatin1Char('-')));
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    QCOMPARE(_progress->value, 1.0f);
    delete controller;
}

void FirmwareUpgradeControllerTest::imageAgainstFlashSize_data()
{
    // The served image has 1000 bytes.
    QTest::addColumn<int>("flashSize");
    QTest::addColumn<bool>("flashed");
    // The rows close in on the limit from both sides: 999 is one byte too small for 1000 and must
    // be refused, while 1000 is an exact fit and must be flashed. A check that used "less than or
    // equal" the wrong way round would fail the last row.
    QTest::newRow("half the image") << 512 << false;
    QTest::newRow("one byte short") << 999 << false;
    QTest::newRow("exactly the image") << 1000 << true;
}

void FirmwareUpgradeControllerTest::imageAgainstFlashSize()
{
    QFETCH(int, flashSize);
    QFETCH(bool, flashed);
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50"), QStringLiteral("--flash-size"), QString::number(flashSize)}),
             qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    QSignalSpy complete(controller, &FirmwareUpgradeController::flashComplete);
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->flash(FirmwareUpgradeController::AutoPilotStackPX4, FirmwareUpgradeController::StableFirmware);
    // Waits for either outcome, so a wrong result fails at once on the counts below and does not
    // run into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() + error.count() > 0, ZvtTest::scaledMs(10000));
    const QString tooLarge = QStringLiteral("Image size of 1000 is too large for board flash size %1").arg(flashSize);
    if (flashed) {
        QVERIFY2(error.isEmpty(), qPrintable(_log->lines.join(QLatin1Char('\n'))));
        QCOMPARE(complete.count(), 1);
        QVERIFY(!_log->lines.contains(tooLarge));
        // This request shows up in the fake's record when an image is really flashed. The refusing
        // tests check that it is absent, which proves the board was left alone whatever the log
        // says.
        QVERIFY(fake.requests().contains(QStringLiteral("23 20")));
    } else {
        QCOMPARE(error.count(), 1);
        QCOMPARE(complete.count(), 0);
        QVERIFY2(_log->lines.contains(tooLarge), qPrintable(_log->lines.join(QLatin1Char('\n'))));
        QCOMPARE(_log->lines.at(_log->lines.size() - 2), QStringLiteral("<font color=\"yellow\">Upgrade cancelled</font>"));
        // Polled, because the request travels over the pty and may be recorded after the error
        // signal has arrived here.
        QTRY_VERIFY_WITH_TIMEOUT(fake.requests().contains(QStringLiteral("30 20")), ZvtTest::scaledMs(5000)); // cancelled: rebooted
        QVERIFY(!fake.requests().contains(QStringLiteral("23 20")));
    }
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    delete controller;
}

void FirmwareUpgradeControllerTest::digestListGuardsDownloads_data()
{
    // Must use the same arguments as the image route in init(). A different size here would change
    // the digest and make the rows that should pass fail.
    const QByteArray image = px4Image(50, 1000);
    const QByteArray good = QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex();
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("trustList");
    QTest::addColumn<QString>("failure");
    QTest::newRow("listed") << QByteArray(good + "  px4_fmu-v5_default.px4\n") << true << QString();
    // A well-formed digest of 64 hex digits that is not the image's, so the refusal comes from the
    // comparison and not from a line that cannot be parsed.
    QTest::newRow("other digest") << QByteArray(QByteArray(64, 'a') + "  px4_fmu-v5_default.px4\n") << true
                                  << QStringLiteral("Firmware px4_fmu-v5_default.px4 does not match its digest");
    // The digest is right but stands under another file name. A matching digest somewhere in the
    // list is not enough; the entry has to be the one for this file.
    QTest::newRow("not listed") << QByteArray(good + "  px4_fmu-v6_default.px4\n") << true
                                << QStringLiteral("The firmware digest list has no entry for px4_fmu-v5_default.px4");
    // Stable, beta and master builds share the file name: each is known by its path.
    QTest::newRow("beta of the same name listed after")
        << QByteArray(good + "  Firmware/stable/px4_fmu-v5_default.px4\n" + QByteArray(64, 'b') + "  Firmware/beta/px4_fmu-v5_default.px4\n")
        << true << QString();
    QTest::newRow("only the beta of that name listed")
        << QByteArray(good + "  Firmware/beta/px4_fmu-v5_default.px4\n") << true
        << QStringLiteral("The firmware digest list has no entry for px4_fmu-v5_default.px4");
    // The list itself would let the image through, as in the first row. The refusal can therefore
    // come just from the list failing its own digest.
    QTest::newRow("list not trusted") << QByteArray(good + "  px4_fmu-v5_default.px4\n") << false
                                      << QStringLiteral("The firmware digest list does not match its trusted digest");
}

void FirmwareUpgradeControllerTest::digestListGuardsDownloads()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, trustList);
    QFETCH(QString, failure);
    _server.setRoute("/digests.txt", list);
    FirmwareUpgradeSettings *settings = SettingsManager::instance()->firmwareUpgradeSettings();
    settings->firmwareDigestListUrl()->setRawValue(_server.base() + QStringLiteral("/digests.txt"));
    // The list is pinned by the SHA-256 of its exact bytes, so even a changed space or line end in
    // it would count as a different list.
    settings->firmwareDigestListSha256()->setRawValue(
        trustList ? QString::fromLatin1(QCryptographicHash::hash(list, QCryptographicHash::Sha256).toHex()) : QString(64, QLatin1Char('0')));

    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    QSignalSpy complete(controller, &FirmwareUpgradeController::flashComplete);
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->flash(FirmwareUpgradeController::AutoPilotStackPX4);
    // The digest list is fetched and checked on the way to the flash, so both a missing entry and
    // a bad list end in the error signal and not in a flash without a check.
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() + error.count() > 0, ZvtTest::scaledMs(10000));
    if (failure.isEmpty()) {
        QCOMPARE(complete.count(), 1);
    } else {
        QCOMPARE(error.count(), 1);
        QVERIFY2(_log->lines.contains(failure), qPrintable(_log->lines.join(QLatin1Char('\n'))));
        QVERIFY(!fake.requests().contains(QStringLiteral("23 20")));
    }
    delete controller;
}

void FirmwareUpgradeControllerTest::digestMatchedOnPath_data()
{
    // One list covers the forms a line may take: two spaces or a space and an asterisk before the
    // path, a leading "./", upper-case digits, a bare file name beside a full path, and one path
    // listed twice with different digests.
    const QByteArray list = QByteArray(64, 'a') + "  Copter/BoardA/arducopter.apj\n" + QByteArray(64, 'b')
                            + " *Copter/BoardB/arducopter.apj\n" + QByteArray(64, 'c') + "  ./Firmware/stable/px4_fmu-v5.px4\n"
                            + QByteArray(64, 'd') + "  Firmware/beta/px4_fmu-v5.px4\n" + QByteArray(64, 'E') + "  radio~hm_trp.ihx\n"
                            + QByteArray(64, 'f') + "  SiK/stable/radio~hm_trp.ihx\n" + QByteArray(64, '1') + "  twice.px4\n"
                            + QByteArray(64, '2') + "  twice.px4\n";
    QTest::addColumn<QByteArray>("list");
    // Qt Test stores a plain string literal in a data row as a QString, which is why this column
    // has that type although the rows stream literals.
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("ArduPilot board A") << list << "https://firmware.ardupilot.org/Copter/BoardA/arducopter.apj" << QByteArray(64, 'a');
    QTest::newRow("ArduPilot board B, binary mark") << list << "https://firmware.ardupilot.org/Copter/BoardB/arducopter.apj"
                                                    << QByteArray(64, 'b');
    // BoardA and BoardB have a file of the same name, but their entries include the directory, so
    // neither may be used for BoardC.
    QTest::newRow("ArduPilot board C: none") << list << "https://firmware.ardupilot.org/Copter/BoardC/arducopter.apj" << QByteArray();
    QTest::newRow("PX4 stable") << list << "https://host/Firmware/stable/px4_fmu-v5.px4" << QByteArray(64, 'c');
    QTest::newRow("PX4 beta") << list << "https://host/Firmware/beta/px4_fmu-v5.px4" << QByteArray(64, 'd');
    QTest::newRow("PX4 master: none") << list << "https://host/Firmware/master/px4_fmu-v5.px4" << QByteArray();
    // Both the bare name and the full path fit this address. The longer path must win although the
    // bare name comes first in the list, so taking the first match would return the wrong digest.
    QTest::newRow("longest path wins") << list << "https://host/SiK/stable/radio~hm_trp.ihx" << QByteArray(64, 'f');
    // No entry has the beta path, so the bare name applies. It is listed with capital E digits and
    // must come back in lower case, ready to compare with toHex() output.
    QTest::newRow("bare name, lower case") << list << "https://host/SiK/beta/radio~hm_trp.ihx" << QByteArray(64, 'e');
    QTest::newRow("part of a name: none") << list << "https://host/Copter/BoardA/xarducopter.apj" << QByteArray();
    // Two different digests for one path leave no way to tell which is right. The answer is none,
    // not the first or the last.
    QTest::newRow("two digests for one path: none") << list << "https://host/twice.px4" << QByteArray();
}

void FirmwareUpgradeControllerTest::digestMatchedOnPath()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, remote);
    QFETCH(QByteArray, digest);
    // A static call that needs no server and no board. An expected empty QByteArray becomes an
    // empty QString, and QCOMPARE treats null and empty strings as equal, so either form counts as
    // "none".
    QCOMPARE(FirmwareUpgradeController::listedDigest(list, remote), QString::fromLatin1(digest));
}

void FirmwareUpgradeControllerTest::downloadThatCannotStartFails()
{
    // The empty URL of "Choose board type": the upgrade fails visibly and the links come back.
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->flashFirmwareUrl(QString());
    // Checked with no wait in between: the error must be emitted before flashFirmwareUrl()
    // returns. The log text ends right after "of " because the address is empty.
    QCOMPARE(error.count(), 1);
    QVERIFY(_log->lines.contains(QStringLiteral("Unable to start the download of ")));
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    delete controller;
}

void FirmwareUpgradeControllerTest::radioFetchesItsImage_data()
{
    QTest::addColumn<int>("boardId");
    QTest::addColumn<QByteArray>("path");
    // The board ID that the bootloader reports picks the image: 78 must lead to the HM-TRP file
    // and 80 to the HB1060 one, though both radios are listed with the same port details.
    QTest::newRow("HM-TRP") << 78 << QByteArray("/SiK/stable/radio~hm_trp.ihx");
    QTest::newRow("HB1060") << 80 << QByteArray("/SiK/stable/radio~hb1060.ihx");
}

void FirmwareUpgradeControllerTest::radioFetchesItsImage()
{
    // A radio plugged in after the search began is upgraded to its stable image without a question.
    QFETCH(int, boardId);
    QFETCH(QByteArray, path);
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--mode"), QStringLiteral("radio-boot"), QStringLiteral("--board-id"), QString::number(boardId)}),
             qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    // These steps are written out here because _connectBoard() lists a Pixhawk port, while this
    // test needs a radio's.
    QSignalSpy noBoard(controller, &FirmwareUpgradeController::noBoardFound);
    QSignalSpy complete(controller, &FirmwareUpgradeController::flashComplete);
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->startBoardSearch();
    QVERIFY(noBoard.wait(ZvtTest::scaledMs(5000)));
    listPorts({FirmwareUpgradeTest::port(fake.stationPort(), 1027, 24597, QStringLiteral("FT231X USB UART"))});
    // flash() is never called; the controller has to go on by itself. No route is set for the
    // radio images, so either signal may end the upgrade, and what counts is that the right path
    // was requested once.
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() + error.count() > 0, ZvtTest::scaledMs(15000));
    QVERIFY2(_server.count(path) == 1, qPrintable(_log->lines.join(QLatin1Char('\n'))));
    delete controller;
}

void FirmwareUpgradeControllerTest::cancelAbandonsImageDownload()
{
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    // Holds the answers from here on and not earlier, because _controller() has to see its
    // manifest download end first. The image request then stays open long enough to be cancelled.
    _server.hold();
    QSignalSpy complete(controller, &FirmwareUpgradeController::flashComplete);
    controller->flash(FirmwareUpgradeController::AutoPilotStackPX4);
    // Cancelling before the request has reached the server would test a different case, so the
    // test first waits until the server has counted it.
    QTRY_COMPARE_WITH_TIMEOUT(_server.count("/Firmware/stable/px4_fmu-v5_default.px4"), 1, ZvtTest::scaledMs(5000));
    controller->cancel();
    _server.release();
    // The answer comes and goes; nothing of it reaches the board.
    QTRY_COMPARE_WITH_TIMEOUT(_server.inFlight(), 0, ZvtTest::scaledMs(5000));
    // The checks below are about things that must not happen, so the event loop gets some extra
    // time for a late answer to show itself.
    QTest::qWait(ZvtTest::scaledMs(300));
    QVERIFY(!_log->lines.contains(QStringLiteral("Download complete")));
    QCOMPARE(complete.count(), 0);
    QVERIFY(!fake.requests().contains(QStringLiteral("23 20")));
    delete controller;
}

void FirmwareUpgradeControllerTest::outsideTextEscapedInLog()
{
    // A file name and a server's error text are shown as they are, never as markup.
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    // The name holds tags and also a ready-made entity. Escaping has to cover the ampersand too,
    // or the entity would be shown as a bare "&" and not as it is written in the name.
    const QString location = QStringLiteral("/nonexistent/<font size=7>fw</font>&amp;.px4");
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->flashFirmwareUrl(location);
    QTRY_COMPARE_WITH_TIMEOUT(error.count(), 1, ZvtTest::scaledMs(10000));
    QVERIFY2(_log->lines.contains(QStringLiteral(" From: ") + location.toHtmlEscaped()), qPrintable(_log->lines.join(QLatin1Char('\n'))));
    for (const QString &line : std::as_const(_log->lines)) {
        // Looks for the size attribute, since the controller's own lines may carry a font tag with
        // a colour, as the "Upgrade cancelled" line does.
        QVERIFY2(!line.contains(QLatin1String("<font size")), qPrintable(line));
    }
    delete controller;
}

void FirmwareUpgradeControllerTest::downloadPolicy_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << QStringLiteral("https://example.com/a.px4") << true;
    // Plain http is accepted for the loopback address and for localhost, where the data never
    // leaves the machine. The same scheme on another host is refused.
    QTest::newRow("loopback http") << QStringLiteral("http://127.0.0.1:8080/a.px4") << true;
    QTest::newRow("localhost http") << QStringLiteral("http://localhost/a.px4") << true;
    QTest::newRow("remote http") << QStringLiteral("http://example.com/a.px4") << false;
    QTest::newRow("local file") << QStringLiteral("/home/user/fw.px4") << true;
}

void FirmwareUpgradeControllerTest::downloadPolicy()
{
    QFETCH(QString, location);
    QFETCH(bool, allowed);
    // The override is lifted so that the rule is tested as it applies to ordinary addresses. It is
    // put back at the end because initTestCase() sets it just once for all tests.
    ZvtServiceUrls::setHostOverride(QUrl());
    QString reason;
    QCOMPARE(FirmwareUpgradeController::isAllowedDownload(location, reason), allowed);
    // A reason must be given exactly when the download is refused. The string starts empty, so an
    // allowed address has to leave it untouched or empty.
    QCOMPARE(reason.isEmpty(), allowed);
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
}

void FirmwareUpgradeControllerTest::remoteHttpImageRefused()
{
    // A plain http image on a remote host is refused before any request: the local server stands as the proxy
    // every request would go through, and serves the image should one get there.
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));

    const QString location = QStringLiteral("http://firmware.invalid/fw.px4");
    // A client sends a plain http request to a proxy with the full address in the request line, so
    // the route is registered under the whole URL and not just its path.
    _server.setRoute(location.toUtf8(), px4Image(50, 1000));
    // The proxy applies to the whole process, so the old one is kept. It is declared before the
    // guard that refers to it and is thus still alive when the guard runs.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), _server.port()));
    ZvtServiceUrls::setHostOverride(QUrl());
    // A failing check returns from the middle of the test. The guard puts back the proxy and the
    // override on that way out as well, or the tests that follow would send their requests through
    // the wrong place.
    const auto restore = qScopeGuard([&proxy, this] {
        QNetworkProxy::setApplicationProxy(proxy);
        ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    });
    // Matches on the end of the path, so a request is counted whether it was recorded with the
    // full address or with the path alone.
    const auto imageRequests = [this] {
        return std::count_if(_server.requests().begin(), _server.requests().end(),
                             [](const ZvtTestHttpServer::Request &request) { return request.path.endsWith("/fw.px4"); });
    };
    QSignalSpy complete(controller, &FirmwareUpgradeController::flashComplete);
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->flashFirmwareUrl(location);
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() + error.count() > 0, ZvtTest::scaledMs(10000));
    QCOMPARE(error.count(), 1);
    QCOMPARE(complete.count(), 0);
    QVERIFY2(_log->lines.contains(QStringLiteral("Firmware is only downloaded over https: ") + location),
             qPrintable(_log->lines.join(QLatin1Char('\n'))));
    QCOMPARE(_log->lines.at(_log->lines.size() - 2), QStringLiteral("<font color=\"yellow\">Upgrade cancelled</font>"));
    // The error signal alone would not prove much, as a failed download gives one too. No request
    // on the server shows that the address was refused before anything was sent.
    QCOMPARE(imageRequests(), 0);
    QVERIFY(!fake.requests().contains(QStringLiteral("23 20")));
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    delete controller;
}

void FirmwareUpgradeControllerTest::selfSignedServerRefused()
{
    // https with a certificate nobody vouches for: the image is never downloaded.
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    // Makes a certificate signed by its own key, valid for one day. The -nodes option leaves the
    // key without a passphrase, so s_server can start without asking for one. The test needs the
    // openssl program on the path.
    QCOMPARE(ZvtTest::runProgram(QStringLiteral("openssl"),
                                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                                  QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                                 nullptr, nullptr, 30000),
             0);
    QFile image(dir.filePath(QStringLiteral("fw.px4")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    // A valid image for the connected board, so the test cannot pass merely because the file was
    // rejected.
    image.write(px4Image(50, 100));
    image.close();
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number is noted and the socket closed, so that
    // openssl can listen on it.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    // With -WWW, s_server serves files relative to its working directory, so /fw.px4 resolves to
    // the image written above.
    server.setWorkingDirectory(dir.path());
    server.start(QStringLiteral("openssl"), {QStringLiteral("s_server"), QStringLiteral("-WWW"), QStringLiteral("-accept"),
                                             QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-key"), key,
                                             QStringLiteral("-cert"), cert, QStringLiteral("-quiet")});
    QVERIFY(server.waitForStarted());
    // waitForStarted() tells that the process runs, not that it listens. Each attempt uses a new
    // socket and gives it 200 ms, until one connects.
    QTRY_VERIFY_WITH_TIMEOUT([port] { QTcpSocket s; s.connectToHost(QHostAddress::LocalHost, port); return s.waitForConnected(200); }(),
                             ZvtTest::scaledMs(10000));

    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    // Lifted after the board is connected, because the catalogue requests made by _controller()
    // still need the local server.
    ZvtServiceUrls::setHostOverride(QUrl());
    QSignalSpy error(controller, &FirmwareUpgradeController::error);
    controller->flashFirmwareUrl(QStringLiteral("https://127.0.0.1:%1/fw.px4").arg(port));
    QVERIFY(error.wait(ZvtTest::scaledMs(10000)));
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    QVERIFY(!_log->lines.contains(QStringLiteral("Download complete")));
    QVERIFY(!fake.requests().contains(QStringLiteral("23 20")));
    // The server is stopped and waited for before its directory goes. If a check returns early,
    // the QProcess destructor kills it, and the directory, declared first, is removed last.
    server.kill();
    server.waitForFinished();
    delete controller;
}

void FirmwareUpgradeControllerTest::manifestCachedAndNamesBuilt()
{
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QCOMPARE(_server.count("/manifest.json.gz"), 1);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ArduPilot.Manifest.json");
    QFile cached(cache);
    QVERIFY(cached.open(QIODevice::ReadOnly));
    // The cache holds the unpacked JSON, byte for byte, and not the gzip data that was downloaded.
    QCOMPARE(cached.readAll(), _manifest());
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    // The key is spelled out here, not taken from the controller's constant, so a change of the
    // stored name makes the stamp invalid and fails the test.
    const QDateTime stamp = QDateTime::fromString(settings->value(QStringLiteral("ArduPilotManifestLastUpdate")).toString(), Qt::ISODate);
    QVERIFY(stamp.isValid());
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);

    QVERIFY(_connectBoard(controller, fake));
    controller->setSelectedFirmwareBuildType(FirmwareUpgradeController::StableFirmware);
    // How the names come about: BoardA-bdshot, which belongs to BoardA, is shown as BoardA with
    // "(bdshot)"; OtherBoard, also under BoardA, keeps its whole name in the brackets; Aardvark,
    // with no such parent, is shown under its own name. Upper case sorts before lower case, so
    // OtherBoard comes before bdshot.
    QCOMPARE(controller->apmFirmwareNames(),
             (QStringList{QStringLiteral("Choose board type"), QStringLiteral("Aardvark - 4.5.1"), QStringLiteral("BoardA - 4.5.1"),
                          QStringLiteral("BoardA - 4.5.1 (OtherBoard)"), QStringLiteral("BoardA - 4.5.1 (bdshot)")}));
    // Names and addresses run in parallel, and the "Choose board type" entry at index 0 has an
    // empty address. Picking it leads to the case tested in downloadThatCannotStartFails().
    QCOMPARE(controller->apmFirmwareUrls().first(), QString());
    QCOMPARE(controller->apmFirmwareNamesBestIndex(), 0);
    delete controller;

    // A cache under 10 days old: no request.
    _server.clearRequests();
    // init() does not run within a test, so the cache and the time stamp written by the first
    // controller are still there for this one.
    controller = _controller();
    QCOMPARE(_server.count("/manifest.json.gz"), 0);
    // An update asked for by hand goes to the server even though the cache is fresh.
    controller->updateManifest();
    QTRY_COMPARE_WITH_TIMEOUT(_server.count("/manifest.json.gz"), 1, ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!controller->downloadingFirmwareList(), ZvtTest::scaledMs(5000));
    delete controller;
}

void FirmwareUpgradeControllerTest::badCatalogueKeepsEntries()
{
    FakeBootloader fake;
    QVERIFY2(fake.start({QStringLiteral("--board-id"), QStringLiteral("50")}), qPrintable(fake.errorString()));
    FirmwareUpgradeController *controller = _controller();
    QVERIFY(_connectBoard(controller, fake));
    const QStringList names = controller->apmFirmwareNames();
    // With an empty list to start from, "unchanged" would be true for a controller that had lost
    // everything, so the comparison needs at least one entry.
    QVERIFY(!names.isEmpty());
    const QByteArray manifest = gzip(_manifest());
    ZvtTest::BadInputRunner runner(QStringLiteral("manifest"), 4000);
    // The callback returns an empty string when an input was handled well and a message when it
    // was not. Both catalogues get the same altered bytes, so each update tests the two parsers
    // together.
    const QString failure = runner.runMutations(manifest, 40, 65, [&](const QByteArray &input, bool &accepted) {
        _server.setRoute("/manifest.json.gz", input);
        _server.setRoute("/repos/PX4/Firmware/releases", input);
        controller->updateManifest();
        // Each input must bring the download to an end. If the flag stayed true, the page would
        // wait for the list for good, so that counts as a failure of its own.
        if (!QTest::qWaitFor([controller] { return !controller->downloadingFirmwareList(); }, ZvtTest::scaledMs(3000))) {
            return QStringLiteral("downloadingFirmwareList stayed true");
        }
        accepted = controller->apmFirmwareNames() == names;
        // The entries must survive any altered input. The unaltered manifest is exempt, since it
        // is a good catalogue and may be taken over.
        return (controller->apmFirmwareNames() == names || input == manifest) ? QString() : QStringLiteral("entries changed");
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    delete controller;
}

// Both classes with Q_OBJECT are defined in a .cpp file, so the moc output has to be included at
// the end, after their definitions, for the test to link.
ZVT_VEHICLE_TEST_MAIN(FirmwareUpgradeControllerTest)

#include "FirmwareUpgradeControllerTest.moc"
