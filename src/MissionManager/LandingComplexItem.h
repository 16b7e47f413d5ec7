#pragma once

#include "ComplexMissionItem.h"
#include "Fact.h"

#include <QtCore/QJsonObject>
#include <QtPositioning/QGeoCoordinate>

#include <functional>

class MissionItem;
class QmlObjectListModel;

// The base of the landing patterns. The operator places the landing point L; the item keeps the final approach
// point F (its own coordinate, the loiter centre when loitering to altitude) and the slope start S consistent
// with the landing heading, distance, loiter radius and direction, and generates the landing sequence ending in
// the subclass's land command.
class LandingComplexItem : public ComplexMissionItem
{
    Q_OBJECT
    Q_PROPERTY(Fact *finalApproachAltitude READ finalApproachAltitude CONSTANT)
    Q_PROPERTY(Fact *useDoChangeSpeed READ useDoChangeSpeed CONSTANT)
    Q_PROPERTY(Fact *finalApproachSpeed READ finalApproachSpeed CONSTANT)
    Q_PROPERTY(Fact *loiterRadius READ loiterRadius CONSTANT)
    Q_PROPERTY(Fact *loiterClockwise READ loiterClockwise CONSTANT)
    Q_PROPERTY(Fact *landingAltitude READ landingAltitude CONSTANT)
    Q_PROPERTY(Fact *landingDistance READ landingDistance CONSTANT)
    Q_PROPERTY(Fact *landingHeading READ landingHeading CONSTANT)
    Q_PROPERTY(Fact *useLoiterToAlt READ useLoiterToAlt CONSTANT)
    Q_PROPERTY(Fact *stopTakingPhotos READ stopTakingPhotos CONSTANT)
    Q_PROPERTY(Fact *stopTakingVideo READ stopTakingVideo CONSTANT)
    Q_PROPERTY(QGeoCoordinate finalApproachCoordinate READ finalApproachCoordinate WRITE setFinalApproachCoordinate
                   NOTIFY finalApproachCoordinateChanged)
    Q_PROPERTY(QGeoCoordinate slopeStartCoordinate READ slopeStartCoordinate NOTIFY slopeStartCoordinateChanged)
    Q_PROPERTY(QGeoCoordinate landingCoordinate READ landingCoordinate WRITE setLandingCoordinate
                   NOTIFY landingCoordinateChanged)
    Q_PROPERTY(bool altitudesAreRelative READ altitudesAreRelative WRITE setAltitudesAreRelative
                   NOTIFY altitudesAreRelativeChanged)
    Q_PROPERTY(bool landingCoordSet READ landingCoordSet NOTIFY landingCoordSetChanged)

public:
    LandingComplexItem(PlanMasterController *masterController, bool flyView);

    Q_INVOKABLE void setLandingHeadingToTakeoffHeading();

    virtual Fact *finalApproachAltitude() = 0;
    virtual Fact *useDoChangeSpeed() = 0;
    virtual Fact *finalApproachSpeed() = 0;
    virtual Fact *loiterRadius() = 0;
    virtual Fact *loiterClockwise() = 0;
    virtual Fact *landingAltitude() = 0;
    virtual Fact *landingDistance() = 0;
    virtual Fact *landingHeading() = 0;
    virtual Fact *useLoiterToAlt() = 0;
    virtual Fact *stopTakingPhotos() = 0;
    virtual Fact *stopTakingVideo() = 0;

    QGeoCoordinate finalApproachCoordinate() const { return _finalApproachCoordinate; }
    QGeoCoordinate slopeStartCoordinate() const { return _slopeStartCoordinate; }
    QGeoCoordinate landingCoordinate() const { return _landingCoordinate; }
    bool altitudesAreRelative() const { return _altitudesAreRelative; }
    bool landingCoordSet() const { return _landingCoordSet; }

    void setFinalApproachCoordinate(const QGeoCoordinate &coordinate);
    void setLandingCoordinate(const QGeoCoordinate &coordinate);
    void setAltitudesAreRelative(bool altitudesAreRelative);

    // ComplexMissionItem
    double complexDistance() const override;
    double greatestDistanceTo(const QGeoCoordinate &other) const override;
    double minAMSLAltitude() const override { return amslExitAlt(); }
    double maxAMSLAltitude() const override { return amslEntryAlt(); }
    QString presetGroupName() const override { return QString(); }
    void addKmlPlacemarks(KMLDomDocument &document) override;

    // VisualMissionItem
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isTakeoffItem() const override { return false; }
    bool isSurveyItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    bool isLandCommand() const override { return true; }
    bool isSingleItem() const override { return false; }
    QString commandDescription() const override { return tr("Landing Pattern"); }
    QString commandName() const override { return tr("Landing Pattern"); }
    QString abbreviation() const override { return QStringLiteral("L"); }
    QGeoCoordinate coordinate() const override { return _finalApproachCoordinate; }
    QGeoCoordinate exitCoordinate() const override { return _landingCoordinate; }
    double amslEntryAlt() const override;
    double amslExitAlt() const override;
    int sequenceNumber() const override { return _sequenceNumber; }
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    double specifiedVehicleYaw() const override { return qQNaN(); }
    bool exitCoordinateSameAsEntry() const override { return false; }
    void setDirty(bool dirty) override;
    void setCoordinate(const QGeoCoordinate &coordinate) override { setFinalApproachCoordinate(coordinate); }
    void setSequenceNumber(int sequenceNumber) override;
    int lastSequenceNumber() const override;
    ReadyForSaveState readyForSaveState() const override;
    void appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent) override;
    void applyNewAltitude(double newAltitude) override;
    double additionalTimeDelay() const override { return 0; }

