#pragma once

#include "PluginsBase.h"

#include "WiFiConnectorInterface.h"

#include <QtCore/QPointer>
#include <QtCore/QString>


// Joins the station's computer to a Wi-Fi network, leaves it and reports the network joined, through the
// platform's connector (NetworkManager here), made on first use.
class WiFiManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit WiFiManager(QObject *parent = nullptr);
    ~WiFiManager() override;

    QString pluginName() const override { return QStringLiteral("WiFiManager"); }
    QString displayName() const override { return QStringLiteral("WiFi管理插件"); }
    QString description() const override { return QStringLiteral("这是一个WiFi管理件"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    Q_INVOKABLE bool connectToWiFi(const QString &ssid, const QString &password);
    Q_INVOKABLE bool disconnectWifi();
    Q_INVOKABLE QString getCurrentSSID();
    void setCurrentSSID(const QString &ssid);

    /// The connector, made on first use; null until then.
    WiFiConnectorInterface *connector() const { return _connector; }
    /// The manager that exists, or null.
    static WiFiManager *instance() { return _instance; }

signals:
    void currentSSIDChanged();

private:
    WiFiConnectorInterface *_ensureConnector();

    static WiFiManager *_instance;
    QPointer<WiFiConnectorInterface> _connector;
    QString _currentSSID;
    bool _ssidNotQueried = true;
};
