#pragma once

#include "ZvtGeoServiceProvider.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QQmlEngine;
class ZvtGeoTiledMappingManagerEngine;

// A geo-service plug-in linked into the program: it makes the engines of its services. Plug-ins register
// themselves with their metadata ("Keys", "Provider", "Version", "Experimental", "Features") in the in-process
// registry before main runs; a provider is looked up by its "Provider" name. Engine kinds a plug-in does not offer
// return nullptr and set the error.
class ZvtGeoServiceProviderFactory
{
public:
    using Error = ZvtGeoServiceProvider::Error;

    virtual ~ZvtGeoServiceProviderFactory();

    virtual QObject *createGeocodingManagerEngine(const QVariantMap &parameters, Error *error,
                                                  QString *errorString) const;
    /// A new engine without a parent; the caller owns it.
    virtual ZvtGeoTiledMappingManagerEngine *createMappingManagerEngine(const QVariantMap &parameters, Error *error,
                                                                        QString *errorString) const;
    virtual QObject *createRoutingManagerEngine(const QVariantMap &parameters, Error *error,
                                                QString *errorString) const;
    virtual QObject *createPlaceManagerEngine(const QVariantMap &parameters, Error *error,
                                              QString *errorString) const;
    virtual void setQmlEngine(QQmlEngine *engine);

    struct Registration
    {
        QJsonObject metadata;
        ZvtGeoServiceProviderFactory *factory = nullptr;
    };

    /// Registers a factory that lives for the whole process; a second one with the same provider name is refused.
    static bool registerFactory(const QJsonObject &metadata, ZvtGeoServiceProviderFactory *factory);
    /// The factory registered under the provider name, nullptr when none.
    static ZvtGeoServiceProviderFactory *factory(const QString &providerName);
    /// The metadata registered under the provider name, empty when none.
    static QJsonObject metadata(const QString &providerName);
    /// Every registered provider name, in registration order.
    static QStringList providerNames();

protected:
    /// Sets each out-parameter that is given.
    static void setError(Error *error, QString *errorString, Error value, const QString &text);
};
