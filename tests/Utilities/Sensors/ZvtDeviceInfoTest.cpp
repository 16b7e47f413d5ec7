/*
 * Feeds invented readings to the Zvt filters and sensor wrappers, so no real hardware is needed.
 * The filter tests pass a reading straight to filter() and check the verdict around the limits.
 * The wrapper tests register a FakeBackendFactory with QSensorManager; constructing a wrapper then
 * creates a FakeBackend, which the test finds through s_current, fills through deviceReading() and
 * sends with publish(). Readings that pass the filter appear in the wrapper's signals and getters.
 */
#include "ZvtAmbientTemperature.h"
#include "ZvtAmbientTemperatureFilter.h"
#include "ZvtCompass.h"
#include "ZvtCompassFilter.h"
#include "ZvtDeviceInfo.h"
#include "ZvtPressure.h"
#include "ZvtPressureFilter.h"

#include <QtSensors/QSensorBackend>
#include <QtSensors/QSensorManager>
#include <QtTest/QtTest>

// A sensor back end that the test feeds with readings.
template <typename Reading>
class FakeBackend : public QSensorBackend
{
public:
    explicit FakeBackend(QSensor *sensor) : QSensorBackend(sensor)
    {
        // Given null, setReading() creates the reading itself and makes the backend its owner, so
        // _reading is never deleted here.
        _reading = setReading<Reading>(nullptr);
        addDataRate(1, 10);
        // The newest backend is the one the test finds. Each Reading type has its own s_current,
        // as the class is a template.
        s_current = this;
    }
    ~FakeBackend() override
    {
        // A newer backend may have taken the place already, so only the backend's own entry is
        // cleared.
        if (s_current == this) {
            s_current = nullptr;
        }
    }
    // There is no device to switch on or off; readings come only from publish().
    void start() override {}
    void stop() override {}
    Reading *deviceReading() { return _reading; }
    // Filters and signals run inside this call, so a test can check its spies right after it. The
    // same reading object is used each time, so a value that is not set again carries over to the
    // next publication.
    void publish()
    {
        _reading->setTimestamp(_reading->timestamp() + 1);
        newReadingAvailable();
    }

    static inline FakeBackend *s_current = nullptr;

private:
    Reading *_reading = nullptr;
};

template <typename Reading>
class FakeBackendFactory : public QSensorBackendFactory
{
public:
    QSensorBackend *createBackend(QSensor *sensor) override { return new FakeBackend<Reading>(sensor); }
};

using namespace ZvtDeviceInfo;

class ZvtDeviceInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void pressureFilter_data();
    void pressureFilter();
    void temperatureFilter_data();
    void temperatureFilter();
    void compassFilter_data();
    void compassFilter();

    // Has to stay ahead of the tests that register backends. Slots run in this order and a
    // registration lasts for the whole process, so afterwards the sensors would connect and the
    // expected warnings would not come.
    void noBackends();
    void pressureReadings();
    void temperatureReadings();
    void compassReadings();
    void connectivityQueriesAnswer();

private:
    // Members and not locals, because QSensorManager keeps only the pointer to a factory.
    FakeBackendFactory<QPressureReading> _pressureFactory;
    FakeBackendFactory<QAmbientTemperatureReading> _temperatureFactory;
    FakeBackendFactory<QCompassReading> _compassFactory;
};

void ZvtDeviceInfoTest::pressureFilter_data()
{
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<bool>("passes");
    // Pressure is in pascals and temperature in degrees Celsius. Both limits belong to the valid
    // range: 45000 to 110000 and -40 to 85.
    QTest::newRow("normal") << 101325.0 << 20.0 << true;
    QTest::newRow("lowest at coldest") << 45000.0 << -40.0 << true;
    QTest::newRow("highest at hottest") << 110000.0 << 85.0 << true;
    QTest::newRow("just below") << 44999.9 << 20.0 << false;
    QTest::newRow("just above") << 110000.1 << 20.0 << false;
    QTest::newRow("too hot") << 101325.0 << 86.0 << false;
    QTest::newRow("too cold") << 101325.0 << -40.1 << false;
    // A reading that was never filled holds zeros; 0 Pa lies below 45000, so it is dropped
    // although 0 degrees would pass.
    QTest::newRow("no reading yet") << 0.0 << 0.0 << false;
}

