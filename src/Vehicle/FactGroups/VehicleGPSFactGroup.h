/*
 * Declares the fact group for one satellite receiver, which also serves as the base of the second
 * receiver's group. Messages enter through handleMessage, and the protected setters hold the
 * decoding steps that both receivers share. Readers get fixed Fact pointers and follow the values
 * through the facts' own signals. The receiver index decides which integrity reports are accepted,
 * and gnssIntegrityReceived tells the aggregate group when to read the states again.
 */
#pragma once

#include "FactGroup.h"

class Fact;
class GpsTrajectoryPoints;

// The first satellite receiver: position, dilution of precision, course, fix, satellites and the receiver's
// integrity report, with its own track recorder fed by its position.
class VehicleGPSFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_MOC_INCLUDE("GpsTrajectoryPoints.h")
    Q_PROPERTY(Fact *lat READ lat CONSTANT)
    Q_PROPERTY(Fact *lon READ lon CONSTANT)
    Q_PROPERTY(Fact *mgrs READ mgrs CONSTANT)
    Q_PROPERTY(Fact *hdop READ hdop CONSTANT)
    Q_PROPERTY(Fact *vdop READ vdop CONSTANT)
    Q_PROPERTY(Fact *courseOverGround READ courseOverGround CONSTANT)
    Q_PROPERTY(Fact *count READ count CONSTANT)
    Q_PROPERTY(Fact *lock READ lock CONSTANT)
    Q_PROPERTY(Fact *systemErrors READ systemErrors CONSTANT)
    Q_PROPERTY(Fact *spoofingState READ spoofingState CONSTANT)
    Q_PROPERTY(Fact *jammingState READ jammingState CONSTANT)
    Q_PROPERTY(Fact *authenticationState READ authenticationState CONSTANT)
    Q_PROPERTY(Fact *correctionsQuality READ correctionsQuality CONSTANT)
    Q_PROPERTY(Fact *systemQuality READ systemQuality CONSTANT)
    Q_PROPERTY(Fact *gnssSignalQuality READ gnssSignalQuality CONSTANT)
    Q_PROPERTY(Fact *postProcessingQuality READ postProcessingQuality CONSTANT)
    Q_PROPERTY(GpsTrajectoryPoints *trajectoryPoints READ trajectoryPoints CONSTANT)

public:
    explicit VehicleGPSFactGroup(QObject *parent = nullptr);

    // The accessors return pointers that are set once in the constructor and not replaced, which
    // is what lets the properties be CONSTANT: the values change, the Fact objects do not.
    Fact *lat() { return _latFact; }
    Fact *lon() { return _lonFact; }
    Fact *mgrs() { return _mgrsFact; }
    Fact *hdop() { return _hdopFact; }
    Fact *vdop() { return _vdopFact; }
    Fact *courseOverGround() { return _courseOverGroundFact; }
    Fact *count() { return _countFact; }
    Fact *lock() { return _lockFact; }
    Fact *systemErrors() { return _systemErrorsFact; }
    Fact *spoofingState() { return _spoofingStateFact; }
    Fact *jammingState() { return _jammingStateFact; }
    Fact *authenticationState() { return _authenticationStateFact; }
    Fact *correctionsQuality() { return _correctionsQualityFact; }
    Fact *systemQuality() { return _systemQualityFact; }
    Fact *gnssSignalQuality() { return _gnssSignalQualityFact; }
    Fact *postProcessingQuality() { return _postProcessingQualityFact; }
    // Created in the constructor with this group as its parent, so it lives no longer than the
    // group.
    GpsTrajectoryPoints *trajectoryPoints() { return _trajectoryPoints; }

    /// The receiver whose GNSS_INTEGRITY reports this group takes: 0 for the first.
    int receiverIndex() const { return _receiverIndex; }
    // Affects only reports that arrive later; facts already written stay as they are. The second
    // receiver's group calls it in its constructor, before any message can arrive.
    void setReceiverIndex(int index) { _receiverIndex = index; }

    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

signals:
    // Follows an accepted integrity report, even if no value in it has changed, so it also works
    // as a sign of life for the aggregate's stale timer.
    void gnssIntegrityReceived();

protected:
    /// Latitude and longitude (degrees × 1e7) with their MGRS text; altitude NaN when unknown.
    void _setPosition(int32_t latE7, int32_t lonE7, double altitude);
    /// GPS_RAW_INT and GPS2_RAW carry the same fields.
    void _setFromRaw(int32_t lat, int32_t lon, uint16_t eph, uint16_t epv, uint16_t cog, uint8_t fixType,
                     uint8_t satellitesVisible);
    // Protected because the second receiver's handleMessage calls it too; the index check inside
    // keeps the two groups apart.
    void _handleGnssIntegrity(const mavlink_message_t &message);

private slots:
    // Connected to both the latitude and the longitude fact.
    void _positionChanged();

private:
    Fact *_makeFact(const char *name);
    // The high-latency handlers are private: only this class's own handleMessage routes to them,
    // and the second receiver's override does not.
    void _handleHighLatency(const mavlink_message_t &message);
    void _handleHighLatency2(const mavlink_message_t &message);

    Fact *_latFact = nullptr;
    Fact *_lonFact = nullptr;
    Fact *_mgrsFact = nullptr;
    Fact *_hdopFact = nullptr;
    Fact *_vdopFact = nullptr;
    Fact *_courseOverGroundFact = nullptr;
    Fact *_lockFact = nullptr;
    Fact *_countFact = nullptr;
    Fact *_systemErrorsFact = nullptr;
    Fact *_spoofingStateFact = nullptr;
    Fact *_jammingStateFact = nullptr;
    Fact *_authenticationStateFact = nullptr;
    Fact *_correctionsQualityFact = nullptr;
    Fact *_systemQualityFact = nullptr;
    Fact *_gnssSignalQualityFact = nullptr;
    Fact *_postProcessingQualityFact = nullptr;
    GpsTrajectoryPoints *_trajectoryPoints = nullptr;
    // Compared with the id field of each integrity report.
    int _receiverIndex = 0;
};
