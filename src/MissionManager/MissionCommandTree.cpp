#include "MissionCommandTree.h"

#include "FirmwarePlugin.h"
#include "FirmwarePluginManager.h"
#include "MissionCommandList.h"
#include "MissionCommandUIInfo.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(MissionCommandsLog, "MissionCommandsLog")

namespace {
QMutex s_instanceMutex;
MissionCommandTree *s_instance = nullptr;
} // namespace

MissionCommandTree *MissionCommandTree::instance()
{
    QMutexLocker locker(&s_instanceMutex);
    if (!s_instance) {
        s_instance = new MissionCommandTree();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            (void)QObject::connect(app, &QObject::destroyed, []() {
                QMutexLocker teardownLocker(&s_instanceMutex);
                delete s_instance;
                s_instance = nullptr;
            });
        }
    }
    return s_instance;
}

MissionCommandTree::MissionCommandTree()
    : QObject(nullptr)
{
    (void)qmlRegisterUncreatableType<MissionCommandTree>("Zavolta", 1, 0, "MissionCommandTree",
                                                        QStringLiteral("Reference only"));
    qRegisterMetaType<MissionCommandUIInfo *>("MissionCommandUIInfo*");
    _allCommandsCategory = tr("All commands");

    FirmwarePluginManager *pluginManager = FirmwarePluginManager::instance();
    for (const ZvtMAVLink::FirmwareClass_t firmwareClass : pluginManager->supportedFirmwareClasses()) {
        FirmwarePlugin *plugin = pluginManager->firmwarePluginForAutopilot(firmwareClass, MAV_TYPE_QUADROTOR);
        if (!plugin) {
            continue;
        }
        for (const ZvtMAVLink::VehicleClass_t vehicleClass : ZvtMAVLink::allVehicleClasses()) {
            const QString overrideFile = plugin->missionCommandOverrides(vehicleClass);
            if (overrideFile.isEmpty()) {
                continue;
            }
            const bool baseList = firmwareClass == ZvtMAVLink::FirmwareClassGeneric &&
                                  vehicleClass == ZvtMAVLink::VehicleClassGeneric;
            _staticCommandTree[firmwareClass][vehicleClass] = new MissionCommandList(overrideFile, baseList, this);
        }
    }
}

MissionCommandTree::~MissionCommandTree()
{
    qDeleteAll(_catalogueEntries);
}

MissionCommandList *MissionCommandTree::staticList(ZvtMAVLink::FirmwareClass_t firmwareClass,
                                                   ZvtMAVLink::VehicleClass_t vehicleClass) const
{
    return _staticCommandTree.value(firmwareClass).value(vehicleClass, nullptr);
}

MissionCommandList *MissionCommandTree::_baseList() const
{
    return staticList(ZvtMAVLink::FirmwareClassGeneric, ZvtMAVLink::VehicleClassGeneric);
}

void MissionCommandTree::_resolve(Vehicle *vehicle, ZvtMAVLink::VehicleClass_t vtolModeClass,
                                  ZvtMAVLink::FirmwareClass_t &firmwareClass,
                                  ZvtMAVLink::VehicleClass_t &vehicleClass) const
{
    firmwareClass = ZvtMAVLink::firmwareClass(static_cast<MAV_AUTOPILOT>(vehicle->firmwareType()));
    vehicleClass = ZvtMAVLink::vehicleClass(static_cast<MAV_TYPE>(vehicle->vehicleType()));
    if (vehicleClass == ZvtMAVLink::VehicleClassVTOL && vtolModeClass != ZvtMAVLink::VehicleClassGeneric) {
        vehicleClass = vtolModeClass;
    }
}

void MissionCommandTree::_mergeList(CommandMap &catalogue, const MissionCommandList *list)
{
    for (const int id : list->commandIds()) {
        const MissionCommandUIInfo *entry = list->infoForCommand(id);
        if (MissionCommandUIInfo *merged = catalogue.value(id, nullptr)) {
            merged->_applyOverride(entry);
        } else {
            auto *copy = new MissionCommandUIInfo(*entry, nullptr);
            _catalogueEntries.append(copy);
            catalogue[id] = copy;
        }
    }
}

