#include "FirmwarePluginManager.h"

#include "APMFirmwarePlugin.h"
#include "FirmwarePlugin.h"
#include "PX4FirmwarePlugin.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(FirmwarePluginManagerLog, "zvt.firmwareplugin.firmwarepluginmanager")

namespace {

constexpr int kGenericFirmwareClass = 0;
// Fixed wing, multi-rotor, airship, rover or boat, submarine, VTOL.
const QList<int> kNonGenericVehicleClasses = {1, 2, 7, 10, 12, 20};

} // namespace

FirmwarePluginManager::FirmwarePluginManager()
    : QObject(QCoreApplication::instance())
{
}

FirmwarePluginManager *FirmwarePluginManager::instance()
{
    static QMutex mutex;
    static QPointer<FirmwarePluginManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new FirmwarePluginManager();
    }
    return s_instance;
}

QList<int> FirmwarePluginManager::supportedFirmwareClasses()
{
    if (_supportedFirmwareClasses.isEmpty()) {
        _supportedFirmwareClasses.append(kGenericFirmwareClass);
    }
    return _supportedFirmwareClasses;
}

QList<int> FirmwarePluginManager::supportedVehicleClasses(int firmwareClass)
{
    if (firmwareClass == kGenericFirmwareClass) {
        return kNonGenericVehicleClasses;
    }
    qCWarning(FirmwarePluginManagerLog) << "Request for unsupported firmware class" << firmwareClass;
    return {};
}

FirmwarePlugin *FirmwarePluginManager::firmwarePluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType)
{
    Q_UNUSED(vehicleType)
    // The PX4 and ArduPilot plug-ins are built in until their factories register themselves.
    if (autopilotType == MAV_AUTOPILOT_PX4) {
        if (!_px4FirmwarePlugin) {
            _px4FirmwarePlugin = new PX4FirmwarePlugin(this);
        }
        return _px4FirmwarePlugin;
    }
    if (autopilotType == MAV_AUTOPILOT_ARDUPILOTMEGA) {
        if (!_apmFirmwarePlugin) {
            _apmFirmwarePlugin = new APMFirmwarePlugin(this);
        }
        return _apmFirmwarePlugin;
    }
    if (!_genericFirmwarePlugin) {
        _genericFirmwarePlugin = new FirmwarePlugin(this);
    }
    return _genericFirmwarePlugin;
}
