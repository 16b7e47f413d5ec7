/*
 * Fits the fixed-wing case into LandingComplexItem, which reaches the values through the
 * overridden fact getters and leaves the slope calculation, the land command and the path segments
 * to this class. What is added is a glide slope and a flag saying whether distance or slope is the
 * value to derive from. Existing landings in a mission are found through a static entry point, so
 * no pattern item is needed beforehand.
 */
#pragma once

#include "LandingComplexItem.h"

#include <QtCore/QMap>

class FactMetaData;

// The fixed-wing landing pattern: a straight glide from the slope start down to a NAV_LAND, with the glide
// slope tied to the landing distance and the two altitudes.
class FixedWingLandingComplexItem : public LandingComplexItem
{
    Q_OBJECT
    Q_PROPERTY(Fact *valueSetIsDistance READ valueSetIsDistance CONSTANT)
    Q_PROPERTY(Fact *glideSlope READ glideSlope CONSTANT)

public:
    FixedWingLandingComplexItem(PlanMasterController *masterController, bool flyView);

    // Written into plans by save() and passed to _load() when reading, so existing plans depend on
    // this exact text.
    static inline const QString jsonComplexItemTypeValue = QStringLiteral("fwLandingPattern");
    static inline const QString settingsGroup = QStringLiteral("FixedWingLanding");

    /// Carries the whole pattern along with the landing point, keeping heading and distance.
    Q_INVOKABLE void moveLandingPosition(const QGeoCoordinate &coordinate);

    Fact *valueSetIsDistance() { return _valueSetIsDistanceFact; }
    Fact *glideSlope() { return _glideSlopeFact; }

    /// Replaces each fixed-wing landing run of plain items by one pattern item; true when one was found.
    static bool scanForItem(QmlObjectListModel *visualItems, bool flyView, PlanMasterController *masterController);

    // LandingComplexItem
    Fact *finalApproachAltitude() override { return _finalApproachAltitudeFact; }
    Fact *useDoChangeSpeed() override { return _useDoChangeSpeedFact; }
    Fact *finalApproachSpeed() override { return _finalApproachSpeedFact; }
    Fact *loiterRadius() override { return _loiterRadiusFact; }
    Fact *loiterClockwise() override { return _loiterClockwiseFact; }
    Fact *landingAltitude() override { return _landingAltitudeFact; }
    Fact *landingDistance() override { return _landingDistanceFact; }
    Fact *landingHeading() override { return _landingHeadingFact; }
    Fact *useLoiterToAlt() override { return _useLoiterToAltFact; }
    Fact *stopTakingPhotos() override { return _stopTakingPhotosFact; }
    Fact *stopTakingVideo() override { return _stopTakingVideoFact; }

    // ComplexMissionItem
    QString patternName() const override;
    bool load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString) override;

    // VisualMissionItem
    QString mapVisualQML() const override { return QStringLiteral("FWLandingPatternMapVisual.qml"); }
    void save(QJsonArray &missionItems) override;

private slots:
    void _updateFlightPathSegmentsDontCallDirectly() override;
    void _glideSlopeChanged();

private:
    // Leaves its result in the glide slope fact, so distance and both altitudes must be current
    // before the call.
    void _calcGlideSlope() override;
    MissionItem *_createLandItem(int seqNum, bool altitudesAreRelative, double lat, double lon, double alt,
                                 QObject *parent) override;

    // Static, like _createItem, because scanForItem passes both to the base class without an
    // object.
    static bool _isValidLandItem(const MissionItem &missionItem);
    static LandingComplexItem *_createItem(PlanMasterController *masterController, bool flyView);

    // Empty until the first item is constructed.
    static QMap<QString, FactMetaData *> _metaDataMap;

    // The facts are children of this item, so Qt deletes them with it and no destructor has to.
    Fact *_landingDistanceFact = nullptr;
    Fact *_finalApproachAltitudeFact = nullptr;
    Fact *_useDoChangeSpeedFact = nullptr;
    Fact *_finalApproachSpeedFact = nullptr;
    Fact *_loiterRadiusFact = nullptr;
    Fact *_loiterClockwiseFact = nullptr;
    Fact *_landingHeadingFact = nullptr;
    Fact *_landingAltitudeFact = nullptr;
    // In degrees; positive when the final approach lies above the landing point.
    Fact *_glideSlopeFact = nullptr;
    Fact *_useLoiterToAltFact = nullptr;
    Fact *_stopTakingPhotosFact = nullptr;
    Fact *_stopTakingVideoFact = nullptr;
    // True when the distance is the given value, false when the slope is given and the distance
    // follows from it. Saved with the plan.
    Fact *_valueSetIsDistanceFact = nullptr;
};
