/*
 * Plays a serial GNSS receiver from a script. The driver enters through callback, which turns its
 * requests into read, write and setBaudRate. write matches the bytes against the queued exchanges
 * and, when one is complete, moves its reply to the buffer that read drains. A mismatch does not
 * stop the run: it is stored as the failure text, and the write still reports full length.
 */
#include "FakeGnssReceiver.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace ZvtTest {

FakeGnssReceiver::FakeGnssReceiver()
{
    _clock.start();
}

FakeGnssReceiver::~FakeGnssReceiver() = default;

void FakeGnssReceiver::expect(const QByteArray &expected, const QByteArray &reply, int replyBaudRate, const QString &label)
{
    // The default label numbers an exchange by how many are still queued before it, so the first
    // one on an empty queue is "exchange 0".
    _exchanges.append({expected, reply, replyBaudRate, label.isEmpty() ? QStringLiteral("exchange %1").arg(_exchanges.size()) : label});
}

void FakeGnssReceiver::feed(const QByteArray &bytes)
{
    _readable.append(bytes);
}

void FakeGnssReceiver::_fail(const QString &text)
{
    // The first failure is kept, since later ones may only follow from it.
    if (_failure.isEmpty()) {
        _failure = text;
    }
}

int FakeGnssReceiver::write(const QByteArray &bytes)
{
    _writeTimes.append(_clock.elapsed());
    _written.append(bytes);
    // A failing write reports one byte less than asked, or -1 for an empty one, and does not
    // advance the script, though its time and bytes are already recorded.
    if (_failingWrites > 0) {
        _failingWrites--;
        return bytes.isEmpty() ? -1 : int(bytes.size()) - 1;
    }
    if (!_checkWrites) {
        return int(bytes.size());
    }
    // _matched outlives the call, so a command may arrive in several writes, and one write may
    // complete several exchanges.
    for (int i = 0; i < bytes.size(); i++) {
        if (_exchanges.isEmpty()) {
            if (_allowWritesAfterScript) {
                return int(bytes.size());
            }
            _fail(QStringLiteral("unexpected write of %1 bytes: %2").arg(bytes.size() - i).arg(QString::fromLatin1(bytes.mid(i).toHex(' '))));
            return int(bytes.size());
        }
        const Exchange &next = _exchanges.first();
        if (next.expected.isEmpty() || char(bytes[i]) != next.expected[_matched]) {
            _fail(QStringLiteral("%1: byte %2 written as %3, expected %4\n  expected %5\n  written  %6")
                      .arg(next.label)
                      .arg(_matched)
                      .arg(quint8(bytes[i]), 2, 16, QLatin1Char('0'))
                      .arg(next.expected.isEmpty() ? QStringLiteral("nothing") : QString::number(quint8(next.expected[_matched]), 16))
                      .arg(QString::fromLatin1(next.expected.toHex(' ')), QString::fromLatin1(bytes.toHex(' '))));
            // Resynchronise on the next exchange so that one fault does not hide the rest.
            _exchanges.removeFirst();
            _matched = 0;
            return int(bytes.size());
        }
        if (++_matched == next.expected.size()) {
            // Taken out by value because next refers into the list and is invalid from here on.
            const Exchange done = _exchanges.takeFirst();
            _matched = 0;
            exchangeDone(done);
            // The rate is compared when the command completes: a reply meant for 19200 is dropped
            // while _baudRate is 9600, and the driver sees only time-outs.
            if (done.replyBaudRate == 0 || done.replyBaudRate == _baudRate) {
                _readable.append(done.reply);
            }
        }
    }
    return int(bytes.size());
}

QByteArray FakeGnssReceiver::read(int capacity, int timeoutMs)
{
    _readCount++;
    if (_readable.isEmpty()) {
        if (timeoutMs > 0) {
            // A serial read waits out its time-out when nothing comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        }
        return {};
    }
    int count = int(qMin<qsizetype>(_readable.size(), capacity));
    // Splits replies to exercise reassembly: 10 waiting bytes with _chunkSize 4 and ample capacity
    // arrive as 4, 4 and 2.
    if (_chunkSize > 0) {
        count = qMin(count, _chunkSize);
    }
    const QByteArray bytes = _readable.left(count);
    _readable.remove(0, count);
    return bytes;
}

void FakeGnssReceiver::setBaudRate(int baudRate)
{
    _baudRate = baudRate;
    _baudRates.append(baudRate);
}

int32_t FakeGnssReceiver::callback(int kind, void *data, int32_t value, void *user)
{
    auto *receiver = static_cast<FakeGnssReceiver *>(user);
    switch (kind) {
    case ReadDevice: {
        // The buffer brings the time-out in its first four bytes and is then overwritten with the
        // data read, so the time-out must be copied out first. A buffer too small to hold it means
        // no waiting.
        int32_t timeout = 0;
        if (value >= int32_t(sizeof(timeout))) {
            std::memcpy(&timeout, data, sizeof(timeout));
        }
        const QByteArray bytes = receiver->read(value, timeout);
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        return int32_t(bytes.size());
    }
    case WriteDevice:
        return receiver->write(QByteArray(static_cast<const char *>(data), value));
    case SetBaudRate:
        receiver->setBaudRate(value);
        return 0;
    case RtcmOut:
        // The bytes are copied, so the stored frame does not depend on the driver's buffer
        // afterwards.
        receiver->_rtcmFrames.append(QByteArray(static_cast<const char *>(data), value));
        return 0;
    case RelativePosition:
    case SurveyInStatus:
    case SetClock:
        if (receiver->onRecord) {
            // The handler gets the driver's own pointer, not a copy.
            receiver->onRecord(kind, data, value);
        }
        return 0;
    default:
        receiver->_fail(QStringLiteral("unknown callback kind %1").arg(kind));
        return -1;
    }
}

} // namespace ZvtTest
