// Vehicle: position, home and the navigation values derived from them; the connections of the vehicle's
// state handlers.
#include "Vehicle.h"

#include "Fact.h"
#include "FirmwarePlugin.h"
#include "FlyViewSettings.h"
#include "GpsTrajectoryPoints.h"
#include "MultiVehicleManager.h"
#include "SettingsManager.h"
#include "ZvtMAVLink.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QMetaMethod>

namespace {

// Compared with <=, so a new terrain query has to wait until at least 500 ms have passed.
constexpr int kTerrainQueryMinIntervalMsecs = 499;
constexpr double kTerrainQueryMinDistanceMeters = 2.0;
constexpr double kTerrainQueryMinAltitudeChange = 0.5;

// Connects signalName of sender, when it has one, to the receiver's slot of that signature.
void connectByName(QObject *sender, const char *signalName, QObject *receiver, const char *slotSignature)
{
    // The sender is known only as a QObject, so the signal is looked up by name at run time. The
    // first signal of that name is taken, and a sender without one is left unconnected in silence.
    const QMetaObject *meta = sender->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == signalName) {
            // The signature must be in Qt's normalized form and name a declared slot, as the
            // lookup compares it literally.
            const int slotIndex = receiver->metaObject()->indexOfSlot(slotSignature);
            (void)QObject::connect(sender, method, receiver, receiver->metaObject()->method(slotIndex));
            return;
        }
    }
}

QGeoCoordinate gcsPosition()
{
    QObject *source = ZvtVehicleHooks::instance()->gcsPositionSource();
    // Without a source the coordinate is invalid, so callers test isValid() before using it.
    return source ? source->property("gcsPosition").value<QGeoCoordinate>() : QGeoCoordinate();
}

} // namespace

void Vehicle::_setupStateConnections()
{
    (void)connect(this, &Vehicle::armedChanged, this, &Vehicle::_announceArmedChanged);
    (void)connect(this, &Vehicle::flightModeChanged, this, &Vehicle::_handleFlightModeChanged);
    (void)connect(this, &Vehicle::coordinateChanged, this, &Vehicle::_updateDistanceHeadingToHome);
    (void)connect(this, &Vehicle::coordinateChanged, this, &Vehicle::_updateDistanceToGCS);
    (void)connect(this, &Vehicle::coordinateChanged, this, &Vehicle::_updateAltAboveTerrain);
    (void)connect(this, &Vehicle::homePositionChanged, this, &Vehicle::_updateDistanceHeadingToHome);
    (void)connect(this, &Vehicle::hobbsMeterChanged, this, &Vehicle::_updateHobbsMeter);
    (void)connect(this, &Vehicle::remoteControlRSSIChanged, this, &Vehicle::_remoteControlRSSIChanged);
    (void)connect(MultiVehicleManager::instance(), &MultiVehicleManager::parameterReadyVehicleAvailableChanged, this,
                  &Vehicle::_vehicleParamLoaded);

    // Only the objects present at this moment get connected, so the hooks and the mission manager
    // have to be in place before this runs.
    if (QObject *source = ZvtVehicleHooks::instance()->gcsPositionSource()) {
        connectByName(source, "gcsPositionChanged", this, "_updateDistanceToGCS()");
        connectByName(source, "gcsPositionChanged", this, "_updateHomepoint()");
    }
    if (_missionManager) {
        connectByName(_missionManager, "currentIndexChanged", this, "_updateHeadingToNextWP()");
        connectByName(_missionManager, "currentIndexChanged", this, "_updateMissionItemIndex()");
    }
    if (QObject *joysticks = ZvtVehicleHooks::instance()->joystickManager()) {
        connectByName(joysticks, "activeJoystickChanged", this, "_activeJoystickChanged()");
    }

    _prearmErrorTimer.setSingleShot(true);
    // 35 seconds, counted from the latest error text, because setPrearmError() starts the timer
    // again for each non-empty one.
    _prearmErrorTimer.setInterval(35000);
    (void)connect(&_prearmErrorTimer, &QTimer::timeout, this, &Vehicle::_prearmErrorTimeout);
    _revertAllowTakeoverTimer.setSingleShot(true);
}

// ---- Position and home

