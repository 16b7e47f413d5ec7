/*
 * Holds the local port and target list of a UDP link, with host text resolved to addresses before
 * it is stored. Adding and removing share one path: split the text, resolve it, then run
 * _addAddress() or _removeAddress(), at once for an address and later for a name. _targetMutex
 * guards _targetHosts, which other threads read through targetHosts(). After a change to the
 * targets, _updateHostList() derives the display texts in _hostList and emits hostListChanged; it
 * takes the mutex itself, so callers must have released it.
 */
#include "UDPConfiguration.h"

#include "AutoConnectSettings.h"
#include "SettingsManager.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>
#include <QtNetwork/QHostInfo>

ZVT_LOGGING_CATEGORY(UDPConfigurationLog, "zvt.comms.udpconfiguration")

UDPConfiguration::UDPConfiguration(const QString &name)
    : LinkConfiguration(name)
{
}

// Delegates to copyFrom() because the mutex cannot be copied and the targets need objects of their
// own.
UDPConfiguration::UDPConfiguration(const UDPConfiguration *copy)
    : LinkConfiguration(copy)
{
    copyFrom(copy);
}

UDPConfiguration::~UDPConfiguration() = default;

void UDPConfiguration::setLocalPort(quint16 port)
{
    if (port != _localPort) {
        _localPort = port;
        emit localPortChanged();
    }
}

// Copies the list but shares its UDPClient objects. Code here adds and removes entries without
// altering a stored client, and a removed one lives on as long as a caller holds the copy.
QList<SharedUDPClientPtr> UDPConfiguration::targetHosts() const
{
    QMutexLocker locker(&_targetMutex);
    return _targetHosts;
}

bool UDPConfiguration::_splitHost(const QString &hostText, QString &host, quint16 &port)
{
    if (!hostText.contains(QLatin1Char(':'))) {
        host = hostText;
        port = _localPort;
        return true;
    }
    const QStringList parts = hostText.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    // An IPv6 address has several colons and is refused here: "::1" splits into three parts. It
    // can be given through the overloads with a separate port.
    if (parts.size() != 2) {
        qCWarning(UDPConfigurationLog) << "Invalid host format:" << hostText;
        _setHostError(tr("Invalid host format: %1").arg(hostText));
        return false;
    }
    host = parts.first();
    port = static_cast<quint16>(parts.last().toUInt());
    return true;
}

void UDPConfiguration::addHost(const QString &host)
{
    QString name;
    quint16 port = 0;
    if (_splitHost(host, name, port)) {
        addHost(name, port);
    }
}

void UDPConfiguration::addHost(const QString &host, quint16 port)
{
    _resolve(host, port, &UDPConfiguration::_addAddress);
}

void UDPConfiguration::removeHost(const QString &host)
{
    QString name;
    quint16 port = 0;
    if (_splitHost(host, name, port)) {
        removeHost(name, port);
    }
}

// A name is looked up again, so the removal finds its target just when the answer is the same
// address as when it was added.
void UDPConfiguration::removeHost(const QString &host, quint16 port)
{
    _resolve(host, port, &UDPConfiguration::_removeAddress);
}

void UDPConfiguration::_resolve(const QString &host, quint16 port,
                                void (UDPConfiguration::*action)(const QHostAddress &, quint16))
{
    // Cleared before anything can fail, so that an error set further down belongs to this host.
    _setHostError(QString());
    const QHostAddress address(host);
    // An address of either family is used as it is; the limit to IPv4 below concerns looked-up
    // names.
    if (!address.isNull()) {
        (this->*action)(address, port);
        return;
    }
    if (host.trimmed().isEmpty()) {
        _resolveFailed(host, port);
        return;
    }

    // The GUI thread never waits for a name server.
    (void)QHostInfo::lookupHost(host, this, [this, host, port, action](const QHostInfo &info) {
        // With this as context, the answer arrives on this object's thread and is dropped if the
        // object is gone by then. The first IPv4 address is used and the rest are ignored; a name
        // that has just IPv6 addresses counts as unresolved.
        if (info.error() == QHostInfo::NoError) {
            for (const QHostAddress &candidate : info.addresses()) {
                if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                    (this->*action)(candidate, port);
                    return;
                }
            }
        }
        _resolveFailed(host, port);
    });
}

void UDPConfiguration::_resolveFailed(const QString &host, quint16 port)
{
    qCWarning(UDPConfigurationLog) << "Could not resolve host:" << host << "port:" << port;
    _setHostError(tr("Could not resolve host: %1").arg(host));
    emit hostResolveFailed(host, port);
}

void UDPConfiguration::_setHostError(const QString &error)
{
    if (error != _hostError) {
        _hostError = error;
        emit hostErrorChanged();
    }
}

void UDPConfiguration::_addAddress(const QHostAddress &address, quint16 port)
{
    const UDPClient client(address, port);
    {
        // The inner block releases the mutex before _updateHostList() locks it again; QMutex is
        // not recursive, so holding it across that call would deadlock.
        QMutexLocker locker(&_targetMutex);
        for (const SharedUDPClientPtr &target : std::as_const(_targetHosts)) {
            if (*target == client) {
                // A target already listed is skipped without a signal.
                return;
            }
        }
        _targetHosts.append(std::make_shared<UDPClient>(client));
    }
    _updateHostList();
}

