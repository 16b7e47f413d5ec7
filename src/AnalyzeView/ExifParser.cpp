/*
 * Reads the capture time from an image's bytes and writes GPS tags into them, both through
 * libexif. Each entry point loads the bytes into an ExifData that it owns and has to unref before
 * returning. Writing walks a table of GPS tags, finds or creates the entry of each, fills it from
 * the coordinate and then rebuilds the image bytes.
 */
#include "ExifParser.h"

#include "ExifUtility.h"
#include "ZvtLoggingCategory.h"

#include <libexif/exif-content.h>

ZVT_LOGGING_CATEGORY(ExifParserLog, "AnalyzeView.ExifParser")

namespace ExifParser {

namespace {

using namespace ExifUtility;

constexpr auto kDateTimeDigitized = ExifTag(0x9004);

enum class Value { Version, LatitudeRef, Latitude, LongitudeRef, Longitude, AltitudeRef, Altitude };

// One GPS tag to write. The component count is in values, not bytes: three rationals hold degrees,
// minutes and seconds, and two characters hold a reference letter with its terminating NUL.
struct GpsTag
{
    ExifTag tag;
    ExifFormat format;
    unsigned long components;
    Value value;
};

const GpsTag kGpsTags[] = {
    {ExifTag(0x0000), EXIF_FORMAT_BYTE, 4, Value::Version},
    {ExifTag(0x0001), EXIF_FORMAT_ASCII, 2, Value::LatitudeRef},
    {ExifTag(0x0002), EXIF_FORMAT_RATIONAL, 3, Value::Latitude},
    {ExifTag(0x0003), EXIF_FORMAT_ASCII, 2, Value::LongitudeRef},
    {ExifTag(0x0004), EXIF_FORMAT_RATIONAL, 3, Value::Longitude},
    {ExifTag(0x0005), EXIF_FORMAT_BYTE, 1, Value::AltitudeRef},
    {ExifTag(0x0006), EXIF_FORMAT_RATIONAL, 1, Value::Altitude},
};

void store(ExifEntry *entry, ExifByteOrder order, Value value, const QGeoCoordinate &coordinate)
{
    const double latitude = coordinate.latitude();
    const double longitude = coordinate.longitude();
    const double altitude = coordinate.altitude();
    switch (value) {
    case Value::Version:
        // An entry that was already in the image may be shorter than the table says, so its size
        // is checked before four bytes are copied.
        if (entry->data && entry->size >= 4) {
            const uchar version[] = {2, 3, 0, 0};
            std::copy(std::begin(version), std::end(version), entry->data);
        }
        break;
    case Value::LatitudeRef:
        writeAsciiChar(entry, latitude >= 0 ? 'N' : 'S');
        break;
    case Value::Latitude:
        writeDms(entry, order, latitude);
        break;
    case Value::LongitudeRef:
        writeAsciiChar(entry, longitude >= 0 ? 'E' : 'W');
        break;
    case Value::Longitude:
        writeDms(entry, order, longitude);
        break;
    case Value::AltitudeRef:
        writeByte(entry, altitude < 0 ? 1 : 0);
        break;
    case Value::Altitude:
        writeRational(entry, order, altitude, 100);
        break;
    }
}

} // namespace

QDateTime readTime(const QByteArray &bytes)
{
    ExifData *data = loadExifData(bytes);
    if (!data) {
        qCWarning(ExifParserLog) << "Failed to parse EXIF data";
        return {};
    }
    const QString text = readString(data, kDateTimeDigitized, EXIF_IFD_EXIF);
    exif_data_unref(data);
    if (text.isEmpty()) {
        qCWarning(ExifParserLog) << "DateTimeDigitized tag not found";
        return {};
    }
    // Text in any other layout gives an invalid QDateTime, just as a missing tag does.
    return QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

bool write(QByteArray &bytes, const GeoTagData &geoTag)
{
    ExifData *data = loadExifData(bytes);
    if (!data) {
        data = createExifData();
    }
    if (!data) {
        qCWarning(ExifParserLog) << "Failed to create EXIF data";
        return false;
    }
    // Numbers must be stored in the byte order of the loaded data, or readers would decode them
    // wrongly.
    const ExifByteOrder order = exif_data_get_byte_order(data);
    for (const GpsTag &tag : kGpsTags) {
        ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_GPS], tag.tag);
        // An existing entry is reused, so tagging an image again replaces its position instead of
        // adding a second one.
        if (!entry) {
            entry = createEntry(data, EXIF_IFD_GPS, tag.tag, tag.format, tag.components);
        }
        if (entry) {
            store(entry, order, tag.value, geoTag.coordinate);
        }
    }
    const bool result = saveToJpeg(data, bytes);
    exif_data_unref(data);
    return result;
}

} // namespace ExifParser
