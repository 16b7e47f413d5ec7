#pragma once

#include <QtCore/QObject>

class FactGroup;

// The RTK base station. So far only what the start-up and the QML global use: no receiver connects yet.
class GPSRtk : public QObject
{
    Q_OBJECT

public:
    explicit GPSRtk(QObject *parent = nullptr);

    /// Registers the receiver structures as metatypes.
    static void registerMetaTypes();

    /// The base station's facts.
    FactGroup *gpsRtkFactGroup() const { return _gpsRtkFactGroup; }

    /// True while the base station's connection runs.
    bool connected() const { return _connected; }
    /// Starts the base station on the serial port at location (a board name as receiver type).
    void connectGPS(const QString &location, const QString &receiverType);
    void disconnectGPS();

private:
    FactGroup *_gpsRtkFactGroup = nullptr;
    bool _connected = false;
};
