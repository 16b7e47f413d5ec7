/*
 * Runs the FTP client through parsing, downloads, uploads, listings, file operations and sequence
 * number checks, and compares both the resulting files and the requests on the wire. A case writes
 * its files below the served folder, calls _start() with its fault options, starts an operation on
 * the returned client and waits for the completion signal. _start() reuses the running vehicle
 * when it can and notes in _caseStart where the case begins in the vehicle's record, which
 * _requests() later reads from. As the vehicle and client outlive a case, each case must leave the
 * client idle and undo its own connections; cleanup() replaces the vehicle otherwise.
 */
#include "FTPManager.h"
#include "LinkManager.h"
#include "MavlinkSettings.h"
#include "MultiVehicleManager.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "Zvt.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

// The FTP client of a vehicle against the simulated vehicle's FTP server over UDP, on a real directory tree.
// What the station sent is read back from the simulated vehicle's record.
class FTPManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void parseURI_data();
    void parseURI();

    void download_data();
    void download();
    void downloadGapsFilledInPieces();
    void downloadErrors_data();
    void downloadErrors();
    void downloadBeyondFile_data();
    void downloadBeyondFile();
    void downloadKeepsExistingFileOnFailure();
    void downloadRefused_data();
    void downloadRefused();
    void downloadToComponentOfAddress();
    void cancelDownload();

    void upload_data();
    void upload();
    void uploadErrors_data();
    void uploadErrors();
    void cancelUpload();

    void listDirectory_data();
    void listDirectory();
    void listDirectoryErrors_data();
    void listDirectoryErrors();

    void fileOperations_data();
    void fileOperations();
    void renameTooLongRefused();
    void calcFileCRC32_data();
    void calcFileCRC32();

    void sequenceChecks_data();
    void sequenceChecks();
    void secondOperationRefused();

private:
    // One FTP request as the vehicle received it, decoded by _requests() from the payload of a
    // FILE_TRANSFER_PROTOCOL message. Only targetComponent comes from the message around the
    // payload.
    struct SentRequest
    {
        int seqNumber = 0;
        int session = 0;
        int opcode = 0;
        int size = 0;
        quint32 offset = 0;
        int targetComponent = 0;
        QByteArray data;
    };

    /// The vehicle serving _root with these options, and its FTP client. One simulated vehicle serves the cases
    /// one after another: its FTP server starts afresh with each case's --ftp-fault and --ftp-burst options. Other
    /// options (a loss among them) need a vehicle of their own, which starts with a client that saw no error yet.
    FTPManager *_start(const QStringList &options = {});
    // Also called by the first _start(), before any vehicle exists, so it passes a null vehicle on
    // to closeSimVehicle() then.
    void _stopVehicle();
    // The path is joined as given and not confined: fileOperations() uses "../outside.txt" to look
    // at a file next to the served folder.
    QString _vehiclePath(const QString &relative) const { return _root.path() + QStringLiteral("/vehicle/") + relative; }
    void _writeVehicleFile(const QString &relative, const QByteArray &data) const;
    static QByteArray _randomBytes(int size);
    static QByteArray _read(const QString &path);
    /// The FTP requests the vehicle received in this case with this opcode (all when 0).
    QList<SentRequest> _requests(int opcode = 0) const;
    /// Downloads, starting again while the open goes unanswered (lost), as callers do; the last completion. Only a
    /// lossy vehicle loses an open, and its client starts with no error, so the last error code tells.
    QList<QVariant> _downloadRetryingOpen(FTPManager *ftp, const QString &uri, const QString &dir, bool checkSize = true);
    static ZvtTestApplication *_app() { return qobject_cast<ZvtTestApplication *>(qApp); }
    /// Whether a case with these options may run its client's waits short: its vehicle leaves the first request
    /// of an operation unanswered, so no answer must come in time, or loses frames, where a late answer is one
    /// more loss the case survives. A case with answered requests around an unanswered one runs at product
    /// length.
    static bool _mayRunShort(const QStringList &options);

    // Computed once at program start, so it does not change when a case later shortens the timers
    // through _shorter.
    static inline const int completionTimeoutMs = ZvtTest::scaledMs(30000);

    QTemporaryDir _root;
    QString _localDir;
    // Kept across cases and replaced only by _start(), or closed after a failure, a busy client or
    // the last case.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    QStringList _startOptions;  ///< the options the running simulated vehicle was started with
    int _caseStart = 0;         ///< the simulated vehicle's received frames before this case
    bool _lossy = false;        ///< the running simulated vehicle loses FTP frames
    std::optional<ScopedTimerScale> _shorter; ///< for this case, when it may run short
};

// ---- Helpers

bool FTPManagerTest::_mayRunShort(const QStringList &options)
{
    // The requests that begin an operation. Burst reads, reads and writes are absent, as an
    // answered open or create comes before them; "burst=never" therefore runs at product length.
    static const QStringList firstRequests{"open", "create", "list", "remove", "mkdir", "rename"};
    static const QStringList unanswered{"never", "reqop"};
    for (int i = 0; i + 1 < options.size(); ++i) {
        const QString &value = options.at(i + 1);
        // Splits a fault at its equals signs: "remove=reqop=crc" gives "remove" and "reqop" and
        // may run short, while "open=nak=10" gives "nak", which is an answer, and may not.
        const bool firstUnanswered = firstRequests.contains(value.section(QLatin1Char('='), 0, 0)) &&
                                     unanswered.contains(value.section(QLatin1Char('='), 1, 1));
        if (options.at(i) == QLatin1String("--ftp-loss") ||
            (options.at(i) == QLatin1String("--ftp-fault") && firstUnanswered)) {
            return true;
        }
    }
    return false;
}

