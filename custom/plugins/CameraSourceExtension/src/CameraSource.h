#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class Vehicle;

// A vehicle's camera image source switch (MAV_CMD_SET_CAMERA_SOURCE): one request at a time, settable again
// once the vehicle reports any result for the command.
class CameraSource : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QStringList sourceNameList READ sourceNameList CONSTANT)
    Q_PROPERTY(QVariantList sourceList READ sourceList CONSTANT)
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(bool sourceSettable READ sourceSettable WRITE setSourceSettable NOTIFY sourceSettableChanged)

public:
    enum CameraSourceMode { CAMERA_SOURCE_DEFAULT = 0, CAMERA_SOURCE_RGB = 1, CAMERA_SOURCE_IR = 2, CAMERA_SOURCE_NDVI = 3 };
    Q_ENUM(CameraSourceMode)

    CameraSource(Vehicle *vehicle, QObject *parent = nullptr);

    /// The sources' names, translated, in the order of sourceList.
    QStringList sourceNameList() const;
    /// The MAVLink camera source values.
    QVariantList sourceList() const;
    Vehicle *vehicle() const { return _vehicle; }
    bool sourceSettable() const { return _sourceSettable; }
    void setSourceSettable(bool settable);

    /// Sends the command unless one is outstanding.
    Q_INVOKABLE void setCameraSource(uint id, uint primary, uint secondary);

protected slots:
    void handleCommandResult(int vehicleId, int targetComponent, int command, int ackResult, int failureCode);

signals:
    void sourceSettableChanged();

private:
    QPointer<Vehicle> _vehicle;
    bool _sourceSettable = true;
};
