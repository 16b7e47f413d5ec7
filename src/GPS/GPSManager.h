#pragma once

#include <QtCore/QObject>

class GPSRtk;

// The RTK base-station support: owns the one base station and starts it on the ports the link manager finds.
class GPSManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager with its base station, created on first use; deleted with the application object.
    static GPSManager *instance();

    GPSRtk *rtkSession() const { return _gpsRtk; }

private:
    GPSManager();

    GPSRtk *_gpsRtk = nullptr;
};
