#pragma once

#include "MAVLinkLib.h"
#include "ZvtMAVLink.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class MissionCommandList;
class MissionCommandUIInfo;
class Vehicle;

// The mission-command catalogue: every MavCmdInfo file the firmware plug-ins name, merged per firmware and
// vehicle class on first use (base file, vehicle-class file, autopilot file, autopilot vehicle-class file).
class MissionCommandTree : public QObject
{
    Q_OBJECT

public:
    /// The one catalogue, created on first use; deleted with the application object.
    static MissionCommandTree *instance();
    ~MissionCommandTree() override;

    /// The vehicle's description of the command; null when its catalogue lacks it. vtolModeClass only matters
    /// for a VTOL vehicle (0 for none).
    MissionCommandUIInfo *getUIInfo(Vehicle *vehicle, ZvtMAVLink::VehicleClass_t vtolModeClass, MAV_CMD command);
    Q_INVOKABLE QStringList categoriesForVehicle(Vehicle *vehicle);
    Q_INVOKABLE QVariantList getCommandsForCategory(Vehicle *vehicle, const QString &category,
                                                   bool showFlyThroughCommands);

    /// Names from the base list; "MAV_CMD(<number>)" for a command it does not know.
    QString rawName(MAV_CMD command) const;
    QString friendlyName(MAV_CMD command) const;
    bool isLandCommand(MAV_CMD command) const;
    bool isTakeoffCommand(MAV_CMD command) const;
    QList<int> knownCommandIds() const;

    /// The list of one file, or null (for tests and the plan editor).
    MissionCommandList *staticList(ZvtMAVLink::FirmwareClass_t firmwareClass,
                                   ZvtMAVLink::VehicleClass_t vehicleClass) const;

private:
    MissionCommandTree();

    using CommandMap = QMap<int, MissionCommandUIInfo *>;

    MissionCommandList *_baseList() const;
    void _resolve(Vehicle *vehicle, ZvtMAVLink::VehicleClass_t vtolModeClass, ZvtMAVLink::FirmwareClass_t &firmwareClass,
                  ZvtMAVLink::VehicleClass_t &vehicleClass) const;
    void _buildVehicleCatalogue(Vehicle *vehicle, ZvtMAVLink::VehicleClass_t vtolModeClass);
    void _mergeList(CommandMap &catalogue, const MissionCommandList *list);

    QString _allCommandsCategory;
    QMap<int, QMap<int, MissionCommandList *>> _staticCommandTree;
    QMap<int, QMap<int, CommandMap>> _vehicleCatalogues;
    QMap<int, QMap<int, QStringList>> _vehicleCategories;
    QList<MissionCommandUIInfo *> _catalogueEntries;
};
