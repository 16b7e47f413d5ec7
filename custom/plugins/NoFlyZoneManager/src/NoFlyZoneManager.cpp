#include "NoFlyZoneManager.h"

#include "LinkInterface.h"

NoFlyZoneManager *NoFlyZoneManager::_instance = nullptr;

NoFlyZoneManager::NoFlyZoneManager(QObject *parent)
    : QObject(parent)
{
    _instance = this;
    LinkInterface::setDisconnectHook([](LinkInterface *link) {
        if (NoFlyZoneManager *manager = NoFlyZoneManager::instance()) {
            manager->vehicleDisconnect(link);
        }
    });
}

NoFlyZoneManager::~NoFlyZoneManager()
{
    if (_instance == this) {
        _instance = nullptr;
        LinkInterface::setDisconnectHook(nullptr);
    }
}

void NoFlyZoneManager::vehicleDisconnect(LinkInterface *link)
{
    Q_UNUSED(link)
}
