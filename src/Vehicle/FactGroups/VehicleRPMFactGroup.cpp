/*
 * Spreads RAW_RPM messages over four facts. Each message carries one sensor's speed, so the facts
 * fill one by one and a sensor that never reports stays NaN.
 */
#include "VehicleRPMFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QtNumeric>

namespace {

constexpr int kRPMUpdateRateMsecs = 1000;

} // namespace

VehicleRPMFactGroup::VehicleRPMFactGroup(QObject *parent)
    : FactGroup(kRPMUpdateRateMsecs, QStringLiteral(":/json/Vehicle/RPMFact.json"), parent, false)
{
    _rpm1Fact = _addFactFromMetaData(QStringLiteral("rpm1"));
    _rpm2Fact = _addFactFromMetaData(QStringLiteral("rpm2"));
    _rpm3Fact = _addFactFromMetaData(QStringLiteral("rpm3"));
    _rpm4Fact = _addFactFromMetaData(QStringLiteral("rpm4"));

    for (Fact *fact : {_rpm1Fact, _rpm2Fact, _rpm3Fact, _rpm4Fact}) {
        fact->setRawValue(qQNaN());
    }
}

void VehicleRPMFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_RAW_RPM) {
        return;
    }
    mavlink_raw_rpm_t rawRpm;
    mavlink_msg_raw_rpm_decode(&message, &rawRpm);
    Fact *const facts[] = {_rpm1Fact, _rpm2Fact, _rpm3Fact, _rpm4Fact};
    // The index counts from 0, so index 2 writes rpm3. The check keeps an index of 4 or more from
    // reading past the array; the field is unsigned, so it needs no lower bound.
    if (rawRpm.index < std::size(facts)) {
        facts[rawRpm.index]->setRawValue(rawRpm.frequency);
    }
    setTelemetryAvailable(true);
}
