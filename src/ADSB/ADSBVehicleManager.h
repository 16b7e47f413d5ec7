#pragma once

#include "ADSB.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class ADSBTCPLink;
class ADSBVehicle;
class ADSBVehicleManagerSettings;
class QmlObjectListModel;
typedef struct __mavlink_message mavlink_message_t;

// The ADS-B traffic around the station: one aircraft per ICAO address from the vehicles' ADSB_VEHICLE messages
// and, while switched on, from an SBS-1 feed; aircraft not heard for 120 s go.
class ADSBVehicleManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")

    Q_PROPERTY(const QmlObjectListModel *adsbVehicles READ adsbVehicles CONSTANT)

public:
    /// An aircraft not updated for this long goes (scaled by ZvtTimerScale).
    static constexpr int expiryMs = 120000;
    static constexpr int staleCheckMs = 1000;

    /// Without settings (made before the settings groups) the feed stays off.
    ADSBVehicleManager(ADSBVehicleManagerSettings *settings, QObject *parent = nullptr);

    /// The one instance, created on first use; deleted with the application object.
    static ADSBVehicleManager *instance();

    const QmlObjectListModel *adsbVehicles() const { return _adsbVehicles; }

    /// Takes ADSB_VEHICLE messages into the traffic list and ignores the others.
    void mavlinkMessageReceived(const mavlink_message_t &message);

public slots:
    /// The one entry point of updates from both sources.
    void adsbVehicleUpdate(const ADSB::VehicleInfo_t &vehicleInfo);

private slots:
    void _cleanupStaleVehicles();
    void _linkError(const QString &errorMsg, bool stopped = false);
    void _connectEnabledChanged(const QVariant &value);

private:
    void _startFeed(const QString &host, const QString &portText);
    void _stopFeed();
    void _handleADSBVehicle(const mavlink_message_t &message);
    void _showError(const QString &errorMsg);

    ADSBVehicleManagerSettings *const _settings;
    QTimer *const _staleTimer;
    QmlObjectListModel *const _adsbVehicles;
    QMap<uint, ADSBVehicle *> _adsbVehicleMap;
    ADSBTCPLink *_link = nullptr;
};