void ZvtDeviceInfoTest::pressureFilter()
{
    QFETCH(double, pressure);
    QFETCH(double, temperature);
    QFETCH(bool, passes);
    QPressureReading reading;
    reading.setPressure(pressure);
    reading.setTemperature(temperature);
    ZvtPressureFilter filter;
    QCOMPARE(filter.filter(&reading), passes);
    // A null reading is refused, not dereferenced.
    QVERIFY(!filter.filter(static_cast<QPressureReading *>(nullptr)));
}

void ZvtDeviceInfoTest::temperatureFilter_data()
{
    QTest::addColumn<double>("temperature");
    QTest::addColumn<bool>("passes");
    // The same range as for the pressure sensor's temperature, -40 to 85 with both ends included.
    QTest::newRow("room") << 21.5 << true;
    QTest::newRow("coldest") << -40.0 << true;
    QTest::newRow("hottest") << 85.0 << true;
    QTest::newRow("86") << 86.0 << false;
    QTest::newRow("-41") << -41.0 << false;
}

void ZvtDeviceInfoTest::temperatureFilter()
{
    QFETCH(double, temperature);
    QFETCH(bool, passes);
    QAmbientTemperatureReading reading;
    reading.setTemperature(temperature);
    ZvtAmbientTemperatureFilter filter;
    QCOMPARE(filter.filter(&reading), passes);
}

void ZvtDeviceInfoTest::compassFilter_data()
{
    QTest::addColumn<double>("calibration");
    QTest::addColumn<bool>("passes");
    QTest::newRow("0.64") << 0.64 << false;
    // The limit itself passes: 0.65 is accepted and 0.64 is not.
    QTest::newRow("0.65") << 0.65 << true;
    QTest::newRow("1") << 1.0 << true;
    QTest::newRow("0") << 0.0 << false;
}

void ZvtDeviceInfoTest::compassFilter()
{
    QFETCH(double, calibration);
    QFETCH(bool, passes);
    QCompassReading reading;
    // The azimuth is the same in every row, so the verdict depends on the calibration level alone.
    reading.setAzimuth(123.0);
    reading.setCalibrationLevel(calibration);
    ZvtCompassFilter filter;
    QCOMPARE(filter.filter(&reading), passes);
}

void ZvtDeviceInfoTest::noBackends()
{
    // A desktop has no barometer: the process-wide instance exists, says so and reports 0.
    QTest::ignoreMessage(QtWarningMsg, "Failed to connect to pressure backend");
    QTest::ignoreMessage(QtWarningMsg, "Error Initializing Pressure Sensor");
    // The warnings must appear during this test, so nothing that runs earlier may call instance().
    ZvtPressure *pressure = ZvtPressure::instance();
    QVERIFY(pressure);
    QCOMPARE(ZvtPressure::instance(), pressure);
    QVERIFY(!pressure->isActive());
    QCOMPARE(pressure->pressure(), 0.0);
    QCOMPARE(pressure->temperature(), 0.0);

    QTest::ignoreMessage(QtWarningMsg, "Failed to connect to ambient temperature backend");
    QTest::ignoreMessage(QtWarningMsg, "Error Initializing Ambient Temperature Sensor");
    // Unlike the pressure sensor above, this is a local object, made without the shared instance.
    ZvtAmbientTemperature temperature;
    QVERIFY(!temperature.isActive());
    QCOMPARE(temperature.temperature(), 0.0);
}

void ZvtDeviceInfoTest::pressureReadings()
{
    // Both calls come before the wrapper is constructed, because it connects to its backend in its
    // constructor and is expected to be active right away.
    QSensorManager::registerBackend(QPressureSensor::sensorType, "zvt.test.pressure", &_pressureFactory);
    QSensorManager::setDefaultBackend(QPressureSensor::sensorType, "zvt.test.pressure");
    ZvtPressure pressure;
    QVERIFY(pressure.isActive());
    auto *backend = FakeBackend<QPressureReading>::s_current;
    QVERIFY(backend);
    QSignalSpy spy(&pressure, &ZvtPressure::pressureUpdated);

    backend->deviceReading()->setPressure(97000.0);
    backend->deviceReading()->setTemperature(18.5);
    backend->publish();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 97000.0);
    QCOMPARE(spy.at(0).at(1).toDouble(), 18.5);

    // Implausible readings do not reach the wrapper.
    backend->deviceReading()->setPressure(44999.0);
    backend->publish();
    // The pressure is valid again, so the 86 degrees alone cause this reading to be dropped.
    backend->deviceReading()->setPressure(98000.0);
    backend->deviceReading()->setTemperature(86.0);
    backend->publish();
    // Three readings were sent and one arrived; the getters still hold that last accepted one.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(pressure.pressure(), 97000.0);
    QCOMPARE(pressure.temperature(), 18.5);
}

