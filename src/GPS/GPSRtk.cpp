/*
 * Runs the RTK base station from the GUI side: connectGPS copies the settings, starts a receiver
 * thread and wires its signals to the RTCM forwarder and to the slots here. The signals arrive
 * queued, so the facts, the byte counter and the constellation map are touched on this object's
 * thread and need no lock; the stop flag is shared with the receiver thread and is atomic. RTCM
 * frames take two paths: to the vehicles through RTCMMavlink, and into bookkeeping that a
 * one-second timer turns into facts. disconnectGPS has to join the thread before the objects it
 * works with are deleted.
 */
#include "GPSRtk.h"

#include "AutoConnectSettings.h"
#include "Fact.h"
#include "GPSProvider.h"
#include "GPSRTKFactGroup.h"
#include "RTCMMavlink.h"
#include "RTKSettings.h"
#include "SettingsManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPositionManager.h"
#include "ZvtSerialPortInfo.h"

#include <QtCore/QDateTime>
#include <QtPositioning/QGeoPositionInfo>

#include <cmath>

ZVT_LOGGING_CATEGORY(GPSRtkLog, "zvt.gps.gpsrtk")

namespace {

constexpr int kConstellationWindowMs = 5000;
constexpr int kMsecsPerDay = 24 * 60 * 60 * 1000;

} // namespace

GPSRtk::GPSRtk(QObject *parent)
    : QObject(parent)
    , _gpsRtkFactGroup(new GPSRTKFactGroup(this))
{
    // Only set up here: _onGPSConnect starts the timer and _onGPSDisconnect stops it.
    _bandwidthTimer.setInterval(kBandwidthIntervalMs);
    _bandwidthTimer.setSingleShot(false);
    (void)connect(&_bandwidthTimer, &QTimer::timeout, this, &GPSRtk::_onBandwidthUpdate);
}

GPSRtk::~GPSRtk()
{
    // The thread holds a reference to _requestGpsStop, a member of this object, so it must have
    // ended before the members are destroyed.
    disconnectGPS();
}

void GPSRtk::registerMetaTypes()
{
    (void)qRegisterMetaType<satellite_info_s>("satellite_info_s");
    (void)qRegisterMetaType<sensor_gnss_relative_s>("sensor_gnss_relative_s");
    (void)qRegisterMetaType<sensor_gps_s>("sensor_gps_s");
}

bool GPSRtk::connected() const
{
    // Goes by the thread, not by the connected fact, which _onGPSConnect sets shortly before the
    // thread starts.
    return _gpsProvider && _gpsProvider->isRunning();
}

// Looks for the maker's name anywhere in the text, ignoring case; the first match wins. Text that
// matches none, empty text included, selects U-blox.
int GPSRtk::receiverKind(QStringView gpsType)
{
    if (gpsType.contains(u"trimble", Qt::CaseInsensitive)) {
        return GPSProvider::TrimbleReceiver;
    }
    if (gpsType.contains(u"septentrio", Qt::CaseInsensitive)) {
        return GPSProvider::SeptentrioReceiver;
    }
    if (gpsType.contains(u"femtomes", Qt::CaseInsensitive)) {
        return GPSProvider::FemtomesReceiver;
    }
    return GPSProvider::UbloxReceiver;
}

