#pragma once

#include <QtCore/QObject>

class QIODevice;

// The ground station's own position. So far only what the start-up calls: no position source runs yet.
class ZvtPositionManager : public QObject
{
    Q_OBJECT

public:
    /// The one instance, created on first use; deleted with the application object.
    static ZvtPositionManager *instance();
    static void registerQmlTypes();
    /// Starts the position sources.
    void init();

    /// Makes device (owned by the caller) the current NMEA position source.
    void setNmeaSourceDevice(QIODevice *device);
    /// Switches to a position source by type (1: the platform's own).
    void _setPositionSource(int sourceType);

private:
    ZvtPositionManager();
};
