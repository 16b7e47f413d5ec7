#pragma once

#include <atomic>

// One process-wide registration of an interface that a higher layer implements (the application object,
// the core plug-in): the lower layer asks instance(), the higher one registers itself at construction.
// Without a registration the interface's own defaults answer.
template <typename Interface>
class ZvtRegisteredInstance
{
public:
    /// The registered implementation, or the interface's defaults. Never null.
    static Interface *instance()
    {
        if (Interface *registered = _slot().load(std::memory_order_acquire)) {
            return registered;
        }
        static Interface s_defaults;
        return &s_defaults;
    }
    /// Registers an implementation (not owned); nullptr goes back to the defaults.
    static void setInstance(Interface *implementation) { _slot().store(implementation, std::memory_order_release); }
    /// Forgets the implementation if it is still the registered one (for its destructor).
    static void unregister(Interface *implementation) { (void)_slot().compare_exchange_strong(implementation, nullptr); }

private:
    static std::atomic<Interface *> &_slot()
    {
        static std::atomic<Interface *> s_slot{nullptr};
        return s_slot;
    }
};