void GPSRtk::connectGPS(const QString &device, QStringView gpsType)
{
    // Indexed by the receiver kind, so the order has to follow GPSProvider::ReceiverKind, 0 to 3.
    static const char *const kindNames[] = {"U-blox", "Trimble", "Septentrio", "Femtomes"};
    const int kind = receiverKind(gpsType);
    qCDebug(GPSRtkLog) << QStringLiteral("Connecting %1 device").arg(QLatin1String(kindNames[kind]));

    // Leaves both pointers null and no thread reading the stop flag, which is why the flag can be
    // cleared further down.
    disconnectGPS();

    // Read on this thread into a plain struct, so the receiver thread needs no access to the
    // facts. A setting changed later takes effect at the next connectGPS.
    RTKSettings *rtk = SettingsManager::instance()->rtkSettings();
    RtkBaseSettings settings;
    settings.surveyInAccuracyLimit = rtk->surveyInAccuracyLimit()->rawValue().toDouble();
    settings.surveyInMinDuration = rtk->surveyInMinObservationDuration()->rawValue().toInt();
    settings.useFixedBasePosition = rtk->useFixedBasePosition()->rawValue().toBool();
    settings.fixedLatitude = rtk->fixedBasePositionLatitude()->rawValue().toDouble();
    settings.fixedLongitude = rtk->fixedBasePositionLongitude()->rawValue().toDouble();
    settings.fixedAltitude = rtk->fixedBasePositionAltitude()->rawValue().toFloat();
    settings.fixedAccuracy = rtk->fixedBasePositionAccuracy()->rawValue().toFloat();
    // An earlier disconnectGPS leaves the flag true; unless it is cleared before start(), the new
    // thread would see a stop request at once.
    _requestGpsStop = false;

    _gpsProvider = new GPSProvider(device, kind, settings, _requestGpsStop, _alternateDevices(device, gpsType), this);
    // Also the context object of the forwarding connection below, so deleting it ends the
    // forwarding.
    _rtcmMavlink = new RTCMMavlink(this);

    (void)connect(_gpsProvider, &GPSProvider::RTCMDataUpdate, _rtcmMavlink,
                  [this](const QByteArray &message) { _rtcmMavlink->RTCMDataUpdate(message); });
    (void)connect(_gpsProvider, &GPSProvider::satelliteInfoUpdate, this, &GPSRtk::_satelliteInfoUpdate);
    (void)connect(_gpsProvider, &GPSProvider::sensorGpsUpdate, this, &GPSRtk::_sensorGpsUpdate);
    (void)connect(_gpsProvider, &GPSProvider::surveyInStatus, this, &GPSRtk::_onGPSSurveyInStatus);
    // The end of a replaced thread arrives queued after the new one started: only the current thread's counts.
    (void)connect(_gpsProvider, &QThread::finished, this, [this, generation = ++_providerGeneration]() {
        // After one reconnect the counter is 2 while the first thread's handler still holds 1, so
        // its late end cannot mark the new connection as closed.
        if (generation == _providerGeneration) {
            _onGPSDisconnect();
        }
    });
    (void)connect(_gpsProvider, &GPSProvider::RTCMDataUpdate, this, &GPSRtk::_onRTCMDataUpdate);

    // Comes before start(), so the status is reset before the thread can deliver its first signal.
    _onGPSConnect();
    _gpsProvider->start();
}

QStringList GPSRtk::_alternateDevices(const QString &device, QStringView gpsType) const
{
    QStringList alternates;
    const QLatin1String model(kDualPortModel);
    if (!gpsType.contains(model, Qt::CaseInsensitive)) {
        return alternates;
    }
    for (const ZvtSerialPortInfo &info : ZvtSerialPortInfo::availablePorts()) {
        ZvtSerialPortInfo::BoardType boardType = ZvtSerialPortInfo::BoardTypeUnknown;
        QString boardName;
        // A port is passed over when its board is not recognised, is not an RTK GPS or is another
        // model.
        if (!info.getBoardInfo(boardType, boardName) || boardType != ZvtSerialPortInfo::BoardTypeRTKGPS
            || !boardName.contains(model, Qt::CaseInsensitive)) {
            continue;
        }
        const QString location = info.systemLocation();
        // Keeps the list free of duplicates and of the port that is tried first: with ports A and
        // B found and device A, the result is B alone.
        if (location == device || alternates.contains(location)) {
            continue;
        }
        qCDebug(GPSRtkLog) << "Found alternate port" << location;
        alternates.append(location);
    }
    return alternates;
}

void GPSRtk::disconnectGPS()
{
    // The order matters: raise the flag, join the thread, reset the status, then delete. Qt aborts
    // the program when a QThread is destroyed while it still runs.
    if (_gpsProvider) {
        _requestGpsStop = true;
        // Blocks the caller: up to 2000 ms quietly, then, after the warning, for as long as the
        // thread needs.
        if (!_gpsProvider->wait(kThreadStopWaitMs)) {
            // Every wait of the thread is bounded and checks the flag: it ends by itself, never terminated.
            qCWarning(GPSRtkLog) << "Failed to wait for GPS thread exit. Consider increasing the timeout";
            (void)_gpsProvider->wait();
        }
        _onGPSDisconnect();
        delete _gpsProvider;
        _gpsProvider = nullptr;
    }
    // Frames still queued for the forwarder are dropped with it, as Qt discards events posted to a
    // deleted object.
    if (_rtcmMavlink) {
        delete _rtcmMavlink;
        _rtcmMavlink = nullptr;
    }
}

