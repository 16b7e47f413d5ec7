#include "AirframeSettings.h"
#include "AirframeSettingsManager.h"
#include "AirframeSettingsStatus.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace AirframeSettingsStatus;

namespace {

// Newer than any copy the station keeps, so that a card written by the test is what a load takes.
const QByteArray kCardTime = "2099-01-01 00:00:00.000";
// The time since boot the tests give the vehicle.
constexpr qint64 kUpTimeMs = 600000;
const QString kSaveFailed = QStringLiteral("Vehicle [1]: Frame: Save Failed – Check SD/TF Card");

const QString kCategory = QStringLiteral("gcs.plugins.airframesettings: ");

QStringList airframeWarnings(const ZvtTest::MessageLog &log)
{
    return ZvtTest::matching(log.warnings(), kCategory);
}

ZvtTestApplication *testApp()
{
    return static_cast<ZvtTestApplication *>(QCoreApplication::instance());
}

} // namespace

// The per-vehicle airframe settings on the simulated ArduPilot vehicle: the reboot mark in the settings file on the
// vehicle's card (written and read with python3-cbor2), its clearing once the vehicle has rebooted, the QuadPlane's
// Q_MAV_TYPE with the reboot hold, and settings that are missing, unreadable or cannot be saved.
class AirframeSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void frameChangeStoresMark();
    void rebootCheck_data();
    void rebootCheck();
    void rebootedVehicleClearsMark();
    void changeDuringCheck();
    void sameStatusSavedOnce();
    void badDocuments_data();
    void badDocuments();
    void saveFailureBanner();
    void quadPlaneMavType_data();
    void quadPlaneMavType();
    void noCard();
    void noRemoteSettings();

private:
    bool _connect(const QStringList &options);
    void _disconnect();
    QString _cardFile() const { return _root.path() + SettingsCardFile::cardPath; }
    /// The card holds this vehicle object (JSON text; empty: nothing but its time); the settings are read again
    /// and the vehicle's airframe settings made anew, as on the next connection. With upTimeMs, the settings are
    /// made first and told the time since a boot at vehicleBootMs (since the epoch) before the card is read, as
    /// SYSTEM_TIME streams on a real link.
    AirframeSettings *_restart(const QByteArray &entry, qint64 vehicleBootMs = 0);
    /// The vehicle's airframe settings made anew, their recheck (while the time since boot or the settings are
    /// not known yet) at the short interval.
    AirframeSettings *_addVehicle();
    QJsonObject _cardEntry() const;
    /// The vehicle has been up kUpTimeMs from now, and has said so; the boot time it gives.
    qint64 _tellTime(AirframeSettings *settings);
    bool _waitSaved(int count) const;
    Fact *_param(const QString &name) const { return _vehicle->parameterManager()->getParameter(-1, name); }
    bool _set(const QString &name, const QVariant &value);
    bool _waitParamSet(const QString &name, int value, qsizetype from) const;

    QTemporaryDir _root;
    std::unique_ptr<RemoteSettingsManager> _remoteManager;
    std::unique_ptr<RebootManager> _rebootManager;
    std::unique_ptr<AirframeSettingsManager> _manager;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    QStringList _options;
    Vehicle *_vehicle = nullptr;
    QString _serial;
    Mrv::RemoteSettings *_settings = nullptr;
    std::unique_ptr<QSignalSpy> _saved;
};

void AirframeSettingsTest::initTestCase()
{
    QVERIFY(_root.isValid());
    QVERIFY(SettingsCardFile::available());
    _remoteManager = std::make_unique<RemoteSettingsManager>();
    _remoteManager->_onAppInitialized();
    _rebootManager = std::make_unique<RebootManager>();
    _rebootManager->_onAppInitialized();
    _manager = std::make_unique<AirframeSettingsManager>();
    QCOMPARE(AirframeSettingsManager::instance(), _manager.get());
    _manager->_onAppInitialized();
}

void AirframeSettingsTest::cleanupTestCase()
{
    _disconnect();
    _manager.reset();
    _rebootManager.reset();
    _remoteManager.reset();
}

void AirframeSettingsTest::init()
{
    testApp()->clearBannerMessages();
    testApp()->clearAppMessages();
    QVERIFY(SettingsCardFile::clearLocalCopies());
}

