#pragma once

#include "MAVLinkLib.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <memory>

// The terrain service of the plan-item tests: each query answers on the next turn of the event loop with the
// height set for it, or fails.
class TestTerrainAnswer : public QObject
{
    Q_OBJECT

public:
    TestTerrainAnswer(bool success, double height)
    {
        QTimer::singleShot(0, this, [this, success, height]() {
            emit terrainDataReceived(success, success ? QList<double>{height} : QList<double>{});
            deleteLater();
        });
    }

signals:
    void terrainDataReceived(bool success, QList<double> heights);
};

class TestTerrainHooks : public ZvtVehicleHooks
{
public:
    TestTerrainHooks() { ZvtVehicleHooks::setInstance(this); }
    ~TestTerrainHooks() override { ZvtVehicleHooks::unregister(this); }

    QObject *requestTerrainHeight(const QGeoCoordinate &coordinate) override
    {
        queries.append(coordinate);
        return new TestTerrainAnswer(success, height);
    }

    QList<QGeoCoordinate> queries;
    bool success = true;
    double height = 0;
};

// A plan of an offline vehicle of the given type.
struct TestPlan {
    explicit TestPlan(MAV_TYPE type = MAV_TYPE_QUADROTOR, MAV_AUTOPILOT autopilot = MAV_AUTOPILOT_PX4)
        : vehicle(new Vehicle(autopilot, type))
        , controller(new PlanMasterController(vehicle.get()))
    {
    }
    ~TestPlan() { controller.reset(); }

    std::unique_ptr<Vehicle> vehicle;
    std::unique_ptr<PlanMasterController> controller;
};

namespace PlanItemTest {

/// A copy of the item with its parameters cast to single precision, as the mission protocol carries them.
inline MissionItem throughFloat(const MissionItem &item)
{
    MissionItem copy(item);
    for (int i = 1; i <= 7; i++) {
        const double value = double(float(item.param(i)));
        switch (i) {
        case 1: copy.setParam1(value); break;
        case 2: copy.setParam2(value); break;
        case 3: copy.setParam3(value); break;
        case 4: copy.setParam4(value); break;
        case 5: copy.setParam5(value); break;
        case 6: copy.setParam6(value); break;
        default: copy.setParam7(value); break;
        }
    }
    return copy;
}

/// Simple items made from the mission items (received from a vehicle), appended to the list.
inline void appendReceived(QmlObjectListModel &list, PlanMasterController *controller,
                           const QList<MissionItem *> &items, bool castToFloat)
{
    for (MissionItem *item : items) {
        list.append(new SimpleMissionItem(controller, false, castToFloat ? throughFloat(*item) : *item));
    }
}

} // namespace PlanItemTest
