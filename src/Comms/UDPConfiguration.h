#pragma once

#include "LinkConfiguration.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

#include <memory>

// One UDP peer: address and port.
struct UDPClient
{
    UDPClient(const QHostAddress &address_, quint16 port_) : address(address_), port(port_) {}

    bool operator==(const UDPClient &other) const { return address == other.address && port == other.port; }

    QHostAddress address;
    quint16 port = 0;
};

using SharedUDPClientPtr = std::shared_ptr<UDPClient>;

// A UDP link: the local port to bind (0: the system picks one) and the configured target hosts. The link
// listens first; senders of valid MAVLink become peers by themselves.
class UDPConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(quint16 localPort READ localPort WRITE setLocalPort NOTIFY localPortChanged)
    Q_PROPERTY(QStringList hostList READ hostList NOTIFY hostListChanged)
    /// Why the last host text was refused (bad format, or a name that does not resolve), for the settings page;
    /// empty again when the next host text is given.
    Q_PROPERTY(QString hostError READ hostError NOTIFY hostErrorChanged)

public:
    explicit UDPConfiguration(const QString &name);
    explicit UDPConfiguration(const UDPConfiguration *copy);
    ~UDPConfiguration() override;

    quint16 localPort() const { return _localPort; }
    void setLocalPort(quint16 port);

    QStringList hostList() const { return _hostList; }
    QString hostError() const { return _hostError; }

    /// "host" (the local port) or "host:port". A host name is resolved in the background and added when the
    /// answer comes; a name that does not resolve is refused with a warning and hostError.
    Q_INVOKABLE void addHost(const QString &host);
    Q_INVOKABLE void addHost(const QString &host, quint16 port);
    Q_INVOKABLE void removeHost(const QString &host);
    Q_INVOKABLE void removeHost(const QString &host, quint16 port);

    /// A copy of the targets; safe from the link's thread.
    QList<SharedUDPClientPtr> targetHosts() const;

    void setAutoConnect(bool autoConnect) override;
    void copyFrom(const LinkConfiguration *source) override;
    LinkType type() const override { return TypeUdp; }
    void loadSettings(QSettings &settings, const QString &root) override;
    void saveSettings(QSettings &settings, const QString &root) const override;
    QString settingsURL() const override { return QStringLiteral("UdpSettings.qml"); }
    QString settingsTitle() const override;

signals:
    void localPortChanged();
    void hostListChanged();
    /// A host name could not be resolved: nothing was added or removed.
    void hostResolveFailed(const QString &host, quint16 port);
    void hostErrorChanged();

private:
    /// Splits "host[:port]"; false, after "Invalid host format:" and hostError, for any other shape.
    bool _splitHost(const QString &hostText, QString &host, quint16 &port);
    /// Runs action with the IPv4 address of host: at once for an address, later for a name.
    void _resolve(const QString &host, quint16 port, void (UDPConfiguration::*action)(const QHostAddress &, quint16));
    void _addAddress(const QHostAddress &address, quint16 port);
    void _removeAddress(const QHostAddress &address, quint16 port);
    void _updateHostList();
    void _setHostError(const QString &error);
    /// Refuses host: the warning, hostError and hostResolveFailed.
    void _resolveFailed(const QString &host, quint16 port);

    quint16 _localPort = 0;
    mutable QMutex _targetMutex;
    QList<SharedUDPClientPtr> _targetHosts;
    QStringList _hostList;
    QString _hostError;
};