bool AirframeSettingsTest::_connect(const QStringList &options)
{
    if (_sim && options == _options) {
        return _sim->command(QStringLiteral("ftp-reset {}"));
    }
    _disconnect();
    _options = options;
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--autopilot", "ardupilot", "--rate", "0", "--ftp-root",
                                                                _root.path()} + options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    if (!_vehicle || !QTest::qWaitFor([this] { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(30000))) {
        return false;
    }
    _serial = _vehicle->sn();
    _settings = _remoteManager->getRemoteSettings(_vehicle);
    if (!_settings || _serial.isEmpty()) {
        return false;
    }
    _saved = std::make_unique<QSignalSpy>(_settings, &Mrv::RemoteSettings::saveCompleted);
    // The first load, unasked, from the card as it stands (or failed for good).
    return QTest::qWaitFor([this] {
        return !_settings->loading() && (_settings->isLoaded() || _settings->healthy() == Mrv::RemoteSettings::Unhealthy);
    }, ZvtTest::scaledMs(30000)) && _manager->airframeSettings(_vehicle);
}

void AirframeSettingsTest::_disconnect()
{
    _saved.reset();
    _settings = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    _vehicle = nullptr;
    _options.clear();
}

AirframeSettings *AirframeSettingsTest::_restart(const QByteArray &entry, qint64 vehicleBootMs)
{
    _manager->_onVehicleRemoved(_vehicle);
    // A save of the case before may still be on its way to the card: it would land on the new card file.
    if (!QTest::qWaitFor([this] { return !_settings->saving(); }, ZvtTest::scaledMs(30000))) {
        return nullptr;
    }
    const auto loadCard = [this](const QByteArray &object) {
        // As text, so that the numbers reach the card as written.
        QByteArray card = "{\"" + _serial.toUtf8() + "\":{\"lastUpdateTime\":\"" + kCardTime + "\"";
        card += object.isEmpty() ? QByteArray("}}") : "," + object.mid(1) + "}";
        if (!SettingsCardFile::write(_cardFile(), card)) {
            return false;
        }
        QSignalSpy loaded(_settings, &Mrv::RemoteSettings::loadCompleted);
        (void)_settings->load();
        return QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, ZvtTest::scaledMs(30000));
    };
    if (vehicleBootMs > 0) {
        // A new connection: nothing read yet when the vehicle comes and its time streams in.
        if (!loadCard({})) {
            return nullptr;
        }
        AirframeSettings *settings = _addVehicle();
        const qint64 upTimeMs = QDateTime::currentMSecsSinceEpoch() - vehicleBootMs;
        if (!settings || !_sim->command(QStringLiteral("time-since-boot %1").arg(upTimeMs))
            || !QTest::qWaitFor([settings, upTimeMs] { return settings->timeSinceBootMs() >= upTimeMs; }, ZvtTest::scaledMs(5000))) {
            return nullptr;
        }
    }
    if (!loadCard(entry)) {
        return nullptr;
    }
    _saved->clear();
    return vehicleBootMs == 0 ? _addVehicle() : _manager->airframeSettings(_vehicle);
}

AirframeSettings *AirframeSettingsTest::_addVehicle()
{
    // The recheck takes its interval when the settings are made. No other timer runs during the call.
    const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _manager->_onVehicleAdded(_vehicle);
    return _manager->airframeSettings(_vehicle);
}

QJsonObject AirframeSettingsTest::_cardEntry() const
{
    return SettingsCardFile::read(_cardFile()).value(_serial).toObject();
}

qint64 AirframeSettingsTest::_tellTime(AirframeSettings *settings)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    if (!_sim->command(QStringLiteral("time-since-boot %1").arg(kUpTimeMs))) {
        return 0;
    }
    if (!QTest::qWaitFor([settings] { return settings->timeSinceBootMs() >= kUpTimeMs; }, ZvtTest::scaledMs(5000))) {
        return 0;
    }
    return before - kUpTimeMs;
}

bool AirframeSettingsTest::_waitSaved(int count) const
{
    return QTest::qWaitFor([this, count] { return _saved->size() >= count && !_settings->saving(); },
                           ZvtTest::scaledMs(30000));
}

bool AirframeSettingsTest::_set(const QString &name, const QVariant &value)
{
    const qsizetype from = _sim->events().size();
    _param(name)->setRawValue(value);
    return _waitParamSet(name, value.toInt(), from);
}

bool AirframeSettingsTest::_waitParamSet(const QString &name, int value, qsizetype from) const
{
    return QTest::qWaitFor([this, name, value, from] {
        for (const QJsonObject &event : _sim->events().mid(from)) {
            if (event.value("event").toString() == QLatin1String("param-set") && event.value("name").toString() == name
                && event.value("value").toInt() == value) {
                return true;
            }
        }
        return false;
    }, ZvtTest::scaledMs(5000));
}

