/*
 * Keeps, for each kind of hook, a table from an integer key to the functions registered under it,
 * and answers a query from the first entry whose owner still lives. Registration goes through
 * add() and lookup through first() or answering(), so the public methods differ mainly in table,
 * key and signature. Destroying an owner silences its entries without any call to unregister. The
 * tables are shared by the whole program and carry no lock, so registrations and queries must not
 * overlap across threads.
 */
#include "MrvPluginHooks.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <utility>

namespace {

// An entry kept while its owner lives.
template<typename Function>
struct Owned
{
    QPointer<QObject> owner;
    Function function;
    // An entry added with a null owner or an empty function never answers.
    bool live() const { return !owner.isNull() && function; }
};

// The entries of each key, oldest first: the first whose owner lives answers (a second instance of a plug-in,
// as tests make, answers once the first is gone).
template<typename Function>
using Slots = QMap<int, QList<Owned<Function>>>;

template<typename Function>
void add(Slots<Function> &table, int key, QObject *owner, Function function)
{
    QList<Owned<Function>> &entries = table[key];
    // Dead entries are dropped here, when their key is registered again; until then lookups pass
    // over them.
    entries.removeIf([](const Owned<Function> &entry) { return entry.owner.isNull(); });
    entries.append({owner, std::move(function)});
}

template<typename Function>
Function first(const QList<Owned<Function>> &entries)
{
    for (const Owned<Function> &entry : entries) {
        if (entry.live()) {
            return entry.function;
        }
    }
    // An empty function means that nobody answers, so callers test the result before calling it.
    return Function();
}

// Each key's answering function, in the keys' order.
template<typename Function>
QList<Function> answering(const Slots<Function> &table)
{
    // QMap iterates in ascending key order, so a gate of order 10 is asked before one of order 20
    // whichever was registered first.
    QList<Function> functions;
    for (const QList<Owned<Function>> &entries : table) {
        if (Function function = first(entries)) {
            functions.append(function);
        }
    }
    return functions;
}

// Keys for the tables that are not sorted by an order or a component kind. The two reboot handlers
// share the notices table and stay apart by these keys.
enum Single { RemoteSettings, RebootRequired, CanRemoteIdMonitor, Rebooting };

struct Tables
{
    Slots<MrvPluginHooks::ActionGate> gates;
    Slots<MrvPluginHooks::ComponentMaker> components;
    Slots<MrvPluginHooks::RemoteSettingsMaker> remoteSettings;
    Slots<MrvPluginHooks::PageMaker> pages;
    Slots<MrvPluginHooks::VehicleNotice> notices;
    Slots<MrvPluginHooks::VehicleObject> monitors;
};

Tables &tables()
{
    // Built on the first call, so a registration made while other static objects are still being
    // constructed finds the tables ready.
    static Tables t;
    return t;
}

} // namespace

void MrvPluginHooks::addActionGate(QObject *owner, int order, ActionGate gate)
{
    add(tables().gates, order, owner, std::move(gate));
}

bool MrvPluginHooks::hasActionGate(int order)
{
    // value() gives an empty list for an unknown key and, unlike operator[], does not insert one,
    // so asking leaves the table unchanged.
    return bool(first(tables().gates.value(order)));
}

bool MrvPluginHooks::isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action)
{
    // A copy: a gate may serve events while it asks, and a plug-in may go meanwhile.
    const QList<ActionGate> gates = answering(tables().gates);
    for (const ActionGate &gate : gates) {
        if (!gate(vehicle, action)) {
            return false;
        }
    }
    // Also reached when no gate is live: without gates, actions are allowed.
    return true;
}

void MrvPluginHooks::setComponentMaker(QObject *owner, ZvtSetupHooks::EditionComponent kind, ComponentMaker maker)
{
    add(tables().components, int(kind), owner, std::move(maker));
}

VehicleComponent *MrvPluginHooks::createComponent(ZvtSetupHooks::EditionComponent kind, Vehicle *vehicle,
                                                  AutoPilotPlugin *autopilot, QObject *parent)
{
    // The maker is a copy, so it stays callable even if the tables change while it runs.
    const ComponentMaker maker = first(tables().components.value(int(kind)));
    return maker ? maker(vehicle, autopilot, parent) : nullptr;
}

void MrvPluginHooks::setRemoteSettingsMaker(QObject *owner, RemoteSettingsMaker maker)
{
    add(tables().remoteSettings, RemoteSettings, owner, std::move(maker));
}

VehicleRemoteSettings *MrvPluginHooks::createRemoteSettings(Vehicle *vehicle, QObject *parent)
{
    const RemoteSettingsMaker maker = first(tables().remoteSettings.value(RemoteSettings));
    return maker ? maker(vehicle, parent) : nullptr;
}

void MrvPluginHooks::addSettingsPage(QObject *owner, int order, PageMaker maker)
{
    add(tables().pages, order, owner, std::move(maker));
}

QList<QmlComponentInfo *> MrvPluginHooks::createSettingsPages(QObject *parent)
{
    QList<QmlComponentInfo *> pages;
    for (const PageMaker &maker : answering(tables().pages)) {
        // A maker may return nullptr to offer no page; the result then has no gap for it.
        if (QmlComponentInfo *page = maker(parent)) {
            pages.append(page);
        }
    }
    return pages;
}

void MrvPluginHooks::setRebootingHandler(QObject *owner, VehicleNotice handler)
{
    add(tables().notices, Rebooting, owner, std::move(handler));
}

void MrvPluginHooks::vehicleRebooting(Vehicle *vehicle)
{
    if (const VehicleNotice handler = first(tables().notices.value(Rebooting))) {
        handler(vehicle, QString());
    }
}

void MrvPluginHooks::setRebootRequiredHandler(QObject *owner, VehicleNotice handler)
{
    add(tables().notices, RebootRequired, owner, std::move(handler));
}

void MrvPluginHooks::vehicleRebootRequired(Vehicle *vehicle, const QString &text)
{
    if (const VehicleNotice handler = first(tables().notices.value(RebootRequired))) {
        handler(vehicle, text);
    }
}

void MrvPluginHooks::setCanRemoteIDMonitor(QObject *owner, VehicleObject monitor)
{
    add(tables().monitors, CanRemoteIdMonitor, owner, std::move(monitor));
}

QObject *MrvPluginHooks::canRemoteIDMonitor(Vehicle *vehicle)
{
    const VehicleObject monitor = first(tables().monitors.value(CanRemoteIdMonitor));
    return monitor ? monitor(vehicle) : nullptr;
}
