#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Recognises compression and archive formats and reads files with transparent gzip/XZ decompression.
namespace ZvtCompression {

/// The most one decompression produces unless its caller allows more (a size limit of 0 or less means this
/// bound). What reaches the station compressed from vehicles and servers (component metadata, translations,
/// camera definitions, firmware manifests) decodes to a few MiB at most; 256 MiB leaves two orders of
/// magnitude of room while a decompression bomb cannot take more than that of memory or disk. A caller that
/// decodes larger files (flight logs) passes a larger bound.
constexpr qint64 defaultMaxOutputSize = qint64(256) * 1024 * 1024;

enum Format {
    Auto = 0, ///< also: nothing recognised
    ZIP,
    SEVENZIP,
    GZIP,
    XZ,
    ZSTD,
    BZIP2,
    LZ4,
    TAR,
    TAR_GZ,
    TAR_XZ,
    TAR_ZSTD,
    TAR_BZ2,
    TAR_LZ4,
};

Format detectFormatFromExtension(const QString &fileName);
Format detectFormatFromData(const QByteArray &data);
Format detectFormatFromFile(const QString &filePath);
/// The name-based format; when that finds nothing and useContentFallback is set, the content-based one.
Format detectFormat(const QString &filePath, bool useContentFallback = true);
Format formatFromMimeType(const QString &mimeType);
QString formatName(Format format);

/// The file's content, gzip and XZ decompressed; at most maxBytes of it when maxBytes > 0. Without maxBytes,
/// decompressed content larger than defaultMaxOutputSize is a failure. Empty on failure, with errorString set
/// when given.
QByteArray readFile(const QString &filePath, QString *errorString = nullptr, qint64 maxBytes = 0);

} // namespace ZvtCompression
