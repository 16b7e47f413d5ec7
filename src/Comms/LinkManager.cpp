/*
 * Owns the communication links and the configurations they are made from. A configuration enters
 * one shared list, createConnectedLink turns it into a link with a MAVLink channel and protocol
 * wiring, and the link's disconnected signal undoes that. Once init has run, a timer repeats a
 * pass that reopens saved links, adds UDP and forwarding links, follows the NMEA source and scans
 * serial ports for boards. The passes share the link list, the configuration list and the per-port
 * settle counters, and stop doing anything once connections are suspended.
 */
#include "LinkManager.h"

#include "AutoConnectSettings.h"
#include "BluetoothConfiguration.h"
#include "BluetoothLink.h"
#include "Fact.h"
#include "LogReplayConfiguration.h"
#include "LogReplayLink.h"
#include "LogReplayLinkController.h"
#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "MAVLinkSigning.h"
#include "MavlinkSettings.h"
#include "QmlObjectListModel.h"
#include "SerialConfiguration.h"
#include "SerialLink.h"
#include "SettingsManager.h"
#include "TCPConfiguration.h"
#include "TCPLink.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "UdpIODevice.h"
#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"
#include "ZvtDeviceInfo.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>
#include <QtSerialPort/QSerialPort>

#include <algorithm>
#include <optional>
#include <utility>

ZVT_LOGGING_CATEGORY(LinkManagerLog, "zvt.comms.linkmanager")
ZVT_LOGGING_CATEGORY(LinkManagerVerboseLog, "zvt.comms.linkmanager:verbose")

LinkManager::LinkManager()
    : QObject(QCoreApplication::instance())
    , _qmlConfigurations(new QmlObjectListModel(this))
    , _nmeaSocket(new UdpIODevice(this))
{
    // The timer is a member, not a heap child, so it gets a parent explicitly; that makes it
    // follow the manager if the manager is moved to another thread.
    _autoConnectTimer.setParent(this);
    // Without this the QML engine could take ownership of an object handed to it and
    // garbage-collect the singleton.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

// Creates the manager on first use, under a mutex so that two threads calling at once cannot build
// two.
LinkManager *LinkManager::instance()
{
    static QMutex mutex;
    // QPointer turns null when the application deletes the manager, so a later call builds a new
    // one instead of returning a dangling pointer. Such a new manager needs init again, since its
    // timer has not been started.
    static QPointer<LinkManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new LinkManager();
    }
    return s_instance;
}

// Must run before QML that imports these names is loaded. The uncreatable types can be referred to
// in QML, for their enums and properties, but not instantiated there; the meta type registrations
// let the listed types travel in queued signals and QVariant.
void LinkManager::registerQmlTypes()
{
    (void)qmlRegisterUncreatableType<LinkManager>("Zavolta", 1, 0, "LinkManager", QStringLiteral("Reference only"));
    (void)qmlRegisterUncreatableType<LinkConfiguration>("Zavolta", 1, 0, "LinkConfiguration", QStringLiteral("Reference only"));
    (void)qmlRegisterUncreatableType<LinkInterface>("Zavolta", 1, 0, "LinkInterface", QStringLiteral("Reference only"));
    (void)qmlRegisterUncreatableType<LogReplayLink>("Zavolta", 1, 0, "LogReplayLink", QStringLiteral("Reference only"));
    (void)qmlRegisterUncreatableType<LinkInterface>("Zavolta.Vehicle", 1, 0, "LinkInterface", QStringLiteral("Reference only"));
    (void)qmlRegisterType<LogReplayLinkController>("Zavolta", 1, 0, "LogReplayLinkController");

    (void)qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    (void)qRegisterMetaType<LinkInterface *>("LinkInterface*");
    (void)qRegisterMetaType<ZvtSerialPortInfo>("ZvtSerialPortInfo");
}

// Starts the periodic work; the constructor leaves the timer stopped. SettingsManager has to be
// usable by now, because the settings object fetched here is dereferenced straight away.
void LinkManager::init()
{
    _autoConnectSettings = SettingsManager::instance()->autoConnectSettings();

    (void)connect(&_autoConnectTimer, &QTimer::timeout, this, &LinkManager::_runAutoConnectPass);
    // A repeating timer fires first after a full interval, so no auto-connect pass runs inside
    // init itself.
    _autoConnectTimer.start(ZvtTimerScale::ms(autoConnectIntervalMsecs));

    (void)connect(_autoConnectSettings->autoConnectNmeaPort(), &Fact::rawValueChanged, this, [this](const QVariant &value) {
        // The fact's value is text that may hold the label in either language, so both are looked
        // for, and as substrings rather than by equality.
        const QString text = value.toString();
        if (text.contains(QStringLiteral("已禁用")) || text.contains(QStringLiteral("Disabled"))) {
            emit nmeaPortDisabled();
        }
    });
    // A new signing key reaches every live link.
    if (MavlinkSettings *mavlinkSettings = SettingsManager::instance()->mavlinkSettings()) {
        (void)connect(mavlinkSettings->mavlink2SigningKey(), &Fact::rawValueChanged, this, &LinkManager::resetMavlinkSigning);
    }
}

// ---- Properties

bool LinkManager::isBluetoothAvailable() const
{
    return ZvtDeviceInfo::isBluetoothAvailable();
}

// Returns the link type names in a list built and translated on the first call and then reused.
// The size check ties it to LinkConfiguration::TypeLast: a new link type needs a name here too, or
// the warning is logged.
QStringList LinkManager::linkTypeStrings() const
{
    static QStringList list;
    if (list.isEmpty()) {
        list << tr("Serial") << tr("UDP") << tr("TCP") << tr("Bluetooth") << tr("Log Replay");
        if (list.size() != static_cast<int>(LinkConfiguration::TypeLast)) {
            qCWarning(LinkManagerLog) << "Internal error";
        }
    }
    return list;
}

QStringList LinkManager::serialBaudRates() const
{
    return SerialConfiguration::supportedBaudRates();
}

// Filled lazily: before the first auto-connect pass the lists are empty, so the ports are
// enumerated here. With no ports present the list stays empty and each call enumerates again.
// serialPorts works the same way, and one refresh fills both lists.
QStringList LinkManager::serialPortStrings()
{
    if (_commPortDisplayList.isEmpty()) {
        _updateSerialPorts();
    }
    return _commPortDisplayList;
}

