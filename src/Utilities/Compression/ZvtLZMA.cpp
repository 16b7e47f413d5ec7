/*
 * Streams an .xz file through ZvtXzDecoder into a second file, using two fixed 4096-byte buffers,
 * so memory use does not grow with the content. The loop refills the input buffer when it is used
 * up, runs the decoder, and writes the output buffer out whenever it is full. The output is a
 * QSaveFile, so the target changes only at the commit after StreamEnd; an earlier return drops the
 * temporary data.
 */
#include "ZvtLZMA.h"
#include "ZvtXzDecoder.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

ZVT_LOGGING_CATEGORY(ZvtLZMALog, "zvt.compression.zvtlzma")

namespace {

// Returns false so that a caller can log, fill errorString and leave in a single return statement.
bool failLzma(QString *errorString, const QString &text)
{
    qCWarning(ZvtLZMALog).noquote() << text;
    if (errorString) {
        *errorString = text;
    }
    return false;
}

// The default branch covers ProgError. Ok and UnsupportedCheck keep the loop in decompressFile
// running, and StreamEnd is tested before this is called.
QString decoderErrorText(ZvtXzDecoder::Result result)
{
    switch (result) {
    case ZvtXzDecoder::Result::MemError:
        return QStringLiteral("Memory allocation failed");
    case ZvtXzDecoder::Result::MemLimitError:
        return QStringLiteral("Memory usage limit reached");
    case ZvtXzDecoder::Result::FormatError:
        return QStringLiteral("Not a .xz file");
    case ZvtXzDecoder::Result::OptionsError:
        return QStringLiteral("Unsupported options in the .xz headers");
    case ZvtXzDecoder::Result::DataError:
    case ZvtXzDecoder::Result::BufError:
        return QStringLiteral("File is corrupt");
    default:
        return QStringLiteral("Bug!");
    }
}

} // namespace

namespace ZvtLZMA {

bool decompressFile(const QString &inputFile, const QString &outputFile, QString *errorString, qint64 maxOutputBytes)
{
    if (errorString) {
        errorString->clear();
    }
    if (maxOutputBytes <= 0) {
        maxOutputBytes = ZvtCompression::defaultMaxOutputSize;
    }

    QFile input(inputFile);
    if (!input.open(QIODevice::ReadOnly)) {
        return failLzma(errorString, QStringLiteral("open input file failed %1 %2").arg(inputFile, input.errorString()));
    }
    QSaveFile output(outputFile);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return failLzma(errorString, QStringLiteral("open output file failed %1 %2").arg(outputFile, output.errorString()));
    }

    ZvtXzDecoder::initCrcTables();
    // UINT32_MAX switches the decoder's memory limit off; the output size is bounded separately in
    // flush.
    ZvtXzDecoder decoder(UINT32_MAX);
    if (!decoder.isValid()) {
        return failLzma(errorString, QStringLiteral("Memory allocation failed"));
    }

    constexpr qint64 bufferSize = 4096;
    uint8_t inBuffer[bufferSize];
    uint8_t outBuffer[bufferSize];
    ZvtXzDecoder::Buffer buffer;
    buffer.in = inBuffer;
    buffer.out = outBuffer;
    buffer.outSize = bufferSize;

    qint64 written = 0;
    bool inputComplete = false;
    // Checks the limit before writing, so no more than maxOutputBytes ever reach the output.
    // Resetting outPos hands the whole buffer back to the decoder; an empty buffer counts as
    // success.
    const auto flush = [&]() -> bool {
        if (buffer.outPos == 0) {
            return true;
        }
        if (written + qint64(buffer.outPos) > maxOutputBytes) {
            return failLzma(errorString, QStringLiteral("Decompressed output exceeds the limit of %1 bytes").arg(maxOutputBytes));
        }
        if (output.write(reinterpret_cast<const char *>(outBuffer), qint64(buffer.outPos)) != qint64(buffer.outPos)) {
            return failLzma(errorString, QStringLiteral("output file write failed: %1 %2").arg(outputFile, output.errorString()));
        }
        written += qint64(buffer.outPos);
        buffer.outPos = 0;
        return true;
    };

    ZvtXzDecoder::Result result = ZvtXzDecoder::Result::Ok;
    while (true) {
        // Refill only once everything was consumed, as a read overwrites the buffer. A 5000-byte
        // file gives reads of 4096 and 904 bytes; the second sets inputComplete, which then stays
        // set for the remaining runs.
        if (buffer.inPos == buffer.inSize && !inputComplete) {
            const qint64 count = input.read(reinterpret_cast<char *>(inBuffer), bufferSize);
            if (count < 0) {
                return failLzma(errorString, QStringLiteral("input file read failed: %1 %2").arg(inputFile, input.errorString()));
            }
            buffer.inPos = 0;
            buffer.inSize = size_t(count);
            inputComplete = input.atEnd() || count == 0;
        }

        result = decoder.run(buffer, inputComplete);

        if (buffer.outPos == buffer.outSize && !flush()) {
            return false;
        }
        if (result == ZvtXzDecoder::Result::Ok) {
            continue;
        }
        // Here an unverifiable check type only costs a warning and decoding goes on, whereas
        // decodeXz in Zvtlibarchive treats the same result as a failure.
        if (result == ZvtXzDecoder::Result::UnsupportedCheck) {
            qCWarning(ZvtLZMALog) << "Unsupported check; not verifying file integrity";
            continue;
        }
        break;
    }

    // Writes the last, partly filled buffer: 10000 decoded bytes leave as 4096, 4096 and finally
    // 1808. It must come before the commit.
    if (!flush()) {
        return false;
    }
    if (result != ZvtXzDecoder::Result::StreamEnd) {
        return failLzma(errorString, decoderErrorText(result));
    }
    if (!output.commit()) {
        return failLzma(errorString, QStringLiteral("output file write failed: %1 %2").arg(outputFile, output.errorString()));
    }
    return true;
}

} // namespace ZvtLZMA
