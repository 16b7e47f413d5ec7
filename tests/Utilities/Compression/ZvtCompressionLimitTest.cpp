/*
 * Builds gzip and xz streams of zeros in memory and feeds them to the decompression paths: memory
 * to memory, file to memory, a device, and file to file. initTestCase() runs first and fills the
 * four stream members, which the tests then only read, picked by format through bomb() and
 * small(). The large streams decode to one chunk more than the default bound and must be refused;
 * the small ones decode to 4 MiB and probe a caller's bound. Tests run once for gzip and once for
 * xz, and files go to a temporary directory under names that differ by test and format.
 */
#include "ZvtCompression.h"
#include "ZvtDecompressDevice.h"
#include "ZvtLZMA.h"
#include "ZvtZlib.h"
#include "Zvtlibarchive.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>

#include <lzma.h>
#include <zlib.h>

// The size bound every decompression has without being told one: small files that decode to just over
// the default bound fail on every path, and a caller's own bound holds instead, above the default too. A caller's
// bound below the default is checked on a stream of a few MiB.
class ZvtCompressionLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void inMemory_data();
    void inMemory();
    void readFile_data();
    void readFile();
    void device_data();
    void device();
    void fileToFile_data();
    void fileToFile();

private:
    static QByteArray gzipZeros(qint64 total);
    static QByteArray xzZeros(qint64 total);
    static bool allZeros(const QByteArray &data);
    QString writeFile(const QString &name, const QByteArray &data);
    void addFormatRows();
    // Anything but "gz" selects the xz stream, so a new format row would need a change here and in
    // small().
    const QByteArray &bomb(const QString &format) const { return format == QLatin1String("gz") ? _gzipBomb : _xzBomb; }
    const QByteArray &small(const QString &format) const { return format == QLatin1String("gz") ? _gzipSmall : _xzSmall; }

    // Removed with its content when the test object is destroyed.
    QTemporaryDir _dir;
    QByteArray _gzipBomb;
    QByteArray _xzBomb;
    QByteArray _gzipSmall;
    QByteArray _xzSmall;
};

namespace {

// Size of the repeated unit in both generators. The stream sizes are meant to be whole multiples
// of it.
constexpr qint64 kChunk = 1024 * 1024;
constexpr qint64 kDefault = ZvtCompression::defaultMaxOutputSize;
// One chunk over the default is the smallest excess that can be built from whole chunks.
constexpr qint64 kBombSize = kDefault + kChunk;
constexpr qint64 kSmallSize = 4 * kChunk;

} // namespace

// Zeros in a gzip stream made of one deflated chunk repeated: a full flush makes each chunk's blocks
// independent of what came before, so the copies form one valid stream.
QByteArray ZvtCompressionLimitTest::gzipZeros(qint64 total)
{
    const QByteArray chunk(kChunk, '\0');
    z_stream stream = {};
    // The 31 is 15 + 16: the largest window, plus zlib's request for a gzip header and trailer.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // Runs one input through the shared stream and returns the bytes it produced. A full buffer
    // means that more output may be pending, so it loops until deflate leaves room in the buffer.
    const auto run = [&stream](const QByteArray &input, int flush) {
        QByteArray out;
        char buffer[65536];
        // zlib declares next_in without const in its default build, but deflate does not write to
        // the input.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof(buffer);
            (void)deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof(buffer) - stream.avail_out));
        } while (stream.avail_out == 0);
        return out;
    };
    const QByteArray first = run(chunk, Z_FULL_FLUSH); // with the gzip header
    // Compressed a second time because this piece carries no gzip header; it is the one that gets
    // repeated.
    const QByteArray again = run(chunk, Z_FULL_FLUSH);
    const QByteArray end = run(QByteArray(), Z_FINISH); // the last, empty block and the trailer
    deflateEnd(&stream);

    // The division rounds down while the trailer is given total itself, so total must be a
    // multiple of kChunk and at least one chunk. 4 MiB gives 4 chunks: first once and again three
    // times.
    const qint64 chunks = total / kChunk;
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    uLong crc = chunkCrc;
    QByteArray out = first;
    for (qint64 i = 1; i < chunks; i++) {
        out += again;
        // Derives the checksum of the joined data from the two checksums and the length of the
        // second part, without running over the data again.
        crc = crc32_combine(crc, chunkCrc, z_off_t(kChunk));
    }
    // The last 8 bytes are the trailer for the two chunks really compressed. It is cut off and
    // replaced by checksum and size of the whole.
    out += end.left(end.size() - 8);
    // The gzip trailer holds the size modulo 2^32.
    const quint32 size = quint32(total & 0xFFFFFFFF);
    for (int i = 0; i < 4; i++) {
        out += char((crc >> (8 * i)) & 0xFF);
    }
    // Least significant byte first, as gzip requires: 4 MiB is 0x00400000 and is written as 00 00
    // 40 00.
    for (int i = 0; i < 4; i++) {
        out += char((size >> (8 * i)) & 0xFF);
    }
    return out;
}