QStringList LinkManager::serialPorts()
{
    if (_commPortList.isEmpty()) {
        _updateSerialPorts();
    }
    return _commPortList;
}

// ---- Links

bool LinkManager::createConnectedLink(SharedLinkConfigurationPtr &config, bool showError)
{
    if (!config) {
        qCWarning(LinkManagerLog) << "Internal error";
        return false;
    }
    // TCP configurations keep whatever retry interval they carry; the other types are put back to
    // the default on each attempt.
    if (config->type() != LinkConfiguration::TypeTcp) {
        config->setTryAutoConnectFrequency(LinkConfiguration::defaultTryAutoConnectFrequency);
    }

    SharedLinkInterfacePtr link;
    switch (config->type()) {
    case LinkConfiguration::TypeSerial:
        link = SharedLinkInterfacePtr(new SerialLink(config));
        break;
    case LinkConfiguration::TypeUdp:
        link = SharedLinkInterfacePtr(new UDPLink(config));
        break;
    case LinkConfiguration::TypeTcp:
        link = SharedLinkInterfacePtr(new TCPLink(config));
        break;
    case LinkConfiguration::TypeBluetooth:
        link = SharedLinkInterfacePtr(new BluetoothLink(config));
        break;
    case LinkConfiguration::TypeLogReplay:
        link = SharedLinkInterfacePtr(new LogReplayLink(config));
        break;
    // A type without a case leaves the link null, which ends the call below with false and nothing
    // to undo.
    default:
        break;
    }
    if (!link) {
        return false;
    }

    // Done before the link enters any list, so a failure here needs no cleanup: the local shared
    // pointer is the last holder and destroys the link on return.
    if (!link->_allocateMavlinkChannel()) {
        qCWarning(LinkManagerLog) << "Link failed to setup mavlink channels";
        if (showError) {
            ZvtAppServices::instance()->showAppMessage(
                tr("Link %1 could not connect: every MAVLink channel is in use (%2 links are open). Close a link "
                   "and connect again.")
                    .arg(config->name())
                    .arg(_rgLinks.size()),
                tr("Link Error"));
        }
        return false;
    }

    // Listed before it is opened, because _linkDisconnected ignores senders that are not in this
    // list.
    _rgLinks.append(link);
    config->setLink(link);

    // Background retries of saved links pass false, so a peer that stays unreachable does not
    // raise a message on every attempt.
    if (showError) {
        (void)connect(link.get(), &LinkInterface::communicationError, this, &LinkManager::_communicationError);
    }
    MAVLinkProtocol *protocol = MAVLinkProtocol::instance();
    (void)connect(link.get(), &LinkInterface::bytesReceived, protocol, &MAVLinkProtocol::receiveBytes);
    (void)connect(link.get(), &LinkInterface::bytesSent, protocol, &MAVLinkProtocol::logSentBytes);
    (void)connect(link.get(), &LinkInterface::disconnected, this, &LinkManager::_linkDisconnected);

    // Statistics are cleared before _connect so that the counts start with this link's first bytes
    // and not with what an earlier holder of the channel left.
    protocol->resetLinkStatistics(link.get());
    protocol->setVersion(static_cast<unsigned>(protocol->currentVersion()));

    // On failure the signals are cut first, so a late disconnected signal cannot run the normal
    // teardown on a link that is already being taken out here. The channel goes back to the pool
    // in the same call.
    if (!link->_connect()) {
        _unwireLink(link.get());
        (void)_rgLinks.removeOne(link);
        config->setLink(nullptr);
        return false;
    }
    return true;
}

// Overload for callers that hold a raw pointer: it finds the shared pointer that owns the
// configuration and connects through that. A configuration that is not in the list is silently
// ignored, and a failed connection is not reported back.
void LinkManager::createConnectedLink(const LinkConfiguration *config, bool showError)
{
    for (SharedLinkConfigurationPtr &sharedConfig : _rgLinkConfigs) {
        if (sharedConfig.get() == config) {
            (void)createConnectedLink(sharedConfig, showError);
        }
    }
}

// Takes a link out of service after it reports that it is down. The link is identified by
// sender(), so this only works as a slot; called directly it finds no sender and returns.
void LinkManager::_linkDisconnected()
{
    auto *rawLink = qobject_cast<LinkInterface *>(sender());
    if (!rawLink || !containsLink(rawLink)) {
        return;
    }

    // Both values are read now, while the link is certainly still held, and the shared pointer
    // keeps the configuration alive through the removal further down.
    const SharedLinkConfigurationPtr config = rawLink->linkConfiguration();
    const bool isLogReplay = rawLink->isLogReplay();

    _unwireLink(rawLink);

    for (qsizetype i = 0; i < _rgLinks.size(); ++i) {
        if (_rgLinks.at(i).get() == rawLink) {
            qCDebug(LinkManagerLog) << Q_FUNC_INFO << (config ? config->name() : QString());
            // The link is released once this signal has reached its other receivers.
            SharedLinkInterfacePtr released = _rgLinks.takeAt(i);
            QTimer::singleShot(0, this, [released]() mutable { released.reset(); });
            break;
        }
    }

    // A replay configuration lives only as long as its link, unlike the other types, whose
    // configurations remain listed after a disconnect. The contains check skips one that has
    // already been removed.
    if (isLogReplay && config && _rgLinkConfigs.contains(config)) {
        _removeConfiguration(config.get());
        // A save made while the replay ran may have stored it.
        saveLinkConfigurationList();
    }
}

// Counterpart of the wiring in createConnectedLink, shared by the failed open, the disconnect and
// endLinks. Disconnecting a signal that was never connected, such as communicationError when
// showError was false, does nothing. The link's channel is freed here, so the link must not send
// afterwards.
void LinkManager::_unwireLink(LinkInterface *link)
{
    (void)disconnect(link, &LinkInterface::communicationError, this, &LinkManager::_communicationError);
    (void)disconnect(link, &LinkInterface::bytesReceived, MAVLinkProtocol::instance(), &MAVLinkProtocol::receiveBytes);
    (void)disconnect(link, &LinkInterface::bytesSent, MAVLinkProtocol::instance(), &MAVLinkProtocol::logSentBytes);
    (void)disconnect(link, &LinkInterface::disconnected, this, &LinkManager::_linkDisconnected);
    link->_freeMavlinkChannel();
}

