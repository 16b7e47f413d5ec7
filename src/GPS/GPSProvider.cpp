/*
 * Runs one RTK base receiver on a thread of its own. run() opens a port, has
 * _createAndConfigureDriver() build the driver for the receiver kind, and then calls receive()
 * over and over, emitting what it reports. The driver fills _reportGpsPos and _satelliteInfo
 * through pointers and reaches the serial port through _callbackEntry(), on this same thread.
 * Waits are cut into slices that check the stop flag; a failed port makes run() move on to the
 * next device.
 */
#include "GPSProvider.h"

#include "GPSDriverAshtech.h"
#include "GPSDriverFemto.h"
#include "GPSDriverSBF.h"
#include "GPSDriverUBX.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtSerialPort/QSerialPort>

#include <cstring>

ZVT_LOGGING_CATEGORY(GPSProviderLog, "zvt.gps.gpsprovider")

namespace {

// With alternates a busy port is given up after 4 retries so that the next device gets its turn; a
// sole device is worth 60.
constexpr int kOpenRetriesWithAlternates = 4;
constexpr int kOpenRetries = 60;
constexpr int kEmptyReceivesBeforeReconfigure = 3;

} // namespace

// The stop flag is held by reference, so it must outlive the thread.
GPSProvider::GPSProvider(const QString &device, int kind, const RtkBaseSettings &settings,
                         std::atomic_bool &requestStop, const QStringList &alternateDevices, QObject *parent)
    : QThread(parent)
    , _device(device)
    , _alternateDevices(alternateDevices)
    , _kind(kind)
    , _settings(settings)
    , _requestStop(requestStop)
{
    ZvtThreadStartHook::watch(this);
    qCDebug(GPSProviderLog) << QStringLiteral("Survey in accuracy: %1 | duration: %2")
                                   .arg(settings.surveyInAccuracyLimit)
                                   .arg(settings.surveyInMinDuration);
    if (!_alternateDevices.isEmpty()) {
        qCDebug(GPSProviderLog) << "Alternate devices:" << _alternateDevices;
    }
}

GPSProvider::~GPSProvider()
{
    // run() releases both; this only covers a thread that never ran.
    _driver.reset();
    // The driver went first because its callback leads back to this port.
    delete _serial;
}

unsigned GPSProvider::configureBaudRate(int kind)
{
    return kind == TrimbleReceiver ? 115200 : 0;
}

void GPSProvider::_pause(int productMs)
{
    QDeadlineTimer deadline(ZvtTimerScale::ms(productMs));
    while (!_stopRequested() && !deadline.hasExpired()) {
        // At least 1 ms is slept, since the deadline may expire between the check and this line; a
        // stop is noticed within about one slice.
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
    if (!deadline.hasExpired()) {
        qCDebug(GPSProviderLog) << "Pause ended by a stop";
    }
}

void GPSProvider::run()
{
    QStringList devices{_device};
    // A name listed twice would get two turns per round and raise the failure limit below: device
    // A with alternates B, A, B becomes A, B.
    for (const QString &alternate : std::as_const(_alternateDevices)) {
        if (!devices.contains(alternate)) {
            devices.append(alternate);
        }
    }
    int deviceIndex = 0;
    int failures = 0;

    while (!_stopRequested()) {
        // The port can still be open here: when a receiver merely falls silent, the driver alone
        // is rebuilt on it.
        if (!_serial) {
            _device = devices.at(deviceIndex % devices.size());
            qCDebug(GPSProviderLog) << "Opening GPS device:" << _device;
            if (!_openSerialPort()) {
                qCWarning(GPSProviderLog) << "Failed to open GPS device:" << _device << "trying next";
                ++deviceIndex;
                ++failures;
                // With two devices the first five open failures in a row are followed by the short
                // pause and the sixth by the long one, which also starts the count anew.
                if (failures < 3 * devices.size()) {
                    _pause(kRetryPauseMs);
                } else {
                    qCDebug(GPSProviderLog) << "All GPS devices failed, waiting before retry";
                    _pause(kAllFailedPauseMs);
                    failures = 0;
                }
                continue;
            }
        }

        _driver.reset();
        if (!_createAndConfigureDriver()) {
            // A stop makes the driver's reads fail, so configure() can fail through no fault of
            // the port.
            if (_stopRequested()) {
                break;
            }
            qCWarning(GPSProviderLog) << "GPS configure failed on:" << _device << "trying next port";
            _closeSerialPort();
            ++deviceIndex;
            ++failures;
            _pause(kRetryPauseMs);
            continue;
        }

        failures = 0;
        // The record outlives the driver, so a position from the previous one must not be reported
        // as new.
        std::memset(&_reportGpsPos, 0, sizeof(_reportGpsPos));
        int emptyReceives = 0;
        while (!_stopRequested() && emptyReceives < kEmptyReceivesBeforeReconfigure) {
            const int result = _driver->receive(unsigned(ZvtTimerScale::ms(kReceiveTimeoutMs)));
            // A positive result shows that the receiver is alive. BaseStatusOrRtcm alone emits
            // nothing here, as its data already went out through the callback.
            if (result > 0) {
                emptyReceives = 0;
                if (result & GPSHelper::PositionUpdated) {
                    emit sensorGpsUpdate(_reportGpsPos);
                }
                if (result & GPSHelper::SatellitesUpdated) {
                    emit satelliteInfoUpdate(_satelliteInfo);
                }
            } else {
                // Time-outs, errors and calls that completed nothing count alike; three in a row
                // end the loop.
                ++emptyReceives;
            }
        }

        const QSerialPort::SerialPortError error = _serial->error();
        // TimeoutError is what a wait slice leaves behind when no data came, so it does not
        // condemn the port.
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
            qCWarning(GPSProviderLog) << "Serial error on:" << _device << "trying next port";
            _driver.reset();
            _closeSerialPort();
            ++deviceIndex;
        }
    }

    // The port was created on this thread and, as a QObject, is to be closed and deleted on it
    // too.
    _driver.reset();
    _closeSerialPort();
    qCDebug(GPSProviderLog) << Q_FUNC_INFO << "Exiting GPS thread";
}