// Zeros in an .xz stream of identical blocks of one chunk each, with the index that lists them.
QByteArray ZvtCompressionLimitTest::xzZeros(qint64 total)
{
    const QByteArray chunk(kChunk, '\0');
    lzma_options_lzma options;
    // Returns true on failure, unlike the other liblzma calls here, which return a status code.
    if (lzma_lzma_preset(&options, 1)) {
        return {};
    }
    // The entry with LZMA_VLI_UNKNOWN ends the filter list.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_block block = {};
    block.version = 0;
    block.check = LZMA_CHECK_CRC64;
    block.filters = filters;
    // Room for the worst case, so that the single encode call cannot run out of space; the buffer
    // is cut to the real size afterwards.
    QByteArray encoded(qsizetype(lzma_block_buffer_bound(size_t(kChunk))), '\0');
    size_t encodedSize = 0;
    // Writes a complete block with header, padding and check, so it can be repeated as it is. The
    // call also fills in the sizes in block that lzma_block_unpadded_size() needs below.
    if (lzma_block_buffer_encode(&block, nullptr, reinterpret_cast<const uint8_t *>(chunk.constData()), size_t(kChunk),
                                 reinterpret_cast<uint8_t *>(encoded.data()), &encodedSize, size_t(encoded.size()))
        != LZMA_OK) {
        return {};
    }
    encoded.truncate(qsizetype(encodedSize));

    lzma_stream_flags flags = {};
    flags.version = 0;
    // Must name the same check as the block, since a decoder takes the type from the stream
    // header.
    flags.check = LZMA_CHECK_CRC64;
    QByteArray header(LZMA_STREAM_HEADER_SIZE, '\0');
    if (lzma_stream_header_encode(&flags, reinterpret_cast<uint8_t *>(header.data())) != LZMA_OK) {
        return {};
    }

    lzma_index *index = lzma_index_init(nullptr);
    const qint64 chunks = total / kChunk;
    QByteArray out = header;
    // A failed allocation skips the loop and ends in the same error branch as a failed append;
    // lzma_index_end() does nothing for null.
    bool indexed = (index != nullptr);
    for (qint64 i = 0; i < chunks && indexed; i++) {
        out += encoded;
        // One record for each block written: a decoder compares the index with the blocks it has
        // read and rejects a mismatch.
        indexed = lzma_index_append(index, nullptr, lzma_block_unpadded_size(&block), lzma_vli(kChunk)) == LZMA_OK;
    }
    if (!indexed) {
        lzma_index_end(index, nullptr);
        return {};
    }
    QByteArray indexBytes(qsizetype(lzma_index_size(index)), '\0');
    size_t indexPos = 0;
    const lzma_ret indexResult =
        lzma_index_buffer_encode(index, reinterpret_cast<uint8_t *>(indexBytes.data()), &indexPos, size_t(indexBytes.size()));
    // Tells a reader how far back from the footer the index starts. It has to be taken before the
    // index is freed. The other flags stay as in the header, because both must agree.
    flags.backward_size = lzma_index_size(index);
    lzma_index_end(index, nullptr);
    QByteArray footer(LZMA_STREAM_HEADER_SIZE, '\0');
    // The encoding result is looked at only now, with the index already freed, so this error
    // return has nothing left to release.
    if (indexResult != LZMA_OK || lzma_stream_footer_encode(&flags, reinterpret_cast<uint8_t *>(footer.data())) != LZMA_OK) {
        return {};
    }
    return out + indexBytes + footer;
}