void LinkManager::endLinks()
{
    // Released here, outside the list: a link's destruction may reach the manager again.
    const QList<SharedLinkInterfacePtr> links = std::exchange(_rgLinks, {});
    for (const SharedLinkInterfacePtr &link : links) {
        qCDebug(LinkManagerLog) << "Ending link" << (link->linkConfiguration() ? link->linkConfiguration()->name() : QString());
        _unwireLink(link.get());
    }
}

void LinkManager::_communicationError(const QString &title, const QString &error)
{
    ZvtAppServices::instance()->showAppMessage(error, title);
}

// Maps a raw pointer to the shared pointer that owns it, so a caller can keep the link alive. A
// pointer not in the list gives null and a warning; containsLink is the quiet test. Only addresses
// are compared, so a stale pointer is not dereferenced.
SharedLinkInterfacePtr LinkManager::sharedLinkInterfacePointerForLink(const LinkInterface *link) const
{
    for (const SharedLinkInterfacePtr &sharedLink : _rgLinks) {
        if (sharedLink.get() == link) {
            return sharedLink;
        }
    }
    qCWarning(LinkManagerLog) << Q_FUNC_INFO << "returning nullptr";
    return nullptr;
}

bool LinkManager::containsLink(const LinkInterface *link) const
{
    return std::any_of(_rgLinks.cbegin(), _rgLinks.cend(),
                       [link](const SharedLinkInterfacePtr &sharedLink) { return sharedLink.get() == link; });
}

// Hands out the lowest free channel, tracked as one bit per channel. With bits 0 and 2 set (mask
// 5), channel 0 is skipped, channel 1 is returned and the mask becomes 7. When all bits are taken
// the result is noMavlinkChannel, which callers must check for.
uint8_t LinkManager::allocateMavlinkChannel()
{
    for (uint8_t channel = 0; channel < mavlinkChannelCount; ++channel) {
        if (_mavlinkChannelsUsedBitMask & (1u << channel)) {
            continue;
        }
        mavlink_status_t *status = mavlink_get_channel_status(channel);
        // The library's channel state is global and outlives links, so a half-parsed packet from
        // the last holder would otherwise be joined to the new link's first bytes. The flag makes
        // the channel start out sending MAVLink 1.
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        // Nothing of the channel's last holder carries over: its new link sets signing up for itself.
        MAVLinkSigning::resetChannel(static_cast<mavlink_channel_t>(channel));
        _mavlinkChannelsUsedBitMask |= (1u << channel);
        qCDebug(LinkManagerLog) << "allocateMavlinkChannel" << channel;
        return channel;
    }
    qCWarning(LinkManagerLog) << "allocateMavlinkChannel: all channels reserved!";
    return noMavlinkChannel;
}

void LinkManager::freeMavlinkChannel(uint8_t channel)
{
    qCDebug(LinkManagerLog) << "freeMavlinkChannel" << channel;
    // The range check lets a link that never got a channel call this as well, and keeps the shift
    // within the width of the mask.
    if (channel < mavlinkChannelCount) {
        _mavlinkChannelsUsedBitMask &= ~(1u << channel);
    }
}

// Works on a copy, because a disconnected signal delivered during the loop makes _linkDisconnected
// remove the link from _rgLinks. The copy also keeps each link alive until its disconnect call has
// returned.
void LinkManager::disconnectAll()
{
    const QList<SharedLinkInterfacePtr> links = _rgLinks;
    for (const SharedLinkInterfacePtr &link : links) {
        link->disconnect();
    }
}

void LinkManager::resetMavlinkSigning()
{
    for (const SharedLinkInterfacePtr &link : std::as_const(_rgLinks)) {
        (void)link->initMavlinkSigning();
    }
}

// True for a serial link whose configuration was marked as a direct USB board, which the
// auto-connect scan does for Pixhawk boards. A null link or another link type gives false, since
// the cast yields null.
bool LinkManager::isLinkUSBDirect(const LinkInterface *link)
{
    if (!qobject_cast<const SerialLink *>(link)) {
        return false;
    }
    const auto *config = qobject_cast<const SerialConfiguration *>(link->linkConfiguration().get());
    return config && config->usbDirect();
}

// Stops further auto-connect passes from doing work; the timer keeps running and open links are
// left as they are.
void LinkManager::suspendConnections(const QString &reason)
{
    _connectionsSuspended = true;
    _connectionsSuspendedReason = reason;
}

namespace {

// The probe sits in a function-local static, so it is built on first use and can be set before a
// LinkManager exists.
LinkManager::VehiclesPresentProbe &vehiclesPresentProbe()
{
    static LinkManager::VehiclesPresentProbe s_probe;
    return s_probe;
}

} // namespace

void LinkManager::setVehiclesPresentProbe(VehiclesPresentProbe probe)
{
    vehiclesPresentProbe() = std::move(probe);
}

// Suspends before disconnecting, because the event loop turned below may fire the auto-connect
// timer, and a pass would reopen the links just closed. Without a probe there is nothing to wait
// for and the loop is skipped.
void LinkManager::shutdown()
{
    suspendConnections(tr("Shutdown"));
    disconnectAll();

    // The vehicles go once their links have gone; a vehicle that never lets go cannot hold the exit for ever.
    const VehiclesPresentProbe &vehiclesPresent = vehiclesPresentProbe();
    QDeadlineTimer deadline(shutdownVehicleWaitMsecs);
    while (vehiclesPresent && vehiclesPresent() && !deadline.hasExpired()) {
        // Events must be processed for the vehicles to go, since deferred deletions and queued
        // signals run from the event loop. User input is held back so that nothing new is started
        // from the interface meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    if (vehiclesPresent && vehiclesPresent()) {
        qCWarning(LinkManagerLog) << "shutdown: vehicles still present after" << shutdownVehicleWaitMsecs << "ms";
    }
}

