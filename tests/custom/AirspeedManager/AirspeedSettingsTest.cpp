// The airspeed plug-in's sensor kinds and per-vehicle settings against the simulated ArduPilot vehicle over UDP on
// 127.0.0.1, with the vehicle's settings file on its card (a real folder served by its FTP module, written and read
// with python3-cbor2): the kinds' parameter groups, what a connection finds stored, what a chosen kind writes and
// stores, the two switches, time-outs and the reboot hold. What the station sent is read from the vehicle's record.
#include "AirspeedManager.h"
#include "Fact.h"
#include "MrvAirspeed.h"
#include "MrvAirspeedSettings.h"
#include "MrvBasicAirspeed.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ParamSetLog.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScopedTimerScale.h"
#include "SettingsCardFile.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <optional>

namespace {

// The values all three Pavo kinds write, in the form NAME=value:TYPE; a vehicle started with them
// matches those kinds without any write. ARSPD_TYPE has to stay last, because the "tampered" row
// keeps the first four entries and appends its own ARSPD_TYPE.
const QStringList kPavoValues{"CAN_P1_DRIVER=1:INT8", "CAN_P2_DRIVER=1:INT8", "CAN_D1_PROTOCOL=1:INT8",
                              "CAN_D2_PROTOCOL=1:INT8", "ARSPD_TYPE=8:INT8"};
// The same five parameters at 0, so no kind matches at first and choosing a Pavo kind has to
// change each of them.
const QStringList kCanOff{"CAN_P1_DRIVER=0:INT8", "CAN_P2_DRIVER=0:INT8", "CAN_D1_PROTOCOL=0:INT8",
                          "CAN_D2_PROTOCOL=0:INT8", "ARSPD_TYPE=0:INT8"};
// The order counts: the list is compared with the names in the order the vehicle recorded them,
// which is the order of the entries in the Pavo kinds' group.
const QStringList kPavoSets{"CAN_P1_DRIVER", "CAN_P2_DRIVER", "CAN_D1_PROTOCOL", "CAN_D2_PROTOCOL", "ARSPD_TYPE"};
// Marks a row whose card must keep its exact bytes. It differs from "", which demands that no
// airspeed group is stored, and it is not the name of a kind.
const QString kUnchanged = QStringLiteral("unchanged");

} // namespace

// Qt Test runs init() and cleanup() around each data row, so each row gets its own vehicle and
// card, while the plug-in started in initTestCase() serves them all.
class AirspeedSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productValues();
    void kinds();
    void vehicleClasses_data();
    void vehicleClasses();
    void storedConfiguration_data();
    void storedConfiguration();
    void chosenKind_data();
    void chosenKind();
    void rebootHoldAndBusy();
    void kindTimeout();
    void switches_data();
    void switches();
    void saveFailure();

private:
    /// Writes the card (unless empty), starts the vehicle with these parameters and options and waits for its
    /// settings to settle; null when the vehicle gets none (settle false: returns them at once).
    MrvAirspeedSettings *_connect(const QStringList &parameters, const QByteArray &card, const QStringList &options = {},
                                  bool settle = true);
    // Undefined when the card holds no airspeed group; callers test for that rather than for an
    // empty object.
    QJsonValue _stored() const;
    // `from` is a position in the vehicle's record, taken earlier with receivedCount(); 0 covers
    // everything since the vehicle started.
    QStringList _sets(int from) const;
    double _lastSetValue(const QString &name) const;
    // Error and Timeout count as settled too, so a caller that waits on this still has to compare
    // setupState() with the outcome it expects.
    bool _settled(MrvAirspeedSettings *settings) const
    {
        return settings->setupState() != MrvAirspeedSettings::SetupStateRunning;
    }

    SimVehicleFixture _fx;
    // Set once in initTestCase() and used by every connection. The settings objects are its
    // children, so tests must not delete them.
    AirspeedManager *_plugin = nullptr;
};

