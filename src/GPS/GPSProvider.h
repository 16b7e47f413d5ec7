#pragma once

#include "GPSRecordMetaTypes.h"
#include "RtkBaseSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <memory>

class GPSBaseStationSupport;
class QSerialPort;

// The RTK base receiver's thread: opens the serial port, drives the receiver through its driver and hands
// positions, satellites, survey-in progress and RTCM frames to the GUI thread as signals. It rotates through its
// devices on failures and ends only when the stop flag is set; every wait is bounded and checks the flag.
class GPSProvider : public QThread
{
    Q_OBJECT

public:
    enum ReceiverKind { UbloxReceiver = 0, TrimbleReceiver = 1, SeptentrioReceiver = 2, FemtomesReceiver = 3 };

    GPSProvider(const QString &device, int kind, const RtkBaseSettings &settings, std::atomic_bool &requestStop,
                const QStringList &alternateDevices = {}, QObject *parent = nullptr);
    ~GPSProvider() override;

    /// Product pauses, run through ZvtTimerScale.
    static constexpr int kRetryPauseMs = 500;
    static constexpr int kAllFailedPauseMs = 2000;
    static constexpr int kReceiveTimeoutMs = 1200;
    /// Stop checks during waits.
    static constexpr int kSliceMs = 50;
    /// A write that is not out by then fails.
    static constexpr int kWriteBoundMs = 2000;
    /// Baud rate given to configure for a kind (0: the driver detects it).
    static unsigned configureBaudRate(int kind);

signals:
    void satelliteInfoUpdate(const satellite_info_s &message);
    void sensorGnssRelativeUpdate(const sensor_gnss_relative_s &message);
    void sensorGpsUpdate(const sensor_gps_s &message);
    void RTCMDataUpdate(const QByteArray &message);
    void surveyInStatus(float duration, float accuracyMm, double latitude, double longitude, float altitude,
                        bool valid, bool active);

protected:
    void run() override;

private:
    static int32_t _callbackEntry(GPSCallbackType type, void *data, int32_t value, void *user);
    int32_t _callback(GPSCallbackType type, void *data, int32_t value);
    int _readDevice(uint8_t *buffer, int length);
    int _writeDevice(const uint8_t *buffer, int length);

    bool _openSerialPort();
    void _closeSerialPort();
    bool _createAndConfigureDriver();
    /// Sleeps in slices, ending early on a stop request.
    void _pause(int productMs);
    bool _stopRequested() const { return _requestStop.load(); }

    QString _device;
    QStringList _alternateDevices;
    int _kind = UbloxReceiver;
    RtkBaseSettings _settings;
    std::atomic_bool &_requestStop;
    DriverConfig _driverConfig;
    satellite_info_s _satelliteInfo{};
    sensor_gps_s _reportGpsPos{};
    QSerialPort *_serial = nullptr;
    std::unique_ptr<GPSBaseStationSupport> _driver;
};