// Adds a configuration for the log, named after the file's short name, and opens it with errors
// shown. If that fails the configuration is removed again, so no dead replay entry stays in the
// list, and null is returned.
LogReplayLink *LinkManager::startLogReplay(const QString &logFile)
{
    auto *replayConfig = new LogReplayConfiguration(tr("Log Replay"));
    replayConfig->setLogFilename(logFile);
    replayConfig->setName(replayConfig->shortFilename());

    SharedLinkConfigurationPtr config = _appendConfiguration(replayConfig);
    if (!createConnectedLink(config, true)) {
        _removeConfiguration(config.get());
        return nullptr;
    }
    auto *link = qobject_cast<LogReplayLink *>(config->link());
    if (link) {
        emit newLogReplayLink(link);
    }
    return link;
}

void LinkManager::closeLogReplay(LogReplayLink *link)
{
    if (!link) {
        return;
    }
    // This shared pointer keeps the configuration valid below, although disconnecting the link may
    // already take it out of the manager's list.
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    if (!config) {
        link->disconnect();
        return;
    }
    if (LinkInterface *liveLink = config->link()) {
        liveLink->disconnect();
    }
    _removeConfiguration(config.get());
    saveLinkConfigurationList();
}

// ---- Configurations

SharedLinkConfigurationPtr LinkManager::_appendConfiguration(LinkConfiguration *config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << "Internal error";
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(config, QQmlEngine::CppOwnership);
    SharedLinkConfigurationPtr sharedConfig(config);
    _qmlConfigurations->append(config);
    _rgLinkConfigs.append(sharedConfig);
    return sharedConfig;
}

void LinkManager::_removeConfiguration(const LinkConfiguration *config)
{
    // The model goes first because it holds raw pointers; dropping the shared pointer first could
    // destroy the configuration while QML still lists it.
    const int index = _qmlConfigurations->indexOf(config);
    if (index >= 0) {
        (void)_qmlConfigurations->removeAt(index);
    }

    for (qsizetype i = 0; i < _rgLinkConfigs.size(); ++i) {
        if (_rgLinkConfigs.at(i).get() == config) {
            _rgLinkConfigs.removeAt(i);
            return;
        }
    }
    qCWarning(LinkManagerLog) << Q_FUNC_INFO << "called with unknown config";
}

// The new configuration is not listed yet. It belongs to the caller until endCreateConfiguration
// adds and saves it. The serial port lists are refreshed first, so that an editor offers the ports
// present now.
LinkConfiguration *LinkManager::createConfiguration(int type, const QString &name)
{
    if (type == LinkConfiguration::TypeSerial) {
        _updateSerialPorts();
    }
    LinkConfiguration *config = LinkConfiguration::makeConfiguration(type, name);
    if (config) {
        QQmlEngine::setObjectOwnership(config, QQmlEngine::CppOwnership);
    }
    return config;
}

// Editing happens on a duplicate, so the listed configuration keeps its values until
// endConfigurationEditing copies them back or cancelConfigurationEditing discards them. While the
// editing flag is set, auto-connect leaves the original alone.
LinkConfiguration *LinkManager::startConfigurationEditing(LinkConfiguration *config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << "Internal error";
        return nullptr;
    }
    if (config->type() == LinkConfiguration::TypeSerial) {
        _updateSerialPorts();
    }
    config->setEditing(true);
    LinkConfiguration *copy = LinkConfiguration::duplicateConfiguration(config);
    if (copy) {
        QQmlEngine::setObjectOwnership(copy, QQmlEngine::CppOwnership);
    }
    return copy;
}

// The argument is the duplicate, which is deleted, so the original has to be found by its editing
// flag. The first flagged entry is taken, which relies on one edit being open at a time. A null
// argument only clears the flag.
void LinkManager::cancelConfigurationEditing(LinkConfiguration *config)
{
    for (const SharedLinkConfigurationPtr &listed : std::as_const(_rgLinkConfigs)) {
        if (listed && listed->isEditing()) {
            listed->setEditing(false);
            break;
        }
    }
    delete config;
}

// Tells whether an edit points the configuration at another peer, judged by one identifying value
// per type: serial port name, UDP local port, TCP host or port, Bluetooth device name. Changing
// only the baud rate or the name, for example, gives false. Log replay has no such value, and a
// type mismatch between the two also gives false.
bool LinkManager::_peerChanged(const LinkConfiguration *config, const LinkConfiguration *editedConfig)
{
    switch (config->type()) {
    case LinkConfiguration::TypeSerial: {
        const auto *a = qobject_cast<const SerialConfiguration *>(config);
        const auto *b = qobject_cast<const SerialConfiguration *>(editedConfig);
        return a && b && a->portName() != b->portName();
    }
    case LinkConfiguration::TypeUdp: {
        const auto *a = qobject_cast<const UDPConfiguration *>(config);
        const auto *b = qobject_cast<const UDPConfiguration *>(editedConfig);
        return a && b && a->localPort() != b->localPort();
    }
    case LinkConfiguration::TypeTcp: {
        const auto *a = qobject_cast<const TCPConfiguration *>(config);
        const auto *b = qobject_cast<const TCPConfiguration *>(editedConfig);
        return a && b && (a->port() != b->port() || a->host() != b->host());
    }
    case LinkConfiguration::TypeBluetooth: {
        const auto *a = qobject_cast<const BluetoothConfiguration *>(config);
        const auto *b = qobject_cast<const BluetoothConfiguration *>(editedConfig);
        return a && b && a->deviceName() != b->deviceName();
    }
    default:
        return false;
    }
}

void LinkManager::endConfigurationEditing(LinkConfiguration *config, LinkConfiguration *editedConfig)
{
    if (!config || !editedConfig) {
        qCWarning(LinkManagerLog) << "Internal error";
        return;
    }

    // The flag was raised before the duplicate was made, so it is lowered on the duplicate before
    // copyFrom, which may carry it back to the original.
    editedConfig->setEditing(false);
    // Compared before copyFrom, because afterwards both sides hold the same values and no change
    // could be seen.
    const bool peerChanged = _peerChanged(config, editedConfig);
    config->copyFrom(editedConfig);
    if (peerChanged) {
        // The remembered id belongs to the former peer. -1 is also what loading uses when no id is
        // stored.
        config->setLastCntId(-1);
    }

    saveLinkConfigurationList();
    emit config->nameChanged(config->name());
    delete editedConfig;
}

void LinkManager::endCreateConfiguration(LinkConfiguration *config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << "Internal error";
        return;
    }
    (void)_appendConfiguration(config);
    saveLinkConfigurationList();
}

