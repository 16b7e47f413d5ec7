#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

// Picks the firmware plug-in of a vehicle. So far only the class lists the QML global reads: no factory is
// registered yet, so only the generic class is supported.
class FirmwarePluginManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager, created on first use; deleted with the application object.
    static FirmwarePluginManager *instance();

    /// The firmware classes of every registered factory, in register order, then the generic class 0.
    QList<int> supportedFirmwareClasses();
    /// The vehicle classes of a firmware class: for the generic class every class but generic; else empty.
    QList<int> supportedVehicleClasses(int firmwareClass);

private:
    FirmwarePluginManager();

    QList<int> _supportedFirmwareClasses;
};
