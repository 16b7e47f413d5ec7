// The parameter editor's reset with the vehicle-kept settings, against the simulated ArduPilot vehicle over UDP on
// 127.0.0.1 with its SD card in a directory: the card file (written and read with python3-cbor2) is cleared and
// saved first, then the reset reaches the vehicle and every parameter is read again; save errors, an unhealthy
// card and a vehicle without settings reset at once.
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "ParamsExt.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "SettingsCardFile.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Compared with the opcode byte of a MAVLink FTP payload to pick out the rename that puts a
// finished upload in place of the card file.
constexpr int kRename = 13;
// Newer than any copy the station keeps, so that the card written by the test is what a load takes.
const QString kCardTime = QStringLiteral("2099-01-01 00:00:00.000");

} // namespace

// The tests share one vehicle, one settings object and one card directory, and Qt Test runs the
// slots in the order they are declared. vehicleGoneWhileWaiting() therefore has to stay last: it
// closes the vehicle, and init() skips whatever would follow.
class ParamsExtTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void clearedAndSavedBeforeReset_data();
    void clearedAndSavedBeforeReset();
    void saveErrorResetsAnyway_data();
    void saveErrorResetsAnyway();
    void unhealthyCardResetsAtOnce();
    void withoutSettingsResetsAtOnce();
    void answerFromAnotherSenderIgnored();
    void vehicleGoneWhileWaiting();

private:
    // The cast is unchecked and holds only while the application object of the process is a
    // ZvtTestApplication.
    ZvtTestApplication *_app() const { return static_cast<ZvtTestApplication *>(QCoreApplication::instance()); }
    // Plain concatenation: the path of a QTemporaryDir has no trailing slash, so cardPath has to
    // begin with one for the file to lie inside the directory.
    QString _cardFile() const { return _root.path() + SettingsCardFile::cardPath; }
    /// Writes the card with this vehicle object and loads it.
    void _loadDocument(const QByteArray &entry);
    // Read from the file in the served directory and not through _settings, so it shows what
    // really reached the card.
    QJsonObject _cardEntry() const;
    /// The record's running number of the first frame the vehicle received at or after index `from` that
    /// matches; -1 when none did.
    qint64 _frameAfter(int from, const QString &name, const std::function<bool(const ZvtSimVehicle::Message &)> &match) const;
    // Taken before an action and passed on as `from`, so that frames of the connection or of
    // earlier tests are not counted.
    int _recordSize() const { return _sim->receivedCount(); }
    /// The reset command (MAV_CMD_PREFLIGHT_STORAGE 2, -1) at or after index from.
    qint64 _resetCommandAfter(int from) const;
    qint64 _autoconfigWriteAfter(int from) const;
    qint64 _refreshAfter(int from) const;
    qint64 _cardCreateAfter(int from) const;
    bool _waitIdle() const;

    // Also the FTP root of the simulated vehicle, so the test and the vehicle work on the same
    // card file.
    QTemporaryDir _root;
    std::unique_ptr<RemoteSettingsManager> _manager;
    std::unique_ptr<ParamsExt> _ext;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Null once the vehicle has been closed; init() uses that as its sign to skip.
    Vehicle *_vehicle = nullptr;
    QString _serial;
    // Obtained from _manager, so it is set to null before the manager is dropped and fetched again
    // from the new one.
    Mrv::RemoteSettings *_settings = nullptr;
};

void ParamsExtTest::initTestCase()
{
    QVERIFY(_root.isValid());
    QVERIFY(SettingsCardFile::available());
    _sim = new ZvtSimVehicle();
    // SYS_AUTOCONFIG starts at 0, so the later write of 2 is a real change that stands out in the
    // record.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--rate", "0", "--ftp-root", _root.path(),
                                                     "--param", "SYS_AUTOCONFIG=0:INT32"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000)));
    // The key of this vehicle's entry in the card document: _loadDocument() writes under it and
    // _cardEntry() looks it up.
    _serial = _vehicle->sn();
    QVERIFY(!_serial.isEmpty());
    _manager = std::make_unique<RemoteSettingsManager>();
    _settings = _manager->getRemoteSettings(_vehicle);
    QVERIFY(_settings);
    // The first load has to end before init() starts its own, otherwise the completion seen there
    // could belong to this one.
    QVERIFY(QTest::qWaitFor([this] { return _settings->isLoaded() && !_settings->loading(); }, ZvtTest::scaledMs(30000)));
    _ext = std::make_unique<ParamsExt>();
    QVERIFY(_ext->initialize());
}

