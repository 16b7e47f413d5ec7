#pragma once

#include "ZvtSetupHooks.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QmlComponentInfo;
class QObject;
class Vehicle;
class VehicleGatedAction;

// What the edition's base asks of its plug-ins, answered by what each plug-in registers when it is made: the
// gates before a command leaves, the set-up pages, the vehicles' remote settings, the settings pages, the reboot
// notices and the CAN remote-ID monitor. Each entry belongs to an owner and goes with it; a plug-in that is not
// built registers nothing, and the base then goes without. One entry answers for each gate, page and kind.
class MrvPluginHooks
{
public:
    /// The order the gates are asked in, and the settings pages' order.
    enum GateOrder { ZoneGate = 10, RegistrationGate = 20 };
    enum PageOrder { LimitPage = 10, UomPage = 20, SimulatorPage = 30, ForwardingPage = 40, AboutPage = 50 };

    using ActionGate = std::function<bool(Vehicle *, const VehicleGatedAction &)>;
    using ComponentMaker = std::function<VehicleComponent *(Vehicle *, AutoPilotPlugin *, QObject *)>;
    using RemoteSettingsMaker = std::function<VehicleRemoteSettings *(Vehicle *, QObject *)>;
    using PageMaker = std::function<QmlComponentInfo *(QObject *parent)>;
    using VehicleNotice = std::function<void(Vehicle *, const QString &)>;
    using VehicleObject = std::function<QObject *(Vehicle *)>;

    static void addActionGate(QObject *owner, int order, ActionGate gate);
    /// True while a plug-in answers the gate of that order.
    static bool hasActionGate(int order);
    /// True when every gate, asked in order, allows the action; the first refusal ends it.
    static bool isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action);

    static void setComponentMaker(QObject *owner, ZvtSetupHooks::EditionComponent kind, ComponentMaker maker);
    /// The page of that kind from the plug-in that makes it; nullptr when none does.
    static VehicleComponent *createComponent(ZvtSetupHooks::EditionComponent kind, Vehicle *vehicle,
                                             AutoPilotPlugin *autopilot, QObject *parent);

    static void setRemoteSettingsMaker(QObject *owner, RemoteSettingsMaker maker);
    static VehicleRemoteSettings *createRemoteSettings(Vehicle *vehicle, QObject *parent);

    static void addSettingsPage(QObject *owner, int order, PageMaker maker);
    /// The registered settings pages in their order, made with the parent given.
    static QList<QmlComponentInfo *> createSettingsPages(QObject *parent);

    /// Told when the station is about to reboot a vehicle (text empty), or when a vehicle needs a reboot (text
    /// says why).
    static void setRebootingHandler(QObject *owner, VehicleNotice handler);
    static void vehicleRebooting(Vehicle *vehicle);
    static void setRebootRequiredHandler(QObject *owner, VehicleNotice handler);
    static void vehicleRebootRequired(Vehicle *vehicle, const QString &text);

    static void setCanRemoteIDMonitor(QObject *owner, VehicleObject monitor);
    static QObject *canRemoteIDMonitor(Vehicle *vehicle);
};
