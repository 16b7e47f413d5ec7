/*
 * Ties a factory's place in the process-wide register to its lifetime: construction adds it,
 * destruction takes it out.
 */
#include "FirmwarePluginFactory.h"

#include "FirmwarePluginFactoryRegister.h"

FirmwarePluginFactory::FirmwarePluginFactory()
    : QObject(nullptr)
{
    if (FirmwarePluginFactoryRegister *factoryRegister = FirmwarePluginFactoryRegister::instance()) {
        factoryRegister->registerPluginFactory(this);
    }
}

FirmwarePluginFactory::~FirmwarePluginFactory()
{
    // A factory that outlives the register gets nullptr here and has no list to leave.
    if (FirmwarePluginFactoryRegister *factoryRegister = FirmwarePluginFactoryRegister::instance()) {
        factoryRegister->unregisterPluginFactory(this);
    }
}

QList<ZvtMAVLink::VehicleClass_t> FirmwarePluginFactory::supportedVehicleClasses() const
{
    return ZvtMAVLink::allVehicleClasses();
}
