/*
 * Presents compressed data as a readable, seekable device by decompressing it in one go. open()
 * reads the file, decompresses it into memory within a size bound and reports failures; readData()
 * and seek() then work on that buffer, and close() frees it. Limits therefore have to be set
 * before open().
 */
#include "ZvtDecompressDevice.h"
#include "Zvtlibarchive.h"
#include "ZvtFileHelper.h"
#include "ZvtLoggingCategory.h"

#include <cstring>

ZVT_LOGGING_CATEGORY(ZvtDecompressDeviceLog, "Utilities.ZvtDecompressDevice")

ZvtDecompressDevice::ZvtDecompressDevice(const QString &filePath, QObject *parent)
    : QIODevice(parent)
    , _filePath(filePath)
{
}

ZvtDecompressDevice::~ZvtDecompressDevice()
{
    if (_isOpen) {
        close();
    }
}

// A limit of 0 or less selects the default bound, so there is no unlimited setting.
qint64 ZvtDecompressDevice::maxSize() const
{
    return (_maxSize > 0) ? _maxSize : ZvtCompression::defaultMaxOutputSize;
}

bool ZvtDecompressDevice::open(OpenMode mode)
{
    if (_isOpen) {
        return false;
    }
    _errorString.clear();
    _sizeLimitExceeded = false;
    if (!(mode & QIODevice::ReadOnly)) {
        _errorString = tr("ZvtDecompressDevice is read-only");
        setErrorString(_errorString);
        return false;
    }

    if (!_filePath.isEmpty()) {
        QString readError;
        _compressed = ZvtFileHelper::readFile(_filePath, &readError);
        // An empty result counts as a failure only together with an error text; an empty file
        // opens as a device without data.
        if (_compressed.isEmpty() && !readError.isEmpty()) {
            _errorString = tr("Failed to read %1: %2").arg(_filePath, readError);
            setErrorString(_errorString);
            return false;
        }
    }

    _decompressed.clear();
    if (!_compressed.isEmpty()) {
        QString decompressError;
        const qint64 limit = maxSize();
        // A read limit within the size bound asks for just that many bytes and cuts off the rest.
        // Without one, or with one above the bound, content larger than the bound is an error: a
        // read limit of 300 MiB does not lift a bound of 256 MiB.
        if (_readLimit > 0 && _readLimit <= limit) {
            _decompressed = Zvtlibarchive::decompressData(_compressed, _readLimit, &decompressError,
                                                          Zvtlibarchive::SizeLimit::Truncate);
        } else {
            _decompressed = Zvtlibarchive::decompressData(_compressed, limit, &decompressError,
                                                          Zvtlibarchive::SizeLimit::Fail);
            // The cause is recognised by its message, so both calls must be given the same limit.
            _sizeLimitExceeded = (decompressError == Zvtlibarchive::sizeLimitErrorString(limit));
        }
        _compressed.clear();
        if (!decompressError.isEmpty()) {
            // An empty result without an error is a stream that holds no data.
            qCWarning(ZvtDecompressDeviceLog) << "Decompression failed:" << _filePath << decompressError;
            _errorString = decompressError;
            setErrorString(_errorString);
            return false;
        }
    }

    _pos = 0;
    // Unbuffered keeps QIODevice from reading ahead, which would move _pos past the position the
    // caller sees.
    _isOpen = QIODevice::open(mode | QIODevice::Unbuffered);
    return _isOpen;
}

void ZvtDecompressDevice::close()
{
    _isOpen = false;
    _decompressed.clear();
    _pos = 0;
    QIODevice::close();
}

bool ZvtDecompressDevice::seek(qint64 pos)
{
    // The position just behind the last byte is allowed; a read there returns 0.
    if (pos < 0 || pos > _decompressed.size()) {
        return false;
    }
    _pos = pos;
    return QIODevice::seek(pos);
}

qint64 ZvtDecompressDevice::readData(char *data, qint64 maxSize)
{
    if (!_isOpen || maxSize <= 0 || _pos >= _decompressed.size()) {
        return 0;
    }
    // With 10 bytes in the buffer and _pos at 7, a request for 8 gets 3. The parameter maxSize
    // hides the method of that name here.
    const qint64 count = qMin(maxSize, qint64(_decompressed.size()) - _pos);
    memcpy(data, _decompressed.constData() + _pos, size_t(count));
    _pos += count;
    return count;
}

qint64 ZvtDecompressDevice::writeData(const char *, qint64)
{
    return -1;
}
