/*
 * Selects a position source, runs it and turns its updates into the station's position, heading
 * and accuracy. A switch always goes through _releaseCurrentSource, which publishes an empty
 * position, and then _startCurrentSource, which connects and starts the new source. Updates arrive
 * in _positionUpdated, which filters each part by its own accuracy and keeps the earlier value of
 * a part that fails. The sources are held in QPointers, which turn null when a source is deleted,
 * so the order of release and deletion matters.
 */
#include "ZvtPositionManager.h"

#include "LinkManager.h"
#include "SimulatedPosition.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QMutex>
#include <QtPositioning/QNmeaPositionInfoSource>
#include <QtQml/QQmlEngine>

#include <cmath>

ZVT_LOGGING_CATEGORY(ZvtPositionManagerLog, "zvt.positionmanager.positionmanager")

ZvtPositionManager::ZvtPositionManager(QObject *parent)
    : QObject(parent)
{
}

// The lock keeps two first callers from each creating an instance. The QPointer turns null when
// the application object deletes the instance, so a later call creates a new one instead of
// returning a dangling pointer.
ZvtPositionManager *ZvtPositionManager::instance()
{
    static QMutex mutex;
    static QPointer<ZvtPositionManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new ZvtPositionManager(QCoreApplication::instance());
    }
    return s_instance;
}

void ZvtPositionManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<ZvtPositionManager>("Zavolta.ZvtPositionManager", 1, 0, "ZvtPositionManager",
                                                   QStringLiteral("Reference only"));
}

// A function-local static exists from its first use, so a factory can be registered before any
// manager is created.
ZvtPositionManager::CustomSourceFactory &ZvtPositionManager::_customSourceFactory()
{
    static CustomSourceFactory s_factory;
    return s_factory;
}

// The factory is read only while the sources are set up; registering one later does not replace a
// running source.
void ZvtPositionManager::setCustomSourceFactory(CustomSourceFactory factory)
{
    _customSourceFactory() = std::move(factory);
}

void ZvtPositionManager::init()
{
    qCDebug(ZvtPositionManagerLog) << "Choosing the position source";
    // The link manager's auto-connect finds the NMEA device; switching the NMEA port off goes back to the
    // system source.
    LinkManager *linkManager = LinkManager::instance();
    (void)connect(linkManager, &LinkManager::nmeaSourceDeviceChanged, this, &ZvtPositionManager::setNmeaSourceDevice);
    (void)connect(linkManager, &LinkManager::nmeaPortDisabled, this, [this]() { _setPositionSource(SourceSystem); });

    // A test run ends init() here, so neither the factory nor the platform's default source is
    // used.
    if (ZvtAppServices::instance()->runningUnitTests()) {
        _simulatedSource = new SimulatedPosition(this);
        _setPositionSource(SourceSimulated);
        return;
    }
    // The desktop has no location permission to ask for: it counts as granted.
    _handlePermissionStatus(true);
}

void ZvtPositionManager::_handlePermissionStatus(bool granted)
{
    if (!granted) {
        qCWarning(ZvtPositionManagerLog) << Q_FUNC_INFO << "Location Permission Denied";
        return;
    }
    _setupPositionSources();
}

void ZvtPositionManager::_setupPositionSources()
{
    QGeoPositionInfoSource *source = _customSourceFactory() ? _customSourceFactory()(this) : nullptr;
    if (source) {
        _pluginSource = true;
    } else {
        qCDebug(ZvtPositionManagerLog) << Q_FUNC_INFO << "Available position sources"
                                       << QGeoPositionInfoSource::availableSources();
        source = QGeoPositionInfoSource::createDefaultSource(this);
        // Not fatal: no source runs for now, but an NMEA device can still become the current
        // source later.
        if (!source) {
            qCWarning(ZvtPositionManagerLog) << Q_FUNC_INFO << "No default source available";
            return;
        }
    }
    _systemSource = source;
    _setPositionSource(SourceSystem);
}

void ZvtPositionManager::_releaseCurrentSource()
{
    // With no source running nothing is published, so releasing twice in a row sends the empty
    // values once.
    if (!_currentSource) {
        return;
    }
    // Source objects are kept and may be started again, and each start connects anew. A connection
    // left behind here would deliver every later update twice.
    _currentSource->stopUpdates();
    (void)_currentSource->disconnect(this);
    _currentSource = nullptr;

    _lastPositionInfo = QGeoPositionInfo();
    emit positionInfoUpdated(_lastPositionInfo);
    if (_gcsPosition != QGeoCoordinate()) {
        _gcsPosition = QGeoCoordinate();
        emit gcsPositionChanged(_gcsPosition);
    }
    // NaN stands for an unknown heading and infinity for an unknown accuracy, which fails the
    // limit in _positionUpdated.
    _gcsHeading = std::numeric_limits<double>::quiet_NaN();
    emit gcsHeadingChanged(_gcsHeading);
    _horizontalAccuracy = std::numeric_limits<double>::infinity();
    emit gcsPositionHorizontalAccuracyChanged(_horizontalAccuracy);
}

// The next source is looked up before the release, because the release clears _currentSource,
// which 2 and 4 need to restart the same source. Choosing the source already running also restarts
// it, with an empty position published in between.
void ZvtPositionManager::_setPositionSource(int sourceKind)
{
    QGeoPositionInfoSource *next = nullptr;
    switch (sourceKind) {
    case SourceSimulated:
        next = _simulatedSource;
        break;
    case 2:
    case 4:
        next = _currentSource;
        break;
    case SourceNmea:
        next = _nmeaSource;
        break;
    // next stays null: no source is started, and the fixes come straight into _positionUpdated.
    case SourceRtkBase:
        break;
    default:
        next = _systemSource;
        break;
    }
    _releaseCurrentSource();
    _currentSource = next;
    _startCurrentSource();
}

