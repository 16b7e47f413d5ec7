#pragma once

#include "ZvtCompression.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// In-memory decompression of gzip and XZ data.
namespace Zvtlibarchive {

/// What happens when the decompressed data would grow beyond the size limit.
enum class SizeLimit {
    Fail,     ///< the whole decompression fails: the data is larger than allowed
    Truncate, ///< decoding stops at the limit and the first maxOutputSize bytes are the result
};

/// Decompresses gzip or XZ bytes (recognised by their magic numbers) into at most maxOutputSize bytes; 0 or
/// less means ZvtCompression::defaultMaxOutputSize. Truncated or corrupt data fails: the result is then empty
/// and errorString, when given, says why.
QByteArray decompressData(const QByteArray &data, qint64 maxOutputSize = ZvtCompression::defaultMaxOutputSize,
                          QString *errorString = nullptr, SizeLimit sizeLimit = SizeLimit::Fail);

/// The error text of decompressData when the data is larger than limit.
QString sizeLimitErrorString(qint64 limit);

} // namespace Zvtlibarchive