bool GPSProvider::_openSerialPort()
{
    auto *serial = new QSerialPort();
    serial->setPortName(_device);
    if (!serial->open(QIODevice::ReadWrite)) {
        const int limit = _alternateDevices.isEmpty() ? kOpenRetries : kOpenRetriesWithAlternates;
        // Only PermissionError is retried, as another process may hold the port for a moment;
        // other errors fail at once. With the first attempt that makes at most 5 opens, or 61
        // without alternates.
        for (int attempt = 1; attempt <= limit && serial->error() == QSerialPort::PermissionError && !_stopRequested();
             ++attempt) {
            qCDebug(GPSProviderLog) << "Cannot open device... retrying" << attempt << "/" << limit;
            _pause(kRetryPauseMs);
            serial->clearError();
            if (serial->open(QIODevice::ReadWrite)) {
                break;
            }
        }
        if (!serial->isOpen()) {
            qCWarning(GPSProviderLog) << "GPS: Failed to open Serial Device" << _device << serial->errorString();
            delete serial;
            return false;
        }
    }
    // Errors left from earlier attempts must go, since run() judges the port by error(). 9600 is
    // just the starting rate; the driver changes it through SetBaudRate.
    serial->clearError();
    (void)serial->setBaudRate(QSerialPort::Baud9600);
    (void)serial->setDataBits(QSerialPort::Data8);
    (void)serial->setParity(QSerialPort::NoParity);
    (void)serial->setStopBits(QSerialPort::OneStop);
    (void)serial->setFlowControl(QSerialPort::NoFlowControl);
    _serial = serial;
    return true;
}

void GPSProvider::_closeSerialPort()
{
    if (_serial) {
        _serial->close();
        delete _serial;
        _serial = nullptr;
    }
}

bool GPSProvider::_createAndConfigureDriver()
{
    switch (_kind) {
    case UbloxReceiver: {
        GPSDriverUBX::UbxSettings ubx;
        ubx.dynamicModel = 7;
        ubx.dgnssTimeout = 60;
        ubx.minCno = 6;
        ubx.minElevation = 5;
        ubx.uart2BaudRate = 57600;
        _driver = std::make_unique<GPSDriverUBX>(GPSDriverUBX::Interface::Uart, &GPSProvider::_callbackEntry, this,
                                                 &_reportGpsPos, &_satelliteInfo, ubx);
        break;
    }
    case TrimbleReceiver:
        _driver = std::make_unique<GPSDriverAshtech>(&GPSProvider::_callbackEntry, this, &_reportGpsPos,
                                                     &_satelliteInfo, 0.0f);
        break;
    case SeptentrioReceiver:
        _driver = std::make_unique<GPSDriverSBF>(&GPSProvider::_callbackEntry, this, &_reportGpsPos, &_satelliteInfo,
                                                 5.0f, 0.0f);
        break;
    case FemtomesReceiver:
        _driver = std::make_unique<GPSDriverFemto>(&GPSProvider::_callbackEntry, this, &_reportGpsPos,
                                                   &_satelliteInfo, 0.0f);
        break;
    default:
        qCWarning(GPSProviderLog) << "Unsupported GPS Type:" << _kind;
        return false;
    }

    // The driver gets either a fixed position or survey-in limits, before it is configured. The
    // factors scale the settings: an accuracy of 0.5 goes in as 500, a survey-in limit of 2.0 as
    // 20000.
    if (_settings.useFixedBasePosition) {
        _driver->setBasePosition(_settings.fixedLatitude, _settings.fixedLongitude, _settings.fixedAltitude,
                                 _settings.fixedAccuracy * 1000.0f);
    } else {
        _driver->setSurveyInSpecs(uint32_t(_settings.surveyInAccuracyLimit * 10000.0),
                                  uint32_t(_settings.surveyInMinDuration));
    }
    _driverConfig.outputMode = DriverConfig::OutputMode::BaseStation;
    // configure() takes the rate by reference and may change it, hence the local variable.
    unsigned baudRate = configureBaudRate(_kind);
    if (_driver->configure(baudRate, _driverConfig) != 0) {
        _driver.reset();
        return false;
    }
    return true;
}

