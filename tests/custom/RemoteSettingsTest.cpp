// The vehicle-kept settings against the simulated vehicle's MAVLink FTP server over UDP on 127.0.0.1: card files
// written and read with python3-cbor2, the station's local copy in its SQLite file, what the station asked for
// read from the vehicle's record.
#include "BadInputRunner.h"
#include "FTPManager.h"
#include "LocalSettings.h"
#include "MultiVehicleManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtFileEvents.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// Appended to the served root, this gives the local file behind the path the station asks for over
// FTP.
const QString kCardPath = SettingsCardFile::cardPath;
// MAVLink FTP opcodes, compared with byte 3 of the payload in _cardRequests.
constexpr int kOpenFileRO = 4;
constexpr int kCreateFile = 6;
constexpr int kRename = 13;

// A CBOR map {"x": text} of exactly size bytes (at least 8).
QByteArray cardOfSize(int size)
{
    // The header takes eight bytes: one for the map, two for the key "x", one for the text type
    // and four for its big-endian length. A size of 262145 therefore gives a text of 262137
    // characters; a size below 8 would make the length negative.
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian(quint32(size - 8), length.data());
    return QByteArray::fromHex("a161787a") + length + QByteArray(size - 8, 'x');
}

} // namespace

// The manager and the served directory last for the whole run, while the simulated vehicle, link,
// vehicle pointer and serial are those of the current case. init() empties the card and the
// station's local copies, so the cases don't depend on each other's data. Most cases connect first
// and write the card afterwards, because its entry is keyed by the serial that _connect finds out.
class RemoteSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void arduPilotLoadsUnasked();
    void px4LoadsOnlyWhenAsked();
    void fileNotFoundGivesEmptyEntry();
    void legacyFileMovedUnderSerial();
    void timeoutsRetried();
    void failFourTimesUnhealthy();
    void savesWhileBusyOneUpload();
    void savesAroundProbeReachCard();
    void unansweredProbeKeepsSaves();
    void unansweredUploadRunsTheQueue();
    void newerLocalCopyUploaded();
    void badCardFileToldAndReplacedBySave_data();
    void badCardFileToldAndReplacedBySave();
    void oversizedDownloadRefusedUnread();
    void decodeCardBoundedBySize_data();
    void decodeCardBoundedBySize();
    void cutUploadKeepsCardFile();
    void lostRenameAnswerStillSaves();
    void twoVehiclesSaveTheirOwnDocuments();
    void unknownVehicleGetsNothing();
    void serviceKeysNeverLogged();

private:
    /// Starts the simulated vehicle serving the card directory and returns its vehicle, initial connection done.
    Vehicle *_connect(const QStringList &options);
    Mrv::RemoteSettings *_settings() const;
    QString _cardFile() const { return _root.path() + kCardPath; }
    /// Writes the card file as the CBOR of this JSON text (python3-cbor2).
    void _writeCard(const QByteArray &json);
    void _writeCardBytes(const QByteArray &bytes);
    /// The card file decoded by python3-cbor2, as JSON.
    QJsonObject _readCard() const;
    QByteArray _cardBytes() const;
    /// The FTP requests with this opcode for the card file (or a file beside it named after it), from component 1.
    int _cardRequests(int opcode) const;
    bool _waitLoaded(QSignalSpy &spy);

    // The path stays the same for the run, but init() deletes and recreates the directory before
    // each case and data row.
    QTemporaryDir _root;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // A child of the test object, which deletes it; the settings objects handed out by _settings()
    // are borrowed from it.
    RemoteSettingsManager *_manager = nullptr;
    // Key of the vehicle's entry both in the card document and in the local copy; valid after a
    // successful _connect.
    QString _serial;
};

void RemoteSettingsTest::initTestCase()
{
    QVERIFY(_root.isValid());
    QVERIFY(SettingsCardFile::available());
    // The comparison below shows that constructing the manager also makes it the instance the rest
    // of the program gets.
    _manager = new RemoteSettingsManager(this);
    QCOMPARE(RemoteSettingsManager::instance(), _manager);
    // Called by hand, once and before any case connects a vehicle, since no full station start-up
    // does it here.
    _manager->_onAppInitialized();
}

void RemoteSettingsTest::init()
{
    // This removes the directory itself along with its contents, so it has to be made again under
    // the same path before the FTP server can serve it.
    QDir(_root.path()).removeRecursively();
    QVERIFY(QDir().mkpath(_root.path()));
    // The station's copy starts empty in every case.
    QVERIFY(SettingsCardFile::clearLocalCopies());
}

void RemoteSettingsTest::cleanup()
{
    // Dropped first because closing the link ends the vehicle. Cleanup also runs after a case that
    // returned early, so cases need no closing code for this vehicle.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// Starts the vehicle with a clean option list plus the case's own options. Null means that the
// link, the vehicle, its initial connection or its serial did not come, and callers stop there.
Vehicle *RemoteSettingsTest::_connect(const QStringList &options)
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0", "--ftp-root", _root.path()} + options);
    if (!_config) {
        return nullptr;
    }
    _vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!_vehicle || !QTest::qWaitFor([this]() { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(60000))) {
        return nullptr;
    }
    // Read after the initial connection, as the serial is not known earlier. An empty one counts
    // as failure, since the card entries could not be addressed without it.
    _serial = _vehicle->sn();
    return _serial.isEmpty() ? nullptr : _vehicle;
}

Mrv::RemoteSettings *RemoteSettingsTest::_settings() const
{
    return _manager->getRemoteSettings(_vehicle);
}

void RemoteSettingsTest::_writeCard(const QByteArray &json)
{
    // A failing check returns from this helper alone: the case is marked as failed but runs on.
    // The same holds for _writeCardBytes.
    QVERIFY(SettingsCardFile::write(_cardFile(), json));
}