void AirspeedSettingsTest::initTestCase()
{
    // A failure here keeps Qt Test from running any of the test functions, which all depend on the
    // card folder and the plug-in.
    QVERIFY(_fx.cardAvailable());
    _plugin = SimVehicleFixture::startPlugins<AirspeedManager>(this);
    QCOMPARE(AirspeedManager::instance(), _plugin);
    QCOMPARE(_plugin->pluginName(), QStringLiteral("AirspeedManager"));
    QCOMPARE(PluginsBase::defaultTypeName(_plugin->pluginName()), QStringLiteral("AirspeedManagerPlugin"));
}

void AirspeedSettingsTest::init()
{
    QVERIFY(_fx.reset());
}

void AirspeedSettingsTest::cleanup()
{
    // Qt Test calls this even when a check made the test return early, so a failed row does not
    // leave its vehicle to the next one.
    QVERIFY(_fx.close());
}

// Failure is reported as null because QVERIFY contains a plain return and cannot be used in a
// function that returns a value. Callers therefore put QVERIFY around the result before using it.
MrvAirspeedSettings *AirspeedSettingsTest::_connect(const QStringList &parameters, const QByteArray &card,
                                                    const QStringList &options, bool settle)
{
    const QStringList arguments = QStringList{"--type", "fixedwing"} + options + SimVehicleFixture::paramArguments(parameters);
    // The card comes before the connection, as the plug-in looks for the stored kind once the
    // vehicle is there. If writing fails, the || ends the step and no vehicle is started.
    if (!_fx.writeCard(card) || !_fx.connect(_fx.cardArguments(arguments), 60000)) {
        return nullptr;
    }
    MrvAirspeedSettings *settings = _plugin->getAirspeedSettings(_fx.vehicle);
    // The wait runs the event loop, which the parameter and file traffic needs to make progress.
    // With settle false the && skips it, and the returned settings may still be running.
    if (!settings || (settle && !QTest::qWaitFor([&]() { return _settled(settings); }, ZvtTest::scaledMs(30000)))) {
        return nullptr;
    }
    return settings;
}

QJsonValue AirspeedSettingsTest::_stored() const
{
    return SettingsCardFile::storedGroup(_fx.vehicle, _fx.cardFile(), QStringLiteral("airspeed"));
}

// Syncing with the vehicle first lets parameter sets that are still on their way reach the record
// before the names are read.
QStringList AirspeedSettingsTest::_sets(int from) const
{
    (void)VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle);
    return ParamSetLog::names(*_fx.sim, from);
}

// Reads what the vehicle received, not the station's own copy of the parameter. It does not sync
// itself, so call _sets() first, as chosenKind() and switches() do.
double AirspeedSettingsTest::_lastSetValue(const QString &name) const
{
    return ParamSetLog::lastValue(*_fx.sim, name);
}

void AirspeedSettingsTest::productValues()
{
    QCOMPARE(MrvAirspeedSettings::setupTimeoutMs, 20000);
    QCOMPARE(MrvAirspeedSettings::switchTimeoutMs, 10000);
    // These two keys fix the stored layout, {"airspeed": {"name": "Pavo2"}}. Changing either would
    // leave the kinds on cards already written unread.
    QCOMPARE(QString::fromLatin1(MrvAirspeedSettings::airspeedKey), QStringLiteral("airspeed"));
    QCOMPARE(QString::fromLatin1(MrvAirspeedSettings::nameKey), QStringLiteral("name"));
    QCOMPARE(_plugin->displayName(), QStringLiteral("空速计配置管理插件"));
    QCOMPARE(_plugin->description(), QStringLiteral("这是一个空速计配置管理插件"));
}

