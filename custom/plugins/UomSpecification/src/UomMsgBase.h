#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class Vehicle;

// A message of the operation-management service about one aircraft: its body and the random code that names
// an upload period.
class UomMsgBase : public QObject
{
    Q_OBJECT

public:
    explicit UomMsgBase(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    void setVehicle(Vehicle *vehicle);

    virtual QJsonObject toJson() const = 0;

    /// Eight characters drawn uniformly from the digits and the ASCII letters.
    static QString randomCode();

signals:
    void vehicleChanged(Vehicle *oldVehicle, Vehicle *newVehicle);

private:
    QPointer<Vehicle> _vehicle;
};