// Sorts the options into those the running server can take over (faults and burst) and those that
// need a vehicle started with them, starts a vehicle only if needed, then resets the FTP server.
// Returns null when any step fails, so each caller checks the result before using it.
FTPManager *FTPManagerTest::_start(const QStringList &options)
{
    if (_mayRunShort(options)) {
        // Set before a vehicle may be started and the operation begins; it stays in force until
        // cleanup() resets it.
        _shorter.emplace(ScopedTimerScale::shortFactor());
    }
    QJsonObject faults;
    QJsonObject ftp;
    QStringList startOptions;
    // Options come as pairs of flag and value. A flag at the end without a value is ignored.
    for (int i = 0; i + 1 < options.size(); i += 2) {
        const QString &flag = options.at(i);
        const QString &value = options.at(i + 1);
        if (flag == QLatin1String("--ftp-fault")) {
            // The key is the part before the first equals sign and the value is all the rest:
            // "burst=short=100" becomes burst with "short=100". Two faults for the same request
            // would overwrite each other, as the object holds one value per key.
            faults.insert(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        } else if (flag == QLatin1String("--ftp-burst")) {
            ftp.insert(QStringLiteral("burst"), value.toInt());
        } else {
            // Compared with the running vehicle's options below. The lossy download rows differ in
            // their seeds, so each gets a vehicle of its own.
            startOptions << flag << value;
        }
    }
    // Inserted even when it is empty, so a case without faults says so explicitly to a vehicle
    // that may have served faults before.
    ftp.insert(QStringLiteral("faults"), faults);

    Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(1);
    // A vehicle is reused only when the simulation runs, the station still knows it as vehicle 1
    // and the start options are the same.
    if (!_sim || !vehicle || startOptions != _startOptions) {
        // Comes before the new options are stored, because stopping clears _startOptions.
        _stopVehicle();
        _sim = new ZvtSimVehicle();
        _startOptions = startOptions;
        {
            // Its heartbeats come at the short scale's rate, so that a case that runs short keeps the link.
            const ScopedTimerScale heartbeats(ScopedTimerScale::shortFactor());
            // The extra scope ends the short scale right after connecting, so it does not affect
            // the waits below unless the case itself set _shorter.
            _config = VehicleTest::connectSimVehicle(
                *_sim, QStringList{"--rate", "0", "--ftp-root", _root.path() + QStringLiteral("/vehicle")} + startOptions,
                QStringLiteral("FTPSimLink"));
        }
        if (!_config) {
            return nullptr;
        }
        vehicle = VehicleTest::waitForVehicle(1, 10000);
        // The connection sequence runs its course first, so that the cases have the client to themselves.
        if (!vehicle || !QTest::qWaitFor([vehicle]() { return vehicle->isInitialConnectComplete(); },
                                         ZvtTest::scaledMs(60000))) {
            return nullptr;
        }
    }
    // Replies of the last case still on their way reach the client before this case starts.
    if (!_sim->command(QStringLiteral("ftp-reset ") + QString::fromUtf8(QJsonDocument(ftp).toJson(QJsonDocument::Compact)))
        || !VehicleTest::syncFromSimVehicle(*_sim, vehicle)) {
        return nullptr;
    }
    // Taken after the reset and the sync, so requests of the connection sequence and of earlier
    // cases are not counted for this one.
    _caseStart = _sim->receivedCount();
    _lossy = _startOptions.contains(QStringLiteral("--ftp-loss"));
    return vehicle->ftpManager();
}

// Clears the options along with the vehicle, so they never describe a vehicle that is already
// closed.
void FTPManagerTest::_stopVehicle()
{
    _startOptions.clear();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Works before or after _start(), since the vehicle serves the real folder. An existing file is
// replaced, not appended to.
void FTPManagerTest::_writeVehicleFile(const QString &relative, const QByteArray &data) const
{
    const QString path = _vehiclePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), qint64(data.size()));
}

QByteArray FTPManagerTest::_randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Seeded from the size alone: the same size gives the same bytes in every run, so a failure
    // can be repeated. The bytes vary along the file, so a packet written at the wrong offset
    // shows up when the contents are compared.
    QRandomGenerator generator(quint32(size) * 2654435761u);
    for (char &c : bytes) {
        c = char(generator.bounded(256));
    }
    return bytes;
}

// Returns an empty array when the file cannot be opened, the same as for an empty file.
QByteArray FTPManagerTest::_read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<FTPManagerTest::SentRequest> FTPManagerTest::_requests(int opcode) const
{
    // Everything the station sent so far has reached the simulated vehicle's record first.
    if (Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(1)) {
        (void)VehicleTest::syncToSimVehicle(*_sim, vehicle);
    }
    QList<SentRequest> requests;
    const QList<ZvtSimVehicle::Message> &received = _sim->received();
    // Starts at this case's first frame; everything before it belongs to earlier traffic.
    for (int i = _caseStart; i < received.size(); ++i) {
        const ZvtSimVehicle::Message &m = received.at(i);
        // Frames that the simulation marks as dropped count as lost on the way, so the counts in
        // the tests cover what the vehicle really received.
        if (m.dropped || m.name != QLatin1String("FILE_TRANSFER_PROTOCOL")) {
            continue;
        }
        QByteArray payload;
        for (const QJsonValue &value : m.fields.value(QStringLiteral("payload")).toArray()) {
            payload.append(char(value.toInt()));
        }
        // The FTP header takes 12 bytes, and the offset read below ends at byte 11. A shorter
        // payload is skipped, so those reads stay inside the array.
        if (payload.size() < 12) {
            continue;
        }
        SentRequest request;
        // Low byte first: 0x34 0x12 gives 0x1234. The casts to quint8 matter because char may be
        // signed, and a byte of 0xFF would otherwise turn the whole number into -1.
        request.seqNumber = quint8(payload[0]) | (quint8(payload[1]) << 8);
        request.session = quint8(payload[2]);
        request.opcode = quint8(payload[3]);
        request.size = quint8(payload[4]);
        request.offset = qFromLittleEndian<quint32>(payload.constData() + 8);
        request.targetComponent = int(m.number(QStringLiteral("target_component")));
        // The payload may be longer than the request's data, so it is cut to the size from the
        // header. That lets tests compare the data with a path directly.
        request.data = payload.mid(12, request.size);
        // An opcode of 0 selects every request, which secondOperationRefused() uses to show that
        // nothing else was sent.
        if (opcode == 0 || request.opcode == opcode) {
            requests.append(request);
        }
    }
    return requests;
}

// Returns an empty list when the download is refused or does not complete, and otherwise the path
// and error of the last attempt, failed or not. Callers check for two entries first.
QList<QVariant> FTPManagerTest::_downloadRetryingOpen(FTPManager *ftp, const QString &uri, const QString &dir,
                                                      bool checkSize)
{
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Each attempt starts with an empty spy, so first() below is the completion of this
        // attempt.
        complete.clear();
        if (!ftp->download(1, uri, dir, QString(), checkSize)) {
            return {};
        }
        // wait() only notices signals emitted after it begins. The second check accepts a
        // completion that had already come during download().
        if (!complete.wait(completionTimeoutMs) && complete.isEmpty()) {
            return {};
        }
        // Another attempt is made only on a lossy vehicle and with the error code -1, which the
        // client gives for an unanswered open. Success or any other failure ends the loop, so real
        // errors are not hidden by retrying.
        if (complete.first().at(1).toString().isEmpty() || !_lossy || ftp->lastErrorCode() != -1) {
            break;
        }
    }
    return complete.isEmpty() ? QList<QVariant>() : complete.first();
}

// Prepares only folders and station state. The vehicle is left to _start(), because its options
// differ from case to case.
void FTPManagerTest::init()
{
    QVERIFY(_root.isValid());
    QVERIFY(QDir().mkpath(_root.path() + QStringLiteral("/vehicle")));
    _localDir = _root.path() + QStringLiteral("/local");
    QVERIFY(QDir().mkpath(_localDir));
    // Set for each case, so that a stored or changed setting does not decide whether the station
    // sends heartbeats.
    SettingsManager::instance()->mavlinkSettings()->sendGCSHeartbeat()->setRawValue(true);
    _app()->clearAppMessages();
}

