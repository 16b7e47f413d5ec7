#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace ZvtTest {

// A GNSS receiver played from a script, for the receiver drivers' tests. The script is a list of exchanges: the
// bytes the driver must write next (checked byte for byte, however the driver splits its writes) and the reply
// the receiver then sends (given only while the port runs at the reply's rate, when one is named). Bytes fed
// directly are readable at once. Reads with nothing to read wait out their time-out, as a serial port does.
// The device side (write, read, setBaudRate) does not depend on how it is reached: callback() serves a driver's
// callback directly; a pty bridge can call the same three functions.
class FakeGnssReceiver
{
public:
    /// The driver callback's kinds (values fixed by the driver interface).
    enum Kind { ReadDevice = 0, WriteDevice = 1, SetBaudRate = 2, RtcmOut = 3, RelativePosition = 4,
                SurveyInStatus = 5, SetClock = 6 };

    struct Exchange
    {
        QByteArray expected;  ///< bytes the driver must write
        QByteArray reply;     ///< readable once they are all written
        int replyBaudRate = 0; ///< the reply is only heard at this rate (0: any)
        QString label;        ///< names the exchange in failures
    };

    FakeGnssReceiver();
    virtual ~FakeGnssReceiver();

    // Script.
    void expect(const QByteArray &expected, const QByteArray &reply = {}, int replyBaudRate = 0,
                const QString &label = {});
    void feed(const QByteArray &bytes);
    /// Writes are not checked (bad-input runs, streams fed whole); they are still recorded.
    void setCheckWrites(bool check) { _checkWrites = check; }
    /// Writes past the end of the script are taken without complaint (a test that stops following early).
    void setAllowWritesAfterScript(bool allow) { _allowWritesAfterScript = allow; }
    /// Largest answer to one read (0: the driver's capacity).
    void setChunkSize(int bytes) { _chunkSize = bytes; }
    /// The next count writes report failure (the driver sees a short write) and are not checked.
    void failWrites(int count) { _failingWrites = count; }

    // Device side.
    /// A write by the driver; returns the number of bytes taken.
    int write(const QByteArray &bytes);
    /// A read of at most capacity bytes waiting at most timeoutMs.
    QByteArray read(int capacity, int timeoutMs);
    void setBaudRate(int baudRate);

    /// The driver callback: user is this receiver.
    static int32_t callback(int kind, void *data, int32_t value, void *user);

    // What happened.
    QList<int> baudRates() const { return _baudRates; }
    int baudRate() const { return _baudRate; }
    QByteArray written() const { return _written; }
    /// Milliseconds since construction at which each write began.
    QList<qint64> writeTimesMs() const { return _writeTimes; }
    QList<QByteArray> rtcmFrames() const { return _rtcmFrames; }
    /// The first mismatch between the script and the writes, empty when none.
    QString failure() const { return _failure; }
    /// Every exchange was written in full.
    bool scriptDone() const { return _exchanges.isEmpty(); }
    int remainingExchanges() const { return int(_exchanges.size()); }
    QString nextExchangeLabel() const { return _exchanges.isEmpty() ? QString() : _exchanges.first().label; }
    int readCount() const { return _readCount; }
    bool hasUnreadBytes() const { return !_readable.isEmpty(); }

    /// Called for RelativePosition, SurveyInStatus and SetClock with the driver's record and value.
    std::function<void(int kind, const void *data, int value)> onRecord;

protected:
    /// Called once an exchange is written in full, before its reply is queued; a subclass may add more.
    virtual void exchangeDone(const Exchange &) {}

private:
    void _fail(const QString &text);

    QList<Exchange> _exchanges;
    int _matched = 0;
    QByteArray _readable;
    QByteArray _written;
    QList<qint64> _writeTimes;
    QList<int> _baudRates;
    QList<QByteArray> _rtcmFrames;
    QString _failure;
    QElapsedTimer _clock;
    int _baudRate = 0;
    int _chunkSize = 0;
    int _failingWrites = 0;
    int _readCount = 0;
    bool _checkWrites = true;
    bool _allowWritesAfterScript = false;
};

} // namespace ZvtTest
