/*
 * Keeps the list of aircraft from two sources that meet in adsbVehicleUpdate: MAVLink messages,
 * converted by _handleADSBVehicle, and records signalled by an ADSBTCPLink. The connect setting
 * starts and stops the link, and host and port are read at each start. An aircraft sits both in
 * the map, for lookup by address, and in the list model shown to QML, so the two have to change
 * together. A timer removes aircraft that have gone silent and runs only while some are listed.
 */
#include "ADSBVehicleManager.h"

#include "ADSBTCPLink.h"
#include "ADSBVehicle.h"
#include "ADSBVehicleManagerSettings.h"
#include "MAVLinkLib.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>

#include <cstring>

ZVT_LOGGING_CATEGORY(ADSBVehicleManagerLog, "zvt.adsb.adsbvehiclemanager")

ADSBVehicleManager::ADSBVehicleManager(ADSBVehicleManagerSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _staleTimer(new QTimer(this))
    , _adsbVehicles(new QmlObjectListModel(this))
{
    // Makes the record type known to Qt's meta-type system by name, so that a queued signal can
    // carry it.
    qRegisterMetaType<ADSB::VehicleInfo_t>("ADSB::VehicleInfo_t");
    _staleTimer->setInterval(ZvtTimerScale::ms(staleCheckMs));
    connect(_staleTimer, &QTimer::timeout, this, &ADSBVehicleManager::_cleanupStaleVehicles);
    if (!_settings) {
        // Made before the settings groups exist: the traffic of the vehicles only.
        qCWarning(ADSBVehicleManagerLog) << "No ADS-B settings: the SBS-1 feed stays off";
        return;
    }
    connect(_settings->adsbServerConnectEnabled(), &Fact::rawValueChanged, this, &ADSBVehicleManager::_connectEnabledChanged);
    // A setting that is already on sends no change signal, so the feed is started here as well.
    if (_settings->adsbServerConnectEnabled()->rawValue().toBool()) {
        _startFeed(_settings->adsbServerHostAddress()->rawValue().toString(), _settings->adsbServerPort()->rawValue().toString());
    }
}

ADSBVehicleManager *ADSBVehicleManager::instance()
{
    // The mutex keeps two threads from both creating the instance. QPointer turns null when the
    // manager is destroyed, so a dangling pointer is not handed out.
    static QMutex mutex;
    static QPointer<ADSBVehicleManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        SettingsManager *settings = SettingsManager::instance();
        s_instance = new ADSBVehicleManager(settings ? settings->adsbVehicleManagerSettings() : nullptr,
                                            QCoreApplication::instance());
    }
    return s_instance;
}

void ADSBVehicleManager::_connectEnabledChanged(const QVariant &value)
{
    // This slot is connected only when there are settings, so _settings needs no null check.
    if (value.toBool()) {
        _startFeed(_settings->adsbServerHostAddress()->rawValue().toString(), _settings->adsbServerPort()->rawValue().toString());
    } else {
        _stopFeed();
    }
}

void ADSBVehicleManager::_startFeed(const QString &host, const QString &portText)
{
    // The old link goes first, even if the new host or port then proves unusable: there is never
    // more than one link, and after a failure there is none.
    if (_link) {
        _link->disconnect(this);
        _link->deleteLater();
        _link = nullptr;
    }
    bool portOk = false;
    const uint port = portText.toUInt(&portOk);
    // Checked before the number is narrowed to 16 bits: 70000 would otherwise turn into port 4464.
    // Empty text already fails in toUInt.
    if (!portOk || port == 0 || port > 65535) {
        qCWarning(ADSBVehicleManagerLog) << "Failed to Initialize TCP Link at:" << host << portText;
        _showError(tr("Failed to Initialize TCP Link at: %1:%2 (the port must be a number from 1 to 65535)").arg(host, portText));
        return;
    }
    auto *link = new ADSBTCPLink(QHostAddress(host), quint16(port), this);
    // The link is stored and its signals are connected only once connecting has started. Until
    // then nothing else knows it, so it can be deleted at once.
    if (!link->connectToFeed()) {
        delete link;
        qCWarning(ADSBVehicleManagerLog) << "Failed to Initialize TCP Link at:" << host << port;
        _showError(tr("Failed to Initialize TCP Link at: %1:%2 (the host must be a numeric IPv4 or IPv6 address)")
                       .arg(host).arg(port));
        return;
    }
    _link = link;
    connect(_link, &ADSBTCPLink::adsbVehicleUpdate, this, &ADSBVehicleManager::adsbVehicleUpdate);
    connect(_link, &ADSBTCPLink::errorOccurred, this, &ADSBVehicleManager::_linkError);
}

void ADSBVehicleManager::_stopFeed()
{
    if (_link) {
        // Nothing of a link switched off reaches the list or the operator any more.
        _link->disconnect(this);
        // deleteLater waits for the event loop, so a link that is still inside one of its own
        // functions is not destroyed under it.
        _link->deleteLater();
        _link = nullptr;
    }
    _staleTimer->stop();
    _adsbVehicles->clearAndDeleteContents();
    // The map holds the same pointers the list has just deleted, so it has to be emptied with it.
    _adsbVehicleMap.clear();
}