void FTPManagerTest::cleanup()
{
    // The next case starts on a new vehicle after a failure, or when this one left the client busy.
    Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(1);
    // A failed case may leave replies, sessions or faults behind, and a busy client would refuse
    // the next operation. Closing the vehicle discards both the server and its client.
    if (QTest::currentTestFailed() || (vehicle && vehicle->ftpManager()->busy())) {
        _stopVehicle();
    }
    // A reused vehicle keeps running while its folder is deleted, so a case must not end with a
    // request pending that could still write a file there. cancelUpload() waits for this reason.
    QVERIFY(QDir(_root.path() + QStringLiteral("/vehicle")).removeRecursively());
    QVERIFY(QDir(_localDir).removeRecursively());
    // Back to normal timer length, whether or not this case ran short.
    _shorter.reset();
}

void FTPManagerTest::cleanupTestCase()
{
    // cleanup() leaves a healthy vehicle running for the next case, so the last one has to be
    // closed here.
    _stopVehicle();
}

// ---- Address form

void FTPManagerTest::parseURI_data()
{
    // Rows with ok false give placeholders for path and compId, which parseURI() does not compare.
    QTest::addColumn<int>("fromCompId");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("compId");

    QTest::newRow("plain path, component 0 means 1") << 0 << "/fs/x" << true << "/fs/x" << 1;
    QTest::newRow("plain path keeps its component") << 5 << "/fs/x" << true << "/fs/x" << 5;
    QTest::newRow("mftp keeps one slash") << 1 << "mftp:///fs/x" << true << "//fs/x" << 1;
    QTest::newRow("mftp without slash") << 1 << "mftp://fs/x" << true << "/fs/x" << 1;
    // The component in the address wins over the one passed in. The bracket part is cut out and
    // the rest is treated as in the rows above: "/fs/x" becomes "//fs/x".
    QTest::newRow("component in address") << 1 << "mftp://[;comp=100]/fs/x" << true << "//fs/x" << 100;
    QTest::newRow("component without slash") << 1 << "[;comp=7]/a" << true << "/a" << 7;
    QTest::newRow("other scheme") << 1 << "http://fs/x" << false << "" << 0;
    QTest::newRow("scheme after mftp") << 1 << "mftp://x://y" << false << "" << 0;
    // Component ids are 8 bits wide; 300 has to be refused, as cutting it down would address
    // component 44.
    QTest::newRow("component above 255") << 1 << "mftp://[;comp=300]/fs/x" << false << "" << 0;
    QTest::newRow("upper-case scheme is no mftp") << 1 << "MFTP://fs/x" << false << "" << 0;
    // Without the mftp scheme no slash is added, so this name reaches the vehicle exactly as
    // written.
    QTest::newRow("packed parameters") << 1 << "@PARAM/param.pck" << true << "@PARAM/param.pck" << 1;
}

void FTPManagerTest::parseURI()
{
    QFETCH(int, fromCompId);
    QFETCH(QString, uri);
    QFETCH(bool, ok);
    QFETCH(QString, path);
    QFETCH(int, compId);

    QString vehiclePath;
    uint8_t component = 0;
    // Called directly as a static function, so these rows need no vehicle. Both outputs are read
    // only after success.
    QCOMPARE(FTPManager::_parseURI(uint8_t(fromCompId), uri, vehiclePath, component), ok);
    if (ok) {
        QCOMPARE(vehiclePath, path);
        QCOMPARE(int(component), compId);
    }
}

// ---- Download

void FTPManagerTest::download_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("checkSize");

    QTest::newRow("one packet") << 100 << QStringList() << true;
    QTest::newRow("empty file") << 0 << QStringList() << true;
    // A packet carries up to 239 bytes of data: the 251-byte FTP payload less its 12-byte header.
    // At 956 bytes the last packet is full, so no short packet hints at the end of the file.
    QTest::newRow("exact packets") << 239 * 4 << QStringList() << true;
    // 10000 bytes need 42 packets, 41 full ones with 9799 bytes and one with 201, so the client
    // has to ask for further bursts.
    QTest::newRow("several bursts") << 10000 << QStringList{"--ftp-burst", "8"} << true;
    // Packets smaller than the maximum: the client must advance by the size that each packet
    // states and not by 239.
    QTest::newRow("short packets") << 3000 << QStringList{"--ftp-fault", "burst=short=100"} << true;
    QTest::newRow("10 % loss") << 30000 << QStringList{"--ftp-loss", "0.1", "--seed", "7"} << true;
    QTest::newRow("10 % loss, no size check") << 12000 << QStringList{"--ftp-loss", "0.1", "--seed", "3"} << false;
}

void FTPManagerTest::download()
{
    QFETCH(int, size);
    QFETCH(QStringList, options);
    QFETCH(bool, checkSize);

    const QByteArray data = _randomBytes(size);
    _writeVehicleFile(QStringLiteral("logs/data.bin"), data);
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    QSignalSpy progress(ftp, &FTPManager::commandProgress);

    const QList<QVariant> result = _downloadRetryingOpen(ftp, QStringLiteral("/logs/data.bin"), _localDir, checkSize);
    // The helper returns an empty list when the download did not start or complete; this check
    // keeps the at() calls below within range.
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(1).toString(), QString());
    QCOMPARE(result.at(0).toString(), QDir(_localDir).absoluteFilePath(QStringLiteral("data.bin")));
    QCOMPARE(_read(result.at(0).toString()), data);
    QVERIFY(!ftp->busy());
    // An empty file is not required to report progress, but any other must end at exactly 1.
    if (size > 0) {
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toFloat(), 1.0f);
    }
    // Holds for the empty file as well: the client asks for a burst even then.
    QVERIFY(!_requests(FTPManager::kCmdBurstReadFile).isEmpty());
    // Every session is given back at the end (unless the last request itself was lost).
    if (!options.contains(QStringLiteral("--ftp-loss"))) {
        // Polled, because the client may report completion before the vehicle has handled the
        // request that closes the session.
        QTRY_COMPARE(_sim->control(QStringLiteral("ftp-sessions")).value(QStringLiteral("result")).toArray().size(), 0);
    }
}

