/*
 * Packs each RTCM frame into one or more GPS_RTCM_DATA messages and sends them over the vehicles'
 * primary links. RTCMDataUpdate chooses the fragments and builds the flags byte; _sendToVehicles
 * pads and packs one fragment for each vehicle. In the flags, bit 0 marks a fragmented message,
 * bits 1 and 2 hold the fragment index and the upper five bits the sequence id.
 */
#include "RTCMMavlink.h"

#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"

#include <cstring>

ZVT_LOGGING_CATEGORY(RTCMMavlinkLog, "zvt.gps.rtcmmavlink")

RTCMMavlink::RTCMMavlink(QObject *parent)
    : QObject(parent)
{
}

void RTCMMavlink::RTCMDataUpdate(QByteArrayView message)
{
    const int length = int(message.size());
    // The id wraps at 32: a counter of 33 gives 1, shifted to 8.
    const uint8_t sequenceBits = uint8_t((_sequenceId & 0x1F) << 3);
    if (length <= kFragmentBytes) {
        _sendToVehicles(sequenceBits, message);
    } else if (length > kFragmentBytes * kMaxFragments) {
        // More fragments than the two index bits can number would spill into the sequence id.
        qCWarning(RTCMMavlinkLog) << "RTCM message of" << length << "bytes is too long to forward; dropped";
    } else {
        // The autopilot ends a fragmented message at its fourth fragment or at one that is not full: a message
        // of two or three full fragments is closed by an empty one.
        const int fragments = qMin(length / kFragmentBytes + 1, kMaxFragments);
        // 360 bytes make 360 / 180 + 1 = 3 fragments of 180, 180 and 0 bytes; 720 bytes are held
        // to 4 full ones.
        for (int index = 0; index < fragments; ++index) {
            const int offset = index * kFragmentBytes;
            const uint8_t flags = uint8_t(1 | (index << 1) | sequenceBits);
            _sendToVehicles(flags, message.sliced(offset, qBound(0, length - offset, kFragmentBytes)));
        }
    }
    ++_sequenceId;
}

void RTCMMavlink::_sendToVehicles(uint8_t flags, QByteArrayView data)
{
    // The message field has a fixed size, so a short fragment is padded with zeros and its real
    // length is sent along. The caller keeps data within kFragmentBytes.
    uint8_t payload[kFragmentBytes] = {};
    std::memcpy(payload, data.data(), size_t(data.size()));

    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        auto *vehicle = vehicles->value<Vehicle *>(i);
        if (!vehicle) {
            continue;
        }
        const SharedLinkInterfacePtr link = vehicle->vehicleLinkManager()->primaryLink();
        if (!link) {
            continue;
        }
        // Packed anew for each vehicle, because the MAVLink channel belongs to its link.
        mavlink_message_t mavlinkMessage;
        (void)mavlink_msg_gps_rtcm_data_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                                  static_cast<uint8_t>(MAVLinkProtocol::getComponentId()),
                                                  link->mavlinkChannel(), &mavlinkMessage, flags,
                                                  static_cast<uint8_t>(data.size()), payload);
        (void)vehicle->sendMessageOnLinkThreadSafe(link.get(), mavlinkMessage);
    }
}
