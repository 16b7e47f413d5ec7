/*
 * Declares a landing pattern that supplies its own facts, land command and flight path segments to
 * the general landing code of its base class. The base class reaches the facts through the
 * overridden accessors, and scanForItem connects the private test and creation functions to the
 * shared scan.
 */
#pragma once

#include "LandingComplexItem.h"

#include <QtCore/QMap>

class FactMetaData;

// The VTOL landing pattern: forward flight at the approach altitude to the landing point, then a vertical
// descent there (NAV_VTOL_LAND). Its landing distance is the transition distance of the plan view's settings.
class VTOLLandingComplexItem : public LandingComplexItem
{
    Q_OBJECT

public:
    VTOLLandingComplexItem(PlanMasterController *masterController, bool flyView);

    // Written into saved plans and checked on loading, so another value would make existing plans
    // unreadable.
    static inline const QString jsonComplexItemTypeValue = QStringLiteral("vtolLandingPattern");
    // Passed to each fact as its settings group.
    static inline const QString settingsGroup = QStringLiteral("VTOLLanding");

    /// Replaces each VTOL landing run among the plain items by one pattern.
    static bool scanForItem(QmlObjectListModel *visualItems, bool flyView, PlanMasterController *masterController);

    // The accessors hand out the pointers without a check; they are null until the constructor has
    // created the facts.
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
    void save(QJsonArray &missionItems) override;
    QString mapVisualQML() const override { return QStringLiteral("VTOLLandingPatternMapVisual.qml"); }

protected slots:
    void _updateFlightPathSegmentsDontCallDirectly() override;

protected:
    // The approach is level up to the landing point, so there is no slope to calculate.
    void _calcGlideSlope() override {}
    MissionItem *_createLandItem(int seqNum, bool altitudesAreRelative, double lat, double lon, double alt,
                                 QObject *parent) override;

private:
    // Static, like _createItem, so that both can be passed to the scan as plain functions.
    static bool _isValidLandItem(const MissionItem &missionItem);
    static LandingComplexItem *_createItem(PlanMasterController *masterController, bool flyView);

    Fact *_makeFact(const QString &name);

    // Filled in the initialiser list, before the constructor body looks up the metadata of each
    // fact by name.
    QMap<QString, FactMetaData *> _metaDataMap;
    Fact *_landingDistanceFact = nullptr;
    Fact *_finalApproachAltitudeFact = nullptr;
    Fact *_useDoChangeSpeedFact = nullptr;
    Fact *_finalApproachSpeedFact = nullptr;
    Fact *_loiterRadiusFact = nullptr;
    Fact *_loiterClockwiseFact = nullptr;
    Fact *_landingHeadingFact = nullptr;
    Fact *_landingAltitudeFact = nullptr;
    Fact *_useLoiterToAltFact = nullptr;
    Fact *_stopTakingPhotosFact = nullptr;
    Fact *_stopTakingVideoFact = nullptr;
};
