/*
 * Feeds SYS_STATUS bit masks to a SysStatusSensorInfo and checks the sensor names and states it
 * lists and when it signals a change. Each sensor is one bit, at the same place in the present,
 * enabled and health masks, and the two lists run in parallel.
 */
#include "SysStatusSensorInfo.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

class SysStatusSensorInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
    void changesOnly();

private:
    static mavlink_sys_status_t _status(uint32_t present, uint32_t enabled, uint32_t health)
    {
        mavlink_sys_status_t status = {};
        status.onboard_control_sensors_present = present;
        status.onboard_control_sensors_enabled = enabled;
        status.onboard_control_sensors_health = health;
        return status;
    }
};

void SysStatusSensorInfoTest::lists_data()
{
    QTest::addColumn<quint32>("present");
    QTest::addColumn<quint32>("enabled");
    QTest::addColumn<quint32>("health");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("status");

    // Names run from the highest bit down. Bit 2 is present but not enabled, so Disabled; bit 1 is
    // enabled but not healthy, so Error; bit 0 is both, so Normal.
    QTest::newRow("error, normal, disabled") << 0b111u << 0b011u << 0b001u
                                             << QStringList{"Accelerometer", "Gyro", "Magnetometer"}
                                             << QStringList{"Error", "Normal", "Disabled"};
    // Enabled is looked at before health, so a healthy sensor can still be Disabled.
    QTest::newRow("healthy but disabled") << 0b1u << 0u << 0b1u << QStringList{"Gyro"} << QStringList{"Disabled"};
    QTest::newRow("bit 31 first") << 0x80000001u << 0x80000001u << 0x80000001u
                                  << QStringList{"Unknown sensor", "Gyro"} << QStringList{"Normal", "Normal"};
    // Bits in the other two masks count for nothing without the present bit.
    QTest::newRow("nothing present") << 0u << 0xffffffffu << 0xffffffffu << QStringList{} << QStringList{};
}

void SysStatusSensorInfoTest::lists()
{
    QFETCH(quint32, present);
    QFETCH(quint32, enabled);
    QFETCH(quint32, health);
    QFETCH(QStringList, names);
    QFETCH(QStringList, status);

    SysStatusSensorInfo info;
    QSignalSpy spy(&info, &SysStatusSensorInfo::sensorInfoChanged);
    info.update(_status(present, enabled, health));
    // A new object has no sensors, so a status with none present is no change and gives no signal.
    QCOMPARE(spy.count(), present ? 1 : 0);
    if (present & 0x80000000u) {
        // Registered after update() because the warning comes from reading the lists.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown sensor")));
    }
    QCOMPARE(info.sensorNames(), names);
    QCOMPARE(info.sensorStatus(), status);
}

void SysStatusSensorInfoTest::changesOnly()
{
    SysStatusSensorInfo info;
    QSignalSpy spy(&info, &SysStatusSensorInfo::sensorInfoChanged);
    info.update(_status(0b11, 0b11, 0b11));
    // The same masks again: the count must stay at 1.
    info.update(_status(0b11, 0b11, 0b11));
    QCOMPARE(spy.count(), 1);
    info.update(_status(0b11, 0b11, 0b01)); // bit 1 turns unhealthy
    QCOMPARE(spy.count(), 2);
    QCOMPARE(info.sensorNames(), (QStringList{"Accelerometer", "Gyro"}));
    info.update(_status(0b01, 0b11, 0b01)); // bit 1 goes away
    QCOMPARE(spy.count(), 3);
    QCOMPARE(info.sensorNames(), QStringList{"Gyro"});
    QCOMPARE(info.sensorStatus(), QStringList{"Normal"});
}

QTEST_GUILESS_MAIN(SysStatusSensorInfoTest)
#include "SysStatusSensorInfoTest.moc"
