/*
 * Answers the parameter store's questions by asking the vehicle anew at each call, and carries its
 * messages, commands and file downloads to the vehicle. Only the vehicle pointer is kept, so there
 * is no cached state to refresh. Messages and the questions about the link's kind go through the
 * primary link of that moment. Where the link manager, the link or the file transfer client is
 * absent, the methods report false instead of failing, and the caller has to look at that result.
 */
#include "VehicleParameterLink.h"

#include "CompInfoParam.h"
#include "ComponentInformationManager.h"
#include "FTPManager.h"
#include "FirmwarePlugin.h"
#include "LinkConfiguration.h"
#include "MAVLinkProtocol.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(VehicleParameterLinkLog, "zvt.vehicle.vehicleparameterlink")

VehicleParameterLink::VehicleParameterLink(Vehicle *vehicle)
    : _vehicle(vehicle)
{
}

VehicleParameterLink::~VehicleParameterLink() = default;

int VehicleParameterLink::vehicleId() const { return _vehicle->id(); }
int VehicleParameterLink::defaultComponentId() const { return _vehicle->defaultComponentId(); }
int VehicleParameterLink::ownComponentId() const { return _vehicle->compId(); }
int VehicleParameterLink::firmwareType() const { return _vehicle->firmwareType(); }
// The version numbers are read through on each call, so a version the vehicle learns later shows
// up without any notification here.
int VehicleParameterLink::firmwareMajorVersion() const { return _vehicle->firmwareMajorVersion(); }
int VehicleParameterLink::firmwareMinorVersion() const { return _vehicle->firmwareMinorVersion(); }
int VehicleParameterLink::firmwarePatchVersion() const { return _vehicle->firmwarePatchVersion(); }
QString VehicleParameterLink::firmwareTypeString() const { return _vehicle->firmwareTypeString(); }
QString VehicleParameterLink::firmwareVersionTypeString() const { return _vehicle->firmwareVersionTypeString(); }
QString VehicleParameterLink::vehicleTypeString() const { return _vehicle->vehicleTypeString(); }
QString VehicleParameterLink::gitHash() const { return _vehicle->gitHash(); }
bool VehicleParameterLink::isOfflineEditingVehicle() const { return _vehicle->isOfflineEditingVehicle(); }

QString VehicleParameterLink::offlineParameterFile() const
{
    FirmwarePlugin *plugin = _vehicle->firmwarePlugin();
    // Without a firmware plug-in the file name is empty, which callers must take as having no
    // file.
    return plugin ? plugin->offlineEditingParameterFile(_vehicle) : QString();
}

void VehicleParameterLink::setOfflineEditingDefaultComponentId(int componentId)
{
    // The vehicle itself refuses this with a warning unless it is an offline editing vehicle.
    _vehicle->setOfflineEditingDefaultComponentId(componentId);
}

bool VehicleParameterLink::hasPrimaryLink() const
{
    return _vehicle->vehicleLinkManager() && _vehicle->vehicleLinkManager()->primaryLink();
}

bool VehicleParameterLink::primaryLinkIsHighLatency() const
{
    if (!_vehicle->vehicleLinkManager()) {
        return false;
    }
    // The shared pointer keeps the link alive until the method returns, even if the manager
    // changes its primary link meanwhile.
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    return link && link->linkConfiguration() && link->linkConfiguration()->isHighLatency();
}