// Puts the bytes on the card unencoded, which allows content no encoder would produce. The file is
// closed when the function returns, so its full content is there for the next request.
void RemoteSettingsTest::_writeCardBytes(const QByteArray &bytes)
{
    QFile file(_cardFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray RemoteSettingsTest::_cardBytes() const
{
    QFile file(_cardFile());
    // A missing file and an empty one both give an empty array; a case that needs a real card
    // checks for that separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject RemoteSettingsTest::_readCard() const
{
    return SettingsCardFile::read(_cardFile());
}

// Synchronises first, so that requests already sent are in the vehicle's record when it is
// counted. A repeated request counts again, which the retry cases rely on.
int RemoteSettingsTest::_cardRequests(int opcode) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    int count = 0;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("FILE_TRANSFER_PROTOCOL"))) {
        QByteArray payload;
        for (const QJsonValue &value : m.fields.value(QStringLiteral("payload")).toArray()) {
            payload.append(char(value.toInt()));
        }
        // The FTP header takes 12 bytes, with the opcode at 3 and the data size at 4. A shorter
        // payload is skipped before it is indexed, and quint8 keeps byte values above 127 from
        // turning negative.
        if (payload.size() < 12 || quint8(payload[3]) != opcode || m.number(QStringLiteral("target_component")) != 1) {
            continue;
        }
        // The data is cut to its declared size, so leftover bytes behind it cannot match.
        // Comparing the beginning also catches a file whose name extends the card's, such as one
        // uploaded beside it before the rename.
        if (payload.mid(12, quint8(payload[4])).startsWith(kCardPath.toUtf8())) {
            count++;
        }
    }
    return count;
}

bool RemoteSettingsTest::_waitLoaded(QSignalSpy &spy)
{
    // Returns at once if the spy already holds a signal, unlike QSignalSpy::wait, which needs a
    // new one. Callers that load twice must therefore clear the spy in between, or they would read
    // the earlier result.
    return QTest::qWaitFor([&spy]() { return !spy.isEmpty(); }, ZvtTest::scaledMs(30000));
}

void RemoteSettingsTest::arduPilotLoadsUnasked()
{
    // The serial is known only once connected: the card is written while the vehicle loads its parameters.
    QSignalSpy added(_manager, &RemoteSettingsManager::remoteSettingsAdded);
    QVERIFY(_connect({"--autopilot", "ardupilot", "--ftp-fault", "open=nak=10"}));
    QCOMPARE(added.size(), 1);
    Mrv::RemoteSettings *settings = _settings();
    QVERIFY(settings);
    // The unasked load may have ended before this spy exists, so its end is seen through
    // isLoaded() and not through the signal.
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    // The first load found no file (the fault); the vehicle's card now has one, read on the next load.
    QVERIFY(QTest::qWaitFor([settings]() { return settings->isLoaded(); }, ZvtTest::scaledMs(30000)));
    QVERIFY(_cardRequests(kOpenFileRO) >= 1);
    // Resetting with an empty object lifts the fault given at the start, so the next open finds
    // the file.
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 2}, "lastUpdateTime": "2026-01-01 00:00:00.000"}, "OTHER": {"k": 1}})")
                   .arg(_serial).toUtf8());
    loaded.clear();
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
    QCOMPARE(settings->vehicleSettings()["Gimbal"]["port"].get<int>(), 2);
    // Entries of other vehicles stay in the document; dropping them on load would erase them from
    // the card at the next save.
    QCOMPARE(settings->document()["OTHER"]["k"].get<int>(), 1);
    // The card was newer than the (empty) local copy: the station keeps it.
    const QJsonObject local = QJsonDocument::fromJson(LocalSettings::instance()->queryJson(_serial)).object();
    QCOMPARE(local.value("Gimbal").toObject().value("port").toInt(), 2);
    QCOMPARE(QString::fromUtf8(LocalSettings::instance()->queryLastUpdateTime(_serial)), QStringLiteral("2026-01-01 00:00:00.000"));
}

void RemoteSettingsTest::px4LoadsOnlyWhenAsked()
{
    // This card can be written before connecting because an empty map needs no serial.
    _writeCardBytes(QByteArray::fromHex("a0")); // an empty map
    QVERIFY(_connect({"--autopilot", "px4"}));
    Mrv::RemoteSettings *settings = _settings();
    QVERIFY(settings);
    // Gives an unasked load the chance to show itself; without it the checks below could pass
    // simply by being early.
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QVERIFY(!settings->loading());
    QVERIFY(!settings->isLoaded());
    QCOMPARE(_cardRequests(kOpenFileRO), 0);
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(settings->load());
    QVERIFY(settings->loading());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    QCOMPARE(_cardRequests(kOpenFileRO), 1);
}

