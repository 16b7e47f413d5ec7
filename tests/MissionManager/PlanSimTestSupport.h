#pragma once

#include "PlanMasterController.h"
#include "Vehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Waits of the plan tests against the simulated vehicle.
namespace PlanSimTest {

/// Waits until the vehicle's connection sequence has ended, its plan reads included.
inline bool waitForInitialPlans(Vehicle *vehicle, int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [vehicle]() { return vehicle->isInitialConnectComplete() && vehicle->initialPlanRequestComplete(); },
        ZvtTest::scaledMs(timeoutMs));
}

/// Waits until the pending evaluation of editorMatchesVehicle has run, also one that changes nothing; true at
/// once when none is pending.
inline bool waitForEditorMatch(PlanMasterController *plan, int timeoutMs = 5000)
{
    auto *timer = plan->findChild<QTimer *>(QStringLiteral("editorMatchTimer"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        return false;
    }
    if (!timer->isActive()) {
        return true;
    }
    // Connected after the controller's own slot: the evaluation has run when the spy sees the time-out.
    QSignalSpy evaluated(timer, &QTimer::timeout);
    return evaluated.wait(ZvtTest::scaledMs(timeoutMs));
}

} // namespace PlanSimTest