// The signal goes out first, while the configuration and its link still exist for the receivers.
// The list change comes last and may destroy the object, so the caller's pointer must not be used
// after this.
void LinkManager::removeConfiguration(LinkConfiguration *config)
{
    if (!config) {
        qCWarning(LinkManagerLog) << "Internal error";
        return;
    }
    emit linkConfigurationRemoved(config);
    if (LinkInterface *link = config->link()) {
        link->disconnect();
    }
    _removeConfiguration(config);
    saveLinkConfigurationList();
}

// Appends the stored configurations to the list without clearing it, so a second call would add
// them twice. A bad entry is skipped and the rest still load; a missing or empty name is only
// logged, and the entry loads with an empty name.
void LinkManager::loadLinkConfigurationList()
{
    const ZvtSettingsScope settings;
    const QString root = QString::fromLatin1(LinkConfiguration::settingsRoot);

    if (!settings->contains(root + QStringLiteral("/count"))) {
        return;
    }
    const int count = settings->value(root + QStringLiteral("/count")).toInt();
    for (int i = 0; i < count; ++i) {
        const QString linkRoot = root + QStringLiteral("/Link%1").arg(i);
        if (!settings->contains(linkRoot + QStringLiteral("/type"))) {
            qCWarning(LinkManagerLog) << "Link Configuration" << linkRoot << "has no type.";
            continue;
        }
        const int type = settings->value(linkRoot + QStringLiteral("/type")).toInt();
        if (type >= LinkConfiguration::TypeLast) {
            qCWarning(LinkManagerLog) << "Link Configuration" << linkRoot << "an invalid type:"
                                      << static_cast<LinkConfiguration::LinkType>(type);
            continue;
        }
        // Negative values are dropped before makeConfiguration sees them; the check above covers
        // only the upper end.
        if (type < 0) {
            continue;
        }

        QString name;
        if (!settings->contains(linkRoot + QStringLiteral("/name"))) {
            qCWarning(LinkManagerLog) << "Link Configuration" << linkRoot << "has no name.";
        } else {
            name = settings->value(linkRoot + QStringLiteral("/name")).toString();
            if (name.isEmpty()) {
                qCWarning(LinkManagerLog) << "Link Configuration" << linkRoot << "has an empty name.";
            }
        }

        LinkConfiguration *config = LinkConfiguration::makeConfiguration(type, name);
        if (!config) {
            qCWarning(LinkManagerLog) << "Link Configuration" << linkRoot << "an invalid type:"
                                      << static_cast<LinkConfiguration::LinkType>(type);
            continue;
        }
        config->setAutoConnect(settings->value(linkRoot + QStringLiteral("/auto"), false).toBool());
        config->setHighLatency(settings->value(linkRoot + QStringLiteral("/high_latency"), false).toBool());
        config->setLastCntId(settings->value(linkRoot + QStringLiteral("/lastCntId"), -1).toInt());
        config->loadSettings(*settings, linkRoot);
        (void)_appendConfiguration(config);
    }
}

void LinkManager::saveLinkConfigurationList()
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    const QString root = QString::fromLatin1(LinkConfiguration::settingsRoot);
    // The whole group is cleared first. Otherwise, after going from three links to two, the keys
    // of the third would stay behind in the settings.
    settings->remove(root);

    int count = 0;
    for (const SharedLinkConfigurationPtr &config : std::as_const(_rgLinkConfigs)) {
        if (!config) {
            qCWarning(LinkManagerLog) << "Internal error for link configuration in LinkManager";
            continue;
        }
        if (config->isDynamic()) {
            continue;
        }
        // The number advances only for entries that are stored, so the keys have no gaps. With
        // three configurations of which the second is dynamic, the result is Link0, Link1 and a
        // count of 2, which is what the loading loop walks through.
        const QString linkRoot = root + QStringLiteral("/Link%1").arg(count++);
        settings->setValue(linkRoot + QStringLiteral("/name"), config->name());
        settings->setValue(linkRoot + QStringLiteral("/type"), static_cast<int>(config->type()));
        settings->setValue(linkRoot + QStringLiteral("/auto"), config->isAutoConnect());
        settings->setValue(linkRoot + QStringLiteral("/high_latency"), config->isHighLatency());
        settings->setValue(linkRoot + QStringLiteral("/lastCntId"), config->lastCntId());
        config->saveSettings(*settings, linkRoot);
    }
    settings->setValue(root + QStringLiteral("/count"), count);
}

// ---- Serial port lists

void LinkManager::_updateSerialPorts()
{
    _updateSerialPorts(ZvtSerialPortInfo::availablePorts());
}

// Rebuilds both lists in one loop, so the same index names the same port in each: the system
// location in one, the display text in the other. The port taken by the RTK GPS is left out of
// both, as it is not available for a link.
void LinkManager::_updateSerialPorts(const QList<ZvtSerialPortInfo> &ports)
{
    _commPortList.clear();
    _commPortDisplayList.clear();

    const QString rtkPort = _autoConnectRTKPort.trimmed();
    for (const ZvtSerialPortInfo &info : ports) {
        const QString location = info.systemLocation().trimmed();
        if (!rtkPort.isEmpty() && location == rtkPort) {
            continue;
        }
        _commPortList.append(location);
        QString displayName = info.portName();
        const QString description = info.description();
        if (description.contains(QStringLiteral("ArduPilot"), Qt::CaseInsensitive)
            || description.contains(QStringLiteral("MindPX"), Qt::CaseInsensitive)) {
            displayName += QStringLiteral("(%1)").arg(description);
        }
        _commPortDisplayList.append(displayName);
    }
}

// ---- Auto-connect

void LinkManager::_runAutoConnectPass()
{
    if (_connectionsSuspended) {
        return;
    }
    if (!_autoConnectSettings) {
        _autoConnectSettings = SettingsManager::instance()->autoConnectSettings();
    }

    // One enumeration serves the saved links, the serial scan and the port lists.
    const QList<ZvtSerialPortInfo> allPorts = ZvtSerialPortInfo::availablePorts();
    // The unfiltered list is kept beside the filtered one: auto-connect works on one port per
    // device, while the port lists shown to the user still offer the others.
    QList<ZvtSerialPortInfo> ports = allPorts;
    _filterCompositePorts(ports);

    _connectSavedAutoConnectLinks([&ports]() { return ports; });
    _addUDPAutoConnectLink();
    _addMAVLinkForwardingLink();
    _updateNmeaUdp();
    _addSerialAutoConnectLinks(ports, allPorts);
}

