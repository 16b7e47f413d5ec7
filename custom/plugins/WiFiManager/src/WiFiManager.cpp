/*
 * Passes join, leave and name requests to a connector made on first use, and caches the joined
 * network's name. The connector is asked for the name only in the first getCurrentSSID; after that
 * its currentSSIDNotified signal keeps the cache current through setCurrentSSID.
 */
#include "WiFiManager.h"

#include "NMWiFiConnector.h"
#include "WiFiConnectorInterface.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(WiFiManagerLog, "gcs.plugins.WiFiManager")

WiFiManager *WiFiManager::_instance = nullptr;

WiFiManager::WiFiManager(QObject *parent)
    : PluginsBase(parent)
{
    _instance = this;
    logEnabledState(WiFiManagerLog(), pluginName());
}

WiFiManager::~WiFiManager()
{
    // A manager made later replaces _instance, so an older one must not clear it when destroyed.
    if (_instance == this) {
        _instance = nullptr;
    }
}

bool WiFiManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                   const QString &)
{
    // The type name passed in is ignored; QML sees "WiFiManager" whatever the caller asks for.
    return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("WiFiManager"));
}

WiFiConnectorInterface *WiFiManager::_ensureConnector()
{
    if (!_connector) {
        _connector = new Mrv::NMWiFiConnector(this);
        (void)connect(_connector.data(), &WiFiConnectorInterface::currentSSIDNotified, this,
                      &WiFiManager::setCurrentSSID);
    }
    return _connector;
}

bool WiFiManager::connectToWiFi(const QString &ssid, const QString &password)
{
    WiFiConnectorInterface *connector = _ensureConnector();
    return connector && connector->connectToWiFi(ssid, password);
}

bool WiFiManager::disconnectWifi()
{
    WiFiConnectorInterface *connector = _ensureConnector();
    return connector && connector->disconnectWiFi();
}

QString WiFiManager::getCurrentSSID()
{
    WiFiConnectorInterface *connector = _ensureConnector();
    if (!connector) {
        return _currentSSID;
    }
    if (_ssidNotQueried) {
        // Cleared before the query, so an empty or failed answer is not asked for again.
        _ssidNotQueried = false;
        setCurrentSSID(connector->currentSSID());
    }
    return _currentSSID;
}

void WiFiManager::setCurrentSSID(const QString &ssid)
{
    if (_currentSSID != ssid) {
        _currentSSID = ssid;
        emit currentSSIDChanged();
    }
}