void ParamsExtTest::cleanupTestCase()
{
    // Torn down from the user to the used: the extension first, then the borrowed settings pointer
    // and its manager, and the vehicle's link last.
    _ext.reset();
    _settings = nullptr;
    _manager.reset();
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void ParamsExtTest::init()
{
    if (!_vehicle) {
        QSKIP("the vehicle has gone");
    }
    // Names no faults, so that those injected by the previous test do not disturb the load below.
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    QVERIFY(SettingsCardFile::clearLocalCopies());
    // Some tests compare the complete list of banners, so messages left by an earlier test would
    // fail them.
    _app()->clearBannerMessages();
    _loadDocument(R"({"GimbalSerialSettings":[{"Port":2}],"Battery":{"kind":3}})");
    QCOMPARE(_settings->healthy(), Mrv::RemoteSettings::Healthy);
}

// Splices the time stamp into the entry as text. `{"A":1}` loses its opening brace through mid(1)
// and becomes `{"<serial>":{"lastUpdateTime":"2099-...","A":1}}`: its own closing brace ends the
// inner object and the added one the outer. An entry of `{}` is refused because it would leave a
// comma before the brace.
void ParamsExtTest::_loadDocument(const QByteArray &entry)
{
    QVERIFY(entry.startsWith('{') && entry.size() > 2);
    const QByteArray card = "{\"" + _serial.toUtf8() + "\":{\"lastUpdateTime\":\"" + kCardTime.toUtf8() + "\"," + entry.mid(1) + "}";
    QVERIFY(SettingsCardFile::write(_cardFile(), card));
    // The spy exists before the load starts, so a completion signalled early is not missed.
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(_settings->load());
    QVERIFY(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000)));
    QCOMPARE(loaded.at(0).at(0).toInt(), 0);
    // Shows that the settings now hold the content of the card and not an earlier state without
    // this key.
    QVERIFY(_settings->vehicleSettings().contains("Battery"));
}

// The time stamp is dropped so that a cleared entry compares equal to an empty object. An entry
// that is absent altogether also comes out empty.
QJsonObject ParamsExtTest::_cardEntry() const
{
    QJsonObject entry = SettingsCardFile::read(_cardFile()).value(_serial).toObject();
    entry.remove(QStringLiteral("lastUpdateTime"));
    return entry;
}

// The sync comes before the record is read, because a -1 means something only once the frames
// already sent have arrived. The result is the frame's running number and not its index, so two
// results can be compared to tell which frame came first.
qint64 ParamsExtTest::_frameAfter(int from, const QString &name,
                                  const std::function<bool(const ZvtSimVehicle::Message &)> &match) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    const QList<ZvtSimVehicle::Message> &record = _sim->received();
    for (int i = from; i < record.size(); i++) {
        if (record.at(i).name == name && match(record.at(i))) {
            return record.at(i).n;
        }
    }
    return -1;
}

// The parameters are compared exactly, which works because 2 and -1 have exact floating-point
// forms. Other storage commands with different parameters do not match.
qint64 ParamsExtTest::_resetCommandAfter(int from) const
{
    return _frameAfter(from, QStringLiteral("COMMAND_LONG"), [](const ZvtSimVehicle::Message &m) {
        return int(m.number(QStringLiteral("command"))) == MAV_CMD_PREFLIGHT_STORAGE && m.number(QStringLiteral("param1")) == 2
               && m.number(QStringLiteral("param2")) == -1;
    });
}

// Both the name and the value must match, so a write of SYS_AUTOCONFIG with another value is not
// taken for the reset.
qint64 ParamsExtTest::_autoconfigWriteAfter(int from) const
{
    return _frameAfter(from, QStringLiteral("PARAM_SET"), [](const ZvtSimVehicle::Message &m) {
        return m.text(QStringLiteral("param_id")) == QStringLiteral("SYS_AUTOCONFIG") && m.number(QStringLiteral("param_value")) == 2;
    });
}

// Accepts a list request without looking at its fields; the one sent while connecting is kept out
// by `from` alone.
qint64 ParamsExtTest::_refreshAfter(int from) const
{
    return _frameAfter(from, QStringLiteral("PARAM_REQUEST_LIST"), [](const ZvtSimVehicle::Message &) { return true; });
}

