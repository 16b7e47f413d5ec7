#pragma once

#include <QtCore/QObject>

class GPSRtk;

// The RTK base-station support. So far only what the QML global uses.
class GPSManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager with its base station, created on first use; deleted with the application object.
    static GPSManager *instance();

    GPSRtk *gpsRtk() const { return _gpsRtk; }

private:
    GPSManager();

    GPSRtk *_gpsRtk = nullptr;
};
