#pragma once

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>

// The ground station's position as the vehicles read it through their hooks' gcsPositionSource(): a position
// and the last update of its source, both set by the test.
class FakeGcsPositionSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate gcsPosition READ gcsPosition NOTIFY gcsPositionChanged)
    Q_PROPERTY(QGeoPositionInfo geoPositionInfo READ geoPositionInfo NOTIFY positionInfoUpdated)

public:
    using QObject::QObject;

    QGeoCoordinate gcsPosition() const { return _position; }
    QGeoPositionInfo geoPositionInfo() const { return _info; }

    /// A fix at position, time stamped ageMsecs ago (UTC); emits the update and the position change.
    void setFix(const QGeoCoordinate &position, qint64 ageMsecs = 0);
    /// A position without an update of its source (invalid position information).
    void setPositionOnly(const QGeoCoordinate &position);

signals:
    void gcsPositionChanged(const QGeoCoordinate &position);
    void positionInfoUpdated(const QGeoPositionInfo &info);

private:
    QGeoCoordinate _position;
    QGeoPositionInfo _info;
};