void ZvtDeviceInfoTest::temperatureReadings()
{
    QSensorManager::registerBackend(QAmbientTemperatureSensor::sensorType, "zvt.test.temperature", &_temperatureFactory);
    QSensorManager::setDefaultBackend(QAmbientTemperatureSensor::sensorType, "zvt.test.temperature");
    ZvtAmbientTemperature temperature;
    QVERIFY(temperature.isActive());
    auto *backend = FakeBackend<QAmbientTemperatureReading>::s_current;
    QVERIFY(backend);
    QSignalSpy spy(&temperature, &ZvtAmbientTemperature::temperatureUpdated);
    backend->deviceReading()->setTemperature(-12.0);
    backend->publish();
    backend->deviceReading()->setTemperature(99.0);
    backend->publish();
    // -12 passes and 99 is above the limit of 85, so one signal comes and the getter keeps -12.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(temperature.temperature(), -12.0);
}

void ZvtDeviceInfoTest::compassReadings()
{
    QSensorManager::registerBackend(QCompass::sensorType, "zvt.test.compass", &_compassFactory);
    QSensorManager::setDefaultBackend(QCompass::sensorType, "zvt.test.compass");
    ZvtCompass compass;
    QVERIFY(compass.isActive());
    auto *backend = FakeBackend<QCompassReading>::s_current;
    QVERIFY(backend);
    QSignalSpy azimuthSpy(&compass, &ZvtCompass::compassUpdated);
    QSignalSpy positionSpy(&compass, &ZvtCompass::positionUpdated);

    backend->deviceReading()->setAzimuth(271.5);
    // Just under the limit of 0.65, so the azimuth must not be announced.
    backend->deviceReading()->setCalibrationLevel(0.64);
    backend->publish();
    QCOMPARE(azimuthSpy.count(), 0);

    backend->deviceReading()->setCalibrationLevel(0.8);
    // Taken right before and after publishing, the two times enclose the moment at which the
    // update is stamped.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    backend->publish();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(azimuthSpy.count(), 1);
    QCOMPARE(azimuthSpy.at(0).at(0).toDouble(), 271.5);
    QCOMPARE(positionSpy.count(), 1);
    // One reading leaves as two signals: the bare azimuth, and a position update that carries the
    // azimuth as Direction and the calibration level as DirectionAccuracy.
    const auto update = positionSpy.at(0).at(0).value<QGeoPositionInfo>();
    QCOMPARE(update.attribute(QGeoPositionInfo::Direction), 271.5);
    QCOMPARE(update.attribute(QGeoPositionInfo::DirectionAccuracy), 0.8);
    // Stamped when the reading came.
    QVERIFY(update.timestamp() >= before && update.timestamp() <= after);
    QCOMPARE(compass.calibrationLevel(), 0.8);
}

void ZvtDeviceInfoTest::connectivityQueriesAnswer()
{
    // Whatever this machine has, the queries answer (and answer the same when asked again).
    const bool bluetooth = ZvtDeviceInfo::isBluetoothAvailable();
    QCOMPARE(ZvtDeviceInfo::isBluetoothAvailable(), bluetooth);
    const bool internet = ZvtDeviceInfo::isInternetAvailable();
    const bool ethernet = ZvtDeviceInfo::isNetworkEthernet();
    // The first answers serve as the expected values, so the network must not change between the
    // two rounds.
    QCOMPARE(ZvtDeviceInfo::isInternetAvailable(), internet);
    QCOMPARE(ZvtDeviceInfo::isNetworkEthernet(), ethernet);
}

QTEST_GUILESS_MAIN(ZvtDeviceInfoTest)
#include "ZvtDeviceInfoTest.moc"