bool VehicleParameterLink::primaryLinkIsLogReplay() const
{
    if (!_vehicle->vehicleLinkManager()) {
        return false;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    return link && link->isLogReplay();
}

bool VehicleParameterLink::sendMessage(const PackFunction &pack)
{
    if (!_vehicle->vehicleLinkManager()) {
        return false;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    // The pack function is not called at all without a link, since it needs the channel of a real
    // one.
    if (!link) {
        return false;
    }
    mavlink_message_t message;
    // The message is packed for the channel of the same link that sends it below, because MAVLink
    // keeps its sequence numbers and protocol version per channel. The ids are the ground
    // station's own, as the sender.
    pack(uint8_t(MAVLinkProtocol::getSystemId()), uint8_t(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
         &message);
    return _vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}

void VehicleParameterLink::sendCommand(int componentId, int command, bool asInt, float param1, float param2,
                                       float param3, float param4, double param5, double param6, float param7)
{
    // The integer form takes param5 and param6 as double. The other form narrows them to float,
    // whose steps near 47 degrees are about 0.000004 degrees, or roughly 0.4 m of latitude, so
    // positions that need more precision should use asInt.
    if (asInt) {
        _vehicle->sendMavCommandInt(componentId, MAV_CMD(command), MAV_FRAME_GLOBAL, true, param1, param2, param3,
                                    param4, param5, param6, param7);
    } else {
        _vehicle->sendMavCommand(componentId, MAV_CMD(command), true, param1, param2, param3, param4, float(param5),
                                 float(param6), param7);
    }
}

FactMetaData *VehicleParameterLink::parameterMetaData(int componentId, const QString &name,
                                                      FactMetaData::ValueType_t type)
{
    ComponentInformationManager *manager = _vehicle->compInfoManager();
    // Null when the vehicle has no component information manager, so the caller must check the
    // result.
    return manager ? manager->compInfoParam(uint8_t(componentId))->factMetaDataForName(name, type) : nullptr;
}

void VehicleParameterLink::parametersReadyPreChecks()
{
    // The set-up plug-in belongs to a later layer: reached through its slot.
    QObject *plugin = _vehicle->autopilotPlugin();
    // The direct connection runs the slot before this call returns, so its work is done when the
    // store goes on. invokeMethod() gives false when no slot of that name can be called, which is
    // why renaming the slot shows up only as this warning at run time.
    if (plugin && !QMetaObject::invokeMethod(plugin, "parametersReadyPreChecks", Qt::DirectConnection)) {
        qCWarning(VehicleParameterLinkLog) << "The set-up plug-in has no parametersReadyPreChecks:" << plugin;
    }
}

bool VehicleParameterLink::fileTransferAvailable() const
{
    // Tells only that a client exists. It may still be busy, in which case downloadFile() returns
    // false.
    return _vehicle->ftpManager() != nullptr;
}

bool VehicleParameterLink::downloadFile(uint8_t fromComponentId, const QString &remotePath, const QString &localDir,
                                        const QString &fileName, QObject *context, const ProgressFunction &progress,
                                        const CompleteFunction &complete)
{
    FTPManager *ftp = _vehicle->ftpManager();
    if (!ftp) {
        return false;
    }
    // Both connections end with the first completion; the context ends them earlier when it goes.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    // Connected before the download starts, so that a signal sent from within download() is not
    // missed. The list is shared because the completion handler has to cut its own connection,
    // whose handle exists only after connect() has returned.
    connections->append(QObject::connect(ftp, &FTPManager::commandProgress, context, progress));
    connections->append(QObject::connect(ftp, &FTPManager::downloadComplete, context,
                                         [connections, complete](const QString &file, const QString &errorMsg) {
                                             // The local copy does not depend on the handler's
                                             // closure, whose connection is cut in the next lines.
                                             const CompleteFunction done = complete;
                                             for (const QMetaObject::Connection &connection : *connections) {
                                                 QObject::disconnect(connection);
                                             }
                                             // Called last, after both connections are gone, so
                                             // that a new download started from the callback does
                                             // not report to this one's handlers.
                                             done(file, errorMsg);
                                         }));
    if (!ftp->download(fromComponentId, remotePath, localDir, fileName, false /* checksize */)) {
        // The handlers must go here as well, or the end of a transfer already running would be
        // reported to this caller as its own.
        for (const QMetaObject::Connection &connection : *connections) {
            QObject::disconnect(connection);
        }
        qCDebug(VehicleParameterLinkLog) << "File transfer busy, not started:" << remotePath;
        return false;
    }
    return true;
}
