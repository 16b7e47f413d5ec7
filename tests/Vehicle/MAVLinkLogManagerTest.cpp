// Streamed logging: ULog chunks reassembled into files (header, whole messages, dropouts, duplicates), and the
// recording and multipart upload of a PX4 vehicle's manager against the simulated vehicle and a local server.
#include "AppSettings.h"
#include "CurrentLogRecording.h"
#include "MAVLinkLogFiles.h"
#include "MAVLinkLogManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {
/// A ULog message: size, type, payload.
QByteArray message(char type, const QByteArray &payload)
{
    // The size field counts only the payload, not these three header bytes: message('I', "alpha")
    // starts with 5, 0, 'I' and is 8 bytes long in all.
    QByteArray bytes(3, '\0');
    qToLittleEndian<quint16>(quint16(payload.size()), bytes.data());
    bytes[2] = type;
    return bytes + payload;
}

// A two-byte payload holds the gap in little-endian milliseconds, so dropout(20) gives the five
// bytes 2, 0, 'O', 20, 0.
QByteArray dropout(quint16 ms)
{
    QByteArray payload(2, '\0');
    qToLittleEndian<quint16>(ms, payload.data());
    return message('O', payload);
}

// The explicit length fixes the first part at 8 bytes, and the filler makes it 16. That is why a
// chunk that begins with this header gives 16 as the offset of its first message.
const QByteArray kHeader = QByteArray("ULog\x01\x12\x35\x01", 8) + QByteArray(8, '\x07');
} // namespace

class MAVLinkLogManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void recordingChunks_data();
    void recordingChunks();
    void shortHeaderFails();
    void endlessMessageFails();
    void recordAndUpload();

private:
    QByteArray _record(const QList<std::tuple<int, int, QByteArray>> &chunks, bool *ok = nullptr);
    // Shared by all tests of the object. Each _record() call reuses one file name in it and
    // removes the former file first, so no bytes carry over from an earlier row.
    QTemporaryDir _dir;
};

