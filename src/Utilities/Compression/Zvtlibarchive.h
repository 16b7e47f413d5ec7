#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// In-memory decompression of gzip and XZ data.
namespace Zvtlibarchive {

/// What happens when the decompressed data would grow beyond the size limit.
enum class SizeLimit {
    Fail,     ///< the whole decompression fails: the data is larger than allowed
    Truncate, ///< decoding stops at the limit and the first maxOutputSize bytes are the result
};

/// Decompresses gzip or XZ bytes (recognised by their magic numbers). maxOutputSize 0 or less means no
/// limit. Truncated or corrupt data fails: the result is then empty and errorString, when given, says why.
QByteArray decompressData(const QByteArray &data, qint64 maxOutputSize = 0, QString *errorString = nullptr,
                          SizeLimit sizeLimit = SizeLimit::Fail);

} // namespace Zvtlibarchive
