#include "NoFlyZoneManager.h"

#include "LinkInterface.h"

NoFlyZoneManager *NoFlyZoneManager::_instance = nullptr;

NoFlyZoneManager::NoFlyZoneManager(QObject *parent)
    : PluginsBase(parent)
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

bool NoFlyZoneManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                        const QString &)
{
    return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("NoFlyZone"));
}
