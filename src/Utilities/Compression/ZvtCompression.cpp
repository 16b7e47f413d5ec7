/*
 * Works out a file's compression or archive format and reads files, decompressing single
 * compressed streams on the way. detectFormat() goes by the file name first and turns to the
 * content only when the ending is unknown; the content check combines Qt's MIME database with the
 * magic bytes at the start of the data. readFile() uses the result to choose between a
 * ZvtDecompressDevice and a plain read. Auto stands for "not recognised" throughout, so each
 * detection step can pass on to the next.
 */
#include "ZvtCompression.h"
#include "ZvtDecompressDevice.h"
#include "ZvtFileHelper.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMimeDatabase>

ZVT_LOGGING_CATEGORY(ZvtCompressionLog, "Utilities.ZvtCompression")

namespace {

// Has to cover the furthest check in detectFormatFromData(), the tar mark at offset 257, which
// needs 263 bytes.
constexpr qint64 kSniffSize = 512;

// Empty when the file cannot be opened, which detectFormatFromData() then reports as Auto.
QByteArray readHead(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(kSniffSize);
}

// The length is passed in because a magic may contain a zero byte, as the XZ one does, where a
// string comparison would stop early.
bool startsWith(const QByteArray &data, const char *magic, int length)
{
    return data.size() >= length && memcmp(data.constData(), magic, size_t(length)) == 0;
}

} // namespace