void LinkManager::connectSavedAutoConnectLinks()
{
    // The system's port list (some milliseconds) only once a saved serial link may open.
    _connectSavedAutoConnectLinks([this]() {
        QList<ZvtSerialPortInfo> ports = ZvtSerialPortInfo::availablePorts();
        _filterCompositePorts(ports);
        return ports;
    });
}

// Tries each saved auto-connect configuration that has no link, is not being edited and whose
// retry interval has passed. The port list comes in as a function and is called at most once, when
// the first serial configuration gets that far; later ones reuse the result.
void LinkManager::_connectSavedAutoConnectLinks(const std::function<QList<ZvtSerialPortInfo>()> &ports)
{
    // By device: a saved link may name its port by an alias of the path the system lists.
    std::optional<QStringList> locations;
    // Iterates over a copy, since connecting can run handlers that change _rgLinkConfigs, which
    // would invalidate the loop's iterators.
    const QList<SharedLinkConfigurationPtr> configs = _rgLinkConfigs;
    for (SharedLinkConfigurationPtr config : configs) {
        if (!config || !config->isAutoConnect() || config->link() || config->isDynamic() || config->isEditing()) {
            continue;
        }

        const quint64 now = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
        // An attempt is due only when more than the interval has passed. If the scaled interval is
        // 5000 ms, an age of 3000 or exactly 5000 is skipped and 5001 goes on.
        if (ZvtTimerScale::ms(static_cast<qint64>(config->tryAutoConnectFrequency()))
            >= static_cast<qint64>(now - config->lastTryAutoConnectTimestamp())) {
            continue;
        }
        // Stamped before the port check, so a serial link whose port is absent also waits a full
        // interval before it is looked at again.
        config->setLastTryAutoConnectTimestamp(now);

        if (config->type() == LinkConfiguration::TypeSerial) {
            // The port's system location decides: a display name can be empty or shared by two ports.
            if (!locations) {
                // Set before the loop, so that an empty port list counts as fetched too and is not
                // requested again for the next serial link.
                locations.emplace();
                for (const ZvtSerialPortInfo &info : ports()) {
                    locations->append(ZvtSerialPortInfo::canonicalLocation(info.systemLocation()));
                }
            }
            const auto *serialConfig = qobject_cast<const SerialConfiguration *>(config.get());
            if (!serialConfig || !locations->contains(ZvtSerialPortInfo::canonicalLocation(serialConfig->portName()))) {
                continue;
            }
        }

        (void)createConnectedLink(config, false);
    }
}

// The type is checked along with the name, because a user may give a serial or TCP link the same
// name and that must not block the automatic UDP link.
SharedLinkInterfacePtr LinkManager::_liveUdpLinkNamed(const QString &name) const
{
    for (const SharedLinkInterfacePtr &link : _rgLinks) {
        const SharedLinkConfigurationPtr config = link->linkConfiguration();
        if (config && config->type() == LinkConfiguration::TypeUdp && config->name() == name) {
            return link;
        }
    }
    return nullptr;
}

// Runs on every pass, so the lookup by name is what prevents a second link while one is live;
// after a disconnect the next pass adds one again. Being dynamic, the configuration is neither
// saved nor picked up by the saved-link retry, although its auto-connect flag is set.
void LinkManager::_addUDPAutoConnectLink()
{
    if (!_autoConnectSettings->autoConnectUDP()->rawValue().toBool()) {
        return;
    }
    if (_liveUdpLinkNamed(QString::fromLatin1(udpAutoConnectLinkName))) {
        return;
    }

    qCDebug(LinkManagerLog) << "New auto-connect UDP port added";
    auto *udpConfig = new UDPConfiguration(QString::fromLatin1(udpAutoConnectLinkName));
    udpConfig->setDynamic(true);
    udpConfig->setAutoConnect(true);
    SharedLinkConfigurationPtr config = _appendConfiguration(udpConfig);
    (void)createConnectedLink(config, true);
}

void LinkManager::_addMAVLinkForwardingLink()
{
    MavlinkSettings *mavlinkSettings = SettingsManager::instance()->mavlinkSettings();
    if (!mavlinkSettings->forwardMavlink()->rawValue().toBool()) {
        return;
    }
    if (forwardingLink()) {
        return;
    }
    _createDynamicForwardLink(QString::fromLatin1(forwardingLinkName),
                              mavlinkSettings->forwardMavlinkHostName()->rawValue().toString());
}

// Forwarding links are dynamic because their host comes from the MAVLink settings; saving them
// with the user's links would bring back an old host name at the next start.
void LinkManager::_createDynamicForwardLink(const QString &name, const QString &hostName)
{
    auto *udpConfig = new UDPConfiguration(name);
    udpConfig->setDynamic(true);
    udpConfig->setForwarding(true);
    udpConfig->addHost(hostName);
    SharedLinkConfigurationPtr config = _appendConfiguration(udpConfig);
    (void)createConnectedLink(config, true);
    qCDebug(LinkManagerLog) << "New dynamic MAVLink forwarding port added:" << name << " hostname:" << hostName;
}

void LinkManager::createMavlinkForwardingSupportLink()
{
    _createDynamicForwardLink(QString::fromLatin1(supportForwardingLinkName),
                              SettingsManager::instance()->mavlinkSettings()->forwardMavlinkAPMSupportHostName()
                                  ->rawValue().toString());
    _mavlinkSupportForwardingEnabled = true;
    emit mavlinkSupportForwardingEnabledChanged();
}