void MissionCommandTree::_buildVehicleCatalogue(Vehicle *vehicle, ZvtMAVLink::VehicleClass_t vtolModeClass)
{
    ZvtMAVLink::FirmwareClass_t firmwareClass;
    ZvtMAVLink::VehicleClass_t vehicleClass;
    _resolve(vehicle, vtolModeClass, firmwareClass, vehicleClass);
    if (_vehicleCatalogues.value(firmwareClass).contains(vehicleClass)) {
        return;
    }

    CommandMap &catalogue = _vehicleCatalogues[firmwareClass][vehicleClass];
    const auto merge = [&](ZvtMAVLink::FirmwareClass_t f, ZvtMAVLink::VehicleClass_t v) {
        if (const MissionCommandList *list = staticList(f, v)) {
            _mergeList(catalogue, list);
        }
    };
    merge(ZvtMAVLink::FirmwareClassGeneric, ZvtMAVLink::VehicleClassGeneric);
    if (vehicleClass != ZvtMAVLink::VehicleClassGeneric) {
        merge(ZvtMAVLink::FirmwareClassGeneric, vehicleClass);
    }
    if (firmwareClass != ZvtMAVLink::FirmwareClassGeneric) {
        merge(firmwareClass, ZvtMAVLink::VehicleClassGeneric);
        if (vehicleClass != ZvtMAVLink::VehicleClassGeneric) {
            merge(firmwareClass, vehicleClass);
        }
    }

    QStringList &categories = _vehicleCategories[firmwareClass][vehicleClass];
    const QList<MAV_CMD> supported = vehicle->firmwarePlugin()->supportedMissionCommands(vehicleClass);
    for (auto it = catalogue.constBegin(); it != catalogue.constEnd(); ++it) {
        if (supported.contains(static_cast<MAV_CMD>(it.key())) && !categories.contains(it.value()->category())) {
            categories.append(it.value()->category());
        }
    }
    categories.append(_allCommandsCategory);
}

MissionCommandUIInfo *MissionCommandTree::getUIInfo(Vehicle *vehicle, ZvtMAVLink::VehicleClass_t vtolModeClass,
                                                    MAV_CMD command)
{
    _buildVehicleCatalogue(vehicle, vtolModeClass);
    ZvtMAVLink::FirmwareClass_t firmwareClass;
    ZvtMAVLink::VehicleClass_t vehicleClass;
    _resolve(vehicle, vtolModeClass, firmwareClass, vehicleClass);
    return _vehicleCatalogues.value(firmwareClass).value(vehicleClass).value(command, nullptr);
}

QStringList MissionCommandTree::categoriesForVehicle(Vehicle *vehicle)
{
    _buildVehicleCatalogue(vehicle, ZvtMAVLink::VehicleClassGeneric);
    ZvtMAVLink::FirmwareClass_t firmwareClass;
    ZvtMAVLink::VehicleClass_t vehicleClass;
    _resolve(vehicle, ZvtMAVLink::VehicleClassGeneric, firmwareClass, vehicleClass);
    return _vehicleCategories.value(firmwareClass).value(vehicleClass);
}

QVariantList MissionCommandTree::getCommandsForCategory(Vehicle *vehicle, const QString &category,
                                                        bool showFlyThroughCommands)
{
    _buildVehicleCatalogue(vehicle, ZvtMAVLink::VehicleClassGeneric);
    ZvtMAVLink::FirmwareClass_t firmwareClass;
    ZvtMAVLink::VehicleClass_t vehicleClass;
    _resolve(vehicle, ZvtMAVLink::VehicleClassGeneric, firmwareClass, vehicleClass);

    QList<MAV_CMD> supported;
    if (FirmwarePlugin *plugin = FirmwarePluginManager::instance()->firmwarePluginForAutopilot(
            static_cast<MAV_AUTOPILOT>(firmwareClass), static_cast<MAV_TYPE>(vehicleClass))) {
        supported = plugin->supportedMissionCommands(vehicleClass);
    }
    QVariantList result;
    const CommandMap catalogue = _vehicleCatalogues.value(firmwareClass).value(vehicleClass);
    for (auto it = catalogue.constBegin(); it != catalogue.constEnd(); ++it) {
        if (!supported.isEmpty() && !supported.contains(static_cast<MAV_CMD>(it.key()))) {
            continue;
        }
        MissionCommandUIInfo *info = it.value();
        const bool inCategory = info->category() == category || category == _allCommandsCategory;
        const bool shown = showFlyThroughCommands || !info->specifiesCoordinate() || info->isStandaloneCoordinate();
        if (inCategory && shown) {
            result.append(QVariant::fromValue(info));
        }
    }
    return result;
}

QString MissionCommandTree::rawName(MAV_CMD command) const
{
    const MissionCommandList *base = _baseList();
    const MissionCommandUIInfo *info = base ? base->infoForCommand(command) : nullptr;
    return info ? info->rawName() : QStringLiteral("MAV_CMD(%1)").arg(int(command));
}

QString MissionCommandTree::friendlyName(MAV_CMD command) const
{
    const MissionCommandList *base = _baseList();
    const MissionCommandUIInfo *info = base ? base->infoForCommand(command) : nullptr;
    return info ? info->friendlyName() : QStringLiteral("MAV_CMD(%1)").arg(int(command));
}

bool MissionCommandTree::isLandCommand(MAV_CMD command) const
{
    const MissionCommandList *base = _baseList();
    const MissionCommandUIInfo *info = base ? base->infoForCommand(command) : nullptr;
    return info && info->isLandCommand();
}

bool MissionCommandTree::isTakeoffCommand(MAV_CMD command) const
{
    const MissionCommandList *base = _baseList();
    const MissionCommandUIInfo *info = base ? base->infoForCommand(command) : nullptr;
    return info && info->isTakeoffCommand();
}

QList<int> MissionCommandTree::knownCommandIds() const
{
    const MissionCommandList *base = _baseList();
    return base ? base->commandIds() : QList<int>();
}
