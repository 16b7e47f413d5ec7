#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtPositioning/QGeoPositionInfo>

#include <memory>

class QCompass;

namespace ZvtDeviceInfo {

class ZvtCompassFilter;

// The computer's own compass. Without one it stays silent and reports 0.
class ZvtCompass : public QObject
{
    Q_OBJECT

public:
    explicit ZvtCompass(QObject *parent = nullptr);
    ~ZvtCompass() override;

    qreal azimuth() const { return _azimuth; }
    qreal calibrationLevel() const { return _calibrationLevel; }
    /// True when a back end was found and the sensor started.
    bool isActive() const { return _active; }

signals:
    void compassUpdated(qreal azimuth);
    void positionUpdated(const QGeoPositionInfo &update);

private slots:
    void _onReadingChanged();

private:
    bool _init();

    QCompass *_compass = nullptr;
    std::shared_ptr<ZvtCompassFilter> _compassFilter;
    QMetaObject::Connection _readingChangedConnection;
    qreal _azimuth = 0;
    qreal _calibrationLevel = 0;
    bool _active = false;
};

} // namespace ZvtDeviceInfo