void AirframeSettingsTest::frameChangeStoresMark()
{
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    AirframeSettings *settings = _restart({});
    QVERIFY(settings);
    // Nothing stored: nothing to check.
    QCOMPARE(settings->settingsStatus(), 0);
    QVERIFY(settings->checkRebootFinished());
    QCOMPARE(settings->rebootTipMsg(), QStringLiteral("After modifying the frame, the drone needs to be restarted!"));
    const qint64 boot = _tellTime(settings);
    QVERIFY(boot > 0);

    QSignalSpy changed(settings, &AirframeSettings::settingsStatusChanged);
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 2));
    QCOMPARE(settings->settingsStatus(), int(RebootTipStatusBitMask));
    QCOMPARE(changed.count(), 1);
    QVERIFY(_waitSaved(1));
    QCOMPARE(_saved->at(0).at(1).toInt(), 0);
    const QJsonObject group = _cardEntry().value("AirframeSettings").toObject();
    QCOMPARE(group.value("SettingsStatus").toInt(), 1);
    QVERIFY2(qAbs(qint64(group.value("SettingsTimeMs").toDouble()) - boot) < 1000,
             qPrintable(QString::number(qint64(group.value("SettingsTimeMs").toDouble()) - boot)));
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 1));
}

void AirframeSettingsTest::rebootCheck_data()
{
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("timeFirst");
    for (const bool timeFirst : {false, true}) {
        // The station's real order: SYSTEM_TIME streams long before the card is read.
        const char *order = timeFirst ? ", time known before the card" : "";
        QTest::addRow("5000 ms away: rebooted%s", order) << qint64(5000) << 0 << timeFirst;
        QTest::addRow("5000 ms later: rebooted%s", order) << qint64(-5000) << 0 << timeFirst;
        QTest::addRow("1500 ms away: still due%s", order) << qint64(1500) << 1 << timeFirst;
        QTest::addRow("the same boot%s", order) << qint64(0) << 1 << timeFirst;
    }
}

void AirframeSettingsTest::rebootCheck()
{
    QFETCH(qint64, shift);
    QFETCH(int, status);
    QFETCH(bool, timeFirst);
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    // The boot the mark names, from the time since boot the vehicle will give.
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 boot = start - kUpTimeMs - shift;
    const QByteArray entry = QStringLiteral(R"({"AirframeSettings": {"SettingsStatus": 1, "SettingsTimeMs": %1}, "Gimbal": {"port": 2}})")
                                 .arg(boot)
                                 .toUtf8();
    if (timeFirst) {
        AirframeSettings *settings = _restart(entry, start - kUpTimeMs);
        QVERIFY(settings);
        QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), VehicleTest::protocolDeadline(2000));
        QCOMPARE(settings->settingsStatus(), status);
        QVERIFY(_waitSaved(1));
        const QJsonObject group = _cardEntry().value("AirframeSettings").toObject();
        QCOMPARE(group.value("SettingsStatus").toInt(), status);
        if (status != 0) {
            // Still due: the card keeps the boot of the frame change.
            QCOMPARE(qint64(group.value("SettingsTimeMs").toDouble()), boot);
        }
        return;
    }
    AirframeSettings *settings = _restart(entry);
    QVERIFY(settings);
    // The time since boot is not known yet: the mark is read and kept, with its own boot time.
    QCOMPARE(settings->settingsStatus(), 1);
    QVERIFY(!settings->checkRebootFinished());
    QVERIFY(_waitSaved(1));
    QCOMPARE(qint64(_cardEntry().value("AirframeSettings").toObject().value("SettingsTimeMs").toDouble()), boot);

    // Up kUpTimeMs at the start, however long the restart took: the boots are exactly the shift apart.
    const qint64 upTime = kUpTimeMs + QDateTime::currentMSecsSinceEpoch() - start;
    QVERIFY(_sim->command(QStringLiteral("time-since-boot %1").arg(upTime)));
    QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), VehicleTest::protocolDeadline(2000));
    QCOMPARE(settings->settingsStatus(), status);
    if (status == 0) {
        QVERIFY(_waitSaved(2));
        const QJsonObject entry = _cardEntry();
        QCOMPARE(entry.value("AirframeSettings").toObject().value("SettingsStatus").toInt(), 0);
        QCOMPARE(entry.value("Gimbal").toObject().value("port").toInt(), 2);
    } else {
        // The reminder shows.
        QVERIFY(settings->settingsStatus() & RebootTipStatusBitMask);
        QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
        QCOMPARE(_saved->size(), 1);
    }
}