// Compared a chunk at a time with zeros: hundreds of MiB are checked in a fraction of a second.
bool ZvtCompressionLimitTest::allZeros(const QByteArray &data)
{
    static const QByteArray zeros(kChunk, '\0');
    for (qsizetype at = 0; at < data.size(); at += kChunk) {
        // The last piece may be shorter than a chunk. Empty data counts as all zeros, so a caller
        // has to check the size as well.
        const qsizetype length = qMin<qsizetype>(kChunk, data.size() - at);
        if (std::memcmp(data.constData() + at, zeros.constData(), size_t(length)) != 0) {
            return false;
        }
    }
    return true;
}

QString ZvtCompressionLimitTest::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    // A short write counts as failure too. The empty path returned then is what the tests check
    // for. On success the file is closed as it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        return {};
    }
    return path;
}

// Qt Test runs this once before the other tests and skips them if it fails. An empty stream means
// that its generator failed.
void ZvtCompressionLimitTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    _gzipBomb = gzipZeros(kBombSize);
    _xzBomb = xzZeros(kBombSize);
    _gzipSmall = gzipZeros(kSmallSize);
    _xzSmall = xzZeros(kSmallSize);
    QVERIFY(!_gzipSmall.isEmpty() && !_xzSmall.isEmpty());
    // Small files that decode to just over the default bound.
    QVERIFY(!_gzipBomb.isEmpty() && _gzipBomb.size() < 2 * kChunk);
    QVERIFY(!_xzBomb.isEmpty() && _xzBomb.size() < kChunk);
}

// Adds to the table of the test being prepared, so it may be called only from a _data slot.
void ZvtCompressionLimitTest::addFormatRows()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("gzip") << "gz";
    QTest::newRow("xz") << "xz";
}

void ZvtCompressionLimitTest::inMemory_data()
{
    addFormatRows();
}

void ZvtCompressionLimitTest::inMemory()
{
    QFETCH(QString, format);

    // One call covers one message, so it is repeated before each decompression that is to be
    // refused.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output exceeds size limit")));
    QVERIFY(Zvtlibarchive::decompressData(bomb(format)).isEmpty());

    // 0 is the default bound, not "no bound".
    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output exceeds size limit")));
    QVERIFY(Zvtlibarchive::decompressData(bomb(format), 0, &error).isEmpty());
    QCOMPARE(error, Zvtlibarchive::sizeLimitErrorString(kDefault));
    QCOMPARE(error, QStringLiteral("Decompressed data exceeds the limit of %1 bytes").arg(kDefault));

    // The caller's bound, to the byte.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("output exceeds size limit")));
    // One byte short: a bound of 4194303 refuses 4194304 bytes, while a bound of exactly 4194304
    // lets them through.
    QVERIFY(Zvtlibarchive::decompressData(small(format), kSmallSize - 1, &error).isEmpty());
    QCOMPARE(error, Zvtlibarchive::sizeLimitErrorString(kSmallSize - 1));
    const QByteArray all = Zvtlibarchive::decompressData(small(format), kSmallSize, &error);
    // error still holds the text of the refused call, so this also checks that a success clears
    // it.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(all.size(), kSmallSize);
    QVERIFY(allZeros(all));
}

void ZvtCompressionLimitTest::readFile_data()
{
    addFormatRows();
}

void ZvtCompressionLimitTest::readFile()
{
    QFETCH(QString, format);
    const QString path = writeFile(QStringLiteral("bomb.") + format, bomb(format));
    QVERIFY(!path.isEmpty());

    QString error;
    QVERIFY(ZvtCompression::readFile(path, &error).isEmpty());
    // The message of the size bound is expected behind a prefix with the path, so the caller
    // learns both the file and the reason.
    QCOMPARE(error, QStringLiteral("Failed to open compressed file: %1: Decompressed data exceeds the limit of %2 bytes")
                        .arg(path)
                        .arg(kDefault));
    // Asking for the start only is no failure.
    QCOMPARE(ZvtCompression::readFile(path, &error, 100), QByteArray(100, '\0'));
}

