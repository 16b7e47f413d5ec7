#pragma once

#include <QtCore/QString>

// Decompression of .xz files.
namespace ZvtLZMA {

/// Decodes the .xz file at inputFile into outputFile. The output file is replaced only when the whole stream
/// decoded and its checks matched; on failure it is left as it was. maxOutputBytes > 0 caps the decoded size
/// (a larger stream is a failure). errorString, when given, receives the reason of a failure.
bool decompressFile(const QString &inputFile, const QString &outputFile, QString *errorString = nullptr,
                    qint64 maxOutputBytes = 0);

} // namespace ZvtLZMA