void AirframeSettingsTest::rebootedVehicleClearsMark()
{
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    AirframeSettings *settings = _restart({});
    QVERIFY(settings);
    QVERIFY(_tellTime(settings) > 0);
    QVERIFY(_set(QStringLiteral("FRAME_TYPE"), 0));
    QVERIFY(_waitSaved(1));
    QCOMPARE(_cardEntry().value("AirframeSettings").toObject().value("SettingsStatus").toInt(), 1);

    // The vehicle reboots: its time since boot starts again. On the next connection the mark goes.
    QVERIFY(_sim->reboot());
    QVERIFY(_sim->waitForEvent(QStringLiteral("boot"), ZvtTest::scaledMs(10000), int(_sim->events().size()) - 1));
    _manager->_onVehicleRemoved(_vehicle);
    _saved->clear();
    settings = _addVehicle();
    QCOMPARE(settings->settingsStatus(), 1);
    QVERIFY(_sim->command(QStringLiteral("system-time")));
    QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), VehicleTest::protocolDeadline(2000));
    QCOMPARE(settings->settingsStatus(), 0);
    QVERIFY(_waitSaved(2));
    QCOMPARE(_cardEntry().value("AirframeSettings").toObject().value("SettingsStatus").toInt(), 0);
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(15000)));
    _param(QStringLiteral("FRAME_TYPE"))->setRawValue(1);
}

void AirframeSettingsTest::changeDuringCheck()
{
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    // A mark of a boot long gone, not checked yet.
    const qint64 old = QDateTime::currentMSecsSinceEpoch() - kUpTimeMs - 60000;
    AirframeSettings *settings = _restart(
        QStringLiteral(R"({"AirframeSettings": {"SettingsStatus": 1, "SettingsTimeMs": %1}})").arg(old).toUtf8());
    QVERIFY(settings);
    QVERIFY(!settings->checkRebootFinished());
    QVERIFY(_waitSaved(1));
    QVERIFY(_set(QStringLiteral("FRAME_TYPE"), 3));
    // Only remembered while the check runs.
    QCOMPARE(settings->settingsStatus(), 1);
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QCOMPARE(_saved->size(), 1);

    // The check ends with the mark, saved again (with the boot time of now) although the status is the same.
    const qint64 boot = _tellTime(settings);
    QVERIFY(boot > 0);
    QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), VehicleTest::protocolDeadline(2000));
    QCOMPARE(settings->settingsStatus(), 1);
    QVERIFY(_waitSaved(2));
    const QJsonObject group = _cardEntry().value("AirframeSettings").toObject();
    QCOMPARE(group.value("SettingsStatus").toInt(), 1);
    QVERIFY(qAbs(qint64(group.value("SettingsTimeMs").toDouble()) - boot) < 1000);
    QVERIFY(_set(QStringLiteral("FRAME_TYPE"), 1));
}

void AirframeSettingsTest::sameStatusSavedOnce()
{
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    AirframeSettings *settings = _restart({});
    QVERIFY(settings);
    QSignalSpy changed(settings, &AirframeSettings::settingsStatusChanged);
    settings->setSettingsStatus(FWToVtolStatusBitMask);
    settings->setSettingsStatus(FWToVtolStatusBitMask);
    QCOMPARE(changed.count(), 1);
    QVERIFY(_waitSaved(1));
    QVERIFY(VehicleTest::syncFromSimVehicle(*_sim, _vehicle));
    QVERIFY(!_settings->saving());
    QCOMPARE(_saved->size(), 1);
    // Without a time since boot the mark has no boot time yet; it follows once the vehicle tells it.
    QVERIFY(!_cardEntry().value("AirframeSettings").toObject().contains("SettingsTimeMs"));
    const qint64 boot = _tellTime(settings);
    QVERIFY(_waitSaved(2));
    const QJsonObject group = _cardEntry().value("AirframeSettings").toObject();
    QCOMPARE(group.value("SettingsStatus").toInt(), 2);
    QVERIFY(qAbs(qint64(group.value("SettingsTimeMs").toDouble()) - boot) < 1000);
}

