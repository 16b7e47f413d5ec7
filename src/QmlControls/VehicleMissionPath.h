#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

class MissionManager;

// The flight path of the mission a vehicle holds: the coordinates of its navigation items in order, read from
// the vehicle's mission manager and renewed whenever the manager has a new list.
class VehicleMissionPath : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(QVariantList path READ path NOTIFY pathChanged)

public:
    explicit VehicleMissionPath(QObject *parent = nullptr);

    QObject *vehicle() const { return _vehicle; }
    void setVehicle(QObject *vehicle);
    /// Coordinates (QGeoCoordinate) of the navigation items that have a position.
    QVariantList path() const { return _path; }

signals:
    void vehicleChanged();
    void pathChanged();

private:
    void _update();

    QPointer<QObject> _vehicle;
    QPointer<MissionManager> _manager;
    QVariantList _path;
};
