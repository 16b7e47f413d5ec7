#include "Message.h"

#include <QtCore/QDataStream>
#include <QtPositioning/QGeoCoordinate>

#include <cmath>
#include <limits>

namespace Mrv::remote_id {

Message::Message(QObject *parent)
    : QObject(parent)
{
}

void Message::update(quint64 time)
{
    _count++;
    _lastTime = time;
    if (_firstTime == 0) {
        _firstTime = time;
    }
}

float Message::rate() const
{
    if (_firstTime == 0 || _lastTime == 0) {
        return 0.0f;
    }
    const float seconds = float(qint64(_lastTime - _firstTime)) / 1000.0f;
    if (seconds == 0.0f) {
        return std::numeric_limits<float>::infinity();
    }
    return float(_count) / seconds;
}

bool Message::fuzzyEqual(double a, double b)
{
    if (a == b) {
        return true;
    }
    return std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b));
}

QByteArray Message::readBytes(QDataStream &stream, int count)
{
    QByteArray bytes(count, '\0');
    const int read = stream.readRawData(bytes.data(), count);
    bytes.resize(qMax(0, read));
    return bytes;
}

QString Message::trimmedText(const QByteArray &bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && bytes.at(begin) == '\0') {
        begin++;
    }
    while (end > begin && bytes.at(end - 1) == '\0') {
        end--;
    }
    return QString::fromUtf8(bytes.constData() + begin, end - begin);
}

double Message::distanceTo(double latitude, double longitude, const QGeoCoordinate &reference)
{
    const QGeoCoordinate own(latitude, longitude);
    if (!own.isValid() || !reference.isValid() || latitude == 0 || longitude == 0 || reference.latitude() == 0
        || reference.longitude() == 0) {
        return -1;
    }
    return own.distanceTo(reference);
}

} // namespace Mrv::remote_id
