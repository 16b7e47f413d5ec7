/*
 * Fills a list model with one ServoInfo row per servo output and feeds those rows from the
 * vehicle's telemetry. The constructor builds the rows first and then subscribes to the vehicle's
 * MAVLink messages, so the handler finds the full list from its first call. Each SERVO_OUTPUT_RAW
 * message is unpacked once and its pulse widths are handed to the rows by their index. Without a
 * vehicle the rows still exist, but no message reaches them.
 */
#include "MrvAPMServoComponentController.h"

#include "QmlObjectListModel.h"
#include "ServoInfo.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <algorithm>
#include <cstring>

ZVT_LOGGING_CATEGORY(MrvAPMServoComponentControllerLog, "gcs.plugins.servosettingsmanager.controller")

namespace {

/// The output's pulse width of a decoded SERVO_OUTPUT_RAW, outputs 1 to 16.
int servoOutputValue(const mavlink_servo_output_raw_t &raw, int index)
{
    // The message has sixteen separate fields, so they are gathered into an array that an output
    // number can address.
    const uint16_t values[] = {raw.servo1_raw,  raw.servo2_raw,  raw.servo3_raw,  raw.servo4_raw,
                               raw.servo5_raw,  raw.servo6_raw,  raw.servo7_raw,  raw.servo8_raw,
                               raw.servo9_raw,  raw.servo10_raw, raw.servo11_raw, raw.servo12_raw,
                               raw.servo13_raw, raw.servo14_raw, raw.servo15_raw, raw.servo16_raw};
    // Output numbers start at 1 and array slots at 0: output 9 reads values[8], which is
    // servo9_raw. A number outside 1 to 16 gives 0 instead of reading past the array.
    return index >= 1 && index <= 16 ? values[index - 1] : 0;
}

} // namespace

MrvAPMServoComponentController::MrvAPMServoComponentController(QObject *parent)
    : FactPanelController(parent)
    , _servoModel(new QmlObjectListModel(this))
{
    for (int n = 1; n <= servoCount; ++n) {
        _servoModel->append(new ServoInfo(n, this, this));
    }
    if (auto *vehicle = qobject_cast<Vehicle *>(this->vehicle())) {
        _messages = connect(vehicle, &Vehicle::mavlinkMessageReceived, this,
                            &MrvAPMServoComponentController::_onMavlinkMessageReceived);
    }
    qCDebug(MrvAPMServoComponentControllerLog) << "Servo rows:" << _servoModel->count();
}

MrvAPMServoComponentController::~MrvAPMServoComponentController()
{
    // The subscription ends before the rows go, so that no message is handled while they are being
    // deleted. If there was no vehicle the handle is empty and this does nothing.
    disconnect(_messages);
    _servoModel->clearAndDeleteContents();
}

void MrvAPMServoComponentController::_onMavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_SERVO_OUTPUT_RAW) {
        return;
    }
    // A MAVLink 2 sender trims the payload's trailing zeros and an older one leaves the extension out: what is
    // missing reads as 0.
    mavlink_servo_output_raw_t raw;
    std::memset(&raw, 0, sizeof(raw));
    // The smaller of the two lengths bounds the copy: a payload of 21 bytes fills outputs 1 to 8
    // and leaves 9 to 16 at the zeros set above, and a longer payload than the struct is cut.
    std::memcpy(&raw, _MAV_PAYLOAD(&message), std::min<size_t>(message.len, sizeof(raw)));
    for (int i = 0; i < _servoModel->count(); ++i) {
        if (auto *row = _servoModel->value<ServoInfo *>(i)) {
            row->setCurrentValue(servoOutputValue(raw, row->index()));
        }
    }
}