void AirspeedSettingsTest::kinds()
{
    // Starting with every value at 0 matters for the last loop: ARSPD_TYPE 0 fits none of the
    // kinds, which want 8, 1 or 3.
    MrvAirspeedSettings *settings = _connect(kCanOff, {});
    QVERIFY(settings);
    QCOMPARE(settings->parent(), _plugin);
    QCOMPARE(settings->vehicle(), _fx.vehicle);
    QmlObjectListModel *list = settings->airspeedList();
    QStringList names;
    QStringList images;
    QStringList groups;
    for (int i = 0; i < list->count(); i++) {
        auto *kind = qobject_cast<MrvBasicAirspeed *>(list->get(i));
        QVERIFY(kind);
        names << kind->name();
        // Section -1 is the part after the last slash, so a path ending in "/img/Pavo.png" gives
        // "Pavo.png".
        images << kind->image().section(QLatin1Char('/'), -1);
        // QML takes "qrc:/..." while QFile wants ":/...", so the first three characters are
        // dropped: "qrc:/a.png" becomes ":/a.png".
        QVERIFY2(QFile::exists(kind->image().mid(3)), qPrintable(kind->image()));
        QVERIFY(kind->settingsURL().isEmpty());
        // With no teardown group, leaving a kind undoes nothing. That is why chosenKind() expects
        // a change from Pavo to MS4525 to send ARSPD_TYPE alone.
        QVERIFY(!kind->teardownGroup());
        QCOMPARE(kind->setupGroup(), kind->parameterGroup());
        QVERIFY(kind->parameterGroup()->parameters().isEmpty());
        QStringList entries;
        for (MrvParameter *parameter : kind->parameterGroup()->postRefreshParameters()) {
            // The type is checked before the conversion, because toInt() would also turn a text
            // "8" or a double 8.0 into 8 and hide the difference.
            QCOMPARE(parameter->value().typeId(), QMetaType::Int);
            entries << QStringLiteral("%1=%2").arg(parameter->name()).arg(parameter->value().toInt());
        }
        groups << entries.join(QLatin1Char(','));
    }
    QCOMPARE(names, (QStringList{"Pavo2", "Pavo 2 NANO", "Pavo", "MS4525", "MS5525"}));
    QCOMPARE(images, (QStringList{"Pavo-2.png", "Pavo-2-Nano.png", "Pavo.png", "MS4525.png", "MS5525.png"}));
    const QString pavo = QStringLiteral("CAN_P1_DRIVER=1,CAN_P2_DRIVER=1,CAN_D1_PROTOCOL=1,CAN_D2_PROTOCOL=1,ARSPD_TYPE=8");
    // The three Pavo kinds have equal groups, so the vehicle's parameters cannot tell them apart;
    // only the stored name can decide which row is current.
    QCOMPARE(groups, (QStringList{pavo, pavo, pavo, "ARSPD_TYPE=1", "ARSPD_TYPE=3"}));
    // These files are found by path at run time. One left out of the resources would not stop the
    // build, so it is looked for here.
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/AirspeedManager/img/Loading.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/AirspeedManager/qml/AirspeedSettings.qml")));
    QVERIFY(QFile::exists(QStringLiteral(":/Plugins/AirspeedManager/qml/Loading.qml")));
    for (int i = 0; i < list->count(); i++) {
        QVERIFY(!qobject_cast<MrvAirspeed *>(list->get(i))->isMatch());
    }
}

void AirspeedSettingsTest::vehicleClasses_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("settings");
    QTest::newRow("ArduPilot plane") << QStringList{"--autopilot", "ardupilot", "--type", "fixedwing"} << true;
    // A QuadPlane reports itself as a fixed wing; Q_ENABLE=1 is what sets this row apart from the
    // plain plane.
    QTest::newRow("ArduPilot QuadPlane") << QStringList{"--autopilot", "ardupilot", "--type", "fixedwing", "--param",
                                                        "Q_ENABLE=1:INT8"}
                                         << true;
    QTest::newRow("ArduPilot VTOL type") << QStringList{"--autopilot", "ardupilot", "--type", "vtol"} << true;
    QTest::newRow("ArduPilot copter") << QStringList{"--autopilot", "ardupilot", "--type", "quadrotor"} << false;
    QTest::newRow("PX4 plane") << QStringList{"--autopilot", "px4", "--type", "fixedwing"} << false;
}

