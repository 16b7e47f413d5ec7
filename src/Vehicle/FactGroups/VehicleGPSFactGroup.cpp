/*
 * Turns a receiver's MAVLink messages into facts. handleMessage picks a decoder by message id; the
 * raw and high-latency paths both write the position through _setPosition and then mark telemetry
 * as available. A change of latitude or longitude also reaches the trajectory recorder, by way of
 * the facts' own change signals. Integrity reports take a separate path: they are filtered by
 * receiver index, written to their facts and then announced with gnssIntegrityReceived, on which
 * the aggregate group relies.
 */
#include "VehicleGPSFactGroup.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "GpsTrajectoryPoints.h"
#include "MAVLinkLib.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QtNumeric>

ZVT_LOGGING_CATEGORY(VehicleGPSFactGroupLog, "zvt.vehicle.factgroups.vehiclegpsfactgroup")

namespace {

constexpr int kGPSUpdateRateMsecs = 1000;
// The integrity facts start with this value, which the aggregate group reads as "no state from
// this receiver".
constexpr uint8_t kNoIntegrityReport = 255;

// Scales a 16-bit field whose largest value means "unknown". With divisor 100, 121 gives 1.21,
// while 65535 gives NaN rather than 655.35.
double orNaN(uint16_t value, double divisor)
{
    return value == UINT16_MAX ? qQNaN() : value / divisor;
}

} // namespace

VehicleGPSFactGroup::VehicleGPSFactGroup(QObject *parent)
    : FactGroup(kGPSUpdateRateMsecs, QStringLiteral(":/json/Vehicle/GPSFact.json"), parent)
{
    _latFact = _makeFact("lat");
    _lonFact = _makeFact("lon");
    _mgrsFact = _makeFact("mgrs");
    _hdopFact = _makeFact("hdop");
    _vdopFact = _makeFact("vdop");
    _courseOverGroundFact = _makeFact("courseOverGround");
    _lockFact = _makeFact("lock");
    _countFact = _makeFact("count");
    _systemErrorsFact = _makeFact("systemErrors");
    _spoofingStateFact = _makeFact("spoofingState");
    _jammingStateFact = _makeFact("jammingState");
    _authenticationStateFact = _makeFact("authenticationState");
    _correctionsQualityFact = _makeFact("correctionsQuality");
    _systemQualityFact = _makeFact("systemQuality");
    _gnssSignalQualityFact = _makeFact("gnssSignalQuality");
    _postProcessingQualityFact = _makeFact("postProcessingQuality");

    _latFact->setRawValue(qQNaN());
    _lonFact->setRawValue(qQNaN());
    _mgrsFact->setRawValue(QString());
    _hdopFact->setRawValue(qQNaN());
    _vdopFact->setRawValue(qQNaN());
    _courseOverGroundFact->setRawValue(qQNaN());
    for (Fact *fact : {_spoofingStateFact, _jammingStateFact, _authenticationStateFact, _correctionsQualityFact,
                       _systemQualityFact, _gnssSignalQualityFact, _postProcessingQualityFact}) {
        fact->setRawValue(kNoIntegrityReport);
    }

    // The recorder is created and connected only after the NaN start values are written, so they
    // do not reach it as a position.
    _trajectoryPoints = new GpsTrajectoryPoints(nullptr, this);
    (void)connect(_latFact, &Fact::valueChanged, this, &VehicleGPSFactGroup::_positionChanged);
    (void)connect(_lonFact, &Fact::valueChanged, this, &VehicleGPSFactGroup::_positionChanged);
}

Fact *VehicleGPSFactGroup::_makeFact(const char *name)
{
    const QString factName = QString::fromLatin1(name);
    const FactMetaData *metaData = _nameToFactMetaDataMap.value(factName, nullptr);
    // A name without metadata is logged and still gets a fact, of type double, so the pointers set
    // in the constructor are not null.
    if (!metaData) {
        qCWarning(VehicleGPSFactGroupLog) << "No metadata for" << factName;
    }
    auto *fact = new Fact(0, factName, metaData ? metaData->type() : FactMetaData::valueTypeDouble, this);
    _addFact(fact, factName);
    return fact;
}

void VehicleGPSFactGroup::_positionChanged()
{
    // Either coordinate's signal leads here, and it covers only the fact that changed, so both are
    // read back to build the point.
    _trajectoryPoints->coordinateChanged(
        QGeoCoordinate(_latFact->rawValue().toDouble(), _lonFact->rawValue().toDouble()));
}

void VehicleGPSFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_GPS_RAW_INT: {
        mavlink_gps_raw_int_t gps;
        mavlink_msg_gps_raw_int_decode(&message, &gps);
        _setFromRaw(gps.lat, gps.lon, gps.eph, gps.epv, gps.cog, gps.fix_type, gps.satellites_visible);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY:
        _handleHighLatency(message);
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY2:
        _handleHighLatency2(message);
        break;
    case MAVLINK_MSG_ID_GNSS_INTEGRITY:
        _handleGnssIntegrity(message);
        break;
    default:
        break;
    }
}

void VehicleGPSFactGroup::_setPosition(int32_t latE7, int32_t lonE7, double altitude)
{
    // The message holds integers in units of 1e-7 degrees: 475000000 becomes 47.5.
    const double latitude = latE7 * 1e-7;
    const double longitude = lonE7 * 1e-7;
    _latFact->setRawValue(latitude);
    _lonFact->setRawValue(longitude);
    _mgrsFact->setRawValue(ZvtGeo::convertGeoToMGRS(QGeoCoordinate(latitude, longitude, altitude)));
}

void VehicleGPSFactGroup::_setFromRaw(int32_t lat, int32_t lon, uint16_t eph, uint16_t epv, uint16_t cog,
                                      uint8_t fixType, uint8_t satellitesVisible)
{
    // No altitude is passed on from the raw messages, and NaN makes the coordinate
    // two-dimensional. The grid reference describes a horizontal position only.
    _setPosition(lat, lon, qQNaN());
    // 255 means that the number of satellites is unknown; it is shown as 0, not as 255 satellites.
    _countFact->setRawValue(satellitesVisible == UINT8_MAX ? 0 : satellitesVisible);
    _hdopFact->setRawValue(orNaN(eph, 100.0));
    _vdopFact->setRawValue(orNaN(epv, 100.0));
    _courseOverGroundFact->setRawValue(orNaN(cog, 100.0));
    _lockFact->setRawValue(fixType);
    setTelemetryAvailable(true);
}

void VehicleGPSFactGroup::_handleHighLatency(const mavlink_message_t &message)
{
    mavlink_high_latency_t highLatency;
    mavlink_msg_high_latency_decode(&message, &highLatency);
    _setPosition(highLatency.latitude, highLatency.longitude, highLatency.altitude_amsl);
    _countFact->setRawValue(0);
    setTelemetryAvailable(true);
}

void VehicleGPSFactGroup::_handleHighLatency2(const mavlink_message_t &message)
{
    mavlink_high_latency2_t highLatency2;
    mavlink_msg_high_latency2_decode(&message, &highLatency2);
    _setPosition(highLatency2.latitude, highLatency2.longitude, highLatency2.altitude);
    // HIGH_LATENCY2 carries no satellite count. Writing 0 keeps a count from an earlier raw
    // message from standing beside the new position.
    _countFact->setRawValue(0);
    // These fields are one byte wide, so their "unknown" marker is 255 and orNaN, which tests for
    // 65535, does not fit. A value of 12 becomes 1.2.
    _hdopFact->setRawValue(highLatency2.eph == UINT8_MAX ? qQNaN() : highLatency2.eph / 10.0);
    _vdopFact->setRawValue(highLatency2.epv == UINT8_MAX ? qQNaN() : highLatency2.epv / 10.0);
    setTelemetryAvailable(true);
}

void VehicleGPSFactGroup::_handleGnssIntegrity(const mavlink_message_t &message)
{
    mavlink_gnss_integrity_t integrity;
    mavlink_msg_gnss_integrity_decode(&message, &integrity);
    // Every receiver's reports arrive under the same message id. One meant for another receiver
    // must leave the facts untouched and send no signal.
    if (integrity.id != _receiverIndex) {
        return;
    }
    _systemErrorsFact->setRawValue(integrity.system_errors);
    _spoofingStateFact->setRawValue(integrity.spoofing_state);
    _jammingStateFact->setRawValue(integrity.jamming_state);
    _authenticationStateFact->setRawValue(integrity.authentication_state);
    _correctionsQualityFact->setRawValue(integrity.corrections_quality);
    _systemQualityFact->setRawValue(integrity.system_status_summary);
    _gnssSignalQualityFact->setRawValue(integrity.gnss_signal_quality);
    _postProcessingQualityFact->setRawValue(integrity.post_processing_quality);
    // Sent last, because the aggregate group reads the facts back when it gets this signal and
    // would otherwise combine new states with old ones.
    emit gnssIntegrityReceived();
}
