#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtPositioning/QNmeaPositionInfoSource>

#include <functional>
#include <limits>

class QIODevice;
class SimulatedPosition;

// The ground station's own position. One source runs at a time: the system's location service (or the core
// plug-in's own source), an NMEA receiver the link manager found, the simulated source of test runs, or none
// while the RTK base station pushes its fixes. Every update is filtered by the accuracy it states.
class ZvtPositionManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate gcsPosition READ gcsPosition NOTIFY gcsPositionChanged)
    Q_PROPERTY(qreal gcsHeading READ gcsHeading NOTIFY gcsHeadingChanged)
    Q_PROPERTY(qreal gcsPositionHorizontalAccuracy READ gcsPositionHorizontalAccuracy
                   NOTIFY gcsPositionHorizontalAccuracyChanged)
    // The last update as the vehicles read it.
    Q_PROPERTY(QGeoPositionInfo geoPositionInfo READ lastPositionInfo NOTIFY positionInfoUpdated)

public:
    enum SourceKind {
        SourceSimulated = 0,
        SourceSystem = 1,
        SourceNmea = 3,
        SourceRtkBase = 5,
    };
    Q_ENUM(SourceKind)

    /// The core plug-in's own position source (parent given), or nullptr for the platform's default.
    using CustomSourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;

    /// The application uses the one instance(); tests make their own.
    explicit ZvtPositionManager(QObject *parent = nullptr);

    /// The one instance, created on first use; deleted with the application object.
    static ZvtPositionManager *instance();
    static void registerQmlTypes();
    /// Registered by the application before init().
    static void setCustomSourceFactory(CustomSourceFactory factory);

    /// Chooses and starts the first source.
    void init();
    /// Makes an NMEA receiver on device (owned by the caller, not yet open) the current source.
    void setNmeaSourceDevice(QIODevice *device);
    /// Switches sources: a SourceKind; 2 and 4 restart the current source, anything above 5 is SourceSystem.
    void _setPositionSource(int sourceKind);

    QGeoPositionInfo lastPositionInfo() const { return _lastPositionInfo; }
    QGeoCoordinate gcsPosition() const { return _gcsPosition; }
    qreal gcsHeading() const { return _gcsHeading; }
    qreal gcsPositionHorizontalAccuracy() const { return _horizontalAccuracy; }
    QGeoPositionInfoSource *currentSource() const { return _currentSource; }

    static constexpr double kMaxHorizontalAccuracy = 100.0; ///< metres
    static constexpr double kMaxVerticalAccuracy = 10.0;    ///< metres
    static constexpr double kMaxDirectionAccuracy = 30.0;   ///< degrees
    static constexpr double kMinCoordinateDegrees = 0.001;  ///< latitude and longitude both nearer 0: no position
    static constexpr int kMinUpdateIntervalMs = 1000;

public slots:
    /// Takes one update from the current source or from the RTK base station.
    void _positionUpdated(const QGeoPositionInfo &update);

signals:
    void gcsPositionChanged(QGeoCoordinate gcsPosition);
    void gcsHeadingChanged(qreal gcsHeading);
    void positionInfoUpdated(QGeoPositionInfo update);
    void gcsPositionHorizontalAccuracyChanged(qreal gcsPositionHorizontalAccuracy);

private:
    void _handlePermissionStatus(bool granted);
    void _setupPositionSources();
    /// Stops and disconnects the current source and publishes "no position".
    void _releaseCurrentSource();
    void _startCurrentSource();
    void _setHeading(double heading);

    static CustomSourceFactory &_customSourceFactory();

    bool _pluginSource = false;
    QGeoPositionInfo _lastPositionInfo;
    QGeoCoordinate _gcsPosition;
    double _gcsHeading = std::numeric_limits<double>::quiet_NaN();
    double _horizontalAccuracy = std::numeric_limits<double>::infinity();
    double _verticalAccuracy = std::numeric_limits<double>::infinity();
    double _directionAccuracy = std::numeric_limits<double>::infinity();
    QPointer<QGeoPositionInfoSource> _currentSource;
    QPointer<QGeoPositionInfoSource> _systemSource;
    QPointer<QNmeaPositionInfoSource> _nmeaSource;
    QPointer<QGeoPositionInfoSource> _simulatedSource;
};