void AirspeedSettingsTest::vehicleClasses()
{
    QFETCH(QStringList, options);
    QFETCH(bool, settings);
    // _connect() is not used here: it returns null both for a failed connection and for a vehicle
    // without settings, and this test must tell the two apart. It also puts its own "--type
    // fixedwing" in front of the options.
    QVERIFY(_fx.connect(QStringList{"--rate", "0"} + options, 30000));
    QCOMPARE(_plugin->getAirspeedSettings(_fx.vehicle) != nullptr, settings);
    QVERIFY(!_plugin->getAirspeedSettings(nullptr));
}

void AirspeedSettingsTest::storedConfiguration_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("card"); // in the older layout (no serial level); empty: no file
    QTest::addColumn<QStringList>("options");
    // Position in the list that kinds() checks: 0 is Pavo2, 1 is Pavo 2 NANO, 4 is MS5525, and -1
    // means no current kind.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("banners");

    const QByteArray pavo2(R"({"airspeed": {"name": "Pavo2"}, "Gimbal": {"port": 2}})");
    QTest::newRow("stored Pavo2, vehicle matches") << kPavoValues << pavo2 << QStringList() << 0 << QStringList();
    QTest::newRow("stored Pavo 2 NANO") << kPavoValues << QByteArray(R"({"airspeed": {"name": "Pavo 2 NANO"}})")
                                        << QStringList() << 1 << QStringList();
    QTest::newRow("stored MS5525") << QStringList{"ARSPD_TYPE=3:INT8"} << QByteArray(R"({"airspeed": {"name": "MS5525"}})")
                                   << QStringList() << 4 << QStringList();
    // mid(0, 4) keeps the four CAN values at 1 and the appended entry replaces ARSPD_TYPE=8 by 1.
    // The stored name is a known kind, but its values no longer fit, so no row is current and the
    // banner names the stored kind.
    QTest::newRow("tampered: ARSPD_TYPE 1")
        << (QStringList(kPavoValues.mid(0, 4)) << "ARSPD_TYPE=1:INT8") << pavo2 << QStringList() << -1
        << QStringList{"Vehicle[1]: Airspeed configuration has been tampered, the last configured was [Pavo2]"};
    // The vehicle's values fit the Pavo kinds, yet an unknown name selects nothing. It also raises
    // no banner, unlike a known name whose values differ.
    QTest::newRow("name of no kind") << kPavoValues << QByteArray(R"({"airspeed": {"name": "Pavo3"}})") << QStringList()
                                     << -1 << QStringList();
    QTest::newRow("name in other letter case") << kPavoValues << QByteArray(R"({"airspeed": {"name": "PAVO2"}})")
                                               << QStringList() << -1 << QStringList();
    // Matching parameters alone do not select a kind: the values fit three of them here and the
    // index still stays -1.
    QTest::newRow("nothing stored") << kPavoValues << QByteArray() << QStringList() << -1 << QStringList();
    // Bad input: counts as nothing stored, with a warning.
    QTest::newRow("\"airspeed\" not an object") << kPavoValues << QByteArray(R"({"airspeed": "Pavo2"})")
                                                << QStringList() << -1 << QStringList();
    QTest::newRow("\"name\" not a text") << kPavoValues << QByteArray(R"({"airspeed": {"name": 2}})") << QStringList()
                                         << -1 << QStringList();
    QTest::newRow("\"name\" an array") << kPavoValues << QByteArray(R"({"airspeed": {"name": ["Pavo2"]}})")
                                       << QStringList() << -1 << QStringList();
    QTest::newRow("no card") << kPavoValues << QByteArray() << QStringList{"--ftp-fault", "open=nak=1"} << -1
                             << QStringList();
    // No serial number: the vehicle has no settings document, which must not hold the state.
    QTest::newRow("no settings for the vehicle") << kPavoValues << pavo2 << QStringList{"--no-autopilot-version"} << -1
                                                 << QStringList();
}