void ZvtCompressionLimitTest::device_data()
{
    addFormatRows();
}

void ZvtCompressionLimitTest::device()
{
    QFETCH(QString, format);
    const QString path = writeFile(QStringLiteral("device-bomb.") + format, bomb(format));
    QVERIFY(!path.isEmpty());

    ZvtDecompressDevice device(path);
    QCOMPARE(device.maxSize(), kDefault);
    // The excess already shows in open(), not in a later read.
    QVERIFY(!device.open(QIODevice::ReadOnly));
    QVERIFY(device.sizeLimitExceeded());
    QCOMPARE(device.errorString(), Zvtlibarchive::sizeLimitErrorString(kDefault));

    // A caller that expects more raises the bound.
    device.setMaxSize(2 * kDefault);
    // The same object can be opened again after the failure, and sizeLimitExceeded() must then
    // have been reset.
    QVERIFY2(device.open(QIODevice::ReadOnly), qPrintable(device.errorString()));
    QVERIFY(!device.sizeLimitExceeded());
    QCOMPARE(device.size(), kBombSize);
    QVERIFY(device.seek(kBombSize - 4));
    // Only 4 bytes are left after the seek, so asking for 10 returns 4.
    QCOMPARE(device.read(10), QByteArray(4, '\0'));
}

void ZvtCompressionLimitTest::fileToFile_data()
{
    addFormatRows();
}

void ZvtCompressionLimitTest::fileToFile()
{
    QFETCH(QString, format);
    const bool isGzip = (format == QLatin1String("gz"));
    const QString packed = writeFile(QStringLiteral("file-bomb.") + format, bomb(format));
    const QString packedSmall = writeFile(QStringLiteral("file-small.") + format, small(format));
    // The output file exists beforehand, so the test can tell whether a refused run touched it.
    const QString unpacked = writeFile(QStringLiteral("file-bomb-out-") + format, "earlier content");
    QVERIFY(!packed.isEmpty() && !packedSmall.isEmpty() && !unpacked.isEmpty());
    const auto decompress = [&](QString *error, qint64 maxBytes, const QString &from) {
        return isGzip ? ZvtZlib::decompressFile(from, unpacked, error, maxBytes)
                      : ZvtLZMA::decompressFile(from, unpacked, error, maxBytes);
    };

    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Decompressed output exceeds the limit")));
    // Called without the last argument to test its default value, which the lambda cannot do
    // because it always passes a bound.
    QVERIFY(isGzip ? !ZvtZlib::decompressFile(packed, unpacked, &error) : !ZvtLZMA::decompressFile(packed, unpacked, &error));
    QCOMPARE(error, QStringLiteral("Decompressed output exceeds the limit of %1 bytes").arg(kDefault));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Decompressed output exceeds the limit")));
    QVERIFY(!decompress(&error, 0, packed));
    QCOMPARE(error, QStringLiteral("Decompressed output exceeds the limit of %1 bytes").arg(kDefault));

    // Nothing half-written takes the place of the earlier file.
    QFile earlier(unpacked);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier content"));
    // Closed before the later run that replaces this file, since an open handle can prevent that
    // on Windows.
    earlier.close();
    // Hidden files are listed too, so a temporary file left beside the output would be noticed.
    QCOMPARE(QDir(_dir.path()).entryList({QStringLiteral("file-bomb-out-*")}, QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(unpacked).fileName()});

    // The caller's bound, to the byte.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Decompressed output exceeds the limit")));
    QVERIFY(!decompress(&error, kSmallSize - 1, packedSmall));
    QCOMPARE(error, QStringLiteral("Decompressed output exceeds the limit of %1 bytes").arg(kSmallSize - 1));
    // The earlier content is in place again here, so this success also shows that an existing
    // output file is replaced.
    QVERIFY2(decompress(&error, kSmallSize, packedSmall), qPrintable(error));
    QCOMPARE(QFileInfo(unpacked).size(), kSmallSize);
    QVERIFY(QFile::remove(unpacked));
}

// The tests use no windows, so the main function needs only a QCoreApplication.
QTEST_GUILESS_MAIN(ZvtCompressionLimitTest)
#include "ZvtCompressionLimitTest.moc"
