/*
 * Reads, builds and edits EXIF blocks with libexif and puts them into JPEG data. A block comes
 * from loadExifData or createExifData, createEntry adds zeroed entries that the write helpers
 * fill, and saveToJpeg serialises the block and splices it into the image bytes. The caller owns
 * the returned ExifData and releases it with exif_data_unref; entries belong to their block.
 * Values must be written in the byte order of the block, which the rational helpers take as an
 * argument.
 */
#include "ExifUtility.h"

#include "ZvtLoggingCategory.h"

#include <libexif/exif-content.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-utils.h>

#include <cmath>
#include <cstring>

ZVT_LOGGING_CATEGORY(ExifUtilityLog, "Utilities.ExifUtility")

namespace ExifUtility {

namespace {

// An initialiser list rather than a string literal, so sizeof is 6 with no extra terminator; the
// comparison and the length test rely on that.
const char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// The caller ensures that at + 1 is in range. The uchar casts stop bytes from 0x80 up being
// sign-extended; 0x01 0x2C gives 300.
quint16 bigEndian16(const QByteArray &bytes, qsizetype at)
{
    return quint16((uchar(bytes.at(at)) << 8) | uchar(bytes.at(at + 1)));
}

bool hasEntries(const ExifData *data)
{
    for (int i = 0; i < EXIF_IFD_COUNT; i++) {
        if (data->ifd[i] && data->ifd[i]->count > 0) {
            return true;
        }
    }
    // A block without tags still counts when it carries a thumbnail, whose byte count this is.
    return data->size > 0;
}

// The EXIF APP1 segment before the start of scan: [start, end) of the segment, false without one.
bool findExifSegment(const QByteArray &bytes, qsizetype &start, qsizetype &end)
{
    const qsizetype size = bytes.size();
    // Skips the two-byte start-of-image marker, which saveToJpeg has verified.
    qsizetype g = 2;
    while (g + 1 < size) {
        if (uchar(bytes.at(g)) != 0xFF) {
            return false; // not a marker where one must be: the stream is damaged
        }
        const uchar marker = uchar(bytes.at(g + 1));
        if (marker == 0xFF) {
            g++; // fill byte
            continue;
        }
        // From the start of scan on there is image data and no marker list, and end of image
        // closes the file, so the search stops.
        if (marker == 0xDA || marker == 0xD9) {
            return false;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            g += 2; // markers without a length
            continue;
        }
        if (g + 3 >= size) {
            return false;
        }
        // The length counts its own two bytes but not the marker: with 16 the next marker is 18
        // bytes on. Less than 2 is invalid, and a segment must lie wholly inside the data.
        const qsizetype length = bigEndian16(bytes, g + 2);
        if (length < 2 || g + 2 + length > size) {
            return false;
        }
        // Other metadata such as XMP also uses APP1, so the header has to match. The length test
        // keeps the comparison inside the segment.
        if (marker == 0xE1 && length >= 2 + qsizetype(sizeof(kExifHeader))
            && std::memcmp(bytes.constData() + g + 4, kExifHeader, sizeof(kExifHeader)) == 0) {
            start = g;
            end = g + 2 + length;
            return true;
        }
        g += 2 + length;
    }
    return false;
}

} // namespace

ExifData *loadExifData(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return nullptr;
    }
    // The options act while the block is parsed, so they must be set before exif_data_load_data.
    ExifData *data = exif_data_new();
    if (!data) {
        return nullptr;
    }
    // Read the block as it is: libexif's fix-ups to the EXIF standard would add and drop tags.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_set_option(data, EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(data, reinterpret_cast<const unsigned char *>(bytes.constData()), unsigned(bytes.size()));
    // Loading returns no status, so a block left without content is taken as unreadable and
    // released here.
    if (!hasEntries(data)) {
        exif_data_unref(data);
        return nullptr;
    }
    return data;
}

ExifData *createExifData()
{
    ExifData *data = exif_data_new();
    if (!data) {
        return nullptr;
    }
    exif_data_set_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    // Must follow the settings above: it adds the mandatory tags for the chosen data type and
    // stores them in the chosen byte order.
    exif_data_fix(data);
    return data;
}

ExifEntry *createEntry(ExifData *data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned long components)
{
    if (!data || ifd < 0 || ifd >= EXIF_IFD_COUNT || !data->ifd[ifd]) {
        return nullptr;
    }
    ExifMem *mem = exif_mem_new_default();
    if (!mem) {
        return nullptr;
    }
    ExifEntry *entry = exif_entry_new_mem(mem);
    // Three rationals of 8 bytes each make 24, the size writeDms asks for. A size of 0 is refused
    // below like a failed allocation.
    const unsigned int size = exif_format_get_size(format) * unsigned(components);
    void *buffer = entry && size > 0 ? exif_mem_alloc(mem, size) : nullptr;
    if (!buffer) {
        if (entry) {
            exif_entry_unref(entry);
        }
        exif_mem_unref(mem);
        return nullptr;
    }
    std::memset(buffer, 0, size);
    entry->data = static_cast<unsigned char *>(buffer);
    entry->size = size;
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    // The directory takes its own reference, so the two local ones are dropped next. The returned
    // pointer is borrowed and must not be unreferenced by the caller. The tag has to be set before
    // this, as the lookup goes by tag.
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
    exif_mem_unref(mem);
    return exif_content_get_entry(data->ifd[ifd], tag);
}

