#include "MAVLinkLogManager.h"

MAVLinkLogManager::MAVLinkLogManager(Vehicle * /*vehicle*/, QObject *parent)
    : QObject(parent)
{
}

MAVLinkLogManager::~MAVLinkLogManager() = default;