void UDPConfiguration::_removeAddress(const QHostAddress &address, quint16 port)
{
    const UDPClient client(address, port);
    bool removed = false;
    {
        QMutexLocker locker(&_targetMutex);
        for (qsizetype i = 0; i < _targetHosts.size(); ++i) {
            if (*_targetHosts.at(i) == client) {
                _targetHosts.removeAt(i);
                removed = true;
                // One match is enough, since adding and copying both keep out duplicates. Stopping
                // also avoids going on with indices that the removal has shifted.
                break;
            }
        }
    }
    if (!removed) {
        qCWarning(UDPConfigurationLog) << "Could not remove unknown host:" << address.toString() << "port:" << port;
        return;
    }
    _updateHostList();
}

void UDPConfiguration::_updateHostList()
{
    QStringList hostList;
    {
        QMutexLocker locker(&_targetMutex);
        for (const SharedUDPClientPtr &target : std::as_const(_targetHosts)) {
            hostList.append(QStringLiteral("%1:%2").arg(target->address.toString()).arg(target->port));
        }
    }
    // Stored and signalled after the lock is released, so a slot that calls targetHosts() does not
    // deadlock. _hostList itself is not guarded by the mutex.
    _hostList = hostList;
    emit hostListChanged();
}

void UDPConfiguration::setAutoConnect(bool autoConnect)
{
    // Without this check a repeated false would run the branch below again and reset a local port
    // set in the meantime to 0.
    if (autoConnect == isAutoConnect()) {
        return;
    }

    AutoConnectSettings *settings = SettingsManager::instance()->autoConnectSettings();
    const QString targetHost = settings->udpTargetHostIP()->rawValue().toString();
    const quint16 targetPort = static_cast<quint16>(settings->udpTargetHostPort()->rawValue().toUInt());

    if (autoConnect) {
        setLocalPort(static_cast<quint16>(settings->udpListenPort()->rawValue().toUInt()));
        if (!targetHost.isEmpty()) {
            addHost(targetHost, targetPort);
        }
    } else {
        setLocalPort(0);
        if (!targetHost.isEmpty()) {
            // Removes the target named by the settings as they are now, which is the one added
            // earlier as long as they have not changed.
            removeHost(targetHost, targetPort);
        }
    }

    LinkConfiguration::setAutoConnect(autoConnect);
}

void UDPConfiguration::copyFrom(const LinkConfiguration *source)
{
    LinkConfiguration::copyFrom(source);
    const auto *udpSource = qobject_cast<const UDPConfiguration *>(source);
    Q_ASSERT(udpSource);
    if (!udpSource) {
        return;
    }

    setLocalPort(udpSource->localPort());
    // Copied before the own mutex is taken, so the two locks are not held together and copying
    // from itself does not deadlock.
    const QList<SharedUDPClientPtr> sourceTargets = udpSource->targetHosts();
    {
        QMutexLocker locker(&_targetMutex);
        _targetHosts.clear();
        for (const SharedUDPClientPtr &sourceTarget : sourceTargets) {
            const bool duplicate = std::any_of(_targetHosts.cbegin(), _targetHosts.cend(),
                                               [&](const SharedUDPClientPtr &t) { return *t == *sourceTarget; });
            if (!duplicate) {
                // A new object for each target, so the two configurations share no UDPClient.
                _targetHosts.append(std::make_shared<UDPClient>(*sourceTarget));
            }
        }
    }
    _updateHostList();
}

void UDPConfiguration::loadSettings(QSettings &settings, const QString &root)
{
    settings.beginGroup(root);

    // Used when the group has no "port" key: the link then listens on the automatic connection's
    // port.
    const quint32 defaultPort = SettingsManager::instance()->autoConnectSettings()->udpListenPort()->rawValue().toUInt();
    setLocalPort(static_cast<quint16>(settings.value(QStringLiteral("port"), defaultPort).toUInt()));

    {
        QMutexLocker locker(&_targetMutex);
        // Loading replaces the targets instead of adding to them.
        _targetHosts.clear();
    }
    const uint hostCount = settings.value(QStringLiteral("hostCount"), 0).toUInt();
    for (uint i = 0; i < hostCount; ++i) {
        const QString hostKey = QStringLiteral("host%1").arg(i);
        const QString portKey = QStringLiteral("port%1").arg(i);
        // An entry needs both keys; with hostCount 2 and no "port1", just host0 is loaded.
        if (settings.contains(hostKey) && settings.contains(portKey)) {
            // A saved address is in the list when this returns, while a name is added after its
            // lookup, possibly after loadSettings() has ended.
            addHost(settings.value(hostKey).toString(), static_cast<quint16>(settings.value(portKey).toUInt()));
        }
    }
    // Needed when no host was added: _hostList would otherwise still show the targets cleared
    // above.
    _updateHostList();

    settings.endGroup();
}

void UDPConfiguration::saveSettings(QSettings &settings, const QString &root) const
{
    // One copy serves both the count and the entries, so they agree even if the targets change
    // during the save.
    const QList<SharedUDPClientPtr> targets = targetHosts();

    settings.beginGroup(root);
    settings.setValue(QStringLiteral("hostCount"), static_cast<qint64>(targets.size()));
    settings.setValue(QStringLiteral("port"), static_cast<int>(_localPort));
    for (qsizetype i = 0; i < targets.size(); ++i) {
        // The resolved address is written, not the name it came from, so a later load needs no
        // lookup for it. Entries left from a longer list are ignored, because loading stops at
        // hostCount.
        settings.setValue(QStringLiteral("host%1").arg(i), targets.at(i)->address.toString());
        settings.setValue(QStringLiteral("port%1").arg(i), static_cast<int>(targets.at(i)->port));
    }
    settings.endGroup();
}

QString UDPConfiguration::settingsTitle() const
{
    return tr("UDP Link Settings");
}
