#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <type_traits>

class QDataStream;
class QGeoCoordinate;

namespace Mrv::remote_id {

// One decoded remote-ID message with its receive bookkeeping: when the first and the latest accepted copy came
// and how many copies there were.
class Message : public QObject
{
    Q_OBJECT

public:
    explicit Message(QObject *parent = nullptr);

    /// Decodes the body from the stream, positioned after the header byte; false when it could not be read.
    virtual bool parse(QDataStream &stream) = 0;
    /// The message's type number.
    virtual int type() const = 0;

    /// One more accepted copy received at time (milliseconds).
    void update(quint64 time);
    /// Copies per second between the first and the latest copy: 0 without both times, infinite when they are equal.
    float rate() const;

    quint64 firstTime() const { return _firstTime; }
    quint64 lastTime() const { return _lastTime; }
    quint32 count() const { return _count; }

    /// Equal within a relative tolerance of 1e-12.
    static bool fuzzyEqual(double a, double b);
    /// At most count bytes from the stream (fewer where it ends).
    static QByteArray readBytes(QDataStream &stream, int count);
    /// The bytes without their leading and trailing NUL bytes, as UTF-8.
    static QString trimmedText(const QByteArray &bytes);
    /// Metres from (latitude, longitude) to the reference; -1 unless both are valid and no latitude or longitude
    /// is exactly 0.
    static double distanceTo(double latitude, double longitude, const QGeoCoordinate &reference);
    /// code when it lies in [low, high], otherwise otherwise.
    static int codeInRange(int code, int low, int high, int otherwise)
    {
        return (code >= low && code <= high) ? code : otherwise;
    }
    /// An altitude field: half metres above -1000 m.
    static double altitudeOf(quint16 raw) { return raw * 0.5 - 1000.0; }

protected:
    /// Stores value and runs changed only when it differs (doubles within the tolerance).
    template<typename T, typename Changed>
    bool _store(T &member, const T &value, Changed changed)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (fuzzyEqual(double(member), double(value))) {
                return false;
            }
        } else if (member == value) {
            return false;
        }
        member = value;
        changed();
        return true;
    }
    /// The bookkeeping of another message of the same kind, as one copy received at its latest time.
    void _receivedAs(const Message &source) { update(source.lastTime()); }

private:
    quint64 _firstTime = 0;
    quint64 _lastTime = 0;
    quint32 _count = 0;
};

} // namespace Mrv::remote_id