// Keeps the NMEA source in step with the settings. Any port text without UDP closes the socket.
// Otherwise the socket is rebound when the port number differs or it is not bound, which also
// means that a failed bind is tried again on the next pass.
void LinkManager::_updateNmeaUdp()
{
    const QString nmeaPortText = _autoConnectSettings->autoConnectNmeaPort()->cookedValueString();
    if (!nmeaPortText.contains(QStringLiteral("UDP"))) {
        _nmeaSocket->close();
        return;
    }

    const quint16 nmeaUdpPort = static_cast<quint16>(_autoConnectSettings->nmeaUdpPort()->rawValue().toUInt());
    if (_nmeaSocket->localPort() != nmeaUdpPort || _nmeaSocket->state() != QAbstractSocket::BoundState) {
        qCDebug(LinkManagerLog) << "Changing port for UDP NMEA stream";
        _nmeaSocket->close();
        (void)_nmeaSocket->bind(QHostAddress::AnyIPv4, nmeaUdpPort);
        emit nmeaSourceDeviceChanged(_nmeaSocket);
    }

    // The serial NMEA port is deleted after the new source has been announced, so directly
    // connected receivers can let go of it first. Clearing the name makes the serial scan set the
    // port up afresh if the user switches back.
    if (_nmeaPort) {
        _nmeaPort->close();
        delete _nmeaPort;
        _nmeaPort = nullptr;
        _nmeaDeviceName.clear();
    }
}

bool LinkManager::_boardAutoConnectEnabled(ZvtSerialPortInfo::BoardType boardType) const
{
    switch (boardType) {
    case ZvtSerialPortInfo::BoardTypePixhawk:
        return _autoConnectSettings->autoConnectPixhawk()->rawValue().toBool();
    case ZvtSerialPortInfo::BoardTypeSiKRadio:
        return _autoConnectSettings->autoConnectSiKRadio()->rawValue().toBool();
    case ZvtSerialPortInfo::BoardTypeOpenPilot:
        return _autoConnectSettings->autoConnectLibrePilot()->rawValue().toBool();
    // The receiver is not offered again while one is already connected.
    case ZvtSerialPortInfo::BoardTypeRTKGPS:
        return _autoConnectSettings->autoConnectRTKGPS()->rawValue().toBool() && !_rtkGpsConnected;
    default:
        qCWarning(LinkManagerLog) << "Internal error: Unknown board type" << boardType;
        return false;
    }
}

// Compares through isSameLocation, not as plain strings, because a saved link may name the port by
// an alias. The RTK GPS port has no link in this list, so the serial scan checks it separately.
bool LinkManager::_serialPortInUse(const QString &location) const
{
    for (const SharedLinkInterfacePtr &link : _rgLinks) {
        const auto *config = qobject_cast<const SerialConfiguration *>(link->linkConfiguration().get());
        if (config && ZvtSerialPortInfo::isSameLocation(config->portName(), location)) {
            return true;
        }
    }
    return false;
}

