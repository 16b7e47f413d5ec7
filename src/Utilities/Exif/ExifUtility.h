#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <libexif/exif-data.h>

#include <cstdint>

// EXIF blocks of image files held in memory (libexif), and placing a block in a JPEG stream.
namespace ExifUtility {

/// The largest serialised block one APP1 segment holds (its 16-bit length counts itself).
constexpr int kMaxSegmentPayload = 65533;

/// The EXIF block of the image bytes, read as it is (no tags added or dropped); null when there is none.
ExifData *loadExifData(const QByteArray &bytes);
/// A new block to the EXIF standard: compressed data, Intel byte order, the mandatory entries.
ExifData *createExifData();
/// A zero-filled entry of format x components added to the directory; the directory's entry for the tag.
ExifEntry *createEntry(ExifData *data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned long components);
/// The tag's value as text, from the preferred directory or else the first of 0 to 4 that holds it.
QString readString(ExifData *data, ExifTag tag, ExifIfd preferred);
bool isTiffData(const QByteArray &bytes);
/// Puts the block into the JPEG bytes in place of their EXIF segment, or right after the start of image.
bool saveToJpeg(ExifData *data, QByteArray &bytes);

void writeDms(ExifEntry *entry, ExifByteOrder order, double value);
void writeAsciiChar(ExifEntry *entry, char c);
void writeByte(ExifEntry *entry, uint8_t value);
void writeRational(ExifEntry *entry, ExifByteOrder order, double value, uint32_t denominator);

} // namespace ExifUtility
