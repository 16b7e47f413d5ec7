#include "FTPManager.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(FTPManagerLog, "Vehicle.FTPManager")

FTPManager::FTPManager(Vehicle *vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
{
}

FTPManager::~FTPManager() = default;

void FTPManager::_mavlinkMessageReceived(const mavlink_message_t & /*message*/)
{
}
