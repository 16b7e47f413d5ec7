/*
 * Inflates gzip files to files and zlib streams in memory, both in fixed-size chunks with the
 * output limit checked before a chunk is kept. The file variant writes through a QSaveFile and
 * commits only after zlib reports the end of the stream, so a failure leaves the target untouched.
 * The memory variant collects the chunks in a QByteArray and returns an empty one on failure.
 */
#include "ZvtZlib.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <zlib.h>

ZVT_LOGGING_CATEGORY(ZvtZlibLog, "zvt.compression.zvtzlib")

namespace {

// Returns false for the direct use in decompressFile; inflateZlib ignores the value and returns an
// empty array instead.
bool failZlib(QString *errorString, const QString &text)
{
    qCWarning(ZvtZlibLog).noquote() << text;
    if (errorString) {
        *errorString = text;
    }
    return false;
}

} // namespace

namespace ZvtZlib {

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
        return failZlib(errorString, QStringLiteral("open input file failed %1 %2").arg(inputFile, input.errorString()));
    }
    QSaveFile output(outputFile);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return failZlib(errorString, QStringLiteral("open output file failed %1 %2").arg(outputFile, output.errorString()));
    }

    // Zeroing selects zlib's default allocators and gives inflateInit2 the defined input fields it
    // requires.
    z_stream stream = {};
    int ret = inflateInit2(&stream, 31); // gzip wrapper only, 32 KiB window
    if (ret != Z_OK) {
        return failZlib(errorString, QStringLiteral("inflateInit2 failed: %1").arg(ret));
    }
    // Releases zlib's state on every return below. It is declared after the successful init, so
    // there is always something to end.
    struct InflateEnd {
        z_stream *s;
        ~InflateEnd() { inflateEnd(s); }
    } inflateEndGuard{&stream};

    constexpr qint64 chunkSize = 5120;
    unsigned char inBuffer[chunkSize];
    unsigned char outBuffer[chunkSize];
    qint64 written = 0;

    do {
        const qint64 count = input.read(reinterpret_cast<char *>(inBuffer), chunkSize);
        if (count < 0) {
            return failZlib(errorString, QStringLiteral("input file read failed: %1 %2").arg(inputFile, input.errorString()));
        }
        // Input ran out before the end of the stream. For an empty file ret is still Z_OK from the
        // init, so the test after the loop reports a failure as well.
        if (count == 0) {
            break;
        }
        stream.next_in = inBuffer;
        stream.avail_in = uInt(count);

        // One input chunk can inflate to many output chunks, so this repeats while the output
        // buffer comes back full. If the data ended exactly at 5120 bytes, the extra round yields
        // Z_BUF_ERROR with nothing produced; that is not an error here, and the outer loop reads
        // on.
        do {
            stream.next_out = outBuffer;
            stream.avail_out = uInt(chunkSize);
            ret = inflate(&stream, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT || ret == Z_MEM_ERROR || ret == Z_DATA_ERROR || ret == Z_STREAM_ERROR) {
                return failZlib(errorString, QStringLiteral("inflate failed: %1").arg(ret));
            }
            const qint64 produced = chunkSize - qint64(stream.avail_out);
            // Tested before the write, so the output never grows past the limit; exactly
            // maxOutputBytes is still accepted.
            if (written + produced > maxOutputBytes) {
                return failZlib(errorString, QStringLiteral("Decompressed output exceeds the limit of %1 bytes").arg(maxOutputBytes));
            }
            if (produced > 0 && output.write(reinterpret_cast<const char *>(outBuffer), produced) != produced) {
                return failZlib(errorString, QStringLiteral("output file write failed: %1 %2").arg(outputFile, output.errorString()));
            }
            written += produced;
        } while (stream.avail_out == 0 && ret != Z_STREAM_END);
    } while (ret != Z_STREAM_END);

    if (ret != Z_STREAM_END) {
        return failZlib(errorString, QStringLiteral("inflate did not reach stream end: %1").arg(ret));
    }
    if (!output.commit()) {
        return failZlib(errorString, QStringLiteral("output file write failed: %1 %2").arg(outputFile, output.errorString()));
    }
    return true;
}

// Unlike in decompressFile, maxOutputBytes is taken as given: 0 or less is not replaced by a
// default, so a limit of 0 refuses any output. A valid stream with no content also returns an
// empty array, and only errorString tells it from a failure.
QByteArray inflateZlib(const QByteArray &data, qint64 maxOutputBytes, QString *errorString)
{
    if (errorString) {
        errorString->clear();
    }
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        failZlib(errorString, QStringLiteral("inflateInit failed"));
        return {};
    }
    QByteArray output;
    char chunk[16384];
    // zlib's input pointer may be non-const, but inflate does not write through it, so the cast
    // leaves data unchanged.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        ret = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR counts as a failure here: all input is supplied up front and the chunk is
        // empty on each call, so no progress means that the stream was cut short.
        if (ret != Z_OK && ret != Z_STREAM_END) {
            inflateEnd(&stream);
            failZlib(errorString, QStringLiteral("inflate failed: %1").arg(ret));
            return {};
        }
        const qsizetype produced = qsizetype(sizeof(chunk) - stream.avail_out);
        if (output.size() + produced > maxOutputBytes) {
            inflateEnd(&stream);
            failZlib(errorString, QStringLiteral("inflated data is larger than %1 bytes").arg(maxOutputBytes));
            return {};
        }
        output.append(chunk, produced);
        // The input was used up without output or an end marker, so another call could not get
        // further.
        if (ret == Z_OK && produced == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            failZlib(errorString, QStringLiteral("inflate did not reach stream end"));
            return {};
        }
    }
    inflateEnd(&stream);
    return output;
}

} // namespace ZvtZlib
