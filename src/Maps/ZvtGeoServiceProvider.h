#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QQmlEngine;
class ZvtGeoTiledMappingManagerEngine;

// One geo-service provider chosen by name from the registered plug-ins, with the engines it made. An unknown name
// leaves every engine null and sets the error. The engines are made on first use and owned by the provider.
class ZvtGeoServiceProvider : public QObject
{
    Q_OBJECT

public:
    enum Error {
        NoError = 0,
        NotSupportedError,
        UnknownParameterError,
        MissingRequiredParameterError,
        ConnectionError,
        LoaderError
    };
    Q_ENUM(Error)

    explicit ZvtGeoServiceProvider(const QString &providerName, const QVariantMap &parameters = {},
                                   QQmlEngine *qmlEngine = nullptr, QObject *parent = nullptr);
    ~ZvtGeoServiceProvider() override;

    QString providerName() const { return _providerName; }
    /// The error of finding the plug-in, else of the last engine asked for.
    Error error() const { return _error; }
    QString errorString() const { return _errorString; }

    ZvtGeoTiledMappingManagerEngine *mappingManager();
    QObject *geocodingManager();
    QObject *routingManager();
    QObject *placeManager();

    Error mappingError() const { return _mapping.error; }
    QString mappingErrorString() const { return _mapping.errorString; }
    Error geocodingError() const { return _geocoding.error; }
    QString geocodingErrorString() const { return _geocoding.errorString; }
    Error routingError() const { return _routing.error; }
    QString routingErrorString() const { return _routing.errorString; }
    Error placesError() const { return _places.error; }
    QString placesErrorString() const { return _places.errorString; }

    static QStringList availableServiceProviders();

private:
    struct EngineSlot
    {
        bool asked = false;
        QPointer<QObject> engine;
        Error error = NoError;
        QString errorString;
    };

    template<typename Create>
    QObject *_engine(EngineSlot &slot, Create create);

    const QString _providerName;
    const QVariantMap _parameters;
    QPointer<QQmlEngine> _qmlEngine;
    Error _error = NoError;
    QString _errorString;
    EngineSlot _mapping;
    EngineSlot _geocoding;
    EngineSlot _routing;
    EngineSlot _places;
};
