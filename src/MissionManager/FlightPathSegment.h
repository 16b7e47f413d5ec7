#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>

#include <cmath>

// One leg of the planned flight path between two mission items, with the terrain heights sampled under it.
// So far only the values the terrain profile reads; the plan controllers fill them.
class FlightPathSegment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double coord1AMSLAlt READ coord1AMSLAlt NOTIFY segmentChanged)
    Q_PROPERTY(double coord2AMSLAlt READ coord2AMSLAlt NOTIFY segmentChanged)
    Q_PROPERTY(QVariantList amslTerrainHeights READ amslTerrainHeights NOTIFY segmentChanged)
    Q_PROPERTY(double distanceBetween READ distanceBetween NOTIFY segmentChanged)
    Q_PROPERTY(double finalDistanceBetween READ finalDistanceBetween NOTIFY segmentChanged)
    Q_PROPERTY(double totalDistance READ totalDistance NOTIFY segmentChanged)
    Q_PROPERTY(bool terrainCollision READ terrainCollision NOTIFY segmentChanged)
    Q_PROPERTY(SegmentType segmentType READ segmentType CONSTANT)

public:
    enum SegmentType {
        SegmentTypeTakeoff = 0,
        SegmentTypeGeneric = 1,
        SegmentTypeLand = 2,
        SegmentTypeTerrainFrame = 3,
        SegmentTypeRTL = 4,
        SegmentTypeLandMC = 5,
    };
    Q_ENUM(SegmentType)

    explicit FlightPathSegment(SegmentType segmentType = SegmentTypeGeneric, QObject *parent = nullptr);

    double coord1AMSLAlt() const { return _coord1AMSLAlt; }
    double coord2AMSLAlt() const { return _coord2AMSLAlt; }
    QVariantList amslTerrainHeights() const { return _amslTerrainHeights; }
    double distanceBetween() const { return _distanceBetween; }
    double finalDistanceBetween() const { return _finalDistanceBetween; }
    double totalDistance() const { return _totalDistance; }
    bool terrainCollision() const { return _terrainCollision; }
    SegmentType segmentType() const { return _segmentType; }

    void setAltitudes(double coord1AMSLAlt, double coord2AMSLAlt);
    void setTotalDistance(double totalDistance);
    /// The terrain heights along the segment, distanceBetween apart with a last interval of finalDistanceBetween.
    void setTerrainHeights(const QVariantList &amslTerrainHeights, double distanceBetween, double finalDistanceBetween);
    void setTerrainCollision(bool terrainCollision);

signals:
    void segmentChanged();

private:
    double _coord1AMSLAlt = std::nan("");
    double _coord2AMSLAlt = std::nan("");
    QVariantList _amslTerrainHeights;
    double _distanceBetween = 0;
    double _finalDistanceBetween = 0;
    double _totalDistance = 0;
    bool _terrainCollision = false;
    SegmentType _segmentType;
};
