#include "ADSBVehicleManager.h"

#include "MAVLinkLib.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(ADSBVehicleManagerLog, "zvt.adsb.adsbvehiclemanager")

ADSBVehicleManager::ADSBVehicleManager()
    : QObject(QCoreApplication::instance())
{
}

ADSBVehicleManager *ADSBVehicleManager::instance()
{
    static QMutex mutex;
    static QPointer<ADSBVehicleManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new ADSBVehicleManager();
    }
    return s_instance;
}

void ADSBVehicleManager::mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_ADSB_VEHICLE) {
        return;
    }
    qCDebug(ADSBVehicleManagerLog) << "ADSB_VEHICLE from" << message.sysid << "- no traffic list yet";
}
