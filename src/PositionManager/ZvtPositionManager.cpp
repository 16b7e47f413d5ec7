#include "ZvtPositionManager.h"

#include "LinkManager.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(ZvtPositionManagerLog, "zvt.positionmanager.positionmanager")

ZvtPositionManager::ZvtPositionManager()
    : QObject(QCoreApplication::instance())
{
}

ZvtPositionManager *ZvtPositionManager::instance()
{
    static QMutex mutex;
    static QPointer<ZvtPositionManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new ZvtPositionManager();
    }
    return s_instance;
}

void ZvtPositionManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<ZvtPositionManager>("Zavolta", 1, 0, "ZvtPositionManager", QStringLiteral("Reference only"));
}

void ZvtPositionManager::init()
{
    qCDebug(ZvtPositionManagerLog) << "No position source yet";
    // The link manager's auto-connect finds the NMEA device; switching the NMEA port off goes back to the
    // internal source.
    LinkManager *linkManager = LinkManager::instance();
    (void)connect(linkManager, &LinkManager::nmeaSourceDeviceChanged, this, &ZvtPositionManager::setNmeaSourceDevice);
    (void)connect(linkManager, &LinkManager::nmeaPortDisabled, this, [this]() { _setPositionSource(1); });
}

void ZvtPositionManager::setNmeaSourceDevice(QIODevice *device)
{
    qCDebug(ZvtPositionManagerLog) << "NMEA source device" << device;
}

void ZvtPositionManager::_setPositionSource(int sourceType)
{
    qCDebug(ZvtPositionManagerLog) << "Position source" << sourceType;
}
