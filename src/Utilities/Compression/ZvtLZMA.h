#pragma once

#include "ZvtCompression.h"

#include <QtCore/QString>

// Decompression of .xz files.
namespace ZvtLZMA {

/// Decodes the .xz file at inputFile into outputFile. The output file is replaced only when the whole stream
/// decoded and its checks matched; on failure it is left as it was. A stream that decodes to more than
/// maxOutputBytes is a failure; 0 or less means ZvtCompression::defaultMaxOutputSize. errorString, when given,
/// receives the reason of a failure.
bool decompressFile(const QString &inputFile, const QString &outputFile, QString *errorString = nullptr,
                    qint64 maxOutputBytes = ZvtCompression::defaultMaxOutputSize);

} // namespace ZvtLZMA