void FTPManagerTest::downloadGapsFilledInPieces()
{
    // The second packet of every burst goes missing and ReadFile answers only 100 bytes at a time.
    const QByteArray data = _randomBytes(239 * 5);
    _writeVehicleFile(QStringLiteral("gaps.bin"), data);
    // A burst of 16 is longer than the file's 5 packets, so one burst covers it all and just one
    // packet is missing.
    FTPManager *ftp = _start({"--ftp-burst", "16", "--ftp-fault", "burst=skip=2", "--ftp-fault", "read=short=100"});
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/gaps.bin"), _localDir, QStringLiteral("copy.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(_read(_localDir + QStringLiteral("/copy.bin")), data);

    // One gap of one packet, asked for as 239, then the 139 still missing, then 39.
    const QList<SentRequest> reads = _requests(FTPManager::kCmdReadFile);
    QCOMPARE(reads.size(), 3);
    // The missing packet covers bytes 239 to 477. Answers of 100 bytes move the start to 339 and
    // then 439, and the request shrinks to what is left up to 478, so data already received is not
    // asked for again.
    QCOMPARE(reads.at(0).offset, 239u);
    QCOMPARE(reads.at(0).size, 239);
    QCOMPARE(reads.at(1).offset, 339u);
    QCOMPARE(reads.at(1).size, 139);
    QCOMPARE(reads.at(2).offset, 439u);
    QCOMPARE(reads.at(2).size, 39);
}

void FTPManagerTest::downloadErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("lastErrorCode");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("requests");

    // A row names the opcode whose requests are counted. A count of 1 shows that there was no
    // retry; 4 is the first request and three repeats.
    const int open = FTPManager::kCmdOpenFileRO;
    const int burst = FTPManager::kCmdBurstReadFile;
    const int read = FTPManager::kCmdReadFile;
    QTest::newRow("file not found") << QStringList{"--ftp-fault", "open=nak=10"} << "Download failed: File Not Found" << 10
                                    << open << 1;
    QTest::newRow("errno") << QStringList{"--ftp-fault", "open=nak=2:13"} << "Download failed: errno 13" << 2 << open << 1;
    // Code 2 announces an errno in a following byte, as in the row before with 13. Without that
    // byte the answer is malformed, but its code is still kept as the last error.
    QTest::newRow("errno without number") << QStringList{"--ftp-fault", "open=nak=2"} << "Download failed: Invalid Nak format"
                                          << 2 << open << 1;
    // The opposite case: code 10 has no extra data, so additional bytes make the answer malformed.
    QTest::newRow("nak too long") << QStringList{"--ftp-fault", "open=nak=10:0:0"} << "Download failed: Invalid Nak format"
                                  << 10 << open << 1;
    QTest::newRow("no sessions") << QStringList{"--ftp-fault", "open=nak=5"} << "Download failed: No Sessions Available" << 5
                                 << open << 1;
    QTest::newRow("unknown code") << QStringList{"--ftp-fault", "open=nak=77"} << "Download failed: Unknown Error" << 77
                                  << open << 1;
    QTest::newRow("open unanswered, no retry") << QStringList{"--ftp-fault", "open=never"} << "Download failed" << -1 << open
                                               << 1;
    QTest::newRow("burst unanswered, three retries") << QStringList{"--ftp-fault", "burst=never"} << "Download failed" << 0
                                                     << burst << 4;
    // Once the file is open, a refusal no longer appears in the error text; the code is found only
    // in lastErrorCode().
    QTest::newRow("burst nak") << QStringList{"--ftp-fault", "burst=nak=1"} << "Download failed" << 1 << burst << 1;
    QTest::newRow("gap read unanswered") << QStringList{"--ftp-fault", "burst=skip=1", "--ftp-fault", "read=never"}
                                         << "Download failed" << 0 << read << 4;
    // An empty answer fills nothing of the gap. It is counted like a missing answer, so the client
    // gives up after four requests and does not ask for ever.
    QTest::newRow("gap read answered empty") << QStringList{"--ftp-fault", "burst=skip=1", "--ftp-fault", "read=empty"}
                                             << "Download failed" << 0 << read << 4;
    QTest::newRow("gap read nak") << QStringList{"--ftp-fault", "burst=skip=1", "--ftp-fault", "read=nak=4"}
                                  << "Download failed" << 4 << read << 1;
}

void FTPManagerTest::downloadErrors()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QFETCH(int, lastErrorCode);
    QFETCH(int, opcode);
    QFETCH(int, requests);

    // 600 bytes make three packets of 239, 239 and 122 bytes, enough for the rows that skip one
    // packet to leave a gap.
    _writeVehicleFile(QStringLiteral("data.bin"), _randomBytes(600));
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), error);
    // A 0 in the table means that the row makes no statement about the code, not that the code
    // must be 0.
    if (lastErrorCode != 0) {
        QCOMPARE(ftp->lastErrorCode(), lastErrorCode);
    }
    QCOMPARE(_requests(opcode).size(), requests);
    // A failed download leaves no partial file behind.
    QVERIFY(!QFile::exists(_localDir + QStringLiteral("/data.bin")));
    // Looks for any file, hidden ones included, because partial data could lie under a name other
    // than the final one.
    QVERIFY(QDir(_localDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!ftp->busy());
}

void FTPManagerTest::downloadBeyondFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("checkSize");

    // 0xFFFFFF00 would leave a gap of nearly 4 GiB; 0xFFFFFFF0 plus the data would wrap past 2^32.
    QTest::newRow("burst far beyond the size") << "burst=offset=0xFFFFFF00" << true;
    QTest::newRow("burst far beyond, size not checked") << "burst=offset=0xFFFFFF00" << false;
    // With a 239-byte packet the end would be 2^32 - 16 + 239, which wraps to 223 in 32 bits and
    // would seem to lie inside the 600-byte file.
    QTest::newRow("burst offset that wraps") << "burst=offset=0xFFFFFFF0" << false;
    // Starts inside the 600-byte file, but a packet of 239 bytes ends at 739. The end of the data
    // has to be checked, not just its offset.
    QTest::newRow("burst just past the size") << "burst=offset=500" << true;
}

// Data that a vehicle claims lies outside the file fails the download at once; nothing is written.
void FTPManagerTest::downloadBeyondFile()
{
    QFETCH(QString, fault);
    QFETCH(bool, checkSize);

    _writeVehicleFile(QStringLiteral("data.bin"), _randomBytes(600));
    FTPManager *ftp = _start({"--ftp-fault", fault});
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    // Must be set before the download starts. It also makes the test fail if the warning does not
    // appear, so it checks the reason for the failure as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Burst data beyond the end of the file ")));
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir, QString(), checkSize));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Download failed"));
    // One burst asked for, repeated only by its own timer (same sequence number): none after the data.
    const QList<SentRequest> bursts = _requests(FTPManager::kCmdBurstReadFile);
    QVERIFY(!bursts.isEmpty());
    for (const SentRequest &burst : bursts) {
        QCOMPARE(burst.seqNumber, bursts.first().seqNumber);
        QCOMPARE(burst.offset, 0u);
    }
    // A client that took the offset as real would see a gap before it and start reading to fill
    // it.
    QCOMPARE(_requests(FTPManager::kCmdReadFile).size(), 0);
    QVERIFY(QDir(_localDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!ftp->busy());
}