// Feeds the chunks, given as sequence, offset of the first message and data, through a fresh
// recording and returns the bytes of the finished file. If the recording can't be opened, the
// result is empty and *ok keeps the caller's value.
QByteArray MAVLinkLogManagerTest::_record(const QList<std::tuple<int, int, QByteArray>> &chunks, bool *ok)
{
    const QString path = _dir.filePath(QStringLiteral("rec.ulg"));
    (void)QFile::remove(path);
    CurrentLogRecording recording(path, nullptr);
    if (!recording.open()) {
        return {};
    }
    bool allOk = true;
    for (const auto &[sequence, offset, data] : chunks) {
        // processData() stands on the left of && so that it still runs for the chunks after a
        // failed one; with the operands swapped, the first failure would skip the rest.
        allOk = recording.processData(uint16_t(sequence), uint8_t(offset), data) && allOk;
    }
    // Closed before the file is read back, so that the comparison sees the finished file.
    recording.close();
    if (ok) {
        *ok = allOk;
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Chunks = QList<std::tuple<int, int, QByteArray>>;
// addColumn and QFETCH need the type known to the meta-type system. The alias also keeps the
// commas of the tuple out of the macro's argument list.
Q_DECLARE_METATYPE(Chunks)

void MAVLinkLogManagerTest::recordingChunks_data()
{
    // Sizes with the three header bytes: a is 8, b is 14 and c is 33. In the split row c is cut
    // into 10, 10 and 13 bytes, so b starts at offset 13 of the last chunk, and 255 marks the
    // middle chunk as one in which no message starts.
    const QByteArray a = message('I', "alpha");
    const QByteArray b = message('D', "bravo-bravo");
    const QByteArray c = message('D', QByteArray(30, 'c'));
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("header and whole messages") << Chunks{{5, 16, kHeader + a + b}} << kHeader + a + b;
    QTest::newRow("split over three chunks")
        << Chunks{{1, 16, kHeader + a + c.left(10)}, {2, 255, c.mid(10, 10)}, {3, 13, c.mid(20) + b}}
        << kHeader + a + c + b;
    // 5 then 8: two lost, 20 ms of dropout; the end of a message before the offset is dropped, and the
    // message that was pending is dropped with the rest.
    QTest::newRow("two lost") << Chunks{{5, 16, kHeader + a + c.left(5)}, {8, 4, QByteArray("tail") + b}}
                              << kHeader + a + dropout(20) + b;
    // From 1 to 42 the chunks 2 to 41 are missing. At the 10 ms a chunk of the row before, that
    // would be 400 ms, but the dropout is expected to stop at 250.
    QTest::newRow("forty lost") << Chunks{{1, 16, kHeader + a}, {42, 0, b}} << kHeader + a + dropout(250) + b;
    // The sequence is 16 bits wide, so 0 directly follows 65535 and no dropout may be written.
    QTest::newRow("wrap loses nothing") << Chunks{{65535, 16, kHeader + a}, {0, 0, b}} << kHeader + a + b;
    // The second 100 repeats the last chunk and 60 lies behind it, so neither is a loss of
    // thousands of chunks. 101 then follows 100 without a dropout.
    QTest::newRow("duplicate and old ignored")
        << Chunks{{100, 16, kHeader + a}, {100, 0, b}, {60, 0, c}, {101, 0, b}} << kHeader + a + b;
}

void MAVLinkLogManagerTest::recordingChunks()
{
    QFETCH(Chunks, chunks);
    QFETCH(QByteArray, file);
    bool ok = false;
    QCOMPARE(_record(chunks, &ok), file);
    QVERIFY(ok);
}

void MAVLinkLogManagerTest::shortHeaderFails()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Corrupt log header")));
    // Starts as true because _record() leaves it alone when the file can't be opened. That case
    // returns empty bytes too, and only the check of ok tells it from a rejected header.
    bool ok = true;
    QVERIFY(_record({{1, 255, QByteArray(10, 'x')}}, &ok).isEmpty());
    QVERIFY(!ok);
}

// Chunks that all say no message starts in them cannot go on for longer than one ULog message.
void MAVLinkLogManagerTest::endlessMessageFails()
{
    // Only 4 of the 6 bytes of this message are sent, so it stays pending while the chunks that
    // follow offer no new start.
    Chunks chunks{{1, 16, kHeader + message('D', QByteArray(3, 'd')).left(4)}};
    // The loop adds two chunks more than the whole number of 249-byte pieces in the limit, so the
    // pending bytes are sure to pass it.
    for (int sequence = 2; sequence < 2 + CurrentLogRecording::kMaxMessageBytes / 249 + 2; sequence++) {
        chunks.append({sequence, 255, QByteArray(249, 'x')});
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("longer than any ULog message")));
    bool ok = true;
    // The unfinished message must not reach the file; just the header remains.
    QCOMPARE(_record(chunks, &ok), kHeader);
    QVERIFY(!ok);

    // A long message that does end is kept.
    const QByteArray longest = message('D', QByteArray(0xFFFF, 'l'));
    Chunks split{{1, 16, kHeader + longest.left(200)}};
    int sequence = 2;
    int at = 200;
    // The strict comparison leaves 1 to 249 bytes for the last chunk. Here the message has 65538
    // bytes, 262 full pieces follow the first 200, and 100 bytes remain, so the next message
    // starts at offset 100.
    for (; at + 249 < longest.size(); at += 249, sequence++) {
        split.append({sequence, 255, longest.mid(at, 249)});
    }
    split.append({sequence, int(longest.size() - at), longest.mid(at) + message('I', "after")});
    QCOMPARE(_record(split, &ok), kHeader + longest + message('I', "after"));
    QVERIFY(ok);
}