void RemoteSettingsTest::fileNotFoundGivesEmptyEntry()
{
    QVERIFY(_connect({"--autopilot", "px4"}));
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QSignalSpy saved(settings, &Mrv::RemoteSettings::saveCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    // The "file not found" answer, code 10, is passed on to the listener, yet the load counts as
    // successful: a card without a file is a valid, empty start and not a fault.
    QCOMPARE(loaded.at(0).at(0).toInt(), 10);
    QVERIFY(settings->isLoaded());
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
    QVERIFY(settings->hasSettings());
    // The document is not quite empty: it already holds an empty object under the serial, so a
    // caller has an entry to fill.
    QCOMPARE(QString::fromStdString(settings->document().dump()), QStringLiteral("{\"%1\":{}}").arg(_serial));

    // Another user's upload on the shared FTP client is not taken for ours.
    QFile other(_root.path() + QStringLiteral("/../other-upload.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("other");
    other.close();
    // The settings share this FTP client, so its completion signal reaches them too. They must
    // tell their own transfer from this one, or saveCompleted would be emitted without a save.
    QSignalSpy uploaded(_vehicle->ftpManager(), &FTPManager::uploadComplete);
    QVERIFY(_vehicle->ftpManager()->upload(1, QStringLiteral("/other.txt"), other.fileName()));
    QVERIFY(uploaded.wait(ZvtTest::scaledMs(10000)));
    QVERIFY(saved.isEmpty());

    // A save now uploads the document, with its time, and the station keeps a copy.
    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy proxySaved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);
    // The nested braces make a JSON object: a list of pairs whose first part is a string becomes
    // {"cells": 6}, not an array.
    proxy.settings()["Battery"] = {{"cells", 6}};
    QVERIFY(proxy.save());
    QVERIFY(proxySaved.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(proxySaved.at(0).at(0).toInt(), 0);
    const QJsonObject card = _readCard();
    QCOMPARE(card.value(_serial).toObject().value("Battery").toObject().value("cells").toInt(), 6);
    const QString time = card.value(_serial).toObject().value("lastUpdateTime").toString();
    // 23 is the length of a time such as "2026-01-01 00:00:00.000". Card and local copy carry the
    // same text, so neither looks newer than the other at the next load.
    QCOMPARE(time.size(), 23);
    QCOMPARE(QString::fromUtf8(LocalSettings::instance()->queryLastUpdateTime(_serial)), time);
}

void RemoteSettingsTest::legacyFileMovedUnderSerial()
{
    // Groups lie at the top level with no serial around them, so this card too can be written
    // before connecting.
    _writeCard(QByteArrayLiteral(R"({"Gimbal": {"port": 3}, "Battery": {"cells": 4}})"));
    QVERIFY(_connect({"--autopilot", "px4"}));
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    // Just the serial's key remains: the groups were moved below it and not copied, as the old
    // top-level keys are gone.
    QCOMPARE(settings->document().size(), size_t(1));
    QCOMPARE(settings->vehicleSettings()["Gimbal"]["port"].get<int>(), 3);
    QCOMPARE(settings->vehicleSettings()["Battery"]["cells"].get<int>(), 4);
}

void RemoteSettingsTest::timeoutsRetried()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({"--autopilot", "px4", "--ftp-fault", "open=never"}));
    Mrv::RemoteSettings *settings = _settings();
    // A retry waits a second (at the tests' timer scale) after the time-out: it is started by a run-out of the
    // single-shot retry timer, counted here, not timed by the vehicle's receive times, which a loaded machine
    // bunches.
    const auto *retry = settings->findChild<QTimer *>(QStringLiteral("retryTimer"));
    QVERIFY(retry);
    QVERIFY(retry->isSingleShot());
    // The interval is compared after scaling, so this holds for the shortened scale the case runs
    // with and still pins the product's one second.
    QCOMPARE(retry->interval(), ZvtTimerScale::ms(1000));
    QSignalSpy ranOut(retry, &QTimer::timeout);
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    // Codes below zero stand for a transfer that got no answer, while refusals by the vehicle
    // arrive as their positive code, such as 1 or 10 in other cases.
    QVERIFY(loaded.at(0).at(0).toInt() < 0);
    // Silence says nothing about the card, so the health is not lowered; failFourTimesUnhealthy
    // shows the contrast, where the card does answer and refuses.
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
    QVERIFY(!settings->isLoaded());
    // One first request and three retries make four; after the last one the load gives up and the
    // timer stays stopped.
    QCOMPARE(_cardRequests(kOpenFileRO), 4);
    // The three requests after the first, one for each run-out.
    QCOMPARE(ranOut.count(), 3);
    QVERIFY(!retry->isActive());
}

void RemoteSettingsTest::failFourTimesUnhealthy()
{
    // At product length: each refusal must come before the transfer's own time-out, which would end that try
    // as unanswered instead (the retries between them take three seconds).
    _writeCard(QByteArrayLiteral("{}"));
    // Kept to show at the end that the refused save left the file byte for byte as it was.
    const QByteArray card = _cardBytes();
    QVERIFY(_connect({"--autopilot", "px4", "--ftp-fault", "open=nak=1"}));
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    // The vehicle's own code is reported after the fourth refusal, and four refusals in a row are
    // what marks the card as unhealthy.
    QCOMPARE(loaded.at(0).at(0).toInt(), 1);
    QCOMPARE(_cardRequests(kOpenFileRO), 4);
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Unhealthy);

    Mrv::RemoteSettingsProxy proxy(settings);
    QList<int> answers;
    bool returned = false;
    connect(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted, this, [&](int ecode) {
        // The refusal must be delivered while save() is still running; a caller that acts on the
        // signal thus has its answer by the time save() returns false.
        QVERIFY(!returned);
        answers << ecode;
    });
    // Has to be announced before the save. QtTest also fails the case if the warning does not
    // come, so this checks the message as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "SD卡故障！数据保存失败！");
    QVERIFY(!proxy.save());
    returned = true;
    QCOMPARE(answers, QList<int>{2});
    // The refusal happens in the station: no file creation is even tried on a card known to be
    // faulty.
    QCOMPARE(_cardRequests(kCreateFile), 0);
    QCOMPARE(_cardBytes(), card);
}