void AirspeedSettingsTest::storedConfiguration()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, card);
    QFETCH(QStringList, options);
    QFETCH(int, index);
    QFETCH(QStringList, banners);

    // The quotation mark in the row's tag is the switch: a new row with one in its tag is expected
    // to warn. ignoreMessage also fails the test if no such message comes. The pattern covers both
    // 'stored "airspeed" is not' and 'stored airspeed "name" is not'.
    if (QByteArray(QTest::currentDataTag()).contains("\"")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored (\"airspeed\"|airspeed \"name\") is not"));
    }
    // The failing card's reads are retried, and the missing version asked for again, after time-outs the vehicle
    // takes when it comes.
    std::optional<ScopedTimerScale> shorter;
    // The optional is declared outside the block so that the shorter scale lasts to the end of the
    // test; an object created inside the if would end at its closing brace, before the connection.
    if (!options.isEmpty()) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    MrvAirspeedSettings *settings = _connect(parameters, card, options);
    QVERIFY(settings);
    const QByteArray before = _fx.cardBytes();
    QCOMPARE(settings->currentIndex(), index);
    QCOMPARE(settings->setupState(), int(MrvAirspeedSettings::SetupStateNone));
    QVERIFY(!settings->rebootBlocked());
    QVERIFY(RebootManager::instance()->getRebooter(_fx.vehicle)->enabled());
    // Joined into one text so that a failure prints all banners, not just the first entry that
    // differs.
    QCOMPARE(_fx.app()->bannerMessages().join(QStringLiteral(" | ")), banners.join(QStringLiteral(" | ")));
    // Counted from the start of the record: connecting must send no parameter set at all, not even
    // to repair the values in the "tampered" row.
    QCOMPARE(_sets(0), QStringList());
    // Reading changes nothing on the card.
    QCOMPARE(_fx.cardBytes(), before);
}

void AirspeedSettingsTest::chosenKind_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("indexAfter");
    QTest::addColumn<QString>("storedName"); // "" for none stored, kUnchanged for the card as it was

    // All five values differ from the kind's, so five sets go out. The Gimbal group is there to
    // show that saving keeps what belongs to others.
    QTest::newRow("Pavo2 onto a vehicle without CAN")
        << kCanOff << QByteArray(R"({"Gimbal": {"port": 2}})") << 0 << kPavoSets
        << int(MrvAirspeedSettings::SetupStateNone) << 0 << "Pavo2";
    QTest::newRow("MS4525 after Pavo: CAN stays")
        << kPavoValues << QByteArray(R"({"airspeed": {"name": "Pavo"}})") << 3 << QStringList{"ARSPD_TYPE"}
        << int(MrvAirspeedSettings::SetupStateNone) << 3 << "MS4525";
    // The vehicle lacks the only parameter this kind writes, so the run ends in Error with nothing
    // sent or stored, and the index goes back to -1.
    QTest::newRow("MS5525 without ARSPD_TYPE") << QStringList{"CAN_P1_DRIVER=0:INT8"} << QByteArray() << 4
                                               << QStringList() << int(MrvAirspeedSettings::SetupStateError) << -1 << "";
    // The list has five kinds at 0 to 4, so 5 is the first index past its end.
    QTest::newRow("out of range") << kCanOff << QByteArray() << 5 << QStringList()
                                  << int(MrvAirspeedSettings::SetupStateNone) << -1 << "";
    // The stored Pavo makes row 2 current at first. Choosing -1 clears the row but neither writes
    // a parameter nor removes the stored name.
    QTest::newRow("negative") << kPavoValues << QByteArray(R"({"airspeed": {"name": "Pavo"}})") << -1 << QStringList()
                              << int(MrvAirspeedSettings::SetupStateNone) << -1 << kUnchanged;
}