void FTPManagerTest::downloadKeepsExistingFileOnFailure()
{
    // The open succeeds and the burst is refused, so the download fails at a point where the local
    // file could already have been opened for writing.
    FTPManager *ftp = _start({"--ftp-fault", "burst=nak=1"});
    QVERIFY(ftp);
    _writeVehicleFile(QStringLiteral("data.bin"), _randomBytes(600));
    const QString local = _localDir + QStringLiteral("/data.bin");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("earlier"), qint64(7));
    }
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Download failed"));
    // The earlier content must survive, so the client may replace the target only after a complete
    // download.
    QCOMPARE(_read(local), QByteArray("earlier"));
}

void FTPManagerTest::downloadRefused_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("local name leaves the directory") << "/data.bin" << "../data.bin";
    QTest::newRow("local name with a folder") << "/data.bin" << "sub/data.bin";
    QTest::newRow("local name is the parent") << "/data.bin" << "..";
    // Without a local name the client takes the last part of the vehicle path, and here nothing
    // follows the slash.
    QTest::newRow("vehicle path ends in a slash") << "/logs/" << "";
    QTest::newRow("vehicle name is the parent") << "/logs/.." << "";
    // 240 bytes are one more than the 239 a request can carry. The valid local name "x" makes sure
    // that the length is what gets refused.
    QTest::newRow("vehicle path too long") << QString(240, QLatin1Char('a')) << "x";
    QTest::newRow("other scheme") << "http://x/data.bin" << "";
}

void FTPManagerTest::downloadRefused()
{
    QFETCH(QString, uri);
    QFETCH(QString, fileName);

    _writeVehicleFile(QStringLiteral("data.bin"), _randomBytes(100));
    FTPManager *ftp = _start();
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    // A refusal is shown by the result alone: no completion follows and the client does not become
    // busy.
    QVERIFY(!ftp->download(1, uri, _localDir, fileName));
    QVERIFY(!ftp->busy());
    QVERIFY(complete.isEmpty());
    // The client stays idle: the next download runs.
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QString());
    // "../data.bin" taken from the local folder would have landed directly in _root.
    QCOMPARE(QDir(_root.path()).entryList(QDir::Files), QStringList());
}

void FTPManagerTest::downloadToComponentOfAddress()
{
    _writeVehicleFile(QStringLiteral("fs/x"), QByteArray("component 100"));
    // Neither a fault nor a burst option, so _start() passes it to a vehicle of its own that has
    // component 100.
    FTPManager *ftp = _start({"--set", "extraComponents=[100]"});
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("mftp://[;comp=100]/fs/x"), _localDir));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QString());
    QCOMPARE(_read(_localDir + QStringLiteral("/x")), QByteArray("component 100"));
    const QList<SentRequest> opens = _requests(FTPManager::kCmdOpenFileRO);
    QCOMPARE(opens.size(), 1);
    // The component is taken from the address and not from the 1 passed to download(). The path
    // keeps its double slash on the wire, as parseURI() expects.
    QCOMPARE(opens.first().targetComponent, 100);
    QCOMPARE(opens.first().data, QByteArray("//fs/x"));
}

void FTPManagerTest::cancelDownload()
{
    _writeVehicleFile(QStringLiteral("big.bin"), _randomBytes(50000));
    FTPManager *ftp = _start({"--ftp-burst", "4"});
    QVERIFY(ftp);
    // Before the open is acknowledged there is nothing to cancel.
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/big.bin"), _localDir));
    ftp->cancelDownload();
    // The early cancel has no effect: the download is still running and goes on to the cancel by
    // progress below.
    QVERIFY(ftp->busy());
    // The client serves the next cases too: the connection ends with this one.
    QObject thisCase;
    // thisCase is the context of the connection and is destroyed when the function returns.
    // Without it the lambda would stay on the shared client and cancel the downloads of later
    // cases.
    connect(ftp, &FTPManager::commandProgress, &thisCase, [ftp](float value) {
        if (value > 0.1f) {
            ftp->cancelDownload();
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Aborted"));
    QVERIFY(!QFile::exists(_localDir + QStringLiteral("/big.bin")));
    // Later progress signals may call cancel again, yet the session is closed with a single
    // request.
    QCOMPARE(_requests(FTPManager::kCmdTerminateSession).size(), 1);
    // Once idle, a cancel does nothing.
    ftp->cancelDownload();
    QVERIFY(!ftp->busy());
    QCOMPARE(complete.count(), 1);
}

// ---- Upload

void FTPManagerTest::upload_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("one packet") << 50 << QStringList();
    QTest::newRow("empty file") << 0 << QStringList();
    QTest::newRow("several packets") << 5000 << QStringList();
    QTest::newRow("10 % loss") << 8000 << QStringList{"--ftp-loss", "0.1", "--seed", "5"};
}

void FTPManagerTest::upload()
{
    QFETCH(int, size);
    QFETCH(QStringList, options);

    const QByteArray data = _randomBytes(size);
    const QString local = _localDir + QStringLiteral("/up.bin");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), qint64(size));
    }
    // The upload creates the file but not its folder, so the folder has to exist on the vehicle.
    QVERIFY(QDir().mkpath(_vehiclePath(QStringLiteral("upload"))));
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::uploadComplete);
    QSignalSpy progress(ftp, &FTPManager::commandProgress);
    // A lost CreateFile is not repeated: start again, as callers do.
    for (int attempt = 0; attempt < 10; ++attempt) {
        complete.clear();
        QVERIFY(ftp->upload(1, QStringLiteral("/upload/up.bin"), local));
        QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
        // The same rule as in _downloadRetryingOpen(): only an unanswered first request on a lossy
        // vehicle is tried again. Lost writes are repeated by the client itself.
        if (complete.first().at(1).toString().isEmpty() || !_lossy || ftp->lastErrorCode() != -1) {
            break;
        }
    }
    QCOMPARE(complete.first().at(0).toString(), QStringLiteral("/upload/up.bin"));
    QCOMPARE(complete.first().at(1).toString(), QString());
    // Compares the file on the vehicle's disk and not just the client's report, so a write lost or
    // applied at the wrong offset is found.
    QCOMPARE(_read(_vehiclePath(QStringLiteral("upload/up.bin"))), data);
    QCOMPARE(QFileInfo(_vehiclePath(QStringLiteral("upload/up.bin"))).size(), qint64(size));
    if (size > 0) {
        QCOMPARE(progress.last().at(0).toFloat(), 1.0f);
    }
    QVERIFY(!ftp->busy());
}

