/*
 * Decides which of two sources sets the scene's reference point. A map always takes it over, while
 * a vehicle can claim it only when the source is None, so the scene does not move along with the
 * vehicle. Both slots store the point, record its source and then emit gpsRefChanged.
 */
#include "Viewer3DQmlBackend.h"

#include "MultiVehicleManager.h"
#include "OsmParser.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(Viewer3DQmlBackendLog, "zvt.viewer3d.viewer3dqmlbackend")

Viewer3DQmlBackend::Viewer3DQmlBackend(QObject *parent)
    : QObject(parent)
{
}

void Viewer3DQmlBackend::init(OsmParser *osmParser)
{
    _osmParser = osmParser;
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    // The signal connected below reports later changes only, so a vehicle that is already active
    // is taken in by calling the slot directly.
    _activeVehicleChangedEvent(vehicles ? vehicles->activeVehicle() : nullptr);
    if (_osmParser) {
        connect(_osmParser, &OsmParser::gpsRefChanged, this, &Viewer3DQmlBackend::_gpsRefChangedEvent);
    }
    if (vehicles) {
        connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this,
                &Viewer3DQmlBackend::_activeVehicleChangedEvent);
    }
}

void Viewer3DQmlBackend::_activeVehicleChangedEvent(Vehicle *vehicle)
{
    if (_activeVehicle) {
        disconnect(_activeVehicle, &Vehicle::coordinateChanged, this,
                   &Viewer3DQmlBackend::_activeVehicleCoordinateChanged);
    }
    _activeVehicle = vehicle;
    // Going straight from one vehicle to another keeps VehicleSource, so the point set by the
    // first one stays. Only a null vehicle releases the claim.
    if (vehicle) {
        _activeVehicleCoordinateChanged(vehicle->coordinate());
        connect(vehicle, &Vehicle::coordinateChanged, this, &Viewer3DQmlBackend::_activeVehicleCoordinateChanged);
    } else if (_gpsRefSource == VehicleSource) {
        _gpsRefSource = None;
    }
}

void Viewer3DQmlBackend::_activeVehicleCoordinateChanged(QGeoCoordinate newCoordinate)
{
    // Latitude or longitude 0 is a vehicle without a position yet (not a number never compares equal to 0, so
    // an invalid coordinate is refused as well).
    if (_gpsRefSource != None || !newCoordinate.isValid() || newCoordinate.latitude() == 0.0
        || newCoordinate.longitude() == 0.0) {
        return;
    }
    _gpsRef = newCoordinate;
    // A coordinate without altitude carries not-a-number there, which would spread through any
    // conversion to local metres.
    _gpsRef.setAltitude(0);
    _gpsRefSource = VehicleSource;
    emit gpsRefChanged();
    qCDebug(Viewer3DQmlBackendLog) << "3D viewer gps reference set by vehicles:" << _gpsRef.latitude()
                                   << _gpsRef.longitude() << _gpsRef.altitude();
}

void Viewer3DQmlBackend::_gpsRefChangedEvent(QGeoCoordinate newGpsRef, bool isRefSet)
{
    if (!isRefSet) {
        // Only the claim is released: the old point stays readable and no signal is sent. The
        // active vehicle's next coordinate change can then set a new one.
        _gpsRefSource = None;
        return;
    }
    _gpsRef = newGpsRef;
    _gpsRefSource = OsmMap;
    emit gpsRefChanged();
    qCDebug(Viewer3DQmlBackendLog) << "3D viewer gps reference set by osm map:" << _gpsRef.latitude()
                                   << _gpsRef.longitude() << _gpsRef.altitude();
}
