#pragma once

#include <QtCore/QObject>

// The ADS-B traffic around the station. So far only the instance the QML global hands out.
class ADSBVehicleManager : public QObject
{
    Q_OBJECT

public:
    /// The one instance, created on first use; deleted with the application object.
    static ADSBVehicleManager *instance();

private:
    ADSBVehicleManager();
};
