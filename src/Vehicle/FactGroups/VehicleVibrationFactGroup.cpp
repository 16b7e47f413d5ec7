/*
 * Copies the fields of the VIBRATION message into six facts. The constructor creates the facts,
 * and handleMessage overwrites all of them together from one decoded message, so they describe the
 * same moment. Telemetry is marked available only after such a message.
 */
#include "VehicleVibrationFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kVibrationUpdateRateMsecs = 1000;

} // namespace

VehicleVibrationFactGroup::VehicleVibrationFactGroup(QObject *parent)
    : FactGroup(kVibrationUpdateRateMsecs, QStringLiteral(":/json/Vehicle/VibrationFact.json"), parent, false)
{
    _xAxisFact = _addFactFromMetaData(QStringLiteral("xAxis"));
    _yAxisFact = _addFactFromMetaData(QStringLiteral("yAxis"));
    _zAxisFact = _addFactFromMetaData(QStringLiteral("zAxis"));
    _clipCount1Fact = _addFactFromMetaData(QStringLiteral("clipCount1"));
    _clipCount2Fact = _addFactFromMetaData(QStringLiteral("clipCount2"));
    _clipCount3Fact = _addFactFromMetaData(QStringLiteral("clipCount3"));

    // Only the vibration levels start as NaN. The clip counts are left out and keep the value they
    // were created with.
    for (Fact *fact : {_xAxisFact, _yAxisFact, _zAxisFact}) {
        fact->setRawValue(qQNaN());
    }
}

void VehicleVibrationFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    // Leaves before decoding, since the decoder would read another message's payload as vibration
    // data.
    if (message.msgid != MAVLINK_MSG_ID_VIBRATION) {
        return;
    }
    mavlink_vibration_t vibration;
    mavlink_msg_vibration_decode(&message, &vibration);
    _xAxisFact->setRawValue(vibration.vibration_x);
    _yAxisFact->setRawValue(vibration.vibration_y);
    _zAxisFact->setRawValue(vibration.vibration_z);
    _clipCount1Fact->setRawValue(vibration.clipping_0);
    _clipCount2Fact->setRawValue(vibration.clipping_1);
    _clipCount3Fact->setRawValue(vibration.clipping_2);
    setTelemetryAvailable(true);
}
