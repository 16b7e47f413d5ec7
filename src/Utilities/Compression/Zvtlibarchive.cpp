/*
 * Decompresses a gzip or XZ block held in memory into a QByteArray. decompressData resolves the
 * limit, picks the decoder by the leading bytes and passes on the SizeLimit mode. Both decoders
 * grow their result in steps of kChunkSize and apply the limit after each step: Fail gives an
 * empty result and an error, Truncate returns exactly the first limit bytes. Log texts stay
 * untranslated while errorString receives translated ones.
 */
#include "Zvtlibarchive.h"
#include "ZvtXzDecoder.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

#include <zlib.h>

ZVT_LOGGING_CATEGORY(ZvtlibarchiveLog, "Utilities.Zvtlibarchive")

namespace {

constexpr qint64 kChunkSize = 65536;

QByteArray fail(QString *errorString, const char *logText, const QString &userText)
{
    qCWarning(ZvtlibarchiveLog).noquote() << logText;
    if (errorString) {
        *errorString = userText;
    }
    return {};
}

QString archiveTr(const char *text)
{
    return QCoreApplication::translate("Zvtlibarchive", text);
}

// Room for extra more bytes at the end of buffer, growing it geometrically so that a long output is not
// copied over and over.
void reserveFor(QByteArray &buffer, qint64 extra)
{
    // With 190000 bytes in a capacity of 200000 and 65536 extra, 255536 are needed and 400000 are
    // reserved. Only the capacity changes; the size stays as it is.
    const qint64 needed = qint64(buffer.size()) + extra;
    if (needed > buffer.capacity()) {
        buffer.reserve(qsizetype(qMax(needed, 2 * qint64(buffer.capacity()))));
    }
}

// Inflates into a stack buffer and appends from there, so result only ever holds checked bytes.
QByteArray inflateGzip(const QByteArray &data, qint64 limit, QString *errorString, Zvtlibarchive::SizeLimit mode)
{
    z_stream stream = {};
    int ret = inflateInit2(&stream, 31);
    if (ret != Z_OK) {
        qCWarning(ZvtlibarchiveLog) << "inflateInit2 failed:" << ret;
        if (errorString) {
            *errorString = archiveTr("Failed to decompress data");
        }
        return {};
    }
    struct InflateEnd {
        z_stream *s;
        ~InflateEnd() { inflateEnd(s); }
    } inflateEndGuard{&stream};

    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());

    QByteArray result;
    char buffer[kChunkSize];
    while (true) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = uInt(kChunkSize);
        ret = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR passes, as it only means no progress; the test of the free output space
        // below then reports truncated data.
        if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
            qCWarning(ZvtlibarchiveLog) << "inflate failed:" << ret;
            if (errorString) {
                *errorString = archiveTr("Compressed data is corrupt");
            }
            return {};
        }
        const qint64 produced = kChunkSize - qint64(stream.avail_out);
        // With a limit of 100000, the first full chunk brings 65536 bytes and a second would make
        // 131072. Fail gives up here, while Truncate takes just 34464 bytes of it.
        if (limit > 0 && qint64(result.size()) + produced > limit) {
            if (mode == Zvtlibarchive::SizeLimit::Fail) {
                return fail(errorString, "gzip output exceeds size limit", Zvtlibarchive::sizeLimitErrorString(limit));
            }
            result.append(buffer, limit - result.size());
            return result;
        }
        reserveFor(result, produced);
        result.append(buffer, produced);
        // When the limit is met exactly, Truncate stops without asking for more, so damage after
        // that point goes unnoticed and is no error.
        if (limit > 0 && mode == Zvtlibarchive::SizeLimit::Truncate && result.size() == limit) {
            return result;
        }
        if (ret == Z_STREAM_END) {
            return result;
        }
        if (stream.avail_out != 0) {
            // All input consumed before the end of the stream.
            return fail(errorString, "gzip data is truncated", archiveTr("Compressed data is truncated"));
        }
    }
}

