/*
 * Turns numbered chunks into a file in which message boundaries survive lost chunks. processData()
 * checks the sequence number and passes the bytes to _writeCompleteMessages(); an unfinished tail
 * waits in _pending for the next chunk. File output goes through _write(), which also updates the
 * size of the list entry. open() has to succeed before the first chunk arrives.
 */
#include "CurrentLogRecording.h"

#include "MAVLinkLogFiles.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QtEndian>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(MAVLinkLogManagerLog)

CurrentLogRecording::CurrentLogRecording(const QString &filePath, MAVLinkLogFiles *entry)
    : _entry(entry)
    , _file(filePath)
    , _filePath(filePath)
{
}

bool CurrentLogRecording::open()
{
    return _file.open(QIODevice::WriteOnly);
}

void CurrentLogRecording::close()
{
    _file.close();
}

void CurrentLogRecording::_write(const QByteArray &bytes)
{
    // After one failed write the rest of the chunk is skipped; processData() clears the flag when
    // the next chunk starts.
    if (_writeError || bytes.isEmpty()) {
        return;
    }
    const qint64 written = _file.write(bytes);
    if (written != bytes.size()) {
        _writeError = true;
        qCDebug(MAVLinkLogManagerLog) << "File IO error:" << bytes.size() << "bytes into" << _filePath;
        return;
    }
    _bytesWritten += written;
    if (_entry) {
        _entry->setSize(quint32(_bytesWritten));
    }
}

QByteArray CurrentLogRecording::_writeCompleteMessages(QByteArray data)
{
    while (data.size() > 2) {
        // The size field leaves out its own two bytes and the type byte: size 2 means 5 bytes in
        // the file.
        const int size = qFromLittleEndian<quint16>(data.constData());
        if (data.size() < size + 3) {
            break;
        }
        _write(data.left(size + 3));
        data.remove(0, size + 3);
    }
    return data;
}

bool CurrentLogRecording::processData(uint16_t sequence, uint8_t firstMessageOffset, QByteArray data)
{
    _writeError = false;
    int lost = 0;
    if (_lastSequence != -1) {
        const uint16_t last = uint16_t(_lastSequence);
        if (sequence == last) {
            return true;
        }
        if (sequence > last) {
            const int difference = sequence - last;
            // More than half the number range ahead means an old chunk from before the wrap: with
            // last 5, sequence 65530 is ignored.
            if (difference > 32768) {
                return true;
            }
            lost = difference - 1;
        } else {
            if (last - sequence <= 32768) {
                return true;
            }
            // The counter wrapped: last 65534 and sequence 1 give 1 - 65534 + 65535 = 2 lost
            // chunks, 65535 and 0.
            lost = int(sequence) - int(last) + 65535;
        }
        _lostMessages += lost;
    }
    _lastSequence = sequence;

    if (!_headerWritten) {
        if (data.size() < kHeaderBytes) {
            qCWarning(MAVLinkLogManagerLog) << "Corrupt log header. Canceling log download.";
            return false;
        }
        _write(data.left(kHeaderBytes));
        data.remove(0, kHeaderBytes);
        _headerWritten = true;
        // The offset counts from the start of the chunk, header included.
        if (firstMessageOffset != kNoMessageStart) {
            // An offset of 20 becomes 4 once the 16 header bytes are gone.
            firstMessageOffset = uint8_t(std::max(0, int(firstMessageOffset) - kHeaderBytes));
        }
    }

    if (lost > 0) {
        QByteArray dropout(5, '\0');
        qToLittleEndian<quint16>(2, dropout.data());
        dropout[2] = 'O';
        // 3 lost chunks give 30; from 25 chunks up the value stays at 250.
        qToLittleEndian<quint16>(quint16(std::min(lost, 25) * 10), dropout.data() + 3);
        _write(dropout);
        (void)_writeCompleteMessages(_pending);
        // The end of a partial message was in the lost chunks, so its start is dropped.
        _pending.clear();
        if (firstMessageOffset == kNoMessageStart) {
            return !_writeError;
        }
        data.remove(0, firstMessageOffset);
        firstMessageOffset = 0;
    }

    if (lost == 0 && firstMessageOffset == kNoMessageStart && !_pending.isEmpty()) {
        _pending.append(data);
        if (_pending.size() > kMaxMessageBytes) {
            qCWarning(MAVLinkLogManagerLog) << "Log message longer than any ULog message. Canceling log download.";
            _pending.clear();
            return false;
        }
        return !_writeError;
    }
    const int offset = (firstMessageOffset == kNoMessageStart) ? int(data.size()) : std::min(int(firstMessageOffset), int(data.size()));
    // The bytes before the offset are the end of the pending message.
    if (!_pending.isEmpty()) {
        _write(_pending);
        _write(data.left(offset));
        _pending.clear();
    }
    data.remove(0, offset);
    _pending = _writeCompleteMessages(data);
    return !_writeError;
}
