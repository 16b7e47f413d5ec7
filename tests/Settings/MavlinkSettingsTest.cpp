/*
 * Checks the MAVLink settings and the stream rates kept in a group of their own: renamed keys,
 * defaults, the signing key and changes made while no vehicle exists. Tests write the settings
 * file first and build the settings object afterwards, since old keys are moved at construction.
 * The signing key takes another path than the rest: it goes to the secret store asynchronously, so
 * a test has to wait for it to load or be saved before it looks at the result.
 */
#include "APMMavlinkStreamRateSettings.h"
#include "MavlinkSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtSecretStore.h"

#include <QtTest/QtTest>

class MavlinkSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { SettingsTest::resetSettingsFile(); }
    // Waits until the store is idle, so that an operation begun in one test cannot finish during
    // the next.
    void cleanup() { QTRY_COMPARE(ZvtSecretStore::instance()->pendingOperations(), 0); }

    void migrations_data();
    void migrations();
    void defaults();
    void signingKeyIsSecret();
    void streamRates_data();
    void streamRates();
    void streamRateChangeWithoutVehicle();
};

void MavlinkSettingsTest::migrations_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QVariantMap>("after");

    // The value moves unchanged to the new key, and the old key goes.
    QTest::newRow("heartbeat") << QVariantMap{{"gcsHeartbeatEnabled", false}} << QVariantMap{{"sendGCSHeartbeat", false}};
    // With both keys stored nothing moves: the value under the new name wins, and the old key is
    // left in the file.
    QTest::newRow("heartbeat, both stored") << QVariantMap{{"gcsHeartbeatEnabled", false}, {"sendGCSHeartbeat", true}}
                                            << QVariantMap{{"gcsHeartbeatEnabled", false}, {"sendGCSHeartbeat", true}};
    // This key also leaves its group: the value 200 is found at the top level afterwards.
    QTest::newRow("system id") << QVariantMap{{"Zvt_MAVLINK_PROTOCOL/GCS_SYSTEM_ID", 200}}
                               << QVariantMap{{"gcsMavlinkSystemID", 200}};
    QTest::newRow("system id, both stored")
        << QVariantMap{{"Zvt_MAVLINK_PROTOCOL/GCS_SYSTEM_ID", 200}, {"gcsMavlinkSystemID", 17}}
        << QVariantMap{{"Zvt_MAVLINK_PROTOCOL/GCS_SYSTEM_ID", 200}, {"gcsMavlinkSystemID", 17}};
    // Only the migrated key is taken out of the old group; its neighbour must survive.
    QTest::newRow("other keys of the old group stay")
        << QVariantMap{{"Zvt_MAVLINK_PROTOCOL/GCS_SYSTEM_ID", 9}, {"Zvt_MAVLINK_PROTOCOL/OTHER", 1}}
        << QVariantMap{{"gcsMavlinkSystemID", 9}, {"Zvt_MAVLINK_PROTOCOL/OTHER", 1}};
}

void MavlinkSettingsTest::migrations()
{
    QFETCH(QVariantMap, before);
    QFETCH(QVariantMap, after);

    SettingsTest::resetSettingsFile(before);
    MavlinkSettings settings;
    QVariantMap contents = SettingsTest::settingsFileContents();
    // A QVariantMap returns its keys sorted, so this compares the complete sets. An old key left
    // behind fails, and so does a key the constructor wrote without need.
    QCOMPARE(contents.keys(), after.keys());
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        QCOMPARE(contents.value(it.key()).toString(), it.value().toString());
    }
    // A row concerns one of the two settings, so a fact is checked only if the row names its key.
    if (after.contains(QStringLiteral("sendGCSHeartbeat"))) {
        QCOMPARE(settings.sendGCSHeartbeat()->rawValue(), after.value(QStringLiteral("sendGCSHeartbeat")));
    }
    if (after.contains(QStringLiteral("gcsMavlinkSystemID"))) {
        QCOMPARE(settings.gcsMavlinkSystemID()->rawValue().toInt(), after.value(QStringLiteral("gcsMavlinkSystemID")).toInt());
    }
}

void MavlinkSettingsTest::defaults()
{
    MavlinkSettings settings;
    QCOMPARE(settings.settingsGroup(), QString());
    QCOMPARE(settings.telemetrySave()->rawValue(), QVariant(true));
    QCOMPARE(settings.telemetrySaveNotArmed()->rawValue(), QVariant(false));
    QCOMPARE(settings.apmStartMavlinkStreams()->rawValue(), QVariant(true));
    QVERIFY(settings.apmStartMavlinkStreams()->zvtRebootRequired());
    QCOMPARE(settings.saveCsvTelemetry()->rawValue(), QVariant(false));
    QCOMPARE(settings.forwardMavlink()->rawValue(), QVariant(false));
    QCOMPARE(settings.forwardMavlinkHostName()->rawValue().toString(), QStringLiteral("localhost:14445"));
    QVERIFY(settings.forwardMavlinkHostName()->zvtRebootRequired());
    // Only the host part is compared; the port after the colon is left open.
    QVERIFY(settings.forwardMavlinkAPMSupportHostName()->rawValue().toString().startsWith(QStringLiteral("support.ardupilot.org:")));
    QCOMPARE(settings.mavlink2SigningKey()->rawValue().toString(), QString());
    QCOMPARE(settings.sendGCSHeartbeat()->rawValue(), QVariant(true));
    QCOMPARE(settings.gcsMavlinkSystemID()->rawValue(), QVariant(255u));
    QCOMPARE(settings.gcsMavlinkSystemID()->rawMin().toUInt(), 1u);
    QCOMPARE(settings.gcsMavlinkSystemID()->rawMax().toUInt(), 255u);
    QCOMPARE(settings.gcsMavlinkSystemID()->shortDescription(), QStringLiteral("GCS MAVLink System ID"));
    // validate() returns an error text, so a result that is not empty means refusal. The value 0
    // lies just below the minimum of 1.
    QVERIFY(!settings.gcsMavlinkSystemID()->validate(QStringLiteral("0"), false).isEmpty());
}