// A plain function pointer carries no object, so the driver hands back the this pointer it was
// built with.
int32_t GPSProvider::_callbackEntry(GPSCallbackType type, void *data, int32_t value, void *user)
{
    return static_cast<GPSProvider *>(user)->_callback(type, data, value);
}

int32_t GPSProvider::_callback(GPSCallbackType type, void *data, int32_t value)
{
    switch (type) {
    case GPSCallbackType::ReadDevice:
        return _readDevice(static_cast<uint8_t *>(data), value);
    case GPSCallbackType::WriteDevice:
        return _writeDevice(static_cast<const uint8_t *>(data), value);
    case GPSCallbackType::SetBaudRate:
        return _serial && _serial->setBaudRate(value) ? 0 : -1;
    case GPSCallbackType::RtcmOut:
        // QByteArray copies the frame, which is needed because the parser reuses its buffer once
        // the callback returns.
        emit RTCMDataUpdate(QByteArray(static_cast<const char *>(data), value));
        return 0;
    case GPSCallbackType::SurveyInStatus: {
        const auto *status = static_cast<const SurveyInStatus *>(data);
        const bool valid = status->flags & SurveyInStatus::Valid;
        const bool active = status->flags & SurveyInStatus::Active;
        qCDebug(GPSProviderLog) << "Position:" << status->latitude << status->longitude << status->altitude;
        qCDebug(GPSProviderLog) << QStringLiteral("Survey-in status: %1s cur accuracy: %2mm valid: %3 active: %4")
                                       .arg(status->duration)
                                       .arg(status->mean_accuracy)
                                       .arg(valid)
                                       .arg(active);
        emit surveyInStatus(float(status->duration), float(status->mean_accuracy), status->latitude,
                            status->longitude, status->altitude, valid, active);
        return 0;
    }
    case GPSCallbackType::RelativePosition:
    case GPSCallbackType::SetClock:
        return 0;
    }
    return 0;
}

int GPSProvider::_readDevice(uint8_t *buffer, int length)
{
    if (!_serial || length <= 0) {
        return -1;
    }
    int32_t timeoutMs = 0;
    // The time-out has to be taken out before the read overwrites it; GPSHelper::readDevice()
    // makes sure that 4 bytes are there even for smaller reads.
    std::memcpy(&timeoutMs, buffer, sizeof(timeoutMs));
    if (_serial->bytesAvailable() == 0) {
        // Sliced so that a stop request ends the wait; a stop ends the driver's work with a read error.
        QDeadlineTimer deadline(qMax(0, timeoutMs));
        // The body runs at least once, so a time-out of 0 still polls the port.
        do {
            if (_stopRequested()) {
                return -1;
            }
            const int slice = int(qMin<qint64>(kSliceMs, qMax<qint64>(0, deadline.remainingTime())));
            if (_serial->waitForReadyRead(slice)) {
                break;
            }
            const QSerialPort::SerialPortError error = _serial->error();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
                return -1;
            }
        } while (!deadline.hasExpired());
        if (_serial->bytesAvailable() == 0) {
            return 0;
        }
    }
    return int(_serial->read(reinterpret_cast<char *>(buffer), length));
}

int GPSProvider::_writeDevice(const uint8_t *buffer, int length)
{
    // write() only queues the bytes, so success is not reported until bytesToWrite() reaches 0.
    if (!_serial || _serial->write(reinterpret_cast<const char *>(buffer), length) != length) {
        return -1;
    }
    // A bounded wait that honours the stop flag, so the thread always ends by itself.
    QElapsedTimer elapsed;
    elapsed.start();
    while (_serial->bytesToWrite() > 0) {
        if (_stopRequested() || elapsed.hasExpired(kWriteBoundMs)) {
            return -1;
        }
        if (!_serial->waitForBytesWritten(kSliceMs)) {
            const QSerialPort::SerialPortError error = _serial->error();
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
                return -1;
            }
        }
    }
    return length;
}