void FTPManagerTest::uploadErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("lastErrorCode");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("requests");

    const int create = FTPManager::kCmdCreateFile;
    const int write = FTPManager::kCmdWriteFile;
    // Unlike a download, an upload names the vehicle path in its error and gives the reason both
    // for the create and for the writes.
    QTest::newRow("create refused") << QStringList{"--ftp-fault", "create=nak=9"}
                                    << "Upload failed for: /up.bin - error: File Protected" << 9 << create << 1;
    QTest::newRow("create unanswered, no retry") << QStringList{"--ftp-fault", "create=never"}
                                                 << "Upload failed for: /up.bin - no response from vehicle" << -1 << create
                                                 << 1;
    QTest::newRow("write unanswered, three retries") << QStringList{"--ftp-fault", "write=never"}
                                                     << "Upload failed for: /up.bin - no response from vehicle" << 0 << write
                                                     << 4;
    QTest::newRow("write errno") << QStringList{"--ftp-fault", "write=nak=2:28"}
                                 << "Upload failed for: /up.bin - error: errno 28" << 2 << write << 1;
    // The first write is lost twice and answered on the third try, so three packets take 3 + 2 = 5
    // requests and the upload succeeds.
    QTest::newRow("write lost twice") << QStringList{"--ftp-fault", "write=drop=2"} << "" << 0 << write << 5;
}

void FTPManagerTest::uploadErrors()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QFETCH(int, lastErrorCode);
    QFETCH(int, opcode);
    QFETCH(int, requests);

    const QString local = _localDir + QStringLiteral("/up.bin");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 717 bytes, exactly three full packets.
        QCOMPARE(file.write(_randomBytes(239 * 3)), qint64(239 * 3));
    }
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::uploadComplete);
    QVERIFY(ftp->upload(1, QStringLiteral("/up.bin"), local));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), error);
    if (lastErrorCode != 0) {
        QCOMPARE(ftp->lastErrorCode(), lastErrorCode);
    }
    QCOMPARE(_requests(opcode).size(), requests);
    // A repeated write carries the number of the request it repeats.
    const QList<SentRequest> writes = _requests(FTPManager::kCmdWriteFile);
    // Only the row with two lost writes succeeds. Its requests 0 to 2 are the same write at offset
    // 0 with one number, and request 3 moves on to offset 239. The other rows may have fewer than
    // four writes, so the indexes are valid only here.
    if (error.isEmpty()) {
        QCOMPARE(writes.at(0).seqNumber, writes.at(1).seqNumber);
        QCOMPARE(writes.at(1).seqNumber, writes.at(2).seqNumber);
        QCOMPARE(writes.at(2).offset, 0u);
        QCOMPARE(writes.at(3).offset, 239u);
    }
}

void FTPManagerTest::cancelUpload()
{
    const QString local = _localDir + QStringLiteral("/up.bin");
    {
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(_randomBytes(20000)), qint64(20000));
    }
    FTPManager *ftp = _start();
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::uploadComplete);

    // During the writes: the session is terminated, also when the server named it 0 (as PX4 does).
    {
        // The client serves the next cases too: the connection ends with this one.
        QObject thisCase;
        // Cancels from inside the progress signal, once more than a tenth has been sent. The block
        // ends the connection early, so that it cannot cancel the second upload below.
        connect(ftp, &FTPManager::commandProgress, &thisCase, [ftp](float value) {
            if (value > 0.1f) {
                ftp->cancelUpload();
            }
        });
        QVERIFY(ftp->upload(1, QStringLiteral("/up.bin"), local));
        QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    }
    // A cancel during the writes names the file; one before the create is answered, further down,
    // says just "Aborted".
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Aborted for: /up.bin"));
    const QList<SentRequest> terminates = _requests(FTPManager::kCmdTerminateSession);
    QCOMPARE(terminates.size(), 1);
    // Session 0 is a valid number here, so the client cannot use 0 to mean that no session is
    // open.
    QCOMPARE(terminates.first().session, 0);
    QCOMPARE(_requests(FTPManager::kCmdWriteFile).first().session, 0);
    QTRY_COMPARE(_sim->control(QStringLiteral("ftp-sessions")).value(QStringLiteral("result")).toArray().size(), 0);
    QVERIFY(!ftp->busy());

    // Before CreateFile is answered: at once.
    complete.clear();
    QVERIFY(ftp->upload(1, QStringLiteral("/up.bin"), local));
    ftp->cancelUpload();
    // No wait in between: the completion must be emitted within cancelUpload() itself.
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Aborted"));
    QVERIFY(!ftp->busy());
    // The CreateFile already sent still opens a session; the case ends once it has, so the vehicle writes no file
    // while the cleanup removes its folder.
    QTRY_COMPARE_WITH_TIMEOUT(
        _sim->control(QStringLiteral("ftp-sessions")).value(QStringLiteral("result")).toArray().size(), 1,
        completionTimeoutMs);
}

// ---- Directory operations

void FTPManagerTest::listDirectory_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("options");

    // Only this row has no subfolder, so the listing has no entries at all and must still succeed.
    QTest::newRow("empty directory") << 0 << QStringList();
    QTest::newRow("one answer") << 3 << QStringList();
    // 60 files and the subfolder make 61 entries. One with a two-digit size takes 19 bytes, so
    // they cannot fit into a single packet of 239 bytes.
    QTest::newRow("several answers") << 60 << QStringList();
    QTest::newRow("10 % loss") << 60 << QStringList{"--ftp-loss", "0.1", "--seed", "11"};
}

void FTPManagerTest::listDirectory()
{
    QFETCH(int, files);
    QFETCH(QStringList, options);

    QStringList expected;
    QVERIFY(QDir().mkpath(_vehiclePath(QStringLiteral("dir"))));
    for (int i = 0; i < files; ++i) {
        // The ü takes two bytes in UTF-8, so a listing that is decoded byte by byte would give
        // wrong names. The zero-padded number keeps every name equally long.
        const QString name = QStringLiteral("file-%1-ü.txt").arg(i, 3, 10, QLatin1Char('0'));
        // Each file has its own size, equal to its number, so a size matched to the wrong name is
        // noticed.
        _writeVehicleFile(QStringLiteral("dir/") + name, QByteArray(i, 'x'));
        expected << QStringLiteral("F%1\t%2").arg(name).arg(i);
    }
    if (files > 0) {
        QVERIFY(QDir().mkpath(_vehiclePath(QStringLiteral("dir/sub"))));
        expected << QStringLiteral("Dsub");
    }
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::listDirectoryComplete);
    QVERIFY(ftp->listDirectory(1, QStringLiteral("/dir")));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QString());
    QStringList entries = complete.first().at(0).toStringList();
    // The order in which the server lists entries is not part of the check, so both lists are
    // sorted.
    entries.sort();
    expected.sort();
    QCOMPARE(entries, expected);
    // Each request asks for the entries after those received.
    const QList<SentRequest> lists = _requests(FTPManager::kCmdListDirectory);
    QCOMPARE(lists.first().offset, 0u);
    QCOMPARE(lists.first().data, QByteArray("/dir"));
    // The client learns of the end only by asking beyond it. With 3 files and the subfolder the
    // last request therefore asks from entry 4.
    QCOMPARE(lists.last().offset, quint32(expected.size()));
}

