#pragma once

#include "GeoTagData.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

// The capture time of an image file held in memory, and writing a position into it as GPS tags.
namespace ExifParser {

/// DateTimeDigitized in local time; invalid when the image has none.
QDateTime readTime(const QByteArray &bytes);
/// Writes the record's coordinate as GPS tags; on failure the bytes are unchanged.
bool write(QByteArray &bytes, const GeoTagData &geoTag);

} // namespace ExifParser
