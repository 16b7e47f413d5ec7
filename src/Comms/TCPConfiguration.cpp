/*
 * Keeps the host and port of a TCP link, checks host text before it is stored, and reads and
 * writes both in a settings group. Copying from another configuration and loading go through
 * setHost() and setPort(), so they follow the same checks and signal just real changes. A refused
 * host leaves its reason in _hostError until a later setHost() succeeds.
 */
#include "TCPConfiguration.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtNetwork/QHostAddress>

ZVT_LOGGING_CATEGORY(TCPConfigurationLog, "zvt.comms.tcpconfiguration")

TCPConfiguration::TCPConfiguration(const QString &name)
    : LinkConfiguration(name)
{
}

TCPConfiguration::TCPConfiguration(const TCPConfiguration *copy)
    : LinkConfiguration(copy)
    , _host(copy->host())
    , _port(copy->port())
{
}

TCPConfiguration::~TCPConfiguration() = default;

bool TCPConfiguration::isValidHostText(const QString &host)
{
    // Addresses are tried first because the pattern below has no colon and would refuse an IPv6
    // text such as "::1".
    if (QHostAddress(host).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol) {
        return true;
    }
    // The lookahead limits the whole name to 253 characters; each label has 1 to 63, with no
    // hyphen at either end, and one closing dot is allowed. Static, so the pattern is built once.
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return hostName.match(host).hasMatch();
}

bool TCPConfiguration::setHost(const QString &host)
{
    // Empty or blank text is accepted: it clears the host and returns true.
    const QString trimmed = host.trimmed();
    QString value;
    if (!trimmed.isEmpty()) {
        if (!isValidHostText(trimmed)) {
            qCWarning(TCPConfigurationLog) << "Invalid host:" << host;
            _setHostError(tr("Invalid host: %1").arg(host));
            return false;
        }
        const QHostAddress address(trimmed);
        // Canonical text makes two spellings of one address compare equal: "0:0:0:0:0:0:0:1" is
        // stored as "::1".
        value = address.isNull() ? trimmed : address.toString();
    }
    _setHostError(QString());
    if (value != _host) {
        _host = value;
        emit hostChanged();
    }
    return true;
}

void TCPConfiguration::_setHostError(const QString &error)
{
    if (error != _hostError) {
        _hostError = error;
        emit hostErrorChanged();
    }
}

void TCPConfiguration::setPort(quint16 port)
{
    if (port != _port) {
        _port = port;
        emit portChanged();
    }
}

void TCPConfiguration::copyFrom(const LinkConfiguration *source)
{
    LinkConfiguration::copyFrom(source);
    const auto *tcpSource = qobject_cast<const TCPConfiguration *>(source);
    Q_ASSERT(tcpSource);
    if (tcpSource) {
        (void)setHost(tcpSource->host());
        setPort(tcpSource->port());
    }
}

void TCPConfiguration::loadSettings(QSettings &settings, const QString &root)
{
    settings.beginGroup(root);
    (void)setHost(settings.value(QStringLiteral("host"), host()).toString());
    // A missing key falls back to the current value, which then counts as no change.
    setPort(static_cast<quint16>(settings.value(QStringLiteral("port"), port()).toUInt()));
    settings.endGroup();
}

void TCPConfiguration::saveSettings(QSettings &settings, const QString &root) const
{
    settings.beginGroup(root);
    settings.setValue(QStringLiteral("host"), host());
    settings.setValue(QStringLiteral("port"), static_cast<int>(port()));
    settings.endGroup();
}

QString TCPConfiguration::settingsTitle() const
{
    return tr("TCP Link Settings");
}