void FTPManagerTest::listDirectoryErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("error");

    const QString failed = QStringLiteral("List directory failed");
    // An error reply ends the listing after one request, while silence or an answer without
    // entries uses up all four.
    QTest::newRow("missing directory") << "/none" << QStringList() << 1 << failed;
    QTest::newRow("unanswered") << "/dir" << QStringList{"--ftp-fault", "list=never"} << 4 << failed;
    QTest::newRow("answers without entries") << "/dir" << QStringList{"--ftp-fault", "list=empty"} << 4 << failed;
    QTest::newRow("a file, not a directory") << "/dir/a.txt" << QStringList() << 1 << failed;
    // A server that answers every index: the listing stops at its bound (-1: fewer requests than entries).
    QTest::newRow("listing without end") << "/dir" << QStringList{"--ftp-fault", "list=endless"} << -1
                                         << QStringLiteral("List directory failed: more than %1 entries").arg(FTPManager::maxListEntries);
}

void FTPManagerTest::listDirectoryErrors()
{
    QFETCH(QString, path);
    QFETCH(QStringList, options);
    QFETCH(int, requests);
    QFETCH(QString, error);

    _writeVehicleFile(QStringLiteral("dir/a.txt"), "a");
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::listDirectoryComplete);
    QVERIFY(ftp->listDirectory(1, path));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), error);
    // Entries received before a failure are not handed out, which matters most for the endless
    // listing.
    QCOMPARE(complete.first().at(0).toStringList(), QStringList());
    const int sent = int(_requests(FTPManager::kCmdListDirectory).size());
    if (requests < 0) {
        // More than one request shows that the listing went on, and fewer than a quarter of the
        // bound shows that each answer brought over four entries on average.
        QVERIFY2(sent > 1 && sent < FTPManager::maxListEntries / 4, qPrintable(QString::number(sent)));
    } else {
        QCOMPARE(sent, requests);
    }
    QVERIFY(!ftp->busy());
}

void FTPManagerTest::fileOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("toPath");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("exists");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("requests");

    const QStringList none;
    // The last three columns are the files that must exist afterwards, those that must not, and
    // the number of requests sent. Names are relative to the served folder.
    QTest::newRow("delete") << "delete" << "/a.txt" << "" << none << "" << none << QStringList{"a.txt"} << 1;
    QTest::newRow("delete missing") << "delete" << "/none.txt" << "" << none << "Delete failed: File Not Found" << none
                                    << none << 1;
    // The file does exist next to the served folder, so the "not found" shows that the server does
    // not reach it, and the exists column that it was left alone.
    QTest::newRow("delete outside the root") << "delete" << "/../outside.txt" << "" << none
                                             << "Delete failed: File Not Found" << QStringList{"../outside.txt"} << none << 1;
    QTest::newRow("delete unanswered") << "delete" << "/a.txt" << "" << QStringList{"--ftp-fault", "remove=never"}
                                       << "Delete failed" << QStringList{"a.txt"} << none << 4;
    // The vehicle removes the file, but every answer quotes another request: the client tries again, then fails.
    QTest::newRow("delete answered as another request") << "delete" << "/a.txt" << "" << QStringList{"--ftp-fault", "remove=reqop=crc"}
                                                        << "Delete failed" << none << QStringList{"a.txt"} << 4;
    // The first two requests are lost and the third is answered, which is still within the four
    // tries.
    QTest::newRow("delete answered on the third try") << "delete" << "/a.txt" << "" << QStringList{"--ftp-fault", "remove=drop=2"}
                                                      << "" << none << QStringList{"a.txt"} << 3;
    QTest::newRow("create directory") << "mkdir" << "/new" << "" << none << "" << QStringList{"new"} << none << 1;
    // Works because the test creates "d" beforehand. The address turns into "//d/deeper", with the
    // extra slash seen in parseURI_data().
    QTest::newRow("create nested directory") << "mkdir" << "mftp:///d/deeper" << "" << none << ""
                                             << QStringList{"d/deeper"} << none << 1;
    QTest::newRow("create existing directory") << "mkdir" << "/d" << "" << none
                                               << "Create directory failed: File Already Exists" << QStringList{"d"} << none
                                               << 1;
    QTest::newRow("create directory unanswered") << "mkdir" << "/new" << "" << QStringList{"--ftp-fault", "mkdir=never"}
                                                 << "Create directory failed" << none << QStringList{"new"} << 4;
    QTest::newRow("rename") << "rename" << "/a.txt" << "/d/b.txt" << none << "" << QStringList{"d/b.txt"}
                            << QStringList{"a.txt"} << 1;
    QTest::newRow("rename missing") << "rename" << "/none" << "/b.txt" << none << "Rename failed: File Not Found" << none
                                    << QStringList{"b.txt"} << 1;
    QTest::newRow("rename refused") << "rename" << "/a.txt" << "/b.txt" << QStringList{"--ftp-fault", "rename=nak=9"}
                                    << "Rename failed: File Protected" << QStringList{"a.txt"} << QStringList{"b.txt"} << 1;
    QTest::newRow("rename unanswered") << "rename" << "/a.txt" << "/b.txt" << QStringList{"--ftp-fault", "rename=never"}
                                       << "Rename failed" << QStringList{"a.txt"} << none << 4;
}

void FTPManagerTest::fileOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, toPath);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QFETCH(QStringList, exists);
    QFETCH(QStringList, missing);
    QFETCH(int, requests);

    _writeVehicleFile(QStringLiteral("a.txt"), "a");
    QVERIFY(QDir().mkpath(_vehiclePath(QStringLiteral("d"))));
    {
        QFile outside(_root.path() + QStringLiteral("/outside.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
    }
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);

    // Each branch needs its own spy, as the signals differ. It copies the arguments into result,
    // because the spy ends with the branch.
    QList<QVariant> result;
    int opcode = 0;
    if (operation == QLatin1String("delete")) {
        QSignalSpy complete(ftp, &FTPManager::deleteComplete);
        QVERIFY(ftp->deleteFile(1, path));
        QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
        result = complete.first();
        opcode = FTPManager::kCmdRemoveFile;
    } else if (operation == QLatin1String("mkdir")) {
        QSignalSpy complete(ftp, &FTPManager::createDirectoryComplete);
        QVERIFY(ftp->createDirectory(1, path));
        QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
        result = complete.first();
        opcode = FTPManager::kCmdCreateDirectory;
    } else {
        QSignalSpy complete(ftp, &FTPManager::renameComplete);
        QVERIFY(ftp->rename(1, path, toPath));
        QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
        result = complete.first();
        QCOMPARE(result.at(1).toString(), toPath);
        opcode = FTPManager::kCmdRename;
    }
    // The three signals carry different numbers of arguments, but the error is the last in each,
    // so last() serves them all.
    QCOMPARE(result.last().toString(), error);
    for (const QString &name : std::as_const(exists)) {
        QVERIFY2(QFileInfo::exists(_vehiclePath(name)), qPrintable(name));
    }
    for (const QString &name : std::as_const(missing)) {
        QVERIFY2(!QFileInfo::exists(_vehiclePath(name)), qPrintable(name));
    }
    const QList<SentRequest> sent = _requests(opcode);
    QCOMPARE(sent.size(), requests);
    // Every try is a new request with the next number.
    for (int i = 1; i < sent.size(); ++i) {
        // The step is 2 because the reply uses the number after its request: 10, answered with 11,
        // is followed by 12. The mask covers the 16-bit wrap, where 65534 is followed by 0.
        // Repeated writes in uploadErrors() keep their number instead.
        QCOMPARE(sent.at(i).seqNumber, (sent.at(i - 1).seqNumber + 2) & 0xffff);
    }
    QVERIFY(!ftp->busy());
}

