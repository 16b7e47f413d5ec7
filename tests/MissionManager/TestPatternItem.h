/*
 * Gives the plan tests a small multi-waypoint pattern whose mission items can be worked out by
 * hand. A count, a start coordinate and an altitude fix the whole pattern; the exit point,
 * distance, last sequence number and waypoints are computed from them on request, so no derived
 * value can go stale. Once the type is registered, the pattern can be built by its type name, and
 * loading then fills it from the same keys that saving writes.
 */
#pragma once

#include "ComplexMissionItem.h"
#include "MissionController.h"
#include "MissionItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <cmath>

// A pattern for the plan tests: count waypoints 20 m apart northwards from its coordinate at its altitude,
// stored as {"type":"ComplexItem","complexItemType":"testPattern","count","coordinate","altitude"}.
class TestPatternItem : public ComplexMissionItem
{
public:
    static inline const QString complexItemType = QStringLiteral("testPattern");

    TestPatternItem(PlanMasterController *master, bool flyView, int count = 3,
                    const QGeoCoordinate &coordinate = QGeoCoordinate(47.1, 8.1), double altitude = 40)
        : ComplexMissionItem(master, flyView)
        , _count(count)
        , _coordinate(coordinate)
        , _altitude(altitude)
    {
    }

    /// Makes the mission section's "testPattern" entries load as this pattern.
    static void registerType()
    {
        // The pattern starts with the constructor's default three waypoints, which stand until
        // load replaces them. The lambda captures nothing, so it can be kept and called at any
        // later time.
        MissionController::registerComplexItemType(complexItemType, [](PlanMasterController *master, bool flyView) {
            return new TestPatternItem(master, flyView);
        });
    }

    int count() const { return _count; }

    QString patternName() const override { return QStringLiteral("Test Pattern"); }
    // There is one gap fewer than there are waypoints: three give 40 m, a single one gives 0.
    double complexDistance() const override { return 20.0 * (_count - 1); }
    double greatestDistanceTo(const QGeoCoordinate &) const override { return 0; }
    double minAMSLAltitude() const override { return _altitude; }
    double maxAMSLAltitude() const override { return _altitude; }
    bool isSingleItem() const override { return false; }
    // Both checks come before the first assignment, so refused JSON leaves the item as it was. A
    // missing count reads as 0 and is refused; a missing altitude reads as 0 and is accepted. The
    // sequence number comes from the caller, since save writes none.
    bool load(const QJsonObject &json, int sequenceNumber, QString &errorString) override
    {
        const QJsonArray coordinate = json[QStringLiteral("coordinate")].toArray();
        if (json[QStringLiteral("count")].toInt() < 1 || coordinate.size() != 2) {
            errorString = QStringLiteral("bad test pattern");
            return false;
        }
        _count = json[QStringLiteral("count")].toInt();
        _coordinate = QGeoCoordinate(coordinate[0].toDouble(), coordinate[1].toDouble());
        _altitude = json[QStringLiteral("altitude")].toDouble();
        _sequenceNumber = sequenceNumber;
        return true;
    }
    bool dirty() const override { return _dirty; }
    bool isSimpleItem() const override { return false; }
    bool isStandaloneCoordinate() const override { return false; }
    bool specifiesCoordinate() const override { return true; }
    bool specifiesAltitudeOnly() const override { return false; }
    QString commandDescription() const override { return patternName(); }
    QString commandName() const override { return patternName(); }
    QString abbreviation() const override { return QStringLiteral("T"); }
    QGeoCoordinate coordinate() const override { return _coordinate; }
    QGeoCoordinate exitCoordinate() const override { return _point(_count - 1); }
    double amslEntryAlt() const override { return _altitude; }
    double amslExitAlt() const override { return _altitude; }
    int sequenceNumber() const override { return _sequenceNumber; }
    // NaN stands for "not specified": the pattern emits plain waypoints and sets neither speed nor
    // gimbal.
    double specifiedFlightSpeed() const override { return qQNaN(); }
    double specifiedGimbalYaw() const override { return qQNaN(); }
    double specifiedGimbalPitch() const override { return qQNaN(); }
    bool exitCoordinateSameAsEntry() const override { return false; }
    void setDirty(bool dirty) override
    {
        if (dirty != _dirty) {
            _dirty = dirty;
            emit dirtyChanged(dirty);
        }
    }
    void setCoordinate(const QGeoCoordinate &coordinate) override { _coordinate = coordinate; }
    // Moving the first number moves the last one too, so both signals go out, and only after the
    // member is set, because lastSequenceNumber reads it. With three waypoints, a change from 0 to
    // 5 announces 5 and 7.
    void setSequenceNumber(int sequenceNumber) override
    {
        if (sequenceNumber != _sequenceNumber) {
            _sequenceNumber = sequenceNumber;
            emit sequenceNumberChanged(sequenceNumber);
            emit lastSequenceNumberChanged(lastSequenceNumber());
        }
    }
    // Has to agree with appendMissionItems, which uses one number per waypoint: three waypoints
    // starting at 5 end at 7.
    int lastSequenceNumber() const override { return _sequenceNumber + _count - 1; }
    void save(QJsonArray &items) override
    {
        items.append(QJsonObject{{"type", "ComplexItem"},
                                 {"complexItemType", complexItemType},
                                 {"version", 1},
                                 {"count", _count},
                                 {"coordinate", QJsonArray{_coordinate.latitude(), _coordinate.longitude()}},
                                 {"altitude", _altitude}});
    }
    QString mapVisualQML() const override { return {}; }
    void appendMissionItems(QList<MissionItem *> &items, QObject *parent) override
    {
        // The items belong to the given parent, which deletes them with itself. NaN as the fourth
        // parameter leaves the yaw unspecified.
        for (int i = 0; i < _count; i++) {
            const QGeoCoordinate point = _point(i);
            items.append(new MissionItem(_sequenceNumber + i, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0,
                                         0, 0, qQNaN(), point.latitude(), point.longitude(), _altitude, true, false,
                                         parent));
        }
    }
    void applyNewAltitude(double altitude) override { _altitude = altitude; }
    double additionalTimeDelay() const override { return 0; }

private:
    // Azimuth 0 is due north. Index 0 gives the start coordinate itself, index 2 a point 40 m
    // north of it.
    QGeoCoordinate _point(int i) const { return _coordinate.atDistanceAndAzimuth(20.0 * i, 0); }

    int _count;
    QGeoCoordinate _coordinate;
    double _altitude;
    int _sequenceNumber = 0;
    bool _dirty = false;
};
