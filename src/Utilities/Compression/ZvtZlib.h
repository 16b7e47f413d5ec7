#pragma once

#include "ZvtCompression.h"

#include <QtCore/QString>

// Decompression of gzip files.
namespace ZvtZlib {

/// Inflates the gzip file at inputFile into outputFile. The output file is replaced only when the whole
/// stream inflated and its trailer matched; on failure it is left as it was. A stream that inflates to more
/// than maxOutputBytes is a failure; 0 or less means ZvtCompression::defaultMaxOutputSize. errorString, when
/// given, receives the reason of a failure.
bool decompressFile(const QString &inputFile, const QString &outputFile, QString *errorString = nullptr,
                    qint64 maxOutputBytes = ZvtCompression::defaultMaxOutputSize);

/// Inflates a zlib stream (RFC 1950) held in memory. More than maxOutputBytes of output, a damaged stream or
/// one that ends early is a failure: an empty result, with errorString set when given.
QByteArray inflateZlib(const QByteArray &data, qint64 maxOutputBytes, QString *errorString = nullptr);

} // namespace ZvtZlib