void RemoteSettingsTest::savesWhileBusyOneUpload()
{
    // At product length: only the dropped open may time out; a late answer to the upload's steps would run it again.
    // The first open goes unanswered, so the load lasts a retry: the saves meanwhile are queued.
    QVERIFY(_connect({"--autopilot", "px4", "--ftp-fault", "open=drop=1"}));
    // Airframe and OTHER are changed by nobody, so they show whether the queued changes are merged
    // into the card or replace it.
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 1}, "Airframe": {"kind": 1}, "lastUpdateTime": "2026-01-01 00:00:00.000"},
                                  "OTHER": {"k": 1}})").arg(_serial).toUtf8());
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QSignalSpy saved(settings, &Mrv::RemoteSettings::saveCompleted);
    Mrv::RemoteSettingsProxy first(settings);
    Mrv::RemoteSettingsProxy second(settings);
    QSignalSpy firstSaved(&first, &Mrv::RemoteSettingsProxy::saveCompleted);
    QSignalSpy secondSaved(&second, &Mrv::RemoteSettingsProxy::saveCompleted);
    // Started before the edits, so these are made on a document the card has not filled yet. What
    // the load brings in must not overwrite them.
    QVERIFY(settings->load());
    // Each user changes its own group while the card is still being read.
    first.settings()["Battery"] = {{"cells", 6}};
    QVERIFY(first.save());
    second.settings()["Gimbal"] = {{"port", 4}};
    QVERIFY(second.save());
    // The same user saves a second time before the first save went out; the later value, 8, is the
    // one that has to reach the card.
    first.settings()["Battery"]["cells"] = 8;
    QVERIFY(first.save());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    QVERIFY(QTest::qWaitFor([&]() { return !firstSaved.isEmpty() && !secondSaved.isEmpty(); }, ZvtTest::scaledMs(20000)));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    // Three saves end in a single upload. Counting after the synchronisation makes sure that a
    // second one would have been recorded.
    QCOMPARE(_cardRequests(kCreateFile), 1);
    QCOMPARE(saved.size(), 1);
    // The settings' own signal carries the save's id first and the result second, whereas the
    // proxy's carries the result alone; hence the different indexes in these cases.
    QCOMPARE(saved.at(0).at(0).toULongLong(), quint64(2));
    QCOMPARE(saved.at(0).at(1).toInt(), 0);
    // The first proxy saved twice but is answered once, as both saves are settled by the same
    // upload.
    QCOMPARE(firstSaved.size(), 1);
    QCOMPARE(secondSaved.size(), 1);

    // The card holds both changes over what it had, with a new time, and so does the station's copy.
    const QJsonObject card = _readCard();
    const QJsonObject entry = card.value(_serial).toObject();
    QCOMPARE(entry.value("Battery").toObject().value("cells").toInt(), 8);
    QCOMPARE(entry.value("Gimbal").toObject().value("port").toInt(), 4);
    QCOMPARE(entry.value("Airframe").toObject().value("kind").toInt(), 1);
    QCOMPARE(card.value("OTHER").toObject().value("k").toInt(), 1);
    const QString time = entry.value("lastUpdateTime").toString();
    // Comparing as text gives the order in time, because the format has fixed widths and runs from
    // year to millisecond.
    QVERIFY2(time > QStringLiteral("2026-01-01 00:00:00.000"), qPrintable(time));
    const QJsonObject local = QJsonDocument::fromJson(LocalSettings::instance()->queryJson(_serial)).object();
    QCOMPARE(local.value("Battery").toObject().value("cells").toInt(), 8);
    QCOMPARE(local.value("Gimbal").toObject().value("port").toInt(), 4);
    QCOMPARE(QString::fromUtf8(LocalSettings::instance()->queryLastUpdateTime(_serial)), time);
}

void RemoteSettingsTest::savesAroundProbeReachCard()
{
    QVERIFY(_connect({"--autopilot", "px4"}));
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 1}, "lastUpdateTime": "2026-01-01 00:00:00.000"}})").arg(_serial).toUtf8());
    Mrv::RemoteSettings *settings = _settings();
    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy checked(settings, &Mrv::RemoteSettings::checkCompleted);
    QSignalSpy saved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);

    // A save after a probe, before any load read the card.
    QVERIFY(settings->check());
    QVERIFY(QTest::qWaitFor([&]() { return !checked.isEmpty(); }, ZvtTest::scaledMs(20000)));
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
    proxy.settings()["Battery"] = {{"cells", 6}};
    QVERIFY(proxy.save());
    QVERIFY(saved.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(0).toInt(), 0);
    QJsonObject entry = _readCard().value(_serial).toObject();
    QCOMPARE(entry.value("Battery").toObject().value("cells").toInt(), 6);
    // The port was never loaded by this case, so its survival shows that the save took the card's
    // content into account instead of writing the new group alone.
    QCOMPARE(entry.value("Gimbal").toObject().value("port").toInt(), 1);

    // A save queued behind a running probe.
    saved.clear();
    checked.clear();
    QVERIFY(settings->check());
    // Makes sure that the probe is still under way, otherwise the save below would not be queued
    // and the case would repeat the first half.
    QVERIFY(settings->checking());
    proxy.settings()["Gimbal"] = {{"port", 5}};
    QVERIFY(proxy.save());
    QVERIFY(saved.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(0).toInt(), 0);
    // The queued save neither swallowed the probe's answer nor caused a second one.
    QCOMPARE(checked.size(), 1);
    entry = _readCard().value(_serial).toObject();
    QCOMPARE(entry.value("Battery").toObject().value("cells").toInt(), 6);
    QCOMPARE(entry.value("Gimbal").toObject().value("port").toInt(), 5);
    const QJsonObject local = QJsonDocument::fromJson(LocalSettings::instance()->queryJson(_serial)).object();
    QCOMPARE(local.value("Gimbal").toObject().value("port").toInt(), 5);
}