void GPSRtk::_onGPSConnect()
{
    _gpsRtkFactGroup->connected()->setRawValue(true);
    // Clock and counter restart together, so the first rate covers just the time since this
    // connection began.
    _bandwidthClock.restart();
    _bandwidthBytes = 0;
    _gpsRtkFactGroup->bandwidth()->setRawValue(0);
    if (!_bandwidthTimer.isActive()) {
        _bandwidthTimer.start();
    }
    _gpsRtkFactGroup->gnss()->setRawValue(QString());
}

// Can run twice for one thread, from disconnectGPS and again from the queued finished signal, so
// each step here must bear repeating.
void GPSRtk::_onGPSDisconnect()
{
    _gpsRtkFactGroup->connected()->setRawValue(false);
    _gpsRtkFactGroup->bandwidth()->setRawValue(0);
    _bandwidthBytes = 0;
    if (_bandwidthTimer.isActive()) {
        _bandwidthTimer.stop();
    }
    _gpsRtkFactGroup->gnss()->setRawValue(QString());
}

void GPSRtk::_onGPSSurveyInStatus(float duration, float accuracyMm, double latitude, double longitude,
                                  float altitude, bool valid, bool active)
{
    _gpsRtkFactGroup->currentDuration()->setRawValue(duration);
    // Millimetres to metres: 1500 becomes 1.5.
    _gpsRtkFactGroup->currentAccuracy()->setRawValue(accuracyMm / 1000.0);
    _gpsRtkFactGroup->currentLatitude()->setRawValue(latitude);
    _gpsRtkFactGroup->currentLongitude()->setRawValue(longitude);
    _gpsRtkFactGroup->currentAltitude()->setRawValue(altitude);
    _gpsRtkFactGroup->valid()->setRawValue(valid);
    _gpsRtkFactGroup->active()->setRawValue(active);
}

void GPSRtk::_satelliteInfoUpdate(const satellite_info_s &message)
{
    qCDebug(GPSRtkLog) << QStringLiteral("%1 satellites").arg(message.count);
    _gpsRtkFactGroup->numSatellites()->setRawValue(message.count);
}

void GPSRtk::_sensorGnssRelativeUpdate(const sensor_gnss_relative_s & /*message*/)
{
    qCDebug(GPSRtkLog) << Q_FUNC_INFO;
}

void GPSRtk::_sensorGpsUpdate(const sensor_gps_s &message)
{
    qCDebug(GPSRtkLog) << QStringLiteral("alt=%1, long=%2, lat=%3")
                              .arg(message.altitude_msl)
                              .arg(message.longitude)
                              .arg(message.latitude);

    // Read again at each fix, so a changed NMEA port setting counts from the next fix on.
    const QString nmeaPort =
        SettingsManager::instance()->autoConnectSettings()->autoConnectNmeaPort()->rawValue().toString();
    // The setting is compared as text with the English word, the Chinese word and the one in the
    // current language; any other text that is not empty counts as a port.
    const bool noNmeaReceiver = nmeaPort.isEmpty() || nmeaPort == QStringLiteral("Disabled")
                                || nmeaPort == QStringLiteral("已禁用") || nmeaPort == tr("Disabled");
    // A configured NMEA receiver takes precedence as the station's position, and a fix type below
    // 3 is not passed on.
    if (!noNmeaReceiver || message.fix_type < 3) {
        return;
    }

    QGeoPositionInfo info(QGeoCoordinate(message.latitude, message.longitude, message.altitude_msl),
                          QDateTime::currentDateTime());
    // Degrees, as the position's readers take them; no direction when the receiver has no heading.
    if (!std::isnan(message.heading)) {
        // Radians to degrees. fmod keeps the sign of its input: a heading of -π/2 gives -90 and
        // becomes 270 below, while 5π/2 gives 450 and is reduced to 90.
        double degrees = std::fmod(double(message.heading) * 180.0 / M_PI, 360.0);
        if (degrees < 0) {
            degrees += 360.0;
        }
        info.setAttribute(QGeoPositionInfo::Direction, degrees);
    }
    // The horizontal accuracy in metres, not the dilution of precision.
    info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, message.eph);

    ZvtPositionManager *positionManager = ZvtPositionManager::instance();
    positionManager->_setPositionSource(ZvtPositionManager::SourceRtkBase);
    positionManager->_positionUpdated(info);
}