void AirspeedSettingsTest::chosenKind()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, card);
    QFETCH(int, index);
    QFETCH(QStringList, sets);
    QFETCH(int, state);
    QFETCH(int, indexAfter);
    QFETCH(QString, storedName);

    MrvAirspeedSettings *settings = _connect(parameters, card);
    QVERIFY(settings);
    const QByteArray before = _fx.cardBytes();
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    // Taken after the sync, so whatever was sent while connecting lies before the mark and only
    // the sets caused by the choice are counted.
    const int mark = _fx.sim->receivedCount();
    settings->setCurrentIndex(index);
    // The wait cannot end too early, because setCurrentIndex() enters the running state before it
    // returns, as rebootHoldAndBusy() checks. Invalid indexes start no run and pass at once.
    QTRY_VERIFY_WITH_TIMEOUT(_settled(settings), VehicleTest::protocolDeadline(MrvAirspeedSettings::setupTimeoutMs));
    QCOMPARE(settings->setupState(), state);
    QCOMPARE(settings->currentIndex(), indexAfter);
    QCOMPARE(_sets(mark), sets);
    const QJsonValue stored = _stored();
    if (storedName == kUnchanged) {
        QCOMPARE(_fx.cardBytes(), before);
    } else if (storedName.isEmpty()) {
        QVERIFY(stored.isUndefined());
    } else {
        // The whole group is compared, so the name must be the only thing stored in it.
        QCOMPARE(stored, QJsonValue(QJsonObject{{"name", storedName}}));
    }
    // The card was written without a serial level, but the group is looked up under the serial
    // number. The save must therefore have moved it: {"Gimbal": {"port": 2}} becomes the serial
    // number's object holding both Gimbal and airspeed.
    if (card.contains("Gimbal")) {
        QCOMPARE(SettingsCardFile::read(_fx.cardFile()).value(_fx.vehicle->sn()).toObject().value("Gimbal"),
                 QJsonValue(QJsonObject{{"port", 2}}));
    }
    if (indexAfter == 0) {
        // The Pavo kinds write the same values: each matches now.
        for (int i = 0; i < 3; i++) {
            QVERIFY(qobject_cast<MrvAirspeed *>(settings->airspeedList()->get(i))->isMatch());
        }
        // _sets() compares names only, so the value that was sent is checked separately.
        QCOMPARE(_lastSetValue(QStringLiteral("ARSPD_TYPE")), 8.0);
    }
    if (indexAfter == 3) {
        QCOMPARE(_lastSetValue(QStringLiteral("ARSPD_TYPE")), 1.0);
        QCOMPARE(_fx.vehicle->parameterManager()->getParameter(-1, QStringLiteral("CAN_P1_DRIVER"))->rawValue().toInt(), 1);
    }
    // This holds for the Error row as well: a kind that cannot be written shows in the state,
    // without a banner.
    QVERIFY(_fx.app()->bannerMessages().isEmpty());
}

