#pragma once

#include "GPSRecordMetaTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <QtCore/QTimer>

#include <atomic>

class GPSProvider;
class GPSRTKFactGroup;
class RTCMMavlink;

// The RTK base station: runs one receiver thread at a time on a serial port, forwards its RTCM to the vehicles,
// keeps the status facts and, while no NMEA receiver is configured, gives the receiver's fix to the station's
// position manager.
class GPSRtk : public QObject
{
    Q_OBJECT

public:
    explicit GPSRtk(QObject *parent = nullptr);
    ~GPSRtk() override;

    /// Registers the receiver records for queued signals.
    static void registerMetaTypes();

    GPSRTKFactGroup *statusFactGroup() const { return _gpsRtkFactGroup; }

    /// True while a receiver thread runs.
    bool connected() const;
    /// Starts the base station on the serial port at device; gpsType is the port's board name.
    void connectGPS(const QString &device, QStringView gpsType);
    /// Stops the running base station; nothing when none runs.
    void disconnectGPS();

    /// The receiver kind a board name selects.
    static int receiverKind(QStringView gpsType);
    /// The constellation an RTCM 3 frame carries, empty when none (or shorter than 5 bytes).
    static QString constellationOf(const QByteArray &frame);
    /// kB/s (1024 bytes) of bytes over elapsedMs; 0 when no time passed.
    static double bandwidthKBps(qint64 bytes, qint64 elapsedMs);
    /// The constellations seen within 5 s of now in key order, joined by "+"; empty when none.
    static QString recentConstellations(const QMap<QString, QTime> &lastSeen, const QTime &now);

    /// The board name of the dual-port base receiver whose second port is tried too.
    static constexpr const char *kDualPortModel = "RtkBirch";
    static constexpr int kBandwidthIntervalMs = 1000;
    static constexpr int kThreadStopWaitMs = 2000;

private slots:
    void _onGPSConnect();
    void _onGPSDisconnect();
    void _onGPSSurveyInStatus(float duration, float accuracyMm, double latitude, double longitude, float altitude,
                              bool valid, bool active);
    void _satelliteInfoUpdate(const satellite_info_s &message);
    void _sensorGnssRelativeUpdate(const sensor_gnss_relative_s &message);
    void _sensorGpsUpdate(const sensor_gps_s &message);
    void _onRTCMDataUpdate(const QByteArray &message);
    void _onBandwidthUpdate();
    void _onGNSSStateUpdate();

private:
    QStringList _alternateDevices(const QString &device, QStringView gpsType) const;

    GPSProvider *_gpsProvider = nullptr;
    /// Counts the threads started, so that a replaced thread's end is told from the current one's.
    quint32 _providerGeneration = 0;
    RTCMMavlink *_rtcmMavlink = nullptr;
    GPSRTKFactGroup *_gpsRtkFactGroup = nullptr;
    std::atomic_bool _requestGpsStop = false;
    QElapsedTimer _bandwidthClock;
    qint32 _bandwidthBytes = 0;
    QTimer _bandwidthTimer;
    QMap<QString, QTime> _constellationLastSeen;
};
