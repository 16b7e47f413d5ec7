#pragma once

#include "MrvAPMGPS.h"

// A receiver on the vehicle's CAN buses (DroneCAN, GPS type 9): both CAN ports on the first driver, the antenna
// position, and a node-id override that pins the slot to one receiver.
class MrvAPMUAVCANGPS : public MrvAPMGPS
{
    Q_OBJECT
    Q_PROPERTY(int nodeID READ nodeID WRITE setNodeID NOTIFY nodeIDChanged)

public:
    MrvAPMUAVCANGPS(int instance, Vehicle *vehicle, QObject *parent = nullptr);
    MrvAPMUAVCANGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                    QObject *parent = nullptr);

    bool isCAN() const override { return true; }

    int nodeID() const { return _nodeID; }
    /// The override the next setup writes.
    void setNodeID(int nodeID);
    /// Makes the next setup write the override the vehicle holds now (nothing when it has none).
    Q_INVOKABLE void updateNodeID();

public slots:
    void onSetupCompleted();
    void onSetupFailed(bool timeout);

signals:
    void nodeIDChanged();

private:
    void _build();
    void _clearNodeID();

    int _nodeID = -1;
    MrvParameter *_nodeOverride = nullptr;
};