signals:
    void finalApproachCoordinateChanged(QGeoCoordinate coordinate);
    void slopeStartCoordinateChanged(QGeoCoordinate coordinate);
    void landingCoordinateChanged(QGeoCoordinate coordinate);
    void landingCoordSetChanged(bool landingCoordSet);
    void altitudesAreRelativeChanged(bool altitudesAreRelative);
    void _updateFlightPathSegmentsSignal();

protected slots:
    /// Rebuilds the pattern's segments; reached only through the queued, compressed _updateFlightPathSegmentsSignal.
    virtual void _updateFlightPathSegmentsDontCallDirectly() = 0;
    void _recalcFromHeadingAndDistanceChange();
    void _recalcFromCoordinateChange();
    void _setDirty();
    void _recalcFromRadiusChange();
    void _recalcFromApproachModeChange();
    void _signalLastSequenceNumberChanged();
    void _updateFinalApproachCoodinateAltitudeFromFact();
    void _updateLandingCoodinateAltitudeFromFact();

protected:
    /// Tells whether a plain item is the pattern's land command.
    using IsLandItemFunc = std::function<bool(const MissionItem &missionItem)>;
    /// Makes a new, empty pattern item.
    using CreateItemFunc = std::function<LandingComplexItem *(PlanMasterController *masterController, bool flyView)>;

    /// Recomputes the glide slope where the pattern has one; called after most recalculations and loads.
    virtual void _calcGlideSlope() = 0;
    /// A new land command owned by parent.
    virtual MissionItem *_createLandItem(int seqNum, bool altitudesAreRelative, double lat, double lon, double alt,
                                         QObject *parent) = 0;

    /// Makes the base's connections; the subclass calls it once its facts exist.
    void _init();
    /// Reads the keys both patterns share; the subclass has checked "version".
    bool _load(const QJsonObject &complexObject, int sequenceNumber, const QString &jsonComplexItemTypeValue,
               bool useDeprecatedRelAltKeys, QString &errorString);
    /// The keys both patterns share; the subclass adds its version, type and own keys.
    QJsonObject _save();
    /// The loiter-to-altitude or waypoint that leads into the final leg.
    MissionItem *_createFinalApproachItem(int seqNum, QObject *parent);
    /// Replaces each run of plain items that a landing pattern would have generated by one pattern item.
    static bool _scanForItem(QmlObjectListModel *visualItems, bool flyView, PlanMasterController *masterController,
                             IsLandItemFunc isLandItemFunc, CreateItemFunc createItemFunc);

    int _sequenceNumber = 0;
    bool _dirty = false;
    QGeoCoordinate _finalApproachCoordinate;
    QGeoCoordinate _slopeStartCoordinate;
    QGeoCoordinate _landingCoordinate;
    bool _landingCoordSet = false;
    bool _ignoreRecalcSignals = false;
    bool _altitudesAreRelative = true;

    static inline const QString _jsonFinalApproachCoordinateKey = QStringLiteral("landingApproachCoordinate");
    static inline const QString _jsonLoiterRadiusKey = QStringLiteral("loiterRadius");
    static inline const QString _jsonLoiterClockwiseKey = QStringLiteral("loiterClockwise");
    static inline const QString _jsonLandingCoordinateKey = QStringLiteral("landCoordinate");
    static inline const QString _jsonAltitudesAreRelativeKey = QStringLiteral("altitudesAreRelative");
    static inline const QString _jsonUseLoiterToAltKey = QStringLiteral("useLoiterToAlt");
    static inline const QString _jsonStopTakingPhotosKey = QStringLiteral("stopTakingPhotos");
    static inline const QString _jsonStopTakingVideoKey = QStringLiteral("stopVideoPhotos");
    static inline const QString _jsonUseDoChangeSpeedKey = QStringLiteral("useDoChangeSpeed");
    static inline const QString _jsonFinalApproachSpeedKey = QStringLiteral("finalApproachSpeed");
    // Older keys
    static inline const QString _jsonDeprecatedLoiterCoordinateKey = QStringLiteral("loiterCoordinate");
    static inline const QString _jsonDeprecatedLoiterAltitudeRelativeKey = QStringLiteral("loiterAltitudeRelative");
    static inline const QString _jsonDeprecatedLandingAltitudeRelativeKey = QStringLiteral("landAltitudeRelative");

private:
    /// F placed from S at the loiter radius, square to the final leg, or S itself without loiter.
    QGeoCoordinate _finalApproachFromSlopeStart() const;
    /// Emits the signals of a moved F.
    void _emitFinalApproachMoved();
    /// One recognition attempt of a run ending just before position p; the position of the new item, or -1.
    static int _scanOnce(QmlObjectListModel *visualItems, int p, bool flyView, PlanMasterController *masterController,
                         const IsLandItemFunc &isLandItemFunc, const CreateItemFunc &createItemFunc);
};
