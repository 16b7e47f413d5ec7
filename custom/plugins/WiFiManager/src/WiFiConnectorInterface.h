#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// What joins the computer to a Wi-Fi network (WPA2 personal), leaves it and names the network joined.
class WiFiConnectorInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    explicit WiFiConnectorInterface(QObject *parent = nullptr) : QObject(parent) {}

    QString lastError() const { return _lastError; }

public slots:
    virtual bool connectToWiFi(const QString &ssid, const QString &password) = 0;
    virtual bool disconnectWiFi() = 0;
    virtual QString currentSSID() = 0;

signals:
    void connectionSuccess();
    void connectionFailed(const QString &error);
    void lastErrorChanged();
    /// The system reports another joined network (empty when none).
    void currentSSIDNotified(const QString &ssid);

protected:
    void setLastError(const QString &error)
    {
        if (_lastError != error) {
            _lastError = error;
            emit lastErrorChanged();
        }
    }
    /// At the start of each connect and disconnect, without a signal.
    void clearLastError() { _lastError.clear(); }

private:
    QString _lastError;
};
