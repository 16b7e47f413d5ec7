#include "FirmwarePluginFactoryRegister.h"

#include <atomic>

namespace {

std::atomic<bool> s_registerDestroyed{false};

} // namespace

// Holds the register as a function-local static: made on first use, destroyed at exit.
struct FirmwarePluginFactoryRegisterHolder
{
    FirmwarePluginFactoryRegister factoryRegister;
};

FirmwarePluginFactoryRegister::~FirmwarePluginFactoryRegister()
{
    s_registerDestroyed = true;
}

FirmwarePluginFactoryRegister *FirmwarePluginFactoryRegister::instance()
{
    if (s_registerDestroyed) {
        return nullptr;
    }
    static FirmwarePluginFactoryRegisterHolder s_holder;
    return &s_holder.factoryRegister;
}
