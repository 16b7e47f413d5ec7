#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

#include <functional>

// One straight leg of the planned flight path between two coordinates with their AMSL altitudes. It fetches
// the terrain profile under the leg and tells whether the leg collides with the terrain; it never changes the
// mission.
class FlightPathSegment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate1 MEMBER _coord1 NOTIFY coordinate1Changed)
    Q_PROPERTY(QGeoCoordinate coordinate2 MEMBER _coord2 NOTIFY coordinate2Changed)
    Q_PROPERTY(double coord1AMSLAlt MEMBER _coord1AMSLAlt NOTIFY coord1AMSLAltChanged)
    Q_PROPERTY(double coord2AMSLAlt MEMBER _coord2AMSLAlt NOTIFY coord2AMSLAltChanged)
    Q_PROPERTY(bool specialVisual READ specialVisual WRITE setSpecialVisual NOTIFY specialVisualChanged)
    Q_PROPERTY(QVariantList amslTerrainHeights MEMBER _amslTerrainHeights NOTIFY amslTerrainHeightsChanged)
    Q_PROPERTY(double distanceBetween MEMBER _distanceBetween NOTIFY distanceBetweenChanged)
    Q_PROPERTY(double finalDistanceBetween MEMBER _finalDistanceBetween NOTIFY finalDistanceBetweenChanged)
    Q_PROPERTY(double totalDistance MEMBER _totalDistance NOTIFY totalDistanceChanged)
    Q_PROPERTY(bool terrainCollision MEMBER _terrainCollision NOTIFY terrainCollisionChanged)
    Q_PROPERTY(SegmentType segmentType READ segmentType CONSTANT)

public:
    enum SegmentType {
        SegmentTypeTakeoff = 0,      ///< terrain in the first 10 m is ignored
        SegmentTypeGeneric = 1,
        SegmentTypeLand = 2,         ///< terrain in the last 10 m is ignored
        SegmentTypeTerrainFrame = 3, ///< never collides
        SegmentTypeRTL = 4,          ///< flat at the higher of coordinate 1's altitude and the RTL altitude
        SegmentTypeLandMC = 5,       ///< coordinate 2 shares coordinate 1's position and altitude
    };
    Q_ENUM(SegmentType)

    /// The answer of a terrain path query: heights from the start to the end, distanceBetween apart, the last
    /// two finalDistanceBetween apart.
    using TerrainPathCallback = std::function<void(bool success, double distanceBetween, double finalDistanceBetween,
                                                   const QList<double> &heights)>;
    /// Starts a terrain path query whose answer goes to callback (possibly inside the call) while context lives;
    /// returns the self-deleting query, nullptr when there is no terrain service.
    using TerrainPathQueryFactory = std::function<QObject *(const QGeoCoordinate &from, const QGeoCoordinate &to,
                                                            QObject *context, const TerrainPathCallback &callback)>;
    /// Installed at start-up by the layer that owns the terrain queries; none means no terrain requests.
    static void setTerrainPathQueryFactory(const TerrainPathQueryFactory &factory);

    FlightPathSegment(SegmentType segmentType, const QGeoCoordinate &coord1, double coord1AMSLAlt,
                      const QGeoCoordinate &coord2, double coord2AMSLAlt, bool queryTerrainData, QObject *parent);
    /// A leg without coordinates or altitudes yet that never asks for terrain: its owner fills it in.
    explicit FlightPathSegment(SegmentType segmentType = SegmentTypeGeneric, QObject *parent = nullptr);

    QGeoCoordinate coordinate1() const { return _coord1; }
    QGeoCoordinate coordinate2() const { return _coord2; }
    double coord1AMSLAlt() const { return _coord1AMSLAlt; }
    double coord2AMSLAlt() const { return _coord2AMSLAlt; }
    bool specialVisual() const { return _specialVisual; }
    QVariantList amslTerrainHeights() const { return _amslTerrainHeights; }
    double distanceBetween() const { return _distanceBetween; }
    double finalDistanceBetween() const { return _finalDistanceBetween; }
    double totalDistance() const { return _totalDistance; }
    bool terrainCollision() const { return _terrainCollision; }
    SegmentType segmentType() const { return _segmentType; }
    double rtlAMSLAlt() const { return _rtlAMSLAlt; }

    void setSpecialVisual(bool specialVisual);
    /// Both altitudes through their setters.
    void setAltitudes(double coord1AMSLAlt, double coord2AMSLAlt);
    /// Stores a collision flag decided elsewhere, as a QML write does.
    void setTerrainCollision(bool terrainCollision);

public slots:
    void setCoordinate1(const QGeoCoordinate &coordinate);
    void setCoordinate2(const QGeoCoordinate &coordinate);
    void setCoord1AMSLAlt(double alt);
    void setCoord2AMSLAlt(double alt);
    void setRTLAMSLAlt(double alt);

signals:
    void coordinate1Changed(const QGeoCoordinate &coordinate);
    void coordinate2Changed(const QGeoCoordinate &coordinate);
    void coord1AMSLAltChanged();
    void coord2AMSLAltChanged();
    void specialVisualChanged(bool specialVisual);
    void amslTerrainHeightsChanged();
    void distanceBetweenChanged(double distanceBetween);
    void finalDistanceBetweenChanged(double finalDistanceBetween);
    void totalDistanceChanged(double totalDistance);
    void terrainCollisionChanged(bool terrainCollision);
    void rtlAMSLAltChanged();
    /// Any of the values above changed.
    void segmentChanged();

private slots:
    void _sendTerrainPathQuery();
    void _terrainDataReceived(bool success, double distanceBetween, double finalDistanceBetween,
                              const QList<double> &heights);
    void _updateTotalDistance();
    void _updateTerrainCollision();

private:
    void _connectSegmentChanged();
    double _plannedAltitude(double x) const;

    QGeoCoordinate _coord1;
    QGeoCoordinate _coord2;
    double _coord1AMSLAlt;
    double _coord2AMSLAlt;
    const bool _queryTerrainData;
    bool _terrainCollision = false;
    bool _specialVisual = false;
    QTimer _delayedTerrainPathQueryTimer;
    QPointer<QObject> _currentTerrainPathQuery;
    quint64 _queryGeneration = 0; ///< answers of older queries are ignored
    QVariantList _amslTerrainHeights;
    double _distanceBetween = 0;
    double _finalDistanceBetween = 0;
    double _totalDistance = 0;
    const SegmentType _segmentType;
    double _rtlAMSLAlt = qQNaN();
};