// Decodes straight into result, without a buffer between. While the loop runs, result.size() is
// the space offered and buffer.outPos the number of valid bytes, so every successful return must
// first trim to the latter or to the limit.
QByteArray decodeXz(const QByteArray &data, qint64 limit, QString *errorString, Zvtlibarchive::SizeLimit mode)
{
    ZvtXzDecoder::initCrcTables();
    ZvtXzDecoder decoder(UINT32_MAX);
    if (!decoder.isValid()) {
        qCWarning(ZvtlibarchiveLog) << "xz_dec_init failed";
        if (errorString) {
            *errorString = archiveTr("Failed to decompress data");
        }
        return {};
    }

    QByteArray result;
    ZvtXzDecoder::Buffer buffer;
    buffer.in = reinterpret_cast<const uint8_t *>(data.constData());
    buffer.inSize = size_t(data.size());
    while (true) {
        reserveFor(result, kChunkSize);
        result.resize(result.size() + kChunkSize);
        // Growing may have moved the storage, so the pointer has to be fetched again on each
        // round; outPos carries over as an offset.
        buffer.out = reinterpret_cast<uint8_t *>(result.data());
        buffer.outSize = size_t(result.size());

        const ZvtXzDecoder::Result ret = decoder.run(buffer, true);
        // Comes before the tests of ret, so in Truncate mode an error met after enough bytes were
        // decoded does not matter.
        if (limit > 0 && mode == Zvtlibarchive::SizeLimit::Truncate && qint64(buffer.outPos) >= limit) {
            result.resize(limit);
            return result;
        }
        // Only Fail mode can get here with too much output; exactly limit bytes are accepted.
        if (limit > 0 && qint64(buffer.outPos) > limit) {
            return fail(errorString, "xz output exceeds size limit", Zvtlibarchive::sizeLimitErrorString(limit));
        }
        if (ret == ZvtXzDecoder::Result::StreamEnd) {
            result.resize(qsizetype(buffer.outPos));
            return result;
        }
        // Each round adds free output space and all input was given at the start, so a lack of
        // progress means that the stream ends early.
        if (ret == ZvtXzDecoder::Result::BufError) {
            qCWarning(ZvtlibarchiveLog) << "xz_dec_run failed:" << ZvtXzDecoder::resultName(ret);
            if (errorString) {
                *errorString = archiveTr("Compressed data is truncated");
            }
            return {};
        }
        // UnsupportedCheck is a failure here too: the result is refused rather than returned
        // unverified.
        if (ret != ZvtXzDecoder::Result::Ok) {
            qCWarning(ZvtlibarchiveLog) << "xz_dec_run failed:" << ZvtXzDecoder::resultName(ret);
            if (errorString) {
                *errorString = (ret == ZvtXzDecoder::Result::UnsupportedCheck)
                                   ? archiveTr("Compressed data uses an integrity check that cannot be verified")
                                   : archiveTr("Compressed data is corrupt");
            }
            return {};
        }
        if (buffer.outPos < buffer.outSize && buffer.inPos == buffer.inSize) {
            // The decoder stopped with room left and nothing more to read: run once more to learn why.
            continue;
        }
    }
}

} // namespace

namespace Zvtlibarchive {

QString sizeLimitErrorString(qint64 limit)
{
    return archiveTr("Decompressed data exceeds the limit of %1 bytes").arg(limit);
}

QByteArray decompressData(const QByteArray &data, qint64 maxOutputSize, QString *errorString, SizeLimit sizeLimit)
{
    if (errorString) {
        errorString->clear();
    }
    if (maxOutputSize <= 0) {
        maxOutputSize = ZvtCompression::defaultMaxOutputSize;
    }
    // The explicit lengths matter: the XZ magic ends in a zero byte, which would otherwise be
    // taken as the end of the string.
    static const QByteArray gzipMagic("\x1F\x8B", 2);
    static const QByteArray xzMagic("\xFD\x37\x7A\x58\x5A\x00", 6);

    if (data.startsWith(gzipMagic)) {
        return inflateGzip(data, maxOutputSize, errorString, sizeLimit);
    }
    if (data.startsWith(xzMagic)) {
        return decodeXz(data, maxOutputSize, errorString, sizeLimit);
    }
    // Empty input and plain uncompressed data end here as well, as neither starts with a known
    // magic.
    return fail(errorString, "Unsupported or undetectable compression format",
                archiveTr("Unsupported or undetectable compression format"));
}

} // namespace Zvtlibarchive