void Vehicle::_handleGlobalPositionInt(const mavlink_message_t &message)
{
    mavlink_global_position_int_t position;
    mavlink_msg_global_position_int_decode(&message, &position);

    // The altitudes here are a fallback for vehicles without the altitude message. They come in
    // millimetres, so 12345 becomes 12.345 m, and they are taken before the position test so that
    // they show even without a position.
    if (!altitudeMessageAvailable()) {
        altitudeRelative()->setRawValue(position.relative_alt / 1000.0);
        altitudeAMSL()->setRawValue(position.alt / 1000.0);
    }
    // Zero in both fields counts as no position. The last known coordinate then stays as it is.
    if (position.lat == 0 && position.lon == 0) {
        return;
    }
    _globalPositionIntMessageAvailable = true;
    // Latitude and longitude come in units of 1e-7 degrees: 473977420 becomes 47.397742.
    const QGeoCoordinate coordinate(position.lat / 1e7, position.lon / 1e7, position.alt / 1000.0);
    // The comparison includes the altitude, so a climb on the spot is a change too and reaches the
    // terrain update.
    if (coordinate != _coordinate) {
        // Stored before the signal, because the connected slots read the member and not the
        // signal's argument.
        _coordinate = coordinate;
        _ahrsTrajectoryPoints->coordinateChanged(coordinate);
        emit coordinateChanged(_coordinate);
    }
}

void Vehicle::_handleHomePosition(const mavlink_message_t &message)
{
    mavlink_home_position_t home;
    mavlink_msg_home_position_decode(&message, &home);
    QGeoCoordinate coordinate(home.latitude / 1e7, home.longitude / 1e7, home.altitude / 1000.0);
    _storeHomePosition(coordinate);
}

void Vehicle::_storeHomePosition(const QGeoCoordinate &homeCoord)
{
    // Vehicles may repeat their home position, and only a real change is passed on to the distance
    // and heading update.
    if (homeCoord != _homePosition) {
        _homePosition = homeCoord;
        qCDebug(VehicleLog) << "new home location set at coordinate: " << homeCoord;
        emit homePositionChanged(_homePosition);
    }
}

void Vehicle::_updateDistanceHeadingToHome()
{
    if (_coordinate.isValid() && _homePosition.isValid()) {
        const double distance = _coordinate.distanceTo(_homePosition);
        distanceToHome()->setRawValue(distance);
        // At 1 m or less the bearing is mostly position noise: 0.6 m from home gives a distance of
        // 0.6 and no heading.
        headingToHome()->setRawValue(distance > 1.0 ? _coordinate.azimuthTo(_homePosition) : qQNaN());
    } else {
        // NaN marks the value as unknown, where 0 would read as being at home or as north.
        distanceToHome()->setRawValue(qQNaN());
        headingToHome()->setRawValue(qQNaN());
    }
}

void Vehicle::_updateDistanceToGCS()
{
    const QGeoCoordinate gcs = gcsPosition();
    distanceToGCS()->setRawValue(_coordinate.isValid() && gcs.isValid() ? _coordinate.distanceTo(gcs) : qQNaN());
}

void Vehicle::_updateHomepoint()
{
    const QList<MAV_CMD> commands =
        _firmwarePlugin->supportedMissionCommands(ZvtMAVLink::vehicleClass(static_cast<MAV_TYPE>(_vehicleType)));
    FlyViewSettings *flyView = SettingsManager::instance()->flyViewSettings();
    // All conditions must hold before the vehicle's home is moved: the firmware supports the
    // command, the settings exist and the user has switched the update on.
    if (!commands.contains(MAV_CMD_DO_SET_HOME) || !flyView || !flyView->updateHomePosition()->rawValue().toBool()) {
        return;
    }
    const QGeoCoordinate gcs = gcsPosition();
    if (_coordinate.isValid() && gcs.isValid()) {
        // The first parameter 0 selects the position given here instead of the vehicle's own. The
        // stored home is not touched by this method.
        sendMavCommand(_defaultComponentId, MAV_CMD_DO_SET_HOME, false, 0, 0, 0, 0, float(gcs.latitude()),
                       float(gcs.longitude()), float(gcs.altitude()));
    }
}

