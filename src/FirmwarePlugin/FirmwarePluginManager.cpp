/*
 * Finds the plug-in for a vehicle's firmware by searching the registered factories in their order.
 * Vehicle-class queries and plug-in requests share that search, and a request that no factory
 * satisfies ends at one generic plug-in, made on demand and reused. The list of firmware classes
 * is gathered when first asked for and then kept, so a factory that registers later does not
 * appear in it.
 */
#include "FirmwarePluginManager.h"

#include "APMFirmwarePluginFactory.h"
#include "FirmwarePlugin.h"
#include "FirmwarePluginFactory.h"
#include "FirmwarePluginFactoryRegister.h"
#include "PX4FirmwarePluginFactory.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(FirmwarePluginManagerLog, "zvt.firmwareplugin.firmwarepluginmanager")

namespace {

// The factories of the built-in firmware, constructed before main in this order, so the register lists the
// ArduPilot factory first. They live in this file so that every program with the manager has them.
APMFirmwarePluginFactory s_apmFirmwarePluginFactory;
PX4FirmwarePluginFactory s_px4FirmwarePluginFactory;

} // namespace

// The application object owns the manager, so it must exist before the first instance() call.
FirmwarePluginManager::FirmwarePluginManager()
    : QObject(QCoreApplication::instance())
{
}

FirmwarePluginManager *FirmwarePluginManager::instance()
{
    static QMutex mutex;
    static QPointer<FirmwarePluginManager> s_instance;
    // A null s_instance cannot tell "not made yet" from "already deleted"; this flag can.
    static bool s_created = false;
    QMutexLocker locker(&mutex);
    // Made once: after the application object took it down there is none.
    if (!s_created) {
        s_created = true;
        s_instance = new FirmwarePluginManager();
    }
    return s_instance;
}

QList<ZvtMAVLink::FirmwareClass_t> FirmwarePluginManager::supportedFirmwareClasses()
{
    if (_supportedFirmwareClasses.isEmpty()) {
        if (FirmwarePluginFactoryRegister *factoryRegister = FirmwarePluginFactoryRegister::instance()) {
            for (const FirmwarePluginFactory *factory : factoryRegister->pluginFactories()) {
                _supportedFirmwareClasses.append(factory->supportedFirmwareClasses());
            }
        }
        // Appended even without a register, so the list is never empty once gathered and isEmpty()
        // can serve as the "not gathered yet" test.
        _supportedFirmwareClasses.append(ZvtMAVLink::FirmwareClassGeneric);
    }
    return _supportedFirmwareClasses;
}

QList<ZvtMAVLink::VehicleClass_t> FirmwarePluginManager::supportedVehicleClasses(ZvtMAVLink::FirmwareClass_t firmwareClass)
{
    if (const FirmwarePluginFactory *factory = _findPluginFactory(firmwareClass)) {
        return factory->supportedVehicleClasses();
    }
    // Reached for the generic class only when no factory claims it.
    if (firmwareClass == ZvtMAVLink::FirmwareClassGeneric) {
        QList<ZvtMAVLink::VehicleClass_t> classes = ZvtMAVLink::allVehicleClasses();
        (void)classes.removeAll(ZvtMAVLink::VehicleClassGeneric);
        return classes;
    }
    qCWarning(FirmwarePluginManagerLog) << "Request for unknown firmware plugin factory" << int(firmwareClass);
    return {};
}

FirmwarePlugin *FirmwarePluginManager::firmwarePluginForAutopilot(MAV_AUTOPILOT autopilotType, MAV_TYPE vehicleType)
{
    // Only the first factory that claims the autopilot is asked.
    if (FirmwarePluginFactory *factory = _findPluginFactory(autopilotType)) {
        // A factory that declines with nullptr sends the vehicle to the generic plug-in, even when
        // a later factory lists the same autopilot.
        if (FirmwarePlugin *plugin = factory->pluginForAutopilot(autopilotType, vehicleType)) {
            return plugin;
        }
    }
    if (!_genericFirmwarePlugin) {
        _genericFirmwarePlugin = new FirmwarePlugin(this);
    }
    return _genericFirmwarePlugin;
}

FirmwarePluginFactory *FirmwarePluginManager::_findPluginFactory(ZvtMAVLink::FirmwareClass_t firmwareClass)
{
    FirmwarePluginFactoryRegister *factoryRegister = FirmwarePluginFactoryRegister::instance();
    if (!factoryRegister) {
        return nullptr;
    }
    for (FirmwarePluginFactory *factory : factoryRegister->pluginFactories()) {
        // The first match wins, so registration order decides between factories that serve the
        // same class.
        if (factory->supportedFirmwareClasses().contains(firmwareClass)) {
            return factory;
        }
    }
    return nullptr;
}