void AirframeSettingsTest::badDocuments_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("warned");
    QTest::newRow("status a string") << QByteArray(R"({"SettingsStatus": "1", "SettingsTimeMs": 5})") << 0 << true;
    QTest::newRow("status negative") << QByteArray(R"({"SettingsStatus": -1})") << 0 << true;
    QTest::newRow("status huge") << QByteArray(R"({"SettingsStatus": 1e300})") << 0 << true;
    QTest::newRow("status an array") << QByteArray(R"({"SettingsStatus": [1]})") << 0 << true;
    QTest::newRow("group a number") << QByteArray("5") << 0 << true;
    QTest::newRow("group a string") << QByteArray(R"("AirframeSettings")") << 0 << true;
    QTest::newRow("time a string") << QByteArray(R"({"SettingsStatus": 2, "SettingsTimeMs": "now"})") << 2 << true;
    // Read as the Part allows: a boolean and a floating value.
    QTest::newRow("status true") << QByteArray(R"({"SettingsStatus": true})") << 1 << false;
    QTest::newRow("status a fraction") << QByteArray(R"({"SettingsStatus": 2.75})") << 2 << false;
}

void AirframeSettingsTest::badDocuments()
{
    QFETCH(QByteArray, group);
    QFETCH(int, status);
    QFETCH(bool, warned);
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    ZvtTest::MessageLog log;
    AirframeSettings *settings = _restart(R"({"Gimbal": {"port": 3}, "AirframeSettings": )" + group + "}");
    QVERIFY(settings);
    QCOMPARE(settings->settingsStatus(), status);
    QCOMPARE(!airframeWarnings(log).isEmpty(), warned);
    if (!(status & RebootTipStatusBitMask)) {
        QVERIFY(settings->checkRebootFinished());
    } else {
        QVERIFY(_tellTime(settings) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), VehicleTest::protocolDeadline(2000));
    }
    // A frame change writes its group and leaves the rest.
    QVERIFY(_tellTime(settings) > 0);
    QVERIFY(_set(QStringLiteral("FRAME_TYPE"), 0));
    // The written status has its bit set and the boot time told; a stored -1 (odd as it is) is not one written,
    // nor a status the settings stored before the vehicle told its time.
    QVERIFY(QTest::qWaitFor([this] {
        const QJsonObject stored = _cardEntry().value("AirframeSettings").toObject();
        const int status = stored.value("SettingsStatus").toInt();
        return status > 0 && (status & 1) && stored.value("SettingsTimeMs").isDouble();
    }, ZvtTest::scaledMs(30000)));
    const QJsonObject entry = _cardEntry();
    QCOMPARE(entry.value("Gimbal").toObject().value("port").toInt(), 3);
    QVERIFY(entry.value("AirframeSettings").toObject().value("SettingsTimeMs").isDouble());
    QVERIFY(_set(QStringLiteral("FRAME_TYPE"), 1));
}

void AirframeSettingsTest::saveFailureBanner()
{
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--param", "FRAME_TYPE=1:INT8"}));
    AirframeSettings *settings = _restart({});
    QVERIFY(settings);
    QVERIFY(_tellTime(settings) > 0);
    // The card takes no file.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults": {"create": "nak=1", "openwo": "nak=1"}})")));
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 2));
    QCOMPARE(settings->settingsStatus(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(testApp()->bannerMessages().contains(kSaveFailed), ZvtTest::scaledMs(30000));
    QVERIFY(_waitSaved(1));
    QVERIFY(_saved->at(0).at(1).toInt() != 0);
    // The mark stays in memory: the reminder shows all the same.
    QCOMPARE(settings->settingsStatus(), 1);
    QVERIFY(settings->checkRebootFinished());
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 1));
}

void AirframeSettingsTest::quadPlaneMavType_data()
{
    QTest::addColumn<int>("frameClass");
    QTest::addColumn<int>("tilt");
    QTest::addColumn<int>("mavType");
    QTest::newRow("quad") << 1 << 0 << 20;
    QTest::newRow("tilt-rotor") << 1 << 1 << 21;
    QTest::newRow("dual") << 10 << 0 << 19;
}