QString readString(ExifData *data, ExifTag tag, ExifIfd preferred)
{
    if (!data) {
        return {};
    }
    // The preferred directory wins if it has the tag; otherwise the first one in index order does.
    // A preferred value out of range just skips to that search.
    ExifEntry *entry = preferred >= 0 && preferred < EXIF_IFD_COUNT ? exif_content_get_entry(data->ifd[preferred], tag) : nullptr;
    for (int i = 0; !entry && i < EXIF_IFD_COUNT; i++) {
        entry = exif_content_get_entry(data->ifd[i], tag);
    }
    if (!entry) {
        return {};
    }
    // Longer values are cut to 255 bytes plus the terminator.
    char buffer[256] = {};
    exif_entry_get_value(entry, buffer, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = 0;
    return QString::fromUtf8(buffer, qsizetype(std::strlen(buffer))).trimmed();
}

bool isTiffData(const QByteArray &bytes)
{
    return bytes.size() > 3
           && ((bytes.startsWith("II") && bytes.at(2) == 0x2A && bytes.at(3) == 0x00)
               || (bytes.startsWith("MM") && bytes.at(2) == 0x00 && bytes.at(3) == 0x2A));
}

// Replaces the first EXIF segment, or inserts one directly after the start-of-image marker. bytes
// is assigned only at the very end, so a failure leaves it unchanged.
bool saveToJpeg(ExifData *data, QByteArray &bytes)
{
    if (!data) {
        qCWarning(ExifUtilityLog) << "Null EXIF data";
        return false;
    }
    if (bytes.size() < 2 || uchar(bytes.at(0)) != 0xFF || uchar(bytes.at(1)) != 0xD8) {
        qCWarning(ExifUtilityLog) << (isTiffData(bytes) ? "TIFF/DNG format not supported for EXIF writing" : "Not a valid JPEG file");
        return false;
    }
    unsigned char *block = nullptr;
    unsigned int blockSize = 0;
    // libexif allocates the block and the caller must free it, hence the free on each path below.
    exif_data_save_data(data, &block, &blockSize);
    if (!block || blockSize == 0) {
        qCWarning(ExifUtilityLog) << "Failed to generate EXIF data";
        free(block);
        return false;
    }
    // The 16-bit segment length also counts its own two bytes, so blockSize + 2 has to fit into
    // it.
    if (blockSize > unsigned(kMaxSegmentPayload)) {
        qCWarning(ExifUtilityLog) << "EXIF data too large for one segment:" << blockSize << "bytes";
        free(block);
        return false;
    }
    qsizetype start = 2;
    qsizetype end = 2;
    if (!findExifSegment(bytes, start, end)) {
        start = end = 2;
    }
    QByteArray result;
    // The 4 bytes are marker and length. A 300-byte block has length 302, stored high byte first
    // as 0x01 0x2E. The block already starts with the EXIF header, so none is added.
    result.reserve(bytes.size() - (end - start) + 4 + blockSize);
    result.append(bytes.constData(), start);
    const quint16 length = quint16(blockSize + 2);
    result.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    result.append(reinterpret_cast<const char *>(block), qsizetype(blockSize));
    result.append(bytes.constData() + end, bytes.size() - end);
    free(block);
    bytes = result;
    return true;
}

// Stores degrees, minutes and seconds as three rationals, the seconds in thousandths and cut, not
// rounded. -12.5625 becomes 12/1, 33/1 and 45000/1000; the sign is lost, so the caller has to
// record the direction separately.
void writeDms(ExifEntry *entry, ExifByteOrder order, double value)
{
    if (!entry || !entry->data || entry->size < 24) {
        return;
    }
    const double a = std::fabs(value);
    const double degrees = std::trunc(a);
    const double f = (a - degrees) * 60.0;
    const double minutes = std::trunc(f);
    const double seconds = std::trunc((f - minutes) * 60.0 * 1000.0);
    exif_set_rational(entry->data, order, {uint32_t(degrees), 1});
    exif_set_rational(entry->data + 8, order, {uint32_t(minutes), 1});
    exif_set_rational(entry->data + 16, order, {uint32_t(seconds), 1000});
}

void writeAsciiChar(ExifEntry *entry, char c)
{
    // Needs room for the character and its terminator.
    if (!entry || !entry->data || entry->size <= 1) {
        return;
    }
    entry->data[0] = uchar(c);
    entry->data[1] = 0;
}

void writeByte(ExifEntry *entry, uint8_t value)
{
    if (!entry || !entry->data || entry->size < 1) {
        return;
    }
    entry->data[0] = value;
}

void writeRational(ExifEntry *entry, ExifByteOrder order, double value, uint32_t denominator)
{
    if (!entry || !entry->data || entry->size < 8) {
        return;
    }
    // The sign is dropped and the fraction cut: 2.5 with denominator 100 is stored as 250/100. The
    // range is checked before the conversion, as casting a double that does not fit is undefined.
    const double scaled = std::fabs(value) * double(denominator);
    // Not a number, or beyond what 32 bits hold, is stored as 0 and the largest value.
    const uint32_t numerator = std::isnan(scaled) ? 0 : scaled >= 4294967295.0 ? 4294967295u : uint32_t(scaled);
    exif_set_rational(entry->data, order, {numerator, denominator});
}

} // namespace ExifUtility
