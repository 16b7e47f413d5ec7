#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

namespace ZvtTest {

/// The frames of a telemetry log (each record 8 bytes of time, then one frame), read by the station's MAVLink
/// parser in file order; empty when the file cannot be read.
inline QList<mavlink_message_t> tlogFrames(const QString &path)
{
    QList<mavlink_message_t> frames;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return frames;
    }
    const QByteArray bytes = file.readAll();
    mavlink_message_t buffer{};
    mavlink_status_t bufferStatus{};
    mavlink_message_t message{};
    mavlink_status_t status{};
    for (qsizetype at = 0; at + 8 < bytes.size();) {
        at += 8;
        while (at < bytes.size()) {
            if (mavlink_frame_char_buffer(&buffer, &bufferStatus, uint8_t(bytes[at++]), &message, &status) ==
                MAVLINK_FRAMING_OK) {
                frames.append(message);
                break;
            }
        }
    }
    return frames;
}

} // namespace ZvtTest
