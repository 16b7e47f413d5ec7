/*
 * Ties the link manager's port signals to the one base station: a found port starts it, a lost one
 * stops it, and each time the resulting connected() state is reported back.
 */
#include "GPSManager.h"

#include "Fact.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "LinkManager.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>

ZVT_LOGGING_CATEGORY(GPSManagerLog, "zvt.gps.gpsmanager")

GPSManager::GPSManager()
    : QObject(QCoreApplication::instance())
    , _gpsRtk(new GPSRtk(this))
{
    // The link manager's auto-connect finds RTK receivers on serial ports; the base station runs on them.
    LinkManager *linkManager = LinkManager::instance();
    (void)connect(linkManager, &LinkManager::rtkGpsPortFound, this,
                  [this, linkManager](const QString &location, const QString &boardName, const QString &portName) {
                      // connected() is read last, so the link manager hears what connectGPS() led
                      // to.
                      _gpsRtk->connectGPS(location, boardName);
                      _gpsRtk->statusFactGroup()->portName()->setRawValue(portName.trimmed());
                      linkManager->setRtkGpsConnected(_gpsRtk->connected());
                  });
    (void)connect(linkManager, &LinkManager::rtkGpsPortLost, this, [this, linkManager]() {
        _gpsRtk->disconnectGPS();
        linkManager->setRtkGpsConnected(_gpsRtk->connected());
    });
}

GPSManager *GPSManager::instance()
{
    static QMutex mutex;
    static QPointer<GPSManager> s_instance;
    QMutexLocker locker(&mutex);
    // The QPointer turns null when the application object deletes the manager, so a later call
    // never returns a dangling pointer; the mutex keeps two first callers from each creating one.
    if (!s_instance) {
        s_instance = new GPSManager();
    }
    return s_instance;
}
