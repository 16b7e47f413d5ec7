#pragma once

#include "ZvtGeoServiceProviderFactory.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

// The station's own geo-service plug-in "Zavolta" (key "zvt-maps"): mapping only. Registered before main, no
// plug-in file.
class QGeoServiceProviderFactoryZvt : public QObject, public ZvtGeoServiceProviderFactory
{
    Q_OBJECT

public:
    explicit QGeoServiceProviderFactoryZvt(QObject *parent = nullptr);
    ~QGeoServiceProviderFactoryZvt() override;

    QObject *createGeocodingManagerEngine(const QVariantMap &parameters, Error *error,
                                          QString *errorString) const override;
    ZvtGeoTiledMappingManagerEngine *createMappingManagerEngine(const QVariantMap &parameters, Error *error,
                                                                QString *errorString) const override;
    QObject *createRoutingManagerEngine(const QVariantMap &parameters, Error *error,
                                        QString *errorString) const override;
    QObject *createPlaceManagerEngine(const QVariantMap &parameters, Error *error,
                                      QString *errorString) const override;
    void setQmlEngine(QQmlEngine *engine) override;

    /// The plug-in's metadata as registered.
    static QJsonObject pluginMetadata();
    /// Makes sure the registration is linked into the program; returns the provider name.
    static QString ensureRegistered();

    static constexpr const char *providerName = "Zavolta";
    static constexpr const char *pluginKey = "zvt-maps";

private:
    QPointer<QQmlEngine> _engine;
};