void RemoteSettingsTest::unansweredProbeKeepsSaves()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({"--autopilot", "px4"}));
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 1}, "lastUpdateTime": "2026-01-01 00:00:00.000"}})").arg(_serial).toUtf8());
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    // Loaded while the vehicle still answers, so the health is known to be good before the opens
    // go silent.
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);

    // Every open goes unanswered: the probe times out, the uploads still work.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults": {"open": "never"}})")));
    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy checked(settings, &Mrv::RemoteSettings::checkCompleted);
    QSignalSpy saved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);
    QVERIFY(settings->check());
    proxy.settings()["Battery"] = {{"cells", 6}};
    // Saved while the probe is waiting for an answer that never comes; the save must outlive the
    // probe's failure.
    QVERIFY(proxy.save());
    QVERIFY(QTest::qWaitFor([&]() { return !checked.isEmpty(); }, ZvtTest::scaledMs(60000)));
    QVERIFY(checked.at(0).at(0).toInt() < 0);
    QVERIFY(QTest::qWaitFor([&]() { return !saved.isEmpty(); }, ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(0).toInt(), 0);
    // The unanswered probe does not leave the card marked as unhealthy. If it did, the later save
    // below would be refused as in failFourTimesUnhealthy.
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
    QCOMPARE(_readCard().value(_serial).toObject().value("Battery").toObject().value("cells").toInt(), 6);

    // A later save is not refused as a card fault.
    saved.clear();
    proxy.settings()["Gimbal"] = {{"port", 5}};
    QVERIFY(proxy.save());
    QVERIFY(QTest::qWaitFor([&]() { return !saved.isEmpty(); }, ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(0).toInt(), 0);
    QCOMPARE(_readCard().value(_serial).toObject().value("Gimbal").toObject().value("port").toInt(), 5);
}

void RemoteSettingsTest::unansweredUploadRunsTheQueue()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    QVERIFY(_connect({"--autopilot", "px4"}));
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 1}, "lastUpdateTime": "2026-01-01 00:00:00.000"}})").arg(_serial).toUtf8());
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);

    // Every file creation goes unanswered: the upload gives up after its retries; reads still work.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults": {"create": "never"}})")));
    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy saved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);
    QSignalSpy checked(settings, &Mrv::RemoteSettings::checkCompleted);
    QList<Mrv::RemoteSettings::HealthyType> health;
    // Receiver of the connection below, declared after the list the lambda writes to. It is
    // destroyed first and so cuts the connection; the settings object outlives this function and
    // could otherwise write to a list that is gone.
    QObject watching;
    (void)connect(settings, &Mrv::RemoteSettings::healthyChanged, &watching, [&health, settings]() { health.append(settings->healthy()); });
    proxy.settings()["Battery"] = {{"cells", 6}};
    QVERIFY(proxy.save());
    // The probe and the load must be requested during the upload, so the case waits until the
    // upload has begun.
    QTRY_VERIFY(settings->saving());
    // A probe and a load wait behind it; the probe leaves the card's health unknown until it has run.
    loaded.clear();
    QVERIFY(settings->check());
    QVERIFY(settings->load());
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::UnknowType);
    // Just the end of the save matters here: the upload must finish, even unsuccessfully, for the
    // queue behind it to move.
    QVERIFY(QTest::qWaitFor([&]() { return !saved.isEmpty(); }, ZvtTest::scaledMs(60000)));
    QVERIFY(QTest::qWaitFor([&]() { return !checked.isEmpty(); }, ZvtTest::scaledMs(20000)));
    QCOMPARE(checked.at(0).at(0).toInt(), 0);
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
    // Healthy only once the probe answered.
    QCOMPARE(health.value(0), Mrv::RemoteSettings::UnknowType);
    QCOMPARE(health.value(1), Mrv::RemoteSettings::Healthy);
    // Exactly two changes: the failed upload and the queued load add none of their own.
    QCOMPARE(health.size(), 2);
}

void RemoteSettingsTest::newerLocalCopyUploaded()
{
    QVERIFY(_connect({"--autopilot", "px4"}));
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 1}, "lastUpdateTime": "2026-01-01 00:00:00.000"}, "OTHER": {"k": [1, 2]}})")
                   .arg(_serial).toUtf8());
    // Four years newer than the card's entry, so the load has to prefer the station's copy. In
    // arduPilotLoadsUnasked the card is the newer one and the copy goes the other way.
    LocalSettings::instance()->save(_serial, QByteArrayLiteral(R"({"Gimbal":{"port":9}})"), QStringLiteral("2030-01-01 00:00:00.000"));
    Mrv::RemoteSettings *settings = _settings();
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QSignalSpy saved(settings, &Mrv::RemoteSettings::saveCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    // Nobody asked for a save: the load itself starts this upload after finding the newer copy.
    QVERIFY(saved.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(1).toInt(), 0);
    const QJsonObject card = _readCard();
    QCOMPARE(card.value(_serial).toObject().value("Gimbal").toObject().value("port").toInt(), 9);
    // The copy keeps its own time on the way to the card. A fresh time would make old settings
    // look newly changed.
    QCOMPARE(card.value(_serial).toObject().value("lastUpdateTime").toString(), QStringLiteral("2030-01-01 00:00:00.000"));
    QCOMPARE(card.value("OTHER").toObject().value("k").toArray(), (QJsonArray{1, 2}));
}

// Two kinds of rows: raw bytes for content that is not a usable document at all, and JSON for
// well-formed content of the wrong shape, which needs the serial filled in.
void RemoteSettingsTest::badCardFileToldAndReplacedBySave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("json");  // CBOR of this JSON when bytes are empty; %1 is the serial
    QTest::newRow("damaged") << QByteArray::fromHex("ff00ff13") << QByteArray();
    // Five of seven bytes are kept, so the map announces more than the file holds.
    QTest::newRow("truncated") << QByteArray::fromHex("a2616101616202") .left(5) << QByteArray();
    QTest::newRow("tagged") << QByteArray::fromHex("c1a1616101") << QByteArray();
    QTest::newRow("two items") << QByteArray::fromHex("a0a0") << QByteArray();
    QTest::newRow("document not an object") << QByteArray() << QByteArray("[1, 2, 3]");
    QTest::newRow("entry not an object") << QByteArray() << QByteArray(R"({"%1": 5, "lastUpdateTime": 1})");
    QTest::newRow("time not a text") << QByteArray() << QByteArray(R"({"%1": {"lastUpdateTime": 5}})");
    // 200,000 nested one-element arrays: a decoder that recurses per level runs out of stack.
    QTest::newRow("nested too deep") << QByteArray(200000, char(0x81)) + QByteArray::fromHex("00") << QByteArray();
    QByteArray deepMap = QByteArray::fromHex("a1616b");
    // One map before the loop and 100 from it nest 101 levels, so the limit on depth is tried with
    // maps as well as with arrays.
    for (int i = 0; i < 100; i++) {
        deepMap += QByteArray::fromHex("a1616b");
    }
    QTest::newRow("maps nested too deep") << deepMap + QByteArray::fromHex("00") << QByteArray();
    // A well-formed document far larger than any settings: one text of 300 KB.
    QByteArray large = QByteArray::fromHex("a161787a") + QByteArray::fromHex("000493e0") + QByteArray(300000, 'x');
    QTest::newRow("too large") << large << QByteArray();
}