QString GPSRtk::constellationOf(const QByteArray &frame)
{
    if (frame.size() < 5) {
        return QString();
    }
    // The message number is the first 12 bits after the 3-byte frame header. Bytes 0x3E 0xD0 give
    // 992 + 13 = 1005, hence "Base". The casts keep bytes above 0x7F from turning negative where
    // char is signed.
    const int number = (uint8_t(frame.at(3)) << 4) | (uint8_t(frame.at(4)) >> 4);
    if ((number >= 1001 && number <= 1004) || (number >= 1071 && number <= 1077)) {
        return QStringLiteral("GPS");
    }
    // 1005 and 1006 describe the reference station's position, not satellites, yet they are listed
    // beside the constellations.
    if (number == 1005 || number == 1006 || number == 4072) {
        return QStringLiteral("Base");
    }
    if ((number >= 1009 && number <= 1012) || (number >= 1081 && number <= 1087)) {
        return QStringLiteral("Glonass");
    }
    if (number >= 1091 && number <= 1097) {
        return QStringLiteral("Galileo");
    }
    if (number >= 1121 && number <= 1127) {
        return QStringLiteral("BeiDou");
    }
    // For other numbers, such as 1230, the caller records no constellation; the frame is still
    // forwarded and its bytes still count.
    return QString();
}

void GPSRtk::_onRTCMDataUpdate(const QByteArray &message)
{
    _bandwidthBytes += qint32(message.size());
    const QString constellation = constellationOf(message);
    if (!constellation.isEmpty()) {
        // Replaces the earlier time, so the map holds one entry per name, however many frames
        // arrive.
        _constellationLastSeen.insert(constellation, QTime::currentTime());
    }
}

double GPSRtk::bandwidthKBps(qint64 bytes, qint64 elapsedMs)
{
    // 2560 bytes in 1250 ms are 2.048 bytes per ms, times 1000 / 1024 gives 2.0.
    return elapsedMs > 0 ? double(bytes) / double(elapsedMs) * 1000.0 / 1024.0 : 0.0;
}

void GPSRtk::_onBandwidthUpdate()
{
    // Divides by the measured time, not the nominal interval, so a late tick does not inflate the
    // rate. It must be computed before the counter and the clock are reset.
    const double bandwidth = bandwidthKBps(_bandwidthBytes, _bandwidthClock.elapsed());
    _bandwidthBytes = 0;
    _bandwidthClock.restart();
    _gpsRtkFactGroup->bandwidth()->setRawValue(bandwidth);
    _onGNSSStateUpdate();
}

QString GPSRtk::recentConstellations(const QMap<QString, QTime> &lastSeen, const QTime &now)
{
    QStringList recent;
    for (auto it = lastSeen.cbegin(); it != lastSeen.cend(); ++it) {
        // Times of day: a message just before midnight is as recent as one just after.
        int difference = std::abs(it.value().msecsTo(now));
        // Last seen at 23:59:58 and now 00:00:01: the plain difference is 86,397,000 ms, the way
        // round midnight is 3000 ms, so the entry counts as recent.
        difference = qMin(difference, kMsecsPerDay - difference);
        if (difference <= kConstellationWindowMs) {
            recent.append(it.key());
        }
    }
    return recent.join(QLatin1Char('+'));
}

void GPSRtk::_onGNSSStateUpdate()
{
    const QString recent = recentConstellations(_constellationLastSeen, QTime::currentTime());
    // When nothing is recent the fact keeps its last text; connecting and disconnecting are what
    // empty it.
    if (!recent.isEmpty()) {
        _gpsRtkFactGroup->gnss()->setRawValue(recent);
    }
}