// An FTP payload has a 12-byte header with the opcode in byte 3 and the data length in byte 4. The
// data of a rename is the old path, a zero byte and the new path, so requiring the zero directly
// before cardPath matches the card only as the destination. The length is read as quint8 because a
// value above 127 could turn negative as a char, and mid() would then take the whole rest.
qint64 ParamsExtTest::_cardCreateAfter(int from) const
{
    return _frameAfter(from, QStringLiteral("FILE_TRANSFER_PROTOCOL"), [](const ZvtSimVehicle::Message &m) {
        QByteArray payload;
        // The record holds the payload as a JSON array of numbers, which is turned back into bytes
        // here.
        for (const QJsonValue &value : m.fields.value(QStringLiteral("payload")).toArray()) {
            payload.append(char(value.toInt()));
        }
        // The card file is replaced when the complete upload beside it is renamed over it.
        return payload.size() >= 12 && quint8(payload[3]) == kRename
               && payload.mid(12, quint8(payload[4])).contains(QByteArray(1, '\0') + SettingsCardFile::cardPath.toUtf8());
    });
}

// Waits for both sides, since the extension's wait and the save of the settings are separate
// states. False means that 30 scaled seconds passed first.
bool ParamsExtTest::_waitIdle() const
{
    return QTest::qWaitFor([this] { return !_ext->isWaiting(_vehicle) && !_settings->saving(); }, ZvtTest::scaledMs(30000));
}

void ParamsExtTest::clearedAndSavedBeforeReset_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("to defaults") << int(ParamsExt::ResetAllToDefault);
    QTest::newRow("to the vehicle's configuration") << int(ParamsExt::ResetAllToVehicleConfig);
    QTest::newRow("none") << int(ParamsExt::NoneResetParam);
}

void ParamsExtTest::clearedAndSavedBeforeReset()
{
    QFETCH(int, type);
    const int from = _recordSize();
    QSignalSpy refreshed(_settings, &Mrv::RemoteSettings::refreshed);
    // True means that the reset is put off until the save has ended. False is returned when it is
    // sent at once, as in the tests without a usable card, and also when a reset is already
    // waiting.
    QVERIFY(_ext->resetParams(_vehicle, type));
    QVERIFY(_ext->isWaiting(_vehicle));
    // One reset per vehicle at a time.
    QVERIFY(!_ext->resetParams(_vehicle, ParamsExt::ResetAllToDefault));
    QVERIFY(_waitIdle());

    QCOMPARE(_cardEntry(), QJsonObject());
    // Exactly one refresh, with the clear as its reason: the refused second call must not have
    // cleared again.
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.at(0).at(0).value<Mrv::RemoteSettings::RefreshReason>(), Mrv::RemoteSettings::RefreshOnClear);
    QVERIFY(_app()->bannerMessages().isEmpty());

    const qint64 saved = _cardCreateAfter(from);
    QVERIFY(saved >= 0);
    switch (type) {
    case ParamsExt::ResetAllToDefault: {
        // Only the refresh is waited for. It is expected after the reset command, so once it is in
        // the record the command must be there too. With the save at 120, a reset at 131 and a
        // refresh at 132 pass, while a reset at 110 fails.
        QTRY_VERIFY_WITH_TIMEOUT(_refreshAfter(from) >= 0, ZvtTest::scaledMs(10000));
        const qint64 reset = _resetCommandAfter(from);
        QVERIFY2(reset > saved, qPrintable(QStringLiteral("reset %1, save %2").arg(reset).arg(saved)));
        QVERIFY(_refreshAfter(from) > reset);
        QCOMPARE(_autoconfigWriteAfter(from), -1);
        break;
    }
    case ParamsExt::ResetAllToVehicleConfig: {
        // Both frames are waited for because no order between them is required; only the write has
        // to come after the save.
        QTRY_VERIFY_WITH_TIMEOUT(_autoconfigWriteAfter(from) >= 0 && _refreshAfter(from) >= 0, ZvtTest::scaledMs(10000));
        QVERIFY(_autoconfigWriteAfter(from) > saved);
        QCOMPARE(_resetCommandAfter(from), -1);
        break;
    }
    default:
        // With this type the settings are still cleared and saved, but nothing is sent to the
        // parameters.
        QCOMPARE(_resetCommandAfter(from), -1);
        QCOMPARE(_autoconfigWriteAfter(from), -1);
        QCOMPARE(_refreshAfter(from), -1);
        break;
    }
}

void ParamsExtTest::saveErrorResetsAnyway_data()
{
    QTest::addColumn<QString>("fault");
    // The card answers the upload with an error; its health stays as the last load saw it.
    QTest::newRow("file refused") << QStringLiteral("nak=9");
    // Both rows expect the same outcome, so the error code makes no difference to the reset.
    QTest::newRow("card failure") << QStringLiteral("nak=1");
}