void RemoteSettingsTest::badCardFileToldAndReplacedBySave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, json);
    QVERIFY(_connect({"--autopilot", "px4"}));
    if (bytes.isEmpty()) {
        // The row without %1 passes through arg() unchanged; Qt merely prints a warning.
        _writeCard(QString::fromUtf8(json).arg(_serial).toUtf8());
    } else {
        _writeCardBytes(bytes);
    }
    const QByteArray card = _cardBytes();
    // Guards the comparisons below: if writing had failed, an empty array would later equal
    // another empty array.
    QVERIFY(!card.isEmpty());
    const QByteArray localJson = QByteArrayLiteral(R"({"Gimbal":{"port":7},"lastUpdateTime":"2030-01-01 00:00:00.000"})");
    // Newer than anything on the card. A load that took the unreadable card for an empty or older
    // one would upload this copy, which the count of zero creations below rules out.
    LocalSettings::instance()->save(_serial, localJson, QStringLiteral("2030-01-01 00:00:00.000"));
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    // Messages of earlier rows must not count towards the single one expected from this load.
    app->clearAppMessages();

    Mrv::RemoteSettings *settings = _settings();
    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QSignalSpy saved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);
    {
        // The load refuses the file, keeps the station running and tells the user; card and local copy stay.
        ZvtTest::BadInputRunner runner(QStringLiteral("remote-settings-card"), 30000);
        runner.begin(0, card);
        QVERIFY(settings->load());
        QVERIFY(_waitLoaded(loaded));
        const int ecode = loaded.at(0).at(0).toInt();
        // The end code must be exactly errorUnreadable; with any other code the runner is given
        // the text "load ended" and the code as the reason for failing.
        QVERIFY2(runner.end(false, ecode == Mrv::RemoteSettings::errorUnreadable ? QString() : QStringLiteral("load ended %1").arg(ecode)).isEmpty(),
                 qPrintable(QString::number(ecode)));
    }
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(_cardRequests(kCreateFile), 0);
    QCOMPARE(_cardBytes(), card);
    QCOMPARE(app->appMessageTexts().size(), 1);
    QVERIFY2(app->appMessageTexts().constFirst().contains(QStringLiteral("could not be read")), qPrintable(app->appMessageTexts().constFirst()));
    QCOMPARE(QString::fromUtf8(LocalSettings::instance()->queryLastUpdateTime(_serial)), QStringLiteral("2030-01-01 00:00:00.000"));

    // The next save replaces the file with the station's copy and the change.
    proxy.settings()["Battery"] = {{"cells", 3}};
    QVERIFY(proxy.save());
    QVERIFY(saved.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(0).toInt(), 0);
    const QJsonObject entry = _readCard().value(_serial).toObject();
    QCOMPARE(entry.value("Gimbal").toObject().value("port").toInt(), 7);
    QCOMPARE(entry.value("Battery").toObject().value("cells").toInt(), 3);
    const QJsonObject local = QJsonDocument::fromJson(LocalSettings::instance()->queryJson(_serial)).object();
    QCOMPARE(local.value("Gimbal").toObject().value("port").toInt(), 7);
    QCOMPARE(local.value("Battery").toObject().value("cells").toInt(), 3);
    // Both places carry the time of this save, so the next load finds them equally old and has
    // nothing to upload.
    QCOMPARE(entry.value("lastUpdateTime").toString(), QString::fromUtf8(LocalSettings::instance()->queryLastUpdateTime(_serial)));
}

void RemoteSettingsTest::oversizedDownloadRefusedUnread()
{
    QVERIFY(_connect({"--autopilot", "px4"}));
    Mrv::RemoteSettings *settings = _settings();
    // A read of a file leaves an access or a close of a file opened only to read.
    ZvtTest::FileEvents reads(Mrv::RemoteSettings::temporaryDirectory(), IN_ACCESS | IN_CLOSE_NOWRITE);
    QVERIFY(reads.valid());
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);

    // A card file of settings size is downloaded and read.
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 3}, "lastUpdateTime": "2026-01-01 00:00:00.000"}})").arg(_serial).toUtf8());
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    // The counter-check: reads of an accepted file are seen. Without it the zero further down
    // would prove nothing.
    QVERIFY(reads.take(settings->downloadFileName()) > 0);

    // One over the size of any settings is refused as it lies in the download folder, before a byte of it is read.
    _writeCardBytes(cardOfSize(Mrv::RemoteSettings::maxFileBytes + 1));
    app->clearAppMessages();
    loaded.clear();
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), int(Mrv::RemoteSettings::errorUnreadable));
    QCOMPARE(reads.take(settings->downloadFileName()), 0);
    QCOMPARE(app->appMessageTexts().size(), 1);
    // The user's message names the actual size and the limit, which decodeCardBoundedBySize
    // expects in the same wording from the decoder.
    QVERIFY2(app->appMessageTexts().constFirst().contains(QStringLiteral("(the file has 262145 bytes, more than 262144)")),
             qPrintable(app->appMessageTexts().constFirst()));
}

void RemoteSettingsTest::decodeCardBoundedBySize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason"); // empty: decoded
    // The bound is inclusive: 262144 bytes are decoded and one more is refused.
    QTest::newRow("at the bound") << 262144 << QString();
    QTest::newRow("one byte over") << 262145 << "the file has 262145 bytes, more than 262144";
    QTest::newRow("far over") << 1000000 << "the file has 1000000 bytes, more than 262144";
}