void ZvtPositionManager::_startCurrentSource()
{
    if (!_currentSource) {
        return;
    }
    QGeoPositionInfoSource *source = _currentSource;
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    // A source that can deliver every 200 ms is asked for 1000 ms; one with a minimum of 2000 ms
    // keeps 2000 ms.
    source->setUpdateInterval(qMax(source->minimumUpdateInterval(), kMinUpdateIntervalMs));
    (void)connect(source, &QGeoPositionInfoSource::positionUpdated, this, &ZvtPositionManager::_positionUpdated);
    (void)connect(source, &QGeoPositionInfoSource::errorOccurred, this, [](QGeoPositionInfoSource::Error error) {
        qCWarning(ZvtPositionManagerLog) << "ZvtPositionManager::_startCurrentSource"
                                         << QMetaEnum::fromType<QGeoPositionInfoSource::Error>().valueToKey(error);
    });
    // Started last, so an update or error raised during the start already finds its connection.
    source->startUpdates();
}

void ZvtPositionManager::setNmeaSourceDevice(QIODevice *device)
{
    if (_nmeaSource) {
        _nmeaSource->stopUpdates();
        // The release must come before the deletion: once deleted, the source would read as null
        // in _currentSource, and the release would return early with the old position still
        // published.
        if (_currentSource == _nmeaSource) {
            _releaseCurrentSource();
        } else {
            (void)_nmeaSource->disconnect(this);
        }
        delete _nmeaSource.data();
    }
    // A new object for each device, since QNmeaPositionInfoSource accepts its device only once. It
    // reports accuracies only when given a range error, and without them _positionUpdated would
    // not take its positions.
    auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, this);
    nmea->setDevice(device);
    // Horizontal and vertical accuracy in metres from the dilution of precision.
    nmea->setUserEquivalentRangeError(5.1);
    _nmeaSource = nmea;
    // Releases a source of another kind; if the previous NMEA source was current, this does
    // nothing more.
    _releaseCurrentSource();
    _currentSource = nmea;
    _startCurrentSource();
}

void ZvtPositionManager::_positionUpdated(const QGeoPositionInfo &update)
{
    _lastPositionInfo = update;
    // Starts from the last accepted position, so a rejected part keeps its old value. With
    // accuracies of 5 m horizontal and 15 m vertical, latitude and longitude are new but the
    // altitude stays.
    QGeoCoordinate position = _gcsPosition;
    const QGeoCoordinate coordinate = update.coordinate();

    // Only a coordinate near (0, 0) is no position: a station on the equator or the prime meridian is located.
    const bool nearNullIsland = std::abs(coordinate.latitude()) <= kMinCoordinateDegrees
                                && std::abs(coordinate.longitude()) <= kMinCoordinateDegrees;
    if (update.hasAttribute(QGeoPositionInfo::HorizontalAccuracy) && !nearNullIsland) {
        _horizontalAccuracy = update.attribute(QGeoPositionInfo::HorizontalAccuracy);
        // At 120 m the position stays as it was, yet the accuracy is still published.
        if (_horizontalAccuracy <= kMaxHorizontalAccuracy) {
            position.setLatitude(coordinate.latitude());
            position.setLongitude(coordinate.longitude());
        }
        emit gcsPositionHorizontalAccuracyChanged(_horizontalAccuracy);
    }
    if (update.hasAttribute(QGeoPositionInfo::VerticalAccuracy)) {
        _verticalAccuracy = update.attribute(QGeoPositionInfo::VerticalAccuracy);
        if (_verticalAccuracy <= kMaxVerticalAccuracy) {
            position.setAltitude(coordinate.altitude());
        }
    }
    // Compared once after both filters, so a move in all three dimensions gives one signal.
    if (position != _gcsPosition) {
        _gcsPosition = position;
        emit gcsPositionChanged(_gcsPosition);
    }

    // A missing Direction reads as NaN.
    const double direction = update.hasAttribute(QGeoPositionInfo::Direction)
                                 ? update.attribute(QGeoPositionInfo::Direction)
                                 : std::numeric_limits<double>::quiet_NaN();
    // A stated accuracy decides first: 10 degrees lets the direction through, 45 keeps the old
    // heading. Without one, the direction is used only if a plug-in source was set up.
    if (update.hasAttribute(QGeoPositionInfo::DirectionAccuracy)) {
        _directionAccuracy = update.attribute(QGeoPositionInfo::DirectionAccuracy);
        if (_directionAccuracy <= kMaxDirectionAccuracy) {
            _setHeading(direction);
        }
    } else if (_pluginSource) {
        _setHeading(direction);
    }

    // Sent unfiltered, even when no part of the update was accepted above.
    emit positionInfoUpdated(update);
}

void ZvtPositionManager::_setHeading(double heading)
{
    // A repeated heading is not sent again. NaN equals nothing, not even itself, so an unknown
    // heading is announced each time.
    if (heading != _gcsHeading || std::isnan(heading) || std::isnan(_gcsHeading)) {
        _gcsHeading = heading;
        emit gcsHeadingChanged(_gcsHeading);
    }
}
