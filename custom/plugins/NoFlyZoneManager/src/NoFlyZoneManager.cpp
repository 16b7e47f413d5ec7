#include "NoFlyZoneManager.h"

NoFlyZoneManager *NoFlyZoneManager::_instance = nullptr;

NoFlyZoneManager::NoFlyZoneManager(QObject *parent)
    : QObject(parent)
{
    _instance = this;
}

NoFlyZoneManager::~NoFlyZoneManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

void NoFlyZoneManager::vehicleDisconnect(LinkInterface *link)
{
    Q_UNUSED(link)
}
