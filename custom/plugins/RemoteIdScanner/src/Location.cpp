#include "Location.h"

#include <QtCore/QDataStream>
#include <QtPositioning/QGeoCoordinate>

namespace Mrv::remote_id {

Location::Location(QObject *parent)
    : Message(parent)
{
}

bool Location::parse(QDataStream &stream)
{
    quint8 flags = 0;
    quint8 direction = 0;
    quint8 speed = 0;
    qint8 climb = 0;
    qint32 latitude = 0;
    qint32 longitude = 0;
    quint16 pressure = 0;
    quint16 geodetic = 0;
    quint16 height = 0;
    quint8 accuracies = 0;
    quint8 speedAccuracies = 0;
    quint16 timestamp = 0;
    qint8 timeAccuracy = 0;
    // Fields past the end of the data read as 0.
    stream >> flags >> direction >> speed >> climb >> latitude >> longitude >> pressure >> geodetic >> height
        >> accuracies >> speedAccuracies >> timestamp >> timeAccuracy;

    setStatus(codeInRange(flags >> 4, 1, 4, 0));
    setHeightType((flags >> 2) & 0x01);
    setDirection(direction + ((flags & 0x02) ? 180.0 : 0.0));
    setSpeedHorizontal((flags & 0x01) ? speed * 0.75 + 63.75 : speed * 0.25);
    setSpeedVertical(climb * 0.5);
    // Either coordinate out of range makes both 0, as the setters' rules do.
    const double degreesLatitude = latitude * 1e-7;
    const double degreesLongitude = longitude * 1e-7;
    const bool inRange = qAbs(degreesLatitude) <= 90 && qAbs(degreesLongitude) <= 180;
    setLatitude(inRange ? degreesLatitude : 0.0);
    setLongitude(inRange ? degreesLongitude : 0.0);
    setAltitudePressure(altitudeOf(pressure));
    setAltitudeGeodetic(altitudeOf(geodetic));
    setHeight(altitudeOf(height));
    _setVerticalAccuracy(accuracies >> 4);
    _setHorizontalAccuracy(accuracies & 0x0F);
    _setBaroAccuracy(speedAccuracies >> 4);
    setSpeedAccuracy(speedAccuracies & 0x0F);
    setLocationTimestamp(timestamp);
    setTimeAccuracy(timeAccuracy * 0.1);
    return true;
}

QString Location::status() const
{
    switch (_status) {
    case 1: return tr("OnGround");
    case 2: return tr("Airborne");
    case 3: return tr("Emergency");
    case 4: return tr("Remote_ID_System_Failure");
    default: return tr("Unknown");
    }
}

QString Location::heightType() const
{
    return _heightType == 1 ? tr("Ground") : tr("Takeoff");
}

QString Location::horizontalAccuracy() const
{
    static const char *const texts[] = {nullptr, "< 18.52 km", "< 7.408 km", "< 3.704 km", "< 1.852 km", "< 926 m",
                                        "< 555.6 m", "< 185.2 m", "< 92.6 m", "< 30 m", "< 10 m", "< 3 m", "< 1 m"};
    return (_horizontalAccuracy >= 1 && _horizontalAccuracy <= 12) ? QString::fromLatin1(texts[_horizontalAccuracy]) : tr("Unknown");
}

QString Location::verticalAccuracyText(int code)
{
    static const char *const texts[] = {nullptr, "< 150 m", "< 45 m", "< 25 m", "< 10 m", "< 3 m", "< 1 m"};
    return (code >= 1 && code <= 6) ? QString::fromLatin1(texts[code]) : tr("Unknown");
}

QString Location::verticalAccuracy() const
{
    return verticalAccuracyText(_verticalAccuracy);
}

QString Location::baroAccuracy() const
{
    return verticalAccuracyText(_baroAccuracy);
}

QString Location::speedAccuracy() const
{
    static const char *const texts[] = {nullptr, ">= 10 m/s", "< 10 m/s", "< 3 m/s", "< 1 m/s", "< 0.3 m/s"};
    return (_speedAccuracy >= 1 && _speedAccuracy <= 5) ? QString::fromLatin1(texts[_speedAccuracy]) : tr("Unknown");
}

void Location::setStatus(int code)
{
    _store(_status, codeInRange(code, 1, 4, 0), [this]() { emit statusChanged(); });
}

void Location::setHeightType(int code)
{
    _store(_heightType, code == 1 ? 1 : 0, [this]() { emit heightTypeChanged(); });
}

void Location::setDirection(double degrees)
{
    _store(_direction, (degrees >= 0 && degrees <= 360.1) ? degrees : unknownDirection, [this]() { emit directionChanged(); });
}

void Location::setSpeedHorizontal(double speed)
{
    _store(_speedHorizontal, (speed >= 0 && speed <= 254.25) ? speed : unknownSpeedHorizontal,
           [this]() { emit speedHorizontalChanged(); });
}

void Location::setSpeedVertical(double speed)
{
    _store(_speedVertical, (speed >= -62 && speed <= 62) ? speed : unknownSpeedVertical,
           [this]() { emit speedVerticalChanged(); });
}

void Location::setLatitude(double latitude)
{
    if (!(latitude >= -90 && latitude <= 90)) {
        _store(_longitude, 0.0, [this]() { emit longitudeChanged(); });
        latitude = 0;
    }
    _store(_latitude, latitude, [this]() { emit latitudeChanged(); });
}

void Location::setLongitude(double longitude)
{
    if (!(longitude >= -180 && longitude <= 180)) {
        _store(_latitude, 0.0, [this]() { emit latitudeChanged(); });
        longitude = 0;
    }
    _store(_longitude, longitude, [this]() { emit longitudeChanged(); });
}

double Location::_altitudeRule(double altitude)
{
    return (altitude >= -1000 && altitude <= 31767) ? altitude : unknownAltitude;
}

void Location::setAltitudePressure(double altitude)
{
    _store(_altitudePressure, _altitudeRule(altitude), [this]() { emit altitudePressureChanged(); });
}

void Location::setAltitudeGeodetic(double altitude)
{
    _store(_altitudeGeodetic, _altitudeRule(altitude), [this]() { emit altitudeGeodeticChanged(); });
}

void Location::setHeight(double height)
{
    _store(_height, _altitudeRule(height), [this]() { emit heightChanged(); });
}

void Location::setTimeAccuracy(double seconds)
{
    _store(_timeAccuracy, qBound(0.0, seconds, 1.5), [this]() { emit timeAccuracyChanged(); });
}

void Location::setSpeedAccuracy(int code)
{
    _store(_speedAccuracy, codeInRange(code, 0, 5, 0), [this]() { emit speedAccuracyChanged(); });
}

void Location::setLocationTimestamp(double timestamp)
{
    _store(_locationTimestamp, timestamp, [this]() { emit locationTimestampChanged(); });
}

void Location::setDistance(double distance)
{
    _store(_distance, distance, [this]() { emit distanceChanged(); });
}

void Location::_setHorizontalAccuracy(int code)
{
    _store(_horizontalAccuracy, codeInRange(code, 0, 12, 0), [this]() { emit horizontalAccuracyChanged(); });
}

void Location::_setVerticalAccuracy(int code)
{
    _store(_verticalAccuracy, codeInRange(code, 0, 6, 0), [this]() { emit verticalAccuracyChanged(); });
}

void Location::_setBaroAccuracy(int code)
{
    _store(_baroAccuracy, codeInRange(code, 0, 6, 0), [this]() { emit baroAccuracyChanged(); });
}

Location *Location::copyFrom(const Location *source)
{
    if (source && source != this) {
        setStatus(source->_status);
        setHeightType(source->_heightType);
        setDirection(source->_direction);
        setSpeedHorizontal(source->_speedHorizontal);
        setSpeedVertical(source->_speedVertical);
        setLatitude(source->_latitude);
        setLongitude(source->_longitude);
        setAltitudeGeodetic(source->_altitudeGeodetic);
        setAltitudePressure(source->_altitudePressure);
        setHeight(source->_height);
        setTimeAccuracy(source->_timeAccuracy);
        setLocationTimestamp(source->_locationTimestamp);
        setDistance(source->_distance);
        _setHorizontalAccuracy(source->_horizontalAccuracy);
        _setVerticalAccuracy(source->_verticalAccuracy);
        _setBaroAccuracy(source->_baroAccuracy);
        setSpeedAccuracy(source->_speedAccuracy);
        _receivedAs(*source);
    }
    return this;
}

void Location::updateDistance(const QGeoCoordinate &reference)
{
    setDistance(distanceTo(_latitude, _longitude, reference));
}

} // namespace Mrv::remote_id