void MAVLinkLogManagerTest::recordAndUpload()
{
    ZvtTestHttpServer http;
    QVERIFY(http.listen());
    http.setRoute("/upload", ZvtTestHttpServer::Route{200, "OK", "{\"ok\":true}"});

    ZvtSimVehicle *sim = new ZvtSimVehicle();
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        *sim, {"--rate", "0", "--command", "2510=accepted", "--command", "2511=accepted"});
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->parameterManager()->parametersReady(), 60000);

    MAVLinkLogManager *manager = vehicle->mavlinkLogManager();
    QVERIFY(manager->canStartLog());
    manager->setEmailAddress(QStringLiteral("pilot@example.com"));
    manager->setUploadURL(http.base() + QStringLiteral("/upload"));
    manager->setEnableAutoUpload(true);
    // The recorded file has to stay on disk, since its size, its marker and its deletion are
    // checked further down.
    manager->setDeleteAfterUpload(false);
    manager->setFeedback(QString());

    manager->startLogging();
    QVERIFY(manager->logRunning());
    // The vehicle must have been sent a command before the first chunk is handed in.
    QTRY_VERIFY_WITH_TIMEOUT(!sim->received(QStringLiteral("COMMAND_LONG")).isEmpty(), 5000);
    const QByteArray body = message('I', "hello");
    emit vehicle->mavlinkLogData(vehicle, 255, 190, 1, 16, kHeader + body, false);

    // Set up before stopLogging(), because with automatic upload on, stopping is what leads to the
    // upload and its signal.
    QSignalSpy succeed(manager, &MAVLinkLogManager::succeed);
    manager->stopLogging();
    QVERIFY(!manager->logRunning());
    QVERIFY(succeed.wait(10000));

    QCOMPARE(http.count("/upload"), 1);
    const ZvtTestHttpServer::Request request = http.requests().last();
    QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data"));
    for (const char *part : {"name=\"email\"", "pilot@example.com", "name=\"type\"", "flightreport", "None Given",
                             "name=\"filearg\"; filename=\""}) {
        QVERIFY2(request.body.contains(part), part);
    }
    QVERIFY(request.body.contains(kHeader + body));

    QCOMPARE(manager->logFiles()->count() >= 1, true);
    // The list may hold other logs already, so the new one is taken from its end.
    auto *entry = qobject_cast<MAVLinkLogFiles *>(manager->logFiles()->get(manager->logFiles()->count() - 1));
    QVERIFY(entry->name().startsWith(QStringLiteral("001-")));
    QVERIFY(entry->uploaded());
    const QString logPath = manager->logDirectory() + QLatin1Char('/') + entry->name() + QStringLiteral(".ulg");
    QVERIFY(QFile::exists(MAVLinkLogManager::uploadedMarkerPath(logPath)));
    QCOMPARE(QFileInfo(logPath).size(), qint64(kHeader.size() + body.size()));

    // Without an e-mail address nothing is sent and the selection is dropped.
    manager->setEmailAddress(QString());
    entry->setSelected(true);
    manager->uploadLog();
    QVERIFY(!entry->selected());
    QVERIFY(!manager->uploading());

    manager->setUploadURL(QString());
    QCOMPARE(manager->uploadURL(), QString::fromLatin1(MAVLinkLogManager::kDefaultUploadURL));

    // deleteLog() works on the selection, which the refused upload has just cleared, so the entry
    // has to be selected again. The marker must go together with the log.
    entry->setSelected(true);
    manager->deleteLog();
    QVERIFY(!QFile::exists(logPath));
    QVERIFY(!QFile::exists(MAVLinkLogManager::uploadedMarkerPath(logPath)));
    QVERIFY(VehicleTest::closeSimVehicle(config, sim));
}

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// after it.
ZVT_VEHICLE_TEST_MAIN(MAVLinkLogManagerTest)
#include "MAVLinkLogManagerTest.moc"
