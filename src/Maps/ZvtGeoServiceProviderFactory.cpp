/*
 * Keeps the process-wide list of geo-service plug-ins and supplies the fallback for services a
 * plug-in lacks. registerFactory adds an entry under its provider name, and the lookups search or
 * walk the same list under the same mutex. ZvtGeoServiceProvider finds its plug-in here and calls
 * the create methods, whose base versions answer NotSupportedError and null.
 */
#include "ZvtGeoServiceProviderFactory.h"

#include "ZvtGeoTiledMappingManagerEngine.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QMutex>

ZVT_LOGGING_CATEGORY(ZvtGeoServiceProviderFactoryLog, "zvt.maps.zvtgeoserviceproviderfactory")

namespace {

// Filled by file-scope registrations before main; a function-local static so its order does not matter.
QList<ZvtGeoServiceProviderFactory::Registration> &registrations()
{
    static QList<ZvtGeoServiceProviderFactory::Registration> list;
    return list;
}

// Function-local for the same reason as the list: a registration may lock it before this file's
// own globals are constructed.
QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QString providerOf(const QJsonObject &metadata)
{
    // A missing or non-string value gives an empty name, which registerFactory refuses.
    return metadata.value(QLatin1String("Provider")).toString();
}

} // namespace

ZvtGeoServiceProviderFactory::~ZvtGeoServiceProviderFactory() = default;

QObject *ZvtGeoServiceProviderFactory::createGeocodingManagerEngine(const QVariantMap &, Error *error,
                                                                    QString *errorString) const
{
    // A plug-in overrides just the services it has; this answer ends up as the geocoding slot's
    // error in ZvtGeoServiceProvider.
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, QString());
    return nullptr;
}

ZvtGeoTiledMappingManagerEngine *ZvtGeoServiceProviderFactory::createMappingManagerEngine(const QVariantMap &,
                                                                                          Error *error,
                                                                                          QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, QString());
    return nullptr;
}

QObject *ZvtGeoServiceProviderFactory::createRoutingManagerEngine(const QVariantMap &, Error *error,
                                                                  QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, QString());
    return nullptr;
}

QObject *ZvtGeoServiceProviderFactory::createPlaceManagerEngine(const QVariantMap &, Error *error,
                                                                QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, QString());
    return nullptr;
}

// ZvtGeoServiceProvider calls this before each engine it asks for, possibly with null; a plug-in
// that needs the QML engine overrides it.
void ZvtGeoServiceProviderFactory::setQmlEngine(QQmlEngine *)
{
}

bool ZvtGeoServiceProviderFactory::registerFactory(const QJsonObject &metadata, ZvtGeoServiceProviderFactory *factory)
{
    const QString name = providerOf(metadata);
    // Held from the search to the append, so two threads cannot both register one name. The mutex
    // is not recursive, so calling another registry function from here would deadlock.
    QMutexLocker locker(&registryMutex());
    if (!factory || name.isEmpty()) {
        return false;
    }
    for (const Registration &registration : registrations()) {
        if (providerOf(registration.metadata) == name) {
            return false;
        }
    }
    // The list stores the bare pointer and never deletes the factory.
    registrations().append(Registration{metadata, factory});
    return true;
}

ZvtGeoServiceProviderFactory *ZvtGeoServiceProviderFactory::factory(const QString &providerName)
{
    QMutexLocker locker(&registryMutex());
    for (const Registration &registration : registrations()) {
        if (providerOf(registration.metadata) == providerName) {
            // The caller uses the pointer after the lock is released, which works because
            // registered factories live as long as the process.
            return registration.factory;
        }
    }
    return nullptr;
}

QJsonObject ZvtGeoServiceProviderFactory::metadata(const QString &providerName)
{
    QMutexLocker locker(&registryMutex());
    for (const Registration &registration : registrations()) {
        if (providerOf(registration.metadata) == providerName) {
            return registration.metadata;
        }
    }
    return {};
}

QStringList ZvtGeoServiceProviderFactory::providerNames()
{
    QMutexLocker locker(&registryMutex());
    QStringList names;
    for (const Registration &registration : registrations()) {
        names << providerOf(registration.metadata);
    }
    return names;
}

void ZvtGeoServiceProviderFactory::setError(Error *error, QString *errorString, Error value, const QString &text)
{
    if (error) {
        *error = value;
    }
    if (errorString) {
        *errorString = text;
    }
}
