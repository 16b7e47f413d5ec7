#pragma once

#include <QtCore/QString>

// Where the video forwarder keeps its current decoder in the settings file.
namespace VideoForwarderConstants {

inline const QString settingsGroup = QStringLiteral("VideoForwarder");
inline const QString decoderKey = QStringLiteral("decode");

} // namespace VideoForwarderConstants