void FTPManagerTest::renameTooLongRefused()
{
    FTPManager *ftp = _start();
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::renameComplete);
    const QString from = QLatin1Char('/') + QString(120, QLatin1Char('f'));
    const QString to = QLatin1Char('/') + QString(117, QLatin1Char('t'));
    // 121 + 1 + 118 bytes: one more than a request holds.
    QVERIFY(!ftp->rename(1, from, to));
    QVERIFY(!ftp->busy());
    // One character less gives 121 + 1 + 117 = 239 bytes, exactly what fits, so the limit is
    // checked from both sides.
    QVERIFY(ftp->rename(1, from, to.chopped(1)));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    // The file does not exist and the outcome is not checked; what counts here is the request on
    // the wire.
    const SentRequest sent = _requests(FTPManager::kCmdRename).first();
    QCOMPARE(sent.size, 239);
    // Both paths travel in one data field, divided by a single zero byte and with none at the end.
    QCOMPARE(sent.data, from.toUtf8() + QByteArray(1, '\0') + to.chopped(1).toUtf8());
}

void FTPManagerTest::calcFileCRC32_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("error");

    QTest::newRow("file") << "/crc.bin" << 5000 << "";
    QTest::newRow("empty file") << "/crc.bin" << 0 << "";
    QTest::newRow("missing file") << "/none.bin" << 10 << "CRC failed: File Not Found";
}

void FTPManagerTest::calcFileCRC32()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QString, error);

    const QByteArray data = _randomBytes(size);
    _writeVehicleFile(QStringLiteral("crc.bin"), data);
    FTPManager *ftp = _start();
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::calcFileCRC32Complete);
    QVERIFY(ftp->calcFileCRC32(1, path));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(2).toString(), error);
    // The expected value is computed here over the same bytes with a start value of 0. For a
    // failed request the checksum reported must be 0.
    const quint32 expected =
        error.isEmpty() ? Zvt::crc32(reinterpret_cast<const quint8 *>(data.constData()), unsigned(data.size()), 0) : 0;
    QCOMPARE(complete.first().at(1).toUInt(), expected);
}

// ---- Sequence numbers and the one-operation rule

void FTPManagerTest::sequenceChecks_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    // The faults cover both the open and the remove, so the number check is tested in a download
    // and in a simple operation.
    QTest::newRow("old replies dropped") << QStringList{"--ftp-fault", "open=old", "--ftp-fault", "remove=old"} << "";
    QTest::newRow("every reply twice") << QStringList{"--ftp-fault", "open=dup", "--ftp-fault", "burst=dup",
                                                      "--ftp-fault", "reset=dup", "--ftp-fault", "remove=dup"}
                                       << "";
    // Only the remove is affected, so the download succeeds and the error is expected from the
    // delete that follows.
    QTest::newRow("numbers ahead ignored") << QStringList{"--ftp-fault", "remove=ahead=2"} << "Delete failed";
    // The burst data comes with a session that the client did not open. It has to ignore that
    // data, and the download then fails for lack of an answer.
    QTest::newRow("wrong session ignored") << QStringList{"--ftp-fault", "burst=session=99"} << "Download failed";
}

void FTPManagerTest::sequenceChecks()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    const QByteArray data = _randomBytes(2000);
    _writeVehicleFile(QStringLiteral("data.bin"), data);
    FTPManager *ftp = _start(options);
    QVERIFY(ftp);
    // Decides at which stage the expected error belongs. For "Delete failed" the download has to
    // succeed first.
    const bool downloadFails = error == QLatin1String("Download failed");

    QSignalSpy downloaded(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, completionTimeoutMs);
    QCOMPARE(downloaded.first().at(1).toString(), downloadFails ? error : QString());
    if (!downloadFails) {
        QCOMPARE(_read(_localDir + QStringLiteral("/data.bin")), data);
        QSignalSpy deleted(ftp, &FTPManager::deleteComplete);
        QVERIFY(ftp->deleteFile(1, QStringLiteral("/data.bin")));
        QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 1, completionTimeoutMs);
        QCOMPARE(deleted.first().at(1).toString(), error);
    }
    // Late copies change nothing once the client is idle.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, MultiVehicleManager::instance()->getVehicleById(1)));
    QCOMPARE(downloaded.count(), 1);
    QVERIFY(!ftp->busy());
}

void FTPManagerTest::secondOperationRefused()
{
    _writeVehicleFile(QStringLiteral("data.bin"), _randomBytes(100));
    const QString local = _localDir + QStringLiteral("/up.bin");
    {
        QFile file(local);
        // Creates an empty file, so the upload below is refused because the client is busy and not
        // because its source is missing.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The lost open keeps the download waiting for an answer, so the client is busy throughout the
    // calls below. Only the first open is lost, so the second download can succeed.
    FTPManager *ftp = _start({"--ftp-fault", "open=drop=1"});
    QVERIFY(ftp);
    QSignalSpy complete(ftp, &FTPManager::downloadComplete);
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QVERIFY(!ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QVERIFY(!ftp->upload(1, QStringLiteral("/up.bin"), local));
    QVERIFY(!ftp->listDirectory(1, QStringLiteral("/")));
    QVERIFY(!ftp->deleteFile(1, QStringLiteral("/data.bin")));
    QVERIFY(!ftp->createDirectory(1, QStringLiteral("/new")));
    QVERIFY(!ftp->rename(1, QStringLiteral("/data.bin"), QStringLiteral("/b")));
    QVERIFY(!ftp->calcFileCRC32(1, QStringLiteral("/data.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, completionTimeoutMs);
    QCOMPARE(complete.first().at(1).toString(), QStringLiteral("Download failed"));
    QCOMPARE(ftp->lastErrorCode(), -1);
    // Counts requests of every kind: the one open, and nothing from the seven refused calls.
    QCOMPARE(_requests().size(), 1);

    // Idle again: the next one runs.
    QVERIFY(ftp->download(1, QStringLiteral("/data.bin"), _localDir));
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 2, completionTimeoutMs);
    QCOMPARE(complete.last().at(1).toString(), QString());
    // The refused delete must not have been kept and carried out later.
    QVERIFY(QFileInfo::exists(_vehiclePath(QStringLiteral("data.bin"))));
}

ZVT_VEHICLE_TEST_MAIN(FTPManagerTest)

#include "FTPManagerTest.moc"