void Vehicle::_updateHeadingToNextWP()
{
    const int index = _missionManager ? _missionManager->property("currentIndex").toInt() : -1;
    QGeoCoordinate item;
    // The order matters, since the hook fills in the item before its longitude is read. Items with
    // longitude 0 count as having no place, and an invalid vehicle coordinate gives distance 0,
    // which also ends in NaN.
    if (index != -1 && ZvtVehicleHooks::instance()->missionItemCoordinate(this, index, &item) &&
        item.longitude() != 0.0 && _coordinate.distanceTo(item) > 5.0) {
        headingToNextWP()->setRawValue(_coordinate.azimuthTo(item));
    } else {
        headingToNextWP()->setRawValue(qQNaN());
    }
}

void Vehicle::_updateMissionItemIndex()
{
    const int index = _missionManager ? _missionManager->property("currentIndex").toInt() : -1;
    // Shifts the index by one for firmware whose mission has no home item: index 0 shows as 1
    // there and as 0 elsewhere. With no mission manager the index is -1, giving 0 or -1.
    missionItemIndex()->setRawValue(index + (_firmwarePlugin->missionIncludesHome() ? 0 : 1));
}

void Vehicle::_updateAltAboveTerrain()
{
    if (_elapsedTimer.elapsed() <= kTerrainQueryMinIntervalMsecs || !_coordinate.isValid()) {
        return;
    }
    const double relativeAltitude = altitudeRelative()->rawValue().toDouble();
    // The first query has nothing to compare with and passes straight through.
    if (_altitudeAboveTerrLastCoord.isValid() && !qIsNaN(_altitudeAboveTerrLastRelAlt)) {
        if (_coordinate.distanceTo(_altitudeAboveTerrLastCoord) < kTerrainQueryMinDistanceMeters &&
            qAbs(relativeAltitude - _altitudeAboveTerrLastRelAlt) < kTerrainQueryMinAltitudeChange) {
            return;
        }
    }
    // Noted before the answer is known, so a failed query is not repeated until the vehicle has
    // moved or climbed far enough.
    _altitudeAboveTerrLastCoord = _coordinate;
    _altitudeAboveTerrLastRelAlt = relativeAltitude;
    // An earlier query may still be running. Cutting it off keeps its late answer for an old place
    // from overwriting the newer one.
    if (_altitudeAboveTerrQuery) {
        (void)disconnect(_altitudeAboveTerrQuery, nullptr, this, nullptr);
        _altitudeAboveTerrQuery = nullptr;
    }
    if (QObject *query = ZvtVehicleHooks::instance()->requestTerrainHeight(_coordinate)) {
        // Kept so that the next update can disconnect this query if it has not answered by then.
        _altitudeAboveTerrQuery = query;
        (void)connect(query, SIGNAL(terrainDataReceived(bool,QList<double>)), this,
                      SLOT(_altitudeAboveTerrainReceived(bool,QList<double>)));
    }
    // Restarted even when no query could be made, but not on the early returns above, so a vehicle
    // that starts to move after a pause is served at once.
    _elapsedTimer.restart();
}

void Vehicle::_altitudeAboveTerrainReceived(bool success, QList<double> heights)
{
    if (success && !heights.isEmpty()) {
        // Both heights are above sea level: 520 m minus a terrain height of 488 m gives 32 m. The
        // altitude is the one at the time of the answer, and on failure the previous value stays.
        altitudeAboveTerr()->setRawValue(altitudeAMSL()->rawValue().toDouble() - heights.first());
    } else {
        qCDebug(VehicleLog) << "_altitudeAboveTerrainReceived: terrain data not available for vehicle coordinate";
    }
    _altitudeAboveTerrQuery = nullptr;
}

void Vehicle::_updateHobbsMeter()
{
    hobbs()->setRawValue(_firmwarePlugin->hobbsMeter(this));
}

QString Vehicle::hobbsMeterString()
{
    return _firmwarePlugin->hobbsMeter(this);
}

void Vehicle::_vehicleParamLoaded(bool ready)
{
    if (ready) {
        // The signal is what refreshes the fact, through its connection to _updateHobbsMeter().
        emit hobbsMeterChanged();
    }
}