void RemoteSettingsTest::decodeCardBoundedBySize()
{
    // Bytes handed to the decoder, as the fuzz target does: a well-formed document over the bound is refused.
    QFETCH(int, size);
    QFETCH(QString, reason);
    nlohmann::json value;
    QString why;
    // The return value and the reason go together: success leaves the reason empty, and a refusal
    // fills it.
    QCOMPARE(Mrv::RemoteSettings::decodeCard(cardOfSize(size), value, why), reason.isEmpty());
    QCOMPARE(why, reason);
    if (reason.isEmpty()) {
        // At the bound the text has 262144 - 8 = 262136 characters, so the document was decoded in
        // full and not cut.
        QCOMPARE(value["x"].get<std::string>().size(), size_t(size - 8));
    }
}

void RemoteSettingsTest::cutUploadKeepsCardFile()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // A card whose rename keeps an existing target, as FAT cards do.
    QVERIFY(_connect({"--autopilot", "px4", "--ftp-fault", "rename=keep"}));
    // An FTP message carries at most 239 bytes of data, so 600 characters force the upload into
    // several pieces and a cut after the first leaves an incomplete file.
    const QString padding(600, QLatin1Char('p'));
    _writeCard(QStringLiteral(R"({"%1": {"Gimbal": {"port": 1}, "lastUpdateTime": "2026-01-01 00:00:00.000"}, "OTHER": {"k": "%2"}})")
                   .arg(_serial, padding).toUtf8());
    Mrv::RemoteSettings *settings = _settings();
    Mrv::RemoteSettingsProxy proxy(settings);
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QSignalSpy saved(&proxy, &Mrv::RemoteSettingsProxy::saveCompleted);
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    // Taken after the load and before the cut upload, as the state the card must still have
    // afterwards.
    const QByteArray card = _cardBytes();

    // The link goes after the first piece of every upload.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults": {"write": "cut=1", "rename": "keep"}})")));
    proxy.settings()["Battery"] = {{"cells", 6}};
    QVERIFY(proxy.save());
    QVERIFY(saved.wait(ZvtTest::scaledMs(60000)));
    QVERIFY(saved.at(0).at(0).toInt() != 0);
    // The incomplete upload did not touch the real file. Writing straight onto it would have left
    // a truncated card here.
    QCOMPARE(_cardBytes(), card);

    // The link is back: the card reads as before and the next save reaches it.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults": {"rename": "keep"}})")));
    loaded.clear();
    QVERIFY(settings->load());
    QVERIFY(_waitLoaded(loaded));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    // The station's copy may be newer than the card after the failed save, and then the load
    // starts an upload itself. It has to end before the spy is cleared, or its completion could be
    // taken for that of the next save.
    QVERIFY(QTest::qWaitFor([settings]() { return !settings->saving(); }, ZvtTest::scaledMs(20000)));
    saved.clear();
    proxy.settings()["Gimbal"] = {{"port", 2}};
    QVERIFY(proxy.save());
    QVERIFY(saved.wait(ZvtTest::scaledMs(20000)));
    QCOMPARE(saved.at(0).at(0).toInt(), 0);
    const QJsonObject written = _readCard();
    // The Battery group comes from the save that failed: the change was kept in the station and
    // reaches the card with the next successful upload.
    QCOMPARE(written.value(_serial).toObject().value("Battery").toObject().value("cells").toInt(), 6);
    QCOMPARE(written.value(_serial).toObject().value("Gimbal").toObject().value("port").toInt(), 2);
    QCOMPARE(written.value("OTHER").toObject().value("k").toString(), padding);
}

void RemoteSettingsTest::lostRenameAnswerStillSaves()
{
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The card moves the file but the answer is lost: the client's repeat finds nothing left to move.
    QVERIFY(_connect({"--autopilot", "ardupilot", "--ftp-fault", "rename=mute=1"}));
    Mrv::RemoteSettings *settings = _settings();
    QVERIFY(QTest::qWaitFor([settings]() { return settings->isLoaded(); }, ZvtTest::scaledMs(30000)));
    QSignalSpy saved(settings, &Mrv::RemoteSettings::saveCompleted);
    Mrv::RemoteSettingsProxy proxy(settings);
    proxy.settings()["Battery"] = {{"cells", 4}};
    QVERIFY(proxy.save());
    QVERIFY(QTest::qWaitFor([&saved]() { return !saved.isEmpty(); }, ZvtTest::scaledMs(30000)));
    QCOMPARE(saved.at(0).at(1).toInt(), 0);
    // At least the original request and one repeat, which proves that the answer really was lost.
    // The repeat is refused for lack of a source file, and the save must still end with code 0.
    QVERIFY(_cardRequests(kRename) >= 2);
    QCOMPARE(_readCard().value(_serial).toObject().value("Battery").toObject().value("cells").toInt(), 4);
    QCOMPARE(settings->healthy(), Mrv::RemoteSettings::Healthy);
}

