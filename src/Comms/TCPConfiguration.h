#pragma once

#include "LinkConfiguration.h"

#include <QtCore/QString>

// A TCP client link to a server: host and port (default 5760). The host is an IPv4/IPv6 address or a host
// name; a name is resolved by the link's socket on its own thread, never on the GUI thread.
class TCPConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(quint16 port READ port WRITE setPort NOTIFY portChanged)
    /// Why the last host text was refused, for the settings page; empty once a host is taken.
    Q_PROPERTY(QString hostError READ hostError NOTIFY hostErrorChanged)

public:
    explicit TCPConfiguration(const QString &name);
    explicit TCPConfiguration(const TCPConfiguration *copy);
    ~TCPConfiguration() override;

    static constexpr quint16 defaultPort = 5760;

    QString host() const { return _host; }
    /// Takes an address (stored in its canonical text) or a host name; other text is refused with a warning
    /// and hostError, and leaves the host as it was. Returns whether the text was taken.
    bool setHost(const QString &host);
    QString hostError() const { return _hostError; }
    quint16 port() const { return _port; }
    void setPort(quint16 port);

    /// An address or a syntactically valid host name.
    static bool isValidHostText(const QString &host);

    void copyFrom(const LinkConfiguration *source) override;
    LinkType type() const override { return TypeTcp; }
    void loadSettings(QSettings &settings, const QString &root) override;
    void saveSettings(QSettings &settings, const QString &root) const override;
    QString settingsURL() const override { return QStringLiteral("TcpSettings.qml"); }
    QString settingsTitle() const override;

signals:
    void hostChanged();
    void portChanged();
    void hostErrorChanged();

private:
    void _setHostError(const QString &error);

    QString _host;
    QString _hostError;
    quint16 _port = defaultPort;
};