namespace ZvtCompression {

Format detectFormatFromExtension(const QString &fileName)
{
    const QString name = fileName.toLower();
    struct Ending {
        const char *suffix;
        Format format;
    };
    // The first match wins, so the compound endings must stay ahead of the simple ones: with ".gz"
    // first, "log.tar.gz" would be GZIP instead of TAR_GZ.
    static const Ending endings[] = {
        {".tar.gz", TAR_GZ},   {".tgz", TAR_GZ},      {".tar.xz", TAR_XZ},  {".txz", TAR_XZ},
        {".tar.zst", TAR_ZSTD}, {".tar.zstd", TAR_ZSTD}, {".tar.bz2", TAR_BZ2}, {".tbz2", TAR_BZ2},
        {".tbz", TAR_BZ2},     {".tar.lz4", TAR_LZ4}, {".zip", ZIP},        {".7z", SEVENZIP},
        {".gz", GZIP},         {".gzip", GZIP},       {".xz", XZ},          {".lzma", XZ},
        {".zst", ZSTD},        {".zstd", ZSTD},       {".bz2", BZIP2},      {".bzip2", BZIP2},
        {".lz4", LZ4},         {".tar", TAR},
    };
    for (const Ending &ending : endings) {
        if (name.endsWith(QLatin1String(ending.suffix))) {
            return ending.format;
        }
    }
    return Auto;
}

Format detectFormatFromData(const QByteArray &data)
{
    // Six bytes is the length of the longest magic at the start of the data; it also keeps the
    // at(2) access below in range.
    if (data.size() < 6) {
        return Auto;
    }
    if (data.startsWith("PK") && (data.at(2) == 3 || data.at(2) == 5 || data.at(2) == 7)) {
        return ZIP;
    }
    if (startsWith(data, "\x37\x7A\xBC\xAF\x27\x1C", 6)) {
        return SEVENZIP;
    }
    if (startsWith(data, "\x1F\x8B", 2)) {
        return GZIP;
    }
    if (startsWith(data, "\xFD\x37\x7A\x58\x5A\x00", 6)) {
        return XZ;
    }
    if (startsWith(data, "\x28\xB5\x2F\xFD", 4)) {
        return ZSTD;
    }
    if (startsWith(data, "BZh", 3)) {
        return BZIP2;
    }
    if (startsWith(data, "\x04\x22\x4D\x18", 4)) {
        return LZ4;
    }
    // The tar mark lies inside the first header and not at the start, hence the larger size check.
    // A compressed tar has already matched its compressor above, so gzip data gives GZIP here,
    // never TAR_GZ.
    if (data.size() >= 263 && data.mid(257, 5) == "ustar") {
        return TAR;
    }

    const QMimeType mime = QMimeDatabase().mimeTypeForData(data);
    // application/octet-stream is the MIME database's answer for unknown data. A known type that
    // is no compression format, such as plain text, gives Auto through the table.
    if (mime.isValid() && mime.name() != QLatin1String("application/octet-stream")) {
        const Format format = formatFromMimeType(mime.name());
        if (format != Auto) {
            qCDebug(ZvtCompressionLog) << "MIME fallback detection:" << mime.name() << "->" << formatName(format);
        }
        return format;
    }
    return Auto;
}

Format detectFormatFromFile(const QString &filePath)
{
    if (ZvtFileHelper::isQtResource(filePath)) {
        const QString resourcePath = ZvtFileHelper::toLocalPath(filePath);
        return detectFormatFromData(readHead(resourcePath));
    }

    // This match uses the name as well as the content, so a compressed tar can come back as
    // TAR_GZ, which the magic bytes alone cannot tell. A type that is not in the table falls
    // through to those bytes.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchDefault);
    if (mime.isValid() && mime.name() != QLatin1String("application/octet-stream")) {
        const Format format = formatFromMimeType(mime.name());
        if (format != Auto) {
            qCDebug(ZvtCompressionLog) << "MIME detection:" << mime.name() << "->" << formatName(format);
            return format;
        }
    }
    return detectFormatFromData(readHead(filePath));
}

Format detectFormat(const QString &filePath, bool useContentFallback)
{
    const Format format = detectFormatFromExtension(filePath);
    // A known ending is believed without opening the file. A file that does not exist gives Auto,
    // like an unknown one.
    if (format != Auto || !useContentFallback || !ZvtFileHelper::exists(filePath)) {
        return format;
    }
    const Format contentFormat = detectFormatFromFile(filePath);
    if (contentFormat != Auto) {
        qCDebug(ZvtCompressionLog) << "Format detected from content:" << formatName(contentFormat) << "for" << filePath;
    }
    return contentFormat;
}

Format formatFromMimeType(const QString &mimeType)
{
    static const QHash<QString, Format> table = {
        {QStringLiteral("application/zip"), ZIP},
        {QStringLiteral("application/x-zip-compressed"), ZIP},
        {QStringLiteral("application/x-7z-compressed"), SEVENZIP},
        {QStringLiteral("application/x-tar"), TAR},
        {QStringLiteral("application/gzip"), GZIP},
        {QStringLiteral("application/x-gzip"), GZIP},
        {QStringLiteral("application/x-xz"), XZ},
        {QStringLiteral("application/zstd"), ZSTD},
        {QStringLiteral("application/x-zstd"), ZSTD},
        {QStringLiteral("application/x-bzip2"), BZIP2},
        {QStringLiteral("application/bzip2"), BZIP2},
        {QStringLiteral("application/x-lz4"), LZ4},
        {QStringLiteral("application/x-compressed-tar"), TAR_GZ},
        {QStringLiteral("application/x-xz-compressed-tar"), TAR_XZ},
        {QStringLiteral("application/x-zstd-compressed-tar"), TAR_ZSTD},
        {QStringLiteral("application/x-bzip2-compressed-tar"), TAR_BZ2},
        {QStringLiteral("application/x-bzip-compressed-tar"), TAR_BZ2},
        {QStringLiteral("application/x-lz4-compressed-tar"), TAR_LZ4},
    };
    // Types that are not listed give Auto, which callers take as a sign to try something else or
    // give up.
    return table.value(mimeType, Auto);
}

QString formatName(Format format)
{
    switch (format) {
    case ZIP: return QStringLiteral("ZIP");
    case SEVENZIP: return QStringLiteral("7-Zip");
    case GZIP: return QStringLiteral("GZIP");
    case XZ: return QStringLiteral("XZ/LZMA");
    case ZSTD: return QStringLiteral("Zstandard");
    case BZIP2: return QStringLiteral("BZip2");
    case LZ4: return QStringLiteral("LZ4");
    case TAR: return QStringLiteral("TAR");
    case TAR_GZ: return QStringLiteral("TAR.GZ");
    case TAR_XZ: return QStringLiteral("TAR.XZ");
    case TAR_ZSTD: return QStringLiteral("TAR.ZSTD");
    case TAR_BZ2: return QStringLiteral("TAR.BZ2");
    case TAR_LZ4: return QStringLiteral("TAR.LZ4");
    case Auto:
    default:
        return QStringLiteral("Auto");
    }
}

// Decompresses single streams only. Archives, including compressed tars, take the default branch:
// "a.gz" is decompressed, while "a.tar.gz" is TAR_GZ and goes to the plain read. An empty result
// can also be an empty file, so a caller has to look at errorString to tell a failure.
QByteArray readFile(const QString &filePath, QString *errorString, qint64 maxBytes)
{
    if (errorString) {
        errorString->clear();
    }
    switch (detectFormat(filePath, true)) {
    case GZIP:
    case XZ:
    case ZSTD:
    case BZIP2:
    case LZ4: {
        ZvtDecompressDevice device(filePath);
        // Has to come before open(), because the device decompresses everything there.
        device.setReadLimit(maxBytes);
        if (!device.open(QIODevice::ReadOnly)) {
            qCWarning(ZvtCompressionLog) << "readFile:" << filePath << device.errorString();
            if (errorString) {
                *errorString = QCoreApplication::translate("ZvtCompression", "Failed to open compressed file: %1").arg(filePath);
                // Only the size limit is added to the caller's message; the reason for other
                // failures goes to the log.
                if (device.sizeLimitExceeded()) {
                    *errorString += QStringLiteral(": ") + device.errorString();
                }
            }
            return {};
        }
        const QByteArray bytes = (maxBytes > 0) ? device.read(maxBytes) : device.readAll();
        device.close();
        return bytes;
    }
    default:
        return ZvtFileHelper::readFile(filePath, errorString, maxBytes);
    }
}

} // namespace ZvtCompression
