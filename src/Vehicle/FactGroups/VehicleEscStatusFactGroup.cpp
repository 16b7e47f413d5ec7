/*
 * Copies the four controllers of an ESC_STATUS message into facts. The constructor creates the
 * facts by name, and handleMessage later writes them, pairing array element i with the fact
 * numbered i + 1. Nothing is accumulated between messages, so the index fact is needed to tell
 * which controllers the other twelve describe.
 */
#include "VehicleEscStatusFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

namespace {

// Passed to FactGroup as its update interval: one second.
constexpr int kEscStatusUpdateRateMsecs = 1000;

} // namespace

VehicleEscStatusFactGroup::VehicleEscStatusFactGroup(QObject *parent)
    : FactGroup(kEscStatusUpdateRateMsecs, QStringLiteral(":/json/Vehicle/EscStatusFactGroup.json"), parent, false)
{
    // These names tie the facts to the JSON metadata. They differ from the QML property names: the
    // fact rpm1 is the property rpmFirst.
    _indexFact = _addFactFromMetaData(QStringLiteral("index"));
    _rpm1Fact = _addFactFromMetaData(QStringLiteral("rpm1"));
    _rpm2Fact = _addFactFromMetaData(QStringLiteral("rpm2"));
    _rpm3Fact = _addFactFromMetaData(QStringLiteral("rpm3"));
    _rpm4Fact = _addFactFromMetaData(QStringLiteral("rpm4"));
    _current1Fact = _addFactFromMetaData(QStringLiteral("current1"));
    _current2Fact = _addFactFromMetaData(QStringLiteral("current2"));
    _current3Fact = _addFactFromMetaData(QStringLiteral("current3"));
    _current4Fact = _addFactFromMetaData(QStringLiteral("current4"));
    _voltage1Fact = _addFactFromMetaData(QStringLiteral("voltage1"));
    _voltage2Fact = _addFactFromMetaData(QStringLiteral("voltage2"));
    _voltage3Fact = _addFactFromMetaData(QStringLiteral("voltage3"));
    _voltage4Fact = _addFactFromMetaData(QStringLiteral("voltage4"));
}

// The latest report only, whatever its index: ESCs 5 to 8 overwrite ESCs 1 to 4.
void VehicleEscStatusFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    // Other message ids leave the facts and the availability flag untouched.
    if (message.msgid != MAVLINK_MSG_ID_ESC_STATUS) {
        return;
    }
    mavlink_esc_status_t status;
    mavlink_msg_esc_status_decode(&message, &status);

    _indexFact->setRawValue(status.index);
    // The three tables share one order, so a single i selects the same controller in each. With
    // index 4, element 0 is the fifth controller and lands in rpm1, current1 and voltage1.
    Fact *const rpm[] = {_rpm1Fact, _rpm2Fact, _rpm3Fact, _rpm4Fact};
    Fact *const current[] = {_current1Fact, _current2Fact, _current3Fact, _current4Fact};
    Fact *const voltage[] = {_voltage1Fact, _voltage2Fact, _voltage3Fact, _voltage4Fact};
    // The message is packed: its arrays are read element by element, by value.
    for (int i = 0; i < 4; ++i) {
        const int32_t escRpm = status.rpm[i];
        const float escCurrent = status.current[i];
        const float escVoltage = status.voltage[i];
        rpm[i]->setRawValue(escRpm);
        current[i]->setRawValue(escCurrent);
        voltage[i]->setRawValue(escVoltage);
    }
    // Comes last, so the facts already hold this message's values when the group is marked
    // available.
    setTelemetryAvailable(true);
}