// Goes through the filtered ports and decides for each one: NMEA source, ignored, still settling,
// RTK GPS, or a new dynamic link. A board must be seen on several passes before it is opened.
// Afterwards the settle counters, the RTK port and the published port lists are brought in line
// with what was seen.
void LinkManager::_addSerialAutoConnectLinks(const QList<ZvtSerialPortInfo> &ports,
                                             const QList<ZvtSerialPortInfo> &allPorts)
{
    QStringList seenLocations;
    QStringList waitingLocations;
    for (const ZvtSerialPortInfo &info : std::as_const(ports)) {
        const QString location = info.systemLocation();
        qCDebug(LinkManagerVerboseLog) << QString(53, QLatin1Char('-'));
        qCDebug(LinkManagerVerboseLog) << "portName:          " << info.portName();
        qCDebug(LinkManagerVerboseLog) << "systemLocation:    " << location;
        qCDebug(LinkManagerVerboseLog) << "description:       " << info.description();
        qCDebug(LinkManagerVerboseLog) << "manufacturer:      " << info.manufacturer();
        qCDebug(LinkManagerVerboseLog) << "serialNumber:      " << info.serialNumber();
        qCDebug(LinkManagerVerboseLog) << "vendorIdentifier:  " << info.vendorIdentifier();
        qCDebug(LinkManagerVerboseLog) << "productIdentifier: " << info.productIdentifier();

        // Recorded before any continue, since the RTK check at the end needs every port that is
        // present, including those skipped below.
        seenLocations.append(location);

        // The port chosen for NMEA is never treated as a board. It is set up only when its name
        // changes; a changed baud rate alone is applied to the existing port object.
        if (_autoConnectSettings->autoConnectNmeaPort()->cookedValueString() == location.trimmed()) {
            const quint32 nmeaBaud = _autoConnectSettings->autoConnectNmeaBaud()->rawValue().toUInt();
            if (location.trimmed() != _nmeaDeviceName) {
                _nmeaDeviceName = location.trimmed();
                qCDebug(LinkManagerLog) << "Configuring nmea port" << _nmeaDeviceName;
                // By location: a port from an injected enumerator has no system details behind it.
                auto *newPort = new QSerialPort(this);
                newPort->setPortName(_nmeaDeviceName);
                _nmeaBaud = nmeaBaud;
                newPort->setBaudRate(static_cast<qint32>(_nmeaBaud));
                qCDebug(LinkManagerLog) << "Configuring nmea baudrate" << _nmeaBaud;
                // Emitted before the old port is deleted, so that directly connected receivers
                // move to the new one while the old object is still valid.
                emit nmeaSourceDeviceChanged(newPort);
                delete _nmeaPort;
                _nmeaPort = newPort;
            } else if (nmeaBaud != _nmeaBaud) {
                _nmeaBaud = nmeaBaud;
                if (_nmeaPort) {
                    _nmeaPort->setBaudRate(static_cast<qint32>(_nmeaBaud));
                }
                qCDebug(LinkManagerLog) << "Configuring nmea baudrate" << _nmeaBaud;
            }
            continue;
        }

        ZvtSerialPortInfo::BoardType boardType = ZvtSerialPortInfo::BoardTypeUnknown;
        QString boardName;
        // The type is filled in by getBoardInfo, so it must be called first; a port that is no
        // known board never reaches the settings lookup.
        if (!info.getBoardInfo(boardType, boardName) || !_boardAutoConnectEnabled(boardType)) {
            continue;
        }
        // A board in its bootloader is about to reappear as another device. It is not counted as
        // waiting, so any counter it had is erased below and settling starts over afterwards.
        if (info.isBootloader()) {
            qCDebug(LinkManagerLog) << "Waiting for bootloader to finish" << location;
            continue;
        }
        if (_serialPortInUse(location) || (!_autoConnectRTKPort.isEmpty() && location == _autoConnectRTKPort)) {
            qCDebug(LinkManagerVerboseLog) << "Skipping existing autoconnect" << location;
            continue;
        }
        waitingLocations.append(location);
        if (!_autoconnectPortWaitList.contains(location)) {
            qCDebug(LinkManagerLog) << "Waiting for next autoconnect pass" << location << boardName;
            _autoconnectPortWaitList[location] = 1;
            continue;
        }
        // Waits until the port has been present for longer than the settle time. Supposing an
        // interval of 1000 ms and a settle time of 3000, the first pass stores 1, the next two
        // give 2000 and 3000, which still wait, and the fourth gives 4000 and goes on.
        if (++_autoconnectPortWaitList[location] * autoConnectIntervalMsecs <= autoConnectSettleMsecs) {
            continue;
        }
        _autoconnectPortWaitList.remove(location);

        SerialConfiguration *serialConfig = nullptr;
        const QString configName = tr("%1 on %2 (AutoConnect)").arg(boardName, info.portName().trimmed());
        switch (boardType) {
        case ZvtSerialPortInfo::BoardTypePixhawk:
            serialConfig = new SerialConfiguration(configName);
            serialConfig->setUsbDirect(true);
            break;
        case ZvtSerialPortInfo::BoardTypeSiKRadio:
        case ZvtSerialPortInfo::BoardTypeOpenPilot:
            serialConfig = new SerialConfiguration(configName);
            break;
        // No link or configuration is made for an RTK GPS. The port is remembered and announced,
        // and keeping its location here stops later passes from announcing it again.
        case ZvtSerialPortInfo::BoardTypeRTKGPS:
            qCDebug(LinkManagerLog) << "RTK GPS auto-connected" << info.portName().trimmed();
            _autoConnectRTKPort = location;
            emit rtkGpsPortFound(location, boardName, info.portName().trimmed());
            emit commPortsChanged();
            emit commPortStringsChanged();
            continue;
        default:
            continue;
        }

        qCDebug(LinkManagerLog) << "New auto-connect port added: " << serialConfig->name() << location;
        // SiK radios are opened at 57600 baud, the other boards at 115200.
        serialConfig->setBaud(boardType == ZvtSerialPortInfo::BoardTypeSiKRadio ? 57600 : 115200);
        serialConfig->setDynamic(true);
        serialConfig->setPortName(location);
        serialConfig->setAutoConnect(true);
        serialConfig->setBoardClass(ZvtSerialPortInfo::boardTypeToString(boardType));
        SharedLinkConfigurationPtr config = _appendConfiguration(serialConfig);
        (void)createConnectedLink(config, true);
    }

    // A board that went away or was switched off settles afresh when it comes back.
    for (auto it = _autoconnectPortWaitList.begin(); it != _autoconnectPortWaitList.end();) {
        // erase returns the next valid iterator, so the loop only steps forward itself when it
        // keeps an entry.
        it = waitingLocations.contains(it.key()) ? std::next(it) : _autoconnectPortWaitList.erase(it);
    }

    // Judged by the location's absence from this pass. Clearing it lets the receiver be announced
    // again once it is plugged back in and has settled.
    if (!_autoConnectRTKPort.isEmpty() && !seenLocations.contains(_autoConnectRTKPort)) {
        qCDebug(LinkManagerLog) << "RTK GPS disconnected" << _autoConnectRTKPort;
        _autoConnectRTKPort.clear();
        emit rtkGpsPortLost();
    }

    // With equal sizes, one unknown name is enough to prove a change: from A and B to A and C is
    // noticed, while B and A in another order is not. This spares the listeners a signal on every
    // pass.
    bool portsChanged = ports.size() != _lastPortList.size();
    if (!portsChanged) {
        QStringList lastNames;
        for (const ZvtSerialPortInfo &info : std::as_const(_lastPortList)) {
            lastNames.append(info.portName());
        }
        portsChanged = std::any_of(ports.cbegin(), ports.cend(),
                                   [&](const ZvtSerialPortInfo &info) { return !lastNames.contains(info.portName()); });
    }
    if (portsChanged) {
        // The filtered list is what the next pass compares with, so it is stored here, while the
        // lists on display are built from all ports.
        _lastPortList = ports;
        _updateSerialPorts(allPorts);
        emit commPortStringsChanged();
        emit commPortsChanged();
    }
}

// Reduces a device that shows several serial ports to its first one, so that auto-connect does not
// open the same board twice. Ports described as SLCAN are dropped outright. The result depends on
// the order of the input, as the earlier port wins.
void LinkManager::_filterCompositePorts(QList<ZvtSerialPortInfo> &ports)
{
    QMap<QPair<quint16, quint16>, QStringList> seenSerialNumbers;

    for (auto it = ports.begin(); it != ports.end();) {
        const ZvtSerialPortInfo &info = *it;
        // info refers to the element itself, so everything needed from it, including the log text,
        // must be read before erase.
        if (info.description().contains(QStringLiteral("SLCAN"))) {
            qCDebug(LinkManagerVerboseLog) << "Removing SLCAN" << "portName:" << info.portName()
                                           << "description:" << info.description();
            it = ports.erase(it);
            continue;
        }

        const QString serialNumber = info.serialNumber();
        // Only a real serial number can show that two ports share a device. An empty one or "0"
        // may be reported by several separate boards, so such ports are all kept.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier() && !serialNumber.isEmpty()
            && serialNumber != QStringLiteral("0")) {
            const QPair<quint16, quint16> key(info.vendorIdentifier(), info.productIdentifier());
            QStringList &serialNumbers = seenSerialNumbers[key];
            // With two ports of vendor 1, product 2 and serial A7, the first is kept and recorded
            // and the second removed. If the second's description contains NMEA it stays, so it
            // can still be chosen as a position source.
            if (serialNumbers.contains(serialNumber) && !info.description().contains(QStringLiteral("NMEA"))) {
                qCDebug(LinkManagerVerboseLog)
                    << QStringLiteral("Removing secondary port on same device - port:%1 vid:%2 pid%3 sn:%4")
                           .arg(info.portName())
                           .arg(info.vendorIdentifier())
                           .arg(info.productIdentifier())
                           .arg(serialNumber)
                    << Q_FUNC_INFO;
                it = ports.erase(it);
                continue;
            }
            serialNumbers.append(serialNumber);
        }
        ++it;
    }
}
