/*
 * Turns a provider name into engines made on demand. The constructor just checks that a factory is
 * registered; each manager getter then goes through _engine, which looks the factory up, hands it
 * the QML engine and stores the result and its error in that service's slot. A slot asks its
 * factory once, so later calls return the stored engine or null.
 */
#include "ZvtGeoServiceProvider.h"

#include "ZvtGeoServiceProviderFactory.h"
#include "ZvtGeoTiledMappingManagerEngine.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(ZvtGeoServiceProviderLog, "zvt.maps.zvtgeoserviceprovider")

ZvtGeoServiceProvider::ZvtGeoServiceProvider(const QString &providerName, const QVariantMap &parameters,
                                             QQmlEngine *qmlEngine, QObject *parent)
    : QObject(parent)
    , _providerName(providerName)
    , _parameters(parameters)
    , _qmlEngine(qmlEngine)
{
    if (!ZvtGeoServiceProviderFactory::factory(providerName)) {
        _error = NotSupportedError;
        _errorString = tr("The geo service provider \"%1\" is not registered.").arg(providerName);
        qCWarning(ZvtGeoServiceProviderLog) << _errorString;
    }
}

ZvtGeoServiceProvider::~ZvtGeoServiceProvider()
{
    // A slot whose engine was already destroyed elsewhere holds null, and deleting null does
    // nothing.
    for (EngineSlot *slot : {&_mapping, &_geocoding, &_routing, &_places}) {
        delete slot->engine.data();
    }
}

template<typename Create>
QObject *ZvtGeoServiceProvider::_engine(EngineSlot &slot, Create create)
{
    if (slot.asked) {
        return slot.engine;
    }
    // Set before the attempt, so a failure is remembered too: asking again returns null without
    // another try.
    slot.asked = true;
    ZvtGeoServiceProviderFactory *factory = ZvtGeoServiceProviderFactory::factory(_providerName);
    if (!factory) {
        // Carries the constructor's not-registered error into the slot, so that mappingError() and
        // its siblings report it as well.
        slot.error = _error;
        slot.errorString = _errorString;
        return nullptr;
    }
    factory->setQmlEngine(_qmlEngine);
    slot.engine = create(factory, &slot.error, &slot.errorString);
    // Just a failure is copied to the provider; an engine made without error leaves an earlier
    // error in place.
    if (slot.error != NoError) {
        _error = slot.error;
        _errorString = slot.errorString;
    }
    return slot.engine;
}

ZvtGeoTiledMappingManagerEngine *ZvtGeoServiceProvider::mappingManager()
{
    // The downcast holds because the _mapping slot is filled from createMappingManagerEngine
    // alone.
    return static_cast<ZvtGeoTiledMappingManagerEngine *>(
        _engine(_mapping, [this](ZvtGeoServiceProviderFactory *factory, Error *error, QString *text) -> QObject * {
            return factory->createMappingManagerEngine(_parameters, error, text);
        }));
}

QObject *ZvtGeoServiceProvider::geocodingManager()
{
    return _engine(_geocoding, [this](ZvtGeoServiceProviderFactory *factory, Error *error, QString *text) {
        return factory->createGeocodingManagerEngine(_parameters, error, text);
    });
}

QObject *ZvtGeoServiceProvider::routingManager()
{
    return _engine(_routing, [this](ZvtGeoServiceProviderFactory *factory, Error *error, QString *text) {
        return factory->createRoutingManagerEngine(_parameters, error, text);
    });
}

QObject *ZvtGeoServiceProvider::placeManager()
{
    return _engine(_places, [this](ZvtGeoServiceProviderFactory *factory, Error *error, QString *text) {
        return factory->createPlaceManagerEngine(_parameters, error, text);
    });
}

QStringList ZvtGeoServiceProvider::availableServiceProviders()
{
    return ZvtGeoServiceProviderFactory::providerNames();
}