void MavlinkSettingsTest::signingKeyIsSecret()
{
    MavlinkSettings settings;
    auto *key = qobject_cast<SettingsFact *>(settings.mavlink2SigningKey());
    QVERIFY(key->secret());
    // The stored value arrives after construction. Waiting for it keeps a late load from replacing
    // the new key or adding a signal to the spy's count.
    QTRY_VERIFY(key->secretLoaded());
    QSignalSpy spy(key, &Fact::rawValueChanged);
    key->setRawValue(QStringLiteral("a-signing-key"));
    QCOMPARE(spy.count(), 1);
    // The file is examined only after the store has finished, so that anything written along the
    // way is seen. Both the name and the value of the key must be absent.
    QTRY_COMPARE(ZvtSecretStore::instance()->pendingOperations(), 0);
    QVERIFY(!SettingsTest::settingsFileText().contains("mavlink2SigningKey"));
    QVERIFY(!SettingsTest::settingsFileText().contains("a-signing-key"));

    // The next start finds it in the store.
    MavlinkSettings again;
    // A new object has no memory of the first one, so the value it loads can only come from the
    // store.
    auto *loaded = qobject_cast<SettingsFact *>(again.mavlink2SigningKey());
    QTRY_VERIFY(loaded->secretLoaded());
    QCOMPARE(loaded->rawValue().toString(), QStringLiteral("a-signing-key"));

    // Clearing the key has to reach the store as well, or the third object would load the old one
    // again.
    loaded->setRawValue(QString());
    QTRY_COMPARE(ZvtSecretStore::instance()->pendingOperations(), 0);
    MavlinkSettings third;
    // Without this wait the check below could pass merely because nothing had been loaded yet.
    QTRY_VERIFY(qobject_cast<SettingsFact *>(third.mavlink2SigningKey())->secretLoaded());
    QCOMPARE(third.mavlink2SigningKey()->rawValue().toString(), QString());
}

// The defaults differ by stream (2, 3 or 10), and the label is the part of the description that
// changes from row to row.
void MavlinkSettingsTest::streamRates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("defaultRate");
    QTest::addColumn<QString>("label");

    QTest::newRow("raw sensors") << "streamRateRawSensors" << 2 << "Raw Sensors";
    QTest::newRow("extended status") << "streamRateExtendedStatus" << 2 << "Extended Status";
    QTest::newRow("RC channels") << "streamRateRCChannels" << 2 << "RC Channels";
    QTest::newRow("position") << "streamRatePosition" << 3 << "Position";
    QTest::newRow("extra 1") << "streamRateExtra1" << 10 << "Extra1";
    QTest::newRow("extra 2") << "streamRateExtra2" << 10 << "Extra2";
    QTest::newRow("extra 3") << "streamRateExtra3" << 3 << "Extra3";
}

void MavlinkSettingsTest::streamRates()
{
    QFETCH(QString, name);
    QFETCH(int, defaultRate);
    QFETCH(QString, label);

    APMMavlinkStreamRateSettings settings;
    // The fact is found by its property name. An unknown name gives a null pointer, which the next
    // check stops before it is used.
    Fact *fact = settings.property(name.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    QCOMPARE(fact->type(), FactMetaData::valueTypeInt32);
    QCOMPARE(fact->rawValue(), QVariant(defaultRate));
    QCOMPARE(fact->shortDescription(), QStringLiteral("Stream rate for MAVLink %1 telemetry stream.").arg(label));
    QCOMPARE(fact->enumStrings(), (QStringList{"Controlled By Vehicle", "0 hz", "1 hz", "2 hz", "3 hz", "4 hz", "5 hz", "6 hz",
                                               "7 hz", "8 hz", "9 hz", "10 hz", "50 hz", "100 hz"}));
    // Names and values are matched by position: "Controlled By Vehicle" is -1 at index 0, and "50
    // hz" is 50 at index 12, as the list jumps after 10.
    QCOMPARE(fact->enumValues(), (QVariantList{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 50, 100}));
}

void MavlinkSettingsTest::streamRateChangeWithoutVehicle()
{
    // The stored 50 differs from the default of 3, so reading it back shows that the group's
    // prefix is used.
    SettingsTest::resetSettingsFile({{QStringLiteral("APMMavlinkStreamRate/streamRatePosition"), 50}});
    APMMavlinkStreamRateSettings settings;
    QCOMPARE(settings.streamRatePosition()->rawValue(), QVariant(50));
    // Choosing by name stores the number behind it, here -1. This is a different choice from the 0
    // set next, which has an entry of its own, "0 hz".
    settings.streamRateExtra1()->setEnumStringValue(QStringLiteral("Controlled By Vehicle"));
    settings.streamRateExtra2()->setRawValue(0);
    const QVariantMap contents = SettingsTest::settingsFileContents();
    QCOMPARE(contents.value(QStringLiteral("APMMavlinkStreamRate/streamRateExtra1")).toInt(), -1);
    QCOMPARE(contents.value(QStringLiteral("APMMavlinkStreamRate/streamRateExtra2")).toInt(), 0);
}

int main(int argc, char *argv[])
{
    // The home is replaced before the application and the settings are created, so the tests leave
    // the user's own settings alone.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    MavlinkSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MavlinkSettingsTest.moc"