void AirframeSettingsTest::quadPlaneMavType()
{
    QFETCH(int, frameClass);
    QFETCH(int, tilt);
    QFETCH(int, mavType);
    // A plane that is no QuadPlane yet: no Q_ frame parameters.
    QVERIFY(_connect({"--type", "fixedwing", "--param", "Q_ENABLE=0:INT8"}));
    AirframeSettings *settings = _restart({});
    QVERIFY(settings);
    Rebooter *rebooter = _rebootManager->getRebooter(_vehicle);
    QVERIFY(rebooter);
    QVERIFY(rebooter->enabled());

    // Made a QuadPlane: until its parameters are there, reboots are held off.
    QVERIFY(_set(QStringLiteral("Q_ENABLE"), 1));
    QVERIFY(settings->settingsStatus() & MavTypeNoFinishedStatusBitMask);
    QVERIFY(settings->holdsReboot());
    QVERIFY(!rebooter->enabled());
    QVERIFY(!rebooter->reboot());
    QCOMPARE(testApp()->appMessageTexts(),
             QStringList{"A settings operation is currently in progress. Restart is not allowed. Please try again later."});
    // The hold goes with the object that took it.
    _manager->_onVehicleRemoved(_vehicle);
    QVERIFY(rebooter->enabled());
    _manager->_onVehicleAdded(_vehicle);
    settings = _manager->airframeSettings(_vehicle);
    // The stored bit 8 takes the hold again.
    QVERIFY(settings->settingsStatus() & MavTypeNoFinishedStatusBitMask);
    QVERIFY(!rebooter->enabled());

    // The parameters appear, as after the reboot: Q_MAV_TYPE is set and the hold goes.
    const qsizetype from = _sim->events().size();
    QVERIFY(_sim->command(QStringLiteral("param-add Q_FRAME_CLASS %1 INT8").arg(frameClass)));
    QVERIFY(_sim->command(QStringLiteral("param-add Q_TILT_ENABLE %1 INT8").arg(tilt)));
    QVERIFY(settings->holdsReboot());
    QVERIFY(_sim->command(QStringLiteral("param-add Q_MAV_TYPE 0 INT8")));
    QVERIFY(_waitParamSet(QStringLiteral("Q_MAV_TYPE"), mavType, from));
    QVERIFY(!(settings->settingsStatus() & MavTypeNoFinishedStatusBitMask));
    QVERIFY(!settings->holdsReboot());
    QVERIFY(rebooter->enabled());

    // No QuadPlane again: Q_MAV_TYPE goes back to 0.
    const qsizetype back = _sim->events().size();
    QVERIFY(_set(QStringLiteral("Q_ENABLE"), 0));
    QVERIFY(_waitParamSet(QStringLiteral("Q_MAV_TYPE"), 0, back));
    QVERIFY(rebooter->enabled());
    // The next row starts from a plane without the parameters.
    _disconnect();
}

void AirframeSettingsTest::noCard()
{
    // The settings' retries of the failing reads and writes, with the vehicle connected under it.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // Every file operation fails: the settings are never read.
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8", "--ftp-fault", "open=nak=1",
                      "--ftp-fault", "create=nak=1", "--ftp-fault", "openwo=nak=1", "--ftp-fault", "list=nak=1"}));
    AirframeSettings *settings = _manager->airframeSettings(_vehicle);
    QVERIFY(settings);
    // Nothing stored counts as nothing to check: the reminder works from memory.
    QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), ZvtTest::scaledMs(30000));
    QCOMPARE(settings->settingsStatus(), 0);
    QVERIFY(_tellTime(settings) > 0);
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 2));
    QCOMPARE(settings->settingsStatus(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(testApp()->bannerMessages().contains(kSaveFailed), ZvtTest::scaledMs(30000));
    _disconnect();
}

void AirframeSettingsTest::noRemoteSettings()
{
    QVERIFY(_connect({"--type", "quadrotor", "--param", "FRAME_CLASS=1:INT8"}));
    _manager->_onVehicleRemoved(_vehicle);
    _saved.reset();
    _settings = nullptr;
    _remoteManager.reset();
    ZvtTest::MessageLog log;
    AirframeSettings settings(_vehicle);
    QVERIFY(airframeWarnings(log).contains(kCategory + QStringLiteral("Error: RemoteSettings is nullptr.")));
    QVERIFY(settings.checkRebootFinished());
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 3));
    QCOMPARE(settings.settingsStatus(), 1);
    QVERIFY(airframeWarnings(log).contains(kCategory + QStringLiteral("save failed. sd card is not ready.")));
    _remoteManager = std::make_unique<RemoteSettingsManager>();
    QVERIFY(_set(QStringLiteral("FRAME_CLASS"), 1));
    _disconnect();
}

ZVT_VEHICLE_TEST_MAIN(AirframeSettingsTest)

#include "AirframeSettingsTest.moc"