void RemoteSettingsTest::twoVehiclesSaveTheirOwnDocuments()
{
    QVERIFY(_connect({"--autopilot", "px4"}));
    QTemporaryDir secondRoot;
    QVERIFY(secondRoot.isValid());
    ZvtSimVehicle *secondSim = new ZvtSimVehicle();
    SharedLinkConfigurationPtr secondConfig = VehicleTest::connectSimVehicle(
        *secondSim, {"--rate", "0", "--autopilot", "px4", "--sysid", "2", "--ftp-root", secondRoot.path()}, QStringLiteral("SecondSim"));
    // cleanup() knows the first vehicle alone, so the guard closes the second one on whichever
    // check the case returns. It runs before the directory declared above it is deleted.
    auto closeSecond = qScopeGuard([&]() { (void)VehicleTest::closeSimVehicle(secondConfig, secondSim, 2); });
    QVERIFY(secondConfig);
    Vehicle *secondVehicle = VehicleTest::waitForVehicle(2, ZvtTest::scaledMs(10000));
    QVERIFY(secondVehicle);
    QVERIFY(QTest::qWaitFor([&]() { return secondVehicle->isInitialConnectComplete() && !secondVehicle->sn().isEmpty(); },
                            ZvtTest::scaledMs(60000)));
    // A precondition: with equal serials the check for a foreign entry on the card would be
    // meaningless.
    QVERIFY(secondVehicle->sn() != _serial);

    // The three arrays share one index: 0 is the case's usual vehicle, 1 the second one.
    Mrv::RemoteSettings *settings[2] = {_settings(), _manager->getRemoteSettings(secondVehicle)};
    const QString cards[2] = {_cardFile(), secondRoot.path() + kCardPath};
    const QString serials[2] = {_serial, secondVehicle->sn()};
    for (Mrv::RemoteSettings *s : settings) {
        QSignalSpy loaded(s, &Mrv::RemoteSettings::loadCompleted);
        QVERIFY(s->load());
        QVERIFY(_waitLoaded(loaded));
    }
    // Saves of both vehicles started together, again and again: each card gets its own vehicle's document.
    for (int round = 1; round <= 10; round++) {
        QSignalSpy saved0(settings[0], &Mrv::RemoteSettings::saveCompleted);
        QSignalSpy saved1(settings[1], &Mrv::RemoteSettings::saveCompleted);
        // Both saves write their id here and the second overwrites the first; the value is not
        // used, as each result comes from its own spy.
        quint64 id = 0;
        for (int i = 0; i < 2; i++) {
            settings[i]->vehicleSettings()["Round"] = {{"n", round}, {"vehicle", i}};
        }
        // Both saves are started before the case waits for either, so the two uploads overlap and
        // anything shared between them, such as a temporary file, would show as a mixed-up card.
        QVERIFY(settings[0]->save(id));
        QVERIFY(settings[1]->save(id));
        QVERIFY(QTest::qWaitFor([&]() { return !saved0.isEmpty() && !saved1.isEmpty(); }, ZvtTest::scaledMs(20000)));
        QCOMPARE(saved0.at(0).at(1).toInt(), 0);
        QCOMPARE(saved1.at(0).at(1).toInt(), 0);
        for (int i = 0; i < 2; i++) {
            const QJsonObject card = SettingsCardFile::read(cards[i]);
            // For card 0 this looks for the serial of vehicle 1 and the other way round. The
            // vehicle number and the round checked next also catch a stale or swapped entry under
            // the right serial.
            QVERIFY2(!card.contains(serials[1 - i]), qPrintable(QStringLiteral("round %1, card %2").arg(round).arg(i)));
            QCOMPARE(card.value(serials[i]).toObject().value("Round").toObject().value("vehicle").toInt(), i);
            QCOMPARE(card.value(serials[i]).toObject().value("Round").toObject().value("n").toInt(), round);
        }
    }
}

void RemoteSettingsTest::unknownVehicleGetsNothing()
{
    QObject notAVehicle;
    // Earlier cases may have left settings objects behind, so the count is compared with its value
    // before the calls and not with zero.
    const int before = int(_manager->findChildren<Mrv::RemoteSettings *>().size());
    QVERIFY(!_manager->getRemoteSettings(nullptr));
    // The object behind this pointer is a plain QObject, so the manager may look the address up
    // but must not use it as a Vehicle.
    QVERIFY(!_manager->getRemoteSettings(reinterpret_cast<Vehicle *>(&notAVehicle)));
    QCOMPARE(int(_manager->findChildren<Mrv::RemoteSettings *>().size()), before);
}

void RemoteSettingsTest::serviceKeysNeverLogged()
{
    // The operation-management keys on the card reach the log of neither the card's document nor the local copy.
    const QByteArray appKey = "c0c3c63acef341b3b5ee9313985ffb8b";
    const QByteArray keyId = "5eed-1111-2222-3333-4444-5555";
    QVERIFY(_connect({"--autopilot", "px4"}));
    _writeCard(QStringLiteral(R"({"%1": {"UOMSettings": {"appKey": "%2", "keyId": "%3", "appId": "APP-9"},
                                          "lastUpdateTime": "2026-01-01 00:00:00.000"}})")
                   .arg(_serial, QString::fromLatin1(appKey), QString::fromLatin1(keyId))
                   .toUtf8());
    Mrv::RemoteSettings *settings = _settings();
    QVERIFY(settings);
    // Set up before the loads, as it has to collect what they write under this category.
    const ZvtTest::MessageLog log(QStringLiteral("gcs.plugins.remotesettingsmanager.remotesettings"));
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    // The first load keeps the card in the local copy, the second one logs both.
    for (int round = 0; round < 2; round++) {
        loaded.clear();
        QVERIFY(settings->load());
        QVERIFY(_waitLoaded(loaded));
        QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    }
    // Masking concerns the log alone: the settings in use and the local copy still hold the real
    // key, without which the service could not be used.
    QCOMPARE(QString::fromStdString(settings->vehicleSettings()["UOMSettings"]["appKey"].get<std::string>()),
             QString::fromLatin1(appKey));
    QVERIFY(LocalSettings::instance()->queryJson(_serial).contains(appKey));

    const QStringList lines = log.messages();
    const QString all = lines.join(QLatin1Char('\n'));
    // The expected lines must be present first, since a log that is empty would pass the search
    // for keys below. The appId is no secret and stays readable, so its presence shows that the
    // group itself was logged.
    QVERIFY2(all.contains(QStringLiteral("Origin remote settings")), qPrintable(all.left(2000)));
    QVERIFY2(all.contains(QStringLiteral("Local:")) && all.contains(QStringLiteral("APP-9")), qPrintable(all.left(2000)));
    QVERIFY(all.contains(QStringLiteral("\"appKey\":\"***\"")));
    // Parts of both keys are searched for as well, 12 characters from the start of one and 14 from
    // the middle of the other, so a key that is masked in part does not pass.
    for (const QByteArray &secret : {appKey, keyId, appKey.left(12), keyId.mid(5, 14)}) {
        QVERIFY2(!all.toUtf8().contains(secret), secret.constData());
    }
}

ZVT_VEHICLE_TEST_MAIN(RemoteSettingsTest)
#include "RemoteSettingsTest.moc"