void ParamsExtTest::saveErrorResetsAnyway()
{
    QFETCH(QString, fault);
    // Injected after the load in init(), so the settings are still healthy and the save is really
    // attempted. The row's text replaces %1, giving `{"faults":{"create":"nak=9"}}`.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"create":"%1"}})").arg(fault)));
    const int from = _recordSize();
    QSignalSpy refreshed(_settings, &Mrv::RemoteSettings::refreshed);
    // Has to be announced before the message is logged; the test also fails if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^could not save remote settings: ")));
    QVERIFY(_ext->resetParams(_vehicle, ParamsExt::ResetAllToDefault));
    QVERIFY(_waitIdle());
    QTRY_VERIFY_WITH_TIMEOUT(_resetCommandAfter(from) >= 0 && _refreshAfter(from) >= 0, ZvtTest::scaledMs(10000));
    // A failed save must not be announced as a clear.
    QCOMPARE(refreshed.size(), 0);
    QCOMPARE(_settings->healthy(), Mrv::RemoteSettings::Healthy);
    QCOMPARE(_app()->bannerMessages(),
             QStringList{QStringLiteral("Drone [1]: Parameter configuration: Failed to clear SD card configuration, please try again later!")});
    // The card keeps its settings.
    QVERIFY(_cardEntry().contains(QStringLiteral("Battery")));
}

void ParamsExtTest::unhealthyCardResetsAtOnce()
{
    // A load that finds the card failing leaves the settings unhealthy: the save is refused at once.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"open":"nak=1"}})")));
    QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(_settings->load());
    QVERIFY(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000)));
    QCOMPARE(_settings->healthy(), Mrv::RemoteSettings::Unhealthy);
    const int from = _recordSize();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("数据保存失败")));
    // False although the reset is sent: the result tells only whether it was postponed. The checks
    // below find the command in the record.
    QVERIFY(!_ext->resetParams(_vehicle, ParamsExt::ResetAllToDefault));
    QVERIFY(!_ext->isWaiting(_vehicle));
    QTRY_VERIFY_WITH_TIMEOUT(_resetCommandAfter(from) >= 0 && _refreshAfter(from) >= 0, ZvtTest::scaledMs(10000));
    QCOMPARE(_cardCreateAfter(from), -1);
    // Unlike a failed upload, a save refused beforehand raises no banner.
    QVERIFY(_app()->bannerMessages().isEmpty());
}

void ParamsExtTest::withoutSettingsResetsAtOnce()
{
    // Dropping the manager leaves the vehicle without settings, so the borrowed pointer is given
    // up first.
    _settings = nullptr;
    _manager.reset();
    const int from = _recordSize();
    QVERIFY(!_ext->resetParams(_vehicle, ParamsExt::ResetAllToDefault));
    QVERIFY(!_ext->isWaiting(_vehicle));
    QTRY_VERIFY_WITH_TIMEOUT(_resetCommandAfter(from) >= 0 && _refreshAfter(from) >= 0, ZvtTest::scaledMs(10000));
    QCOMPARE(_cardCreateAfter(from), -1);
    // The card keeps its settings.
    QVERIFY(_cardEntry().contains(QStringLiteral("Battery")));

    // init() of the next test loads through _settings, so the manager and the settings are built
    // again and their first load is awaited.
    _manager = std::make_unique<RemoteSettingsManager>();
    _settings = _manager->getRemoteSettings(_vehicle);
    QVERIFY(QTest::qWaitFor([this] { return _settings->isLoaded() && !_settings->loading(); }, ZvtTest::scaledMs(30000)));
}

void ParamsExtTest::answerFromAnotherSenderIgnored()
{
    const int from = _recordSize();
    // Reports success, which would release a waiting reset, but neither call is a signal of the
    // vehicle's settings: this one is direct and the next goes through the event loop.
    _ext->onSaveCompleted(0);
    QMetaObject::invokeMethod(_ext.get(), "onSaveCompleted", Qt::QueuedConnection, Q_ARG(int, 0));
    // Delivers the queued call; without it the checks would run before the slot.
    QCoreApplication::processEvents();
    QCOMPARE(_resetCommandAfter(from), -1);
    QCOMPARE(_refreshAfter(from), -1);
}

void ParamsExtTest::vehicleGoneWhileWaiting()
{
    // The card never answers the upload: the reset waits until the vehicle goes.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"create":"never"}})")));
    QVERIFY(_ext->resetParams(_vehicle, ParamsExt::ResetAllToDefault));
    QVERIFY(_ext->isWaiting(_vehicle));
    // Kept only as a key for isWaiting() and not to be dereferenced, since the vehicle is closed
    // before it is used.
    Vehicle *gone = _vehicle;
    _vehicle = nullptr;
    _settings = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QVERIFY(!_ext->isWaiting(gone));
}

ZVT_VEHICLE_TEST_MAIN(ParamsExtTest)
#include "ParamsExtTest.moc"
