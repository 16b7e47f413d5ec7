#include "ZvtVehicleHooks.h"

ZvtVehicleHooks::~ZvtVehicleHooks()
{
    unregister(this);
}

bool ZvtVehicleHooks::filterVehicleMessage(Vehicle * /*vehicle*/, LinkInterface * /*link*/, mavlink_message_t & /*message*/)
{
    return true;
}

bool ZvtVehicleHooks::multiVehicleEnabled()
{
    return true;
}

bool ZvtVehicleHooks::checkFirmwareVersion()
{
    return true;
}

void ZvtVehicleHooks::showSystemIdConflictDialog()
{
}

void ZvtVehicleHooks::showCriticalVehicleMessage(const QString & /*message*/)
{
}

QString ZvtVehicleHooks::mavCommandName(int command)
{
    return QStringLiteral("MAV_CMD(%1)").arg(command);
}

QObject *ZvtVehicleHooks::createPlanManager(Vehicle * /*vehicle*/, int /*planType*/)
{
    return nullptr;
}

void ZvtVehicleHooks::removeVehicleTempPlansInSync(Vehicle * /*vehicle*/)
{
}

void ZvtVehicleHooks::adsbVehicleMessageReceived(const mavlink_message_t & /*message*/)
{
}