void ADSBVehicleManager::mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid == MAVLINK_MSG_ID_ADSB_VEHICLE) {
        _handleADSBVehicle(message);
    }
}

void ADSBVehicleManager::_handleADSBVehicle(const mavlink_message_t &message)
{
    // Decoding zero-fills what a short MAVLink 2 payload leaves out.
    mavlink_adsb_vehicle_t adsb;
    mavlink_msg_adsb_vehicle_decode(&message, &adsb);
    // The age of the report in seconds: 15 is still taken, 16 is not. An older one would restart
    // the expiry clock with stale data.
    if (adsb.tslc > 15) {
        return;
    }
    ADSB::VehicleInfo_t info;
    info.icaoAddress = adsb.ICAO_address;
    info.lastContact = adsb.tslc;
    // MAVLink sends scaled integers: a latitude of 473977420 becomes 47.397742 degrees, an
    // altitude of 488000 mm becomes 488 m and a heading of 27050 becomes 270.5 degrees. A value
    // without its valid bit gets no availability flag, so the aircraft keeps what it had.
    if (adsb.flags & ADSB_FLAGS_VALID_COORDS) {
        info.location.setLatitude(adsb.lat / 1e7);
        info.location.setLongitude(adsb.lon / 1e7);
        info.availableFlags |= ADSB::LocationAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_VALID_ALTITUDE) {
        info.location.setAltitude(adsb.altitude / 1000.0);
        info.availableFlags |= ADSB::AltitudeAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_VALID_HEADING) {
        info.heading = adsb.heading / 100.0;
        info.availableFlags |= ADSB::HeadingAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_VALID_VELOCITY) {
        info.velocity = adsb.hor_velocity / 100.0;
        info.availableFlags |= ADSB::VelocityAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_VALID_CALLSIGN) {
        // A full field need not end in a null character, so the length is bounded by the size of
        // the array.
        info.callsign = QString::fromLatin1(adsb.callsign, qstrnlen(adsb.callsign, sizeof(adsb.callsign)));
        info.availableFlags |= ADSB::CallsignAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_VALID_SQUAWK) {
        info.squawk = adsb.squawk;
        info.availableFlags |= ADSB::SquawkAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_SIMULATED) {
        info.simulated = true;
    }
    if (adsb.flags & ADSB_FLAGS_VERTICAL_VELOCITY_VALID) {
        info.verticalVel = adsb.ver_velocity / 100.0;
        info.availableFlags |= ADSB::VerticalVelAvailable;
    }
    if (adsb.flags & ADSB_FLAGS_BARO_VALID) {
        info.baro = true;
    }
    adsbVehicleUpdate(info);
}

void ADSBVehicleManager::adsbVehicleUpdate(const ADSB::VehicleInfo_t &vehicleInfo)
{
    const uint icaoAddress = vehicleInfo.icaoAddress;
    if (ADSBVehicle *vehicle = _adsbVehicleMap.value(icaoAddress)) {
        vehicle->update(vehicleInfo);
        return;
    }
    // An aircraft enters the list only with a position. Records before that are dropped rather
    // than kept, so a callsign sent earlier has to come again; once listed, the aircraft also
    // takes records without a position.
    if (!(vehicleInfo.availableFlags & ADSB::LocationAvailable)) {
        return;
    }
    auto *vehicle = new ADSBVehicle(vehicleInfo, this);
    _adsbVehicleMap.insert(icaoAddress, vehicle);
    _adsbVehicles->append(vehicle);
    qCDebug(ADSBVehicleManagerLog) << "Added" << icaoAddress;
    // Aircraft expire whatever their source, so the check runs while any is listed.
    if (!_staleTimer->isActive()) {
        _staleTimer->start();
    }
}

void ADSBVehicleManager::_cleanupStaleVehicles()
{
    const qint64 limitMs = ZvtTimerScale::ms(qint64(expiryMs));
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = _adsbVehicles->count() - 1; i >= 0; i--) {
        auto *vehicle = _adsbVehicles->value<ADSBVehicle *>(i);
        // Strictly greater: with unscaled times, an aircraft silent for exactly 120000 ms stays
        // and goes at the next check, about a second later.
        if (vehicle && vehicle->msecsSinceUpdate() > limitMs) {
            qCDebug(ADSBVehicleManagerLog) << "Expired" << vehicle->icaoAddress();
            _adsbVehicles->removeAt(i);
            _adsbVehicleMap.remove(vehicle->icaoAddress());
            // Comes last, because the address is still read from the vehicle to remove it from the
            // map.
            vehicle->deleteLater();
        }
    }
    if (_adsbVehicles->count() == 0) {
        _staleTimer->stop();
    }
}

void ADSBVehicleManager::_linkError(const QString &errorMsg, bool stopped)
{
    qCDebug(ADSBVehicleManagerLog) << errorMsg;
    QString message = errorMsg;
    if (stopped && _settings) {
        message += tr("\nADSB has been disabled");
        _settings->adsbServerConnectEnabled()->setRawValue(false);
    }
    _showError(message);
}

void ADSBVehicleManager::_showError(const QString &errorMsg)
{
    ZvtAppServices::instance()->showAppMessage(tr("ADSB Server Error: %1").arg(errorMsg), QString());
}
