#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

class Fact;
class Vehicle;

// Follows the DroneCAN node id the autopilot detected for one GPS slot (index 1 or 2) while the user plugs the
// receivers in: the first non-zero id already held when it starts, else every value the vehicle reports.
class MrvGPSCANListener : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int nodeID READ nodeID NOTIFY nodeIDChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit MrvGPSCANListener(QObject *parent = nullptr);

    int index() const { return _index; }
    void setIndex(int index);
    int nodeID() const { return _nodeID; }
    bool running() const { return _running; }

    Q_INVOKABLE bool start(Vehicle *vehicle);
    Q_INVOKABLE void stop(Vehicle *vehicle);

signals:
    void indexChanged();
    void nodeIDChanged();
    void runningChanged();

public slots:
    void onCANNodeIDUpdated(const QVariant &value);

private:
    /// GPS<index>_CAN_NODEID, else GPS_CAN_NODEID<index>; null when the vehicle has neither.
    Fact *_parameter(Vehicle *vehicle) const;
    void _setRunning(bool running);
    void _setNodeID(int nodeID);

    int _index = 0;
    int _nodeID = 0;
    bool _running = false;
};