void AirspeedSettingsTest::rebootHoldAndBusy()
{
    MrvAirspeedSettings *settings = _connect(kCanOff, {});
    QVERIFY(settings);
    Rebooter *rebooter = RebootManager::instance()->getRebooter(_fx.vehicle);
    QVERIFY(rebooter && rebooter->enabled());
    // Created after the connection has settled, so it counts only the changes of the run below:
    // two, into running and back to none.
    QSignalSpy states(settings, &MrvAirspeedSettings::setupStateChanged);
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    settings->setCurrentIndex(2);
    // No event loop runs between the choice and these checks, so the state and the reboot hold
    // must both be in place when setCurrentIndex() returns. Otherwise a reboot could slip in
    // before the first write.
    QCOMPARE(settings->setupState(), int(MrvAirspeedSettings::SetupStateRunning));
    QVERIFY(settings->rebootBlocked());
    QVERIFY(!rebooter->enabled());
    QVERIFY(!rebooter->reboot());
    QVERIFY(_fx.app()->appMessageTexts().contains(QStringLiteral(
        "A settings operation is currently in progress. Restart is not allowed. Please try again later.")));
    // Nothing else starts while it runs, and the settings read again meanwhile leave the lock and the row.
    Mrv::RemoteSettings *remote = RemoteSettingsManager::instance()->getRemoteSettings(_fx.vehicle);
    QVERIFY(remote);
    // Raised by hand to stand for settings being loaded again in mid-run. Were this handled as on
    // connecting, the card, which has no kind yet, would reset row 2 to -1.
    emit remote->loadCompleted(0);
    QCOMPARE(settings->setupState(), int(MrvAirspeedSettings::SetupStateRunning));
    QVERIFY(!rebooter->enabled());
    // All three calls must be dropped, not queued: the row stays 2, and the record later holds the
    // five Pavo sets and nothing else.
    settings->setCurrentIndex(3);
    settings->setUseAirspeed(true);
    settings->setAirspeedAutoCal(true);
    QCOMPARE(settings->currentIndex(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(_settled(settings), VehicleTest::protocolDeadline(MrvAirspeedSettings::setupTimeoutMs));
    QCOMPARE(_sets(mark), kPavoSets);
    QVERIFY(rebooter->enabled());
    QVERIFY(!settings->rebootBlocked());
    QCOMPARE(states.size(), 2);
    // The hold was given back once: someone else's still counts.
    rebooter->addDisableRequest();
    QVERIFY(!rebooter->enabled());
    rebooter->removeDisableRequest();
    QVERIFY(rebooter->enabled());
}

void AirspeedSettingsTest::kindTimeout()
{
    // ARSPD_TYPE exists, so the run can start, unlike the chosenKind() row without it, which ends
    // in Error. The vehicle drops the sets, though, so the write is never confirmed and the run
    // ends in Timeout.
    const QJsonArray params{QJsonObject{{"name", "ARSPD_TYPE"}, {"type", "INT8"}, {"value", 0}, {"dropSets", 1000}}};
    MrvAirspeedSettings *settings =
        _connect({}, {}, {"--params", QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact))});
    QVERIFY(settings);
    // Shortened only now, so the connection above keeps its normal time and just the 20000 ms
    // limit of the run is cut.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    settings->setCurrentIndex(3);
    // The chosen row shows at once, before the vehicle has confirmed anything; the time-out takes
    // it back to -1.
    QCOMPARE(settings->currentIndex(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(_settled(settings), VehicleTest::protocolDeadline(MrvAirspeedSettings::setupTimeoutMs));
    QCOMPARE(settings->setupState(), int(MrvAirspeedSettings::SetupStateTimeout));
    QCOMPARE(settings->currentIndex(), -1);
    // Saving comes after a successful write, so a run that timed out has nothing waiting to be
    // saved.
    QVERIFY(!settings->savePending());
    QVERIFY(_stored().isUndefined());
    QVERIFY(RebootManager::instance()->getRebooter(_fx.vehicle)->enabled());
}

void AirspeedSettingsTest::switches_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("autoCal");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("written"); // "" for nothing
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("banners");

    // Both parameters exist, and only ARSPD_USE may be written; ARSPD_ENABLE is used when
    // ARSPD_USE is absent, as in the next row.
    QTest::newRow("use on, ARSPD_USE") << QStringList{"ARSPD_USE=0:INT8", "ARSPD_ENABLE=0:INT8"} << false << true
                                       << "ARSPD_USE" << int(MrvAirspeedSettings::SetupStateNone) << QStringList();
    QTest::newRow("use off, older firmware: ARSPD_ENABLE")
        << QStringList{"ARSPD_ENABLE=1:INT8"} << false << false << "ARSPD_ENABLE"
        << int(MrvAirspeedSettings::SetupStateNone) << QStringList();
    // The two switches differ when their parameter is missing: this one ends in Error, while auto
    // calibration leaves the state at None. Both show a banner.
    QTest::newRow("use on, neither parameter")
        << QStringList() << false << true << "" << int(MrvAirspeedSettings::SetupStateError)
        << QStringList{"Vehicle [1]: Airspeed: Failed to enable/disable"};
    QTest::newRow("auto calibration on") << QStringList{"ARSPD_AUTOCAL=0:INT8"} << true << true << "ARSPD_AUTOCAL"
                                         << int(MrvAirspeedSettings::SetupStateNone) << QStringList();
    QTest::newRow("auto calibration without ARSPD_AUTOCAL")
        << QStringList() << true << true << "" << int(MrvAirspeedSettings::SetupStateNone)
        << QStringList{"Vehicle [1]: Automatically calibrate airspeed: There is no parameter ARSPD_AUTOCAL"};
}

void AirspeedSettingsTest::switches()
{
    QFETCH(QStringList, parameters);
    QFETCH(bool, autoCal);
    QFETCH(bool, on);
    QFETCH(QString, written);
    QFETCH(int, state);
    QFETCH(QStringList, banners);

    MrvAirspeedSettings *settings = _connect(parameters, {});
    QVERIFY(settings);
    QVERIFY(VehicleTest::syncToSimVehicle(*_fx.sim, _fx.vehicle));
    const int mark = _fx.sim->receivedCount();
    if (autoCal) {
        settings->setAirspeedAutoCal(on);
    } else {
        settings->setUseAirspeed(on);
    }
    QTRY_VERIFY_WITH_TIMEOUT(_settled(settings), VehicleTest::protocolDeadline(MrvAirspeedSettings::switchTimeoutMs));
    QCOMPARE(settings->setupState(), state);
    // An empty name has to become an empty list; QStringList{""} would hold one entry and never
    // equal a record without sets.
    QCOMPARE(_sets(mark), written.isEmpty() ? QStringList() : QStringList{written});
    if (!written.isEmpty()) {
        QCOMPARE(_lastSetValue(written), on ? 1.0 : 0.0);
    }
    QCOMPARE(_fx.app()->bannerMessages().join(QStringLiteral(" | ")), banners.join(QStringLiteral(" | ")));
    QVERIFY(RebootManager::instance()->getRebooter(_fx.vehicle)->enabled());
}

void AirspeedSettingsTest::saveFailure()
{
    // The card takes no new file: the save after a chosen kind fails, and a second failure is reported again.
    MrvAirspeedSettings *settings = _connect(kCanOff, R"({"Gimbal": {"port": 2}})", {"--ftp-fault", "openwo=nak=1",
                                                                                     "--ftp-fault", "create=nak=1"});
    QVERIFY(settings);
    // MS5525 writes only ARSPD_TYPE, which this vehicle has, so the parameter part succeeds and
    // the Error below comes from the save.
    settings->setCurrentIndex(4);
    QTRY_VERIFY_WITH_TIMEOUT(_settled(settings), VehicleTest::protocolDeadline(MrvAirspeedSettings::setupTimeoutMs));
    QCOMPARE(settings->setupState(), int(MrvAirspeedSettings::SetupStateError));
    // The row stays at 4, unlike after a failed write, because the vehicle already has the kind's
    // value. savePending() stays true, as the name has not reached the card.
    QCOMPARE(settings->currentIndex(), 4);
    QVERIFY(settings->savePending());
    const QString banner = QStringLiteral("Vehicle [1]: Airspeed: Configuration Save Failed \u2014 Check SD/TF Card Status\u200C");
    QCOMPARE(_fx.app()->bannerMessages(), QStringList{banner});
    // Called by name, so renaming the slot or changing its argument still compiles and shows only
    // as a missing second banner. The call is direct within one thread, so the banner is there on
    // return without waiting.
    QMetaObject::invokeMethod(settings, "onSettingsSaveCompleted", Q_ARG(int, 1));
    QCOMPARE(_fx.app()->bannerMessages(), (QStringList{banner, banner}));
    QVERIFY(RebootManager::instance()->getRebooter(_fx.vehicle)->enabled());
}

// As the Q_OBJECT class is declared in a .cpp file, its moc output has to be included after it;
// without the line below, linking fails.
ZVT_VEHICLE_TEST_MAIN(AirspeedSettingsTest)
#include "AirspeedSettingsTest.moc"
