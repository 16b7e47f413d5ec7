#include "QGeoServiceProviderFactoryZvt.h"

#include "QGeoTiledMappingManagerEngineZvt.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtNetwork/QNetworkAccessManager>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(QGeoServiceProviderFactoryZvtLog, "zvt.qtlocationplugin.qgeoserviceproviderfactoryzvt")

namespace {

// The plug-in instance, made and registered before main; it lives as long as the process and is destroyed at its
// exit, after the registry that points to it.
const bool s_registered = [] {
    static QGeoServiceProviderFactoryZvt factory;
    return ZvtGeoServiceProviderFactory::registerFactory(QGeoServiceProviderFactoryZvt::pluginMetadata(), &factory);
}();

} // namespace

QGeoServiceProviderFactoryZvt::QGeoServiceProviderFactoryZvt(QObject *parent)
    : QObject(parent)
{
    qCDebug(QGeoServiceProviderFactoryZvtLog) << Q_FUNC_INFO << this;
}

QGeoServiceProviderFactoryZvt::~QGeoServiceProviderFactoryZvt()
{
    qCDebug(QGeoServiceProviderFactoryZvtLog) << Q_FUNC_INFO << this;
}

QJsonObject QGeoServiceProviderFactoryZvt::pluginMetadata()
{
    return QJsonObject{
        {QStringLiteral("Keys"), QJsonArray{QLatin1String(pluginKey)}},
        {QStringLiteral("Provider"), QLatin1String(providerName)},
        {QStringLiteral("Version"), 101},
        {QStringLiteral("Experimental"), false},
        {QStringLiteral("Features"), QJsonArray{QStringLiteral("OnlineMappingFeature"),
                                                QStringLiteral("OfflineMappingFeature")}},
    };
}

QString QGeoServiceProviderFactoryZvt::ensureRegistered()
{
    return s_registered ? QLatin1String(providerName) : QString();
}

QObject *QGeoServiceProviderFactoryZvt::createGeocodingManagerEngine(const QVariantMap &, Error *error,
                                                                     QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, tr("Geocoding Not Supported"));
    return nullptr;
}

ZvtGeoTiledMappingManagerEngine *QGeoServiceProviderFactoryZvt::createMappingManagerEngine(
    const QVariantMap &parameters, Error *error, QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NoError, QString());
    QNetworkAccessManager *networkManager = _engine ? _engine->networkAccessManager() : nullptr;
    return new QGeoTiledMappingManagerEngineZvt(parameters, error, errorString, networkManager);
}

QObject *QGeoServiceProviderFactoryZvt::createRoutingManagerEngine(const QVariantMap &, Error *error,
                                                                   QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, tr("Routing Not Supported"));
    return nullptr;
}

QObject *QGeoServiceProviderFactoryZvt::createPlaceManagerEngine(const QVariantMap &, Error *error,
                                                                 QString *errorString) const
{
    setError(error, errorString, ZvtGeoServiceProvider::NotSupportedError, tr("Place Not Supported"));
    return nullptr;
}

void QGeoServiceProviderFactoryZvt::setQmlEngine(QQmlEngine *engine)
{
    _engine = engine;
}
