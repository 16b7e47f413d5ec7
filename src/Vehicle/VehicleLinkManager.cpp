/*
 * Keeps the list of links a vehicle is heard on, picks the primary one and notices when links fall
 * silent. Incoming messages drive one side: the first on an unknown link adds it, later ones
 * restart its timer, end its silence and supply the board identity and position that
 * sourceConflict compares between links. A repeating timer drives the other: _commLostCheck marks
 * silent links, moves the primary link and declares the vehicle lost once no link is left. Both
 * sides choose through _updatePrimaryLink. Every link added holds a vehicle reference that has to
 * be given back when its record goes.
 */
#include "VehicleLinkManager.h"

#include "AudioOutput.h"
#include "LinkManager.h"
#include "MAVLinkLib.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(VehicleLinkManagerLog, "zvt.vehicle.vehiclelinkmanager")

VehicleLinkManager::VehicleLinkManager(Vehicle *vehicle)
    : QObject(vehicle)
    , _vehicle(vehicle)
{
    (void)connect(this, &VehicleLinkManager::linkNamesChanged, this, &VehicleLinkManager::linkStatusesChanged);
    (void)connect(&_commLostCheckTimer, &QTimer::timeout, this, &VehicleLinkManager::_commLostCheck);
    // The timer repeats, but does not run yet: _addLink starts it with the first link and
    // _removeLink stops it with the last.
    _commLostCheckTimer.setSingleShot(false);
    // Scaled in the same way as the silence limit in _commLostCheck, so the two keep their
    // proportion.
    _commLostCheckTimer.setInterval(ZvtTimerScale::ms(commLostCheckMsecs));
}

VehicleLinkManager::~VehicleLinkManager()
{
    // Normally released before; a link must not keep a reference of a vehicle that is gone.
    for (const LinkInfo &info : std::as_const(_rgLinkInfo)) {
        (void)disconnect(info.link.get(), nullptr, this, nullptr);
        // Pairs with addVehicleReference in _addLink. _removeLink takes the record out of the
        // list, so links released there are not released again here.
        info.link->removeVehicleReference();
    }
}

// ---- Incoming messages

void VehicleLinkManager::mavlinkMessageReceived(LinkInterface *link, const mavlink_message_t &message)
{
    // RADIO_STATUS comes from the radio, not the vehicle.
    if (message.msgid == MAVLINK_MSG_ID_RADIO_STATUS) {
        return;
    }
    const int index = _linkInfoIndex(link);
    if (index < 0) {
        // The message that introduces a link only adds it; its content is not looked at, so board
        // and position come from later messages.
        _addLink(link);
        return;
    }
    // Every message that gets here counts as a sign of life, not just heartbeats.
    _rgLinkInfo[index].heartbeatElapsedTimer.restart();
    if (_rgLinkInfo[index].commLost) {
        _commRegainedOnLink(link);
    }
    if (message.msgid == MAVLINK_MSG_ID_AUTOPILOT_VERSION || message.msgid == MAVLINK_MSG_ID_GLOBAL_POSITION_INT) {
        // Looked up again because _commRegainedOnLink emits signals, and a receiver may have
        // changed the list; the old index could then point to another record or past the end.
        const int current = _linkInfoIndex(link);
        if (current >= 0 && message.msgid == MAVLINK_MSG_ID_AUTOPILOT_VERSION) {
            _updateBoardIdentity(current, message);
        } else if (current >= 0) {
            _updatePosition(current, message);
        }
    }
}

// Both kinds of identity have exactly boardIdentitySize bytes, so they can be compared directly.
// For a real board uid2 must point to at least that many bytes.
QByteArray VehicleLinkManager::boardIdentity(int vehicleId, const LinkConfiguration *config, const uint8_t *uid2)
{
    if (config && config->isSimulation()) {
        // A simulation is identified by vehicle id and start time: id 1 with the start time
        // 10:20:30 gives 1102030, then cut or filled up with zero bytes. uid2 is not read in this
        // case.
        QString text = QString::number(vehicleId) + config->simulationStartTime();
        text.remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char(' '));
        QByteArray identity = text.toUtf8().left(boardIdentitySize);
        identity.append(boardIdentitySize - identity.size(), '\0');
        return identity;
    }
    return QByteArray(reinterpret_cast<const char *>(uid2), boardIdentitySize);
}

void VehicleLinkManager::_updateBoardIdentity(int index, const mavlink_message_t &message)
{
    mavlink_autopilot_version_t version;
    mavlink_msg_autopilot_version_decode(&message, &version);
    LinkInfo &info = _rgLinkInfo[index];
    info.boardIdentity = boardIdentity(_vehicle->id(), info.link->linkConfiguration().get(), version.uid2);

    bool conflict = false;
    for (const LinkInfo &other : std::as_const(_rgLinkInfo)) {
        // An empty identity means that the link has not reported yet, which is no conflict. The
        // link's own record is in the list too, but equals itself.
        if (!other.boardIdentity.isEmpty() && other.boardIdentity != info.boardIdentity) {
            conflict = true;
            break;
        }
    }
    // Told after every report, also when there is no conflict.
    _vehicle->updateSystemIdConflict(conflict);
}

void VehicleLinkManager::_updatePosition(int index, const mavlink_message_t &message)
{
    mavlink_global_position_int_t position;
    mavlink_msg_global_position_int_decode(&message, &position);
    // Both must be 0: a single 0 is a real position on the equator or the prime meridian.
    if (position.lat == 0 && position.lon == 0) {
        return; // no position yet
    }
    LinkInfo &info = _rgLinkInfo[index];
    info.position = QGeoCoordinate(position.lat * 1e-7, position.lon * 1e-7);
    // A link without a position yet has a timer that was never started, which isValid() tells in
    // the loop below.
    info.positionTimer.start();
    const auto name = [this](int record) { return _linkName(_rgLinkInfo.at(record).link); };
    for (int other = 0; other < _rgLinkInfo.size(); ++other) {
        const QElapsedTimer &timer = _rgLinkInfo.at(other).positionTimer;
        // Only positions heard within positionCompareMsecs are compared, since a moving vehicle
        // would make an older one look far away.
        if (other == index || !timer.isValid() || timer.elapsed() > positionCompareMsecs) {
            continue;
        }
        const double distance = _rgLinkInfo.at(other).position.distanceTo(info.position);
        // The text stays once it is set, even if the positions agree again; _removeLink clears it
        // when at most one link remains. With several distant links the last pair compared is the
        // one named.
        if (distance > positionDivergenceMeters) {
            // The links in their order, whichever was heard first.
            _positionConflict = tr("links %1 and %2 report positions %3 m apart")
                                    .arg(name(qMin(other, index)), name(qMax(other, index)), QString::number(qRound(distance)));
            qCWarning(VehicleLinkManagerLog).noquote() << "Vehicle" << _vehicle->id() << _positionConflict;
        }
    }
}

// Returns the first reason found for doubting that all links reach the same vehicle, or an empty
// text. Proven differences come before a board that is merely unknown.
QString VehicleLinkManager::sourceConflict() const
{
    if (_rgLinkInfo.size() < 2) {
        return QString();
    }
    if (_vehicle->systemIdConflict()) {
        return tr("its links report two different boards");
    }
    if (!_positionConflict.isEmpty()) {
        return _positionConflict;
    }
    // Two links heard now, one of whose boards is not known yet. A high-latency link carries no board identity.
    const LinkInfo *unknown = nullptr;
    int heard = 0;
    for (const LinkInfo &info : _rgLinkInfo) {
        // A silent link brings in nothing that could be mixed up, so it does not count as heard.
        if (info.commLost || _isHighLatency(info.link)) {
            continue;
        }
        ++heard;
        if (!unknown && info.boardIdentity.isEmpty()) {
            unknown = &info;
        }
    }
    // An unknown board matters only beside another link. If A has reported and B has not, B is
    // named while both are heard; once B falls silent the text is empty.
    if (heard < 2 || !unknown) {
        return QString();
    }
    return tr("the board on link %1 has not reported its identity yet").arg(_linkName(unknown->link));
}

// ---- Links

int VehicleLinkManager::_linkInfoIndex(const LinkInterface *link) const
{
    // Links are compared by address. The result is -1 for an unknown link and otherwise holds only
    // until the list changes.
    for (int i = 0; i < _rgLinkInfo.size(); ++i) {
        if (_rgLinkInfo.at(i).link.get() == link) {
            return i;
        }
    }
    return -1;
}

bool VehicleLinkManager::containsLink(LinkInterface *link) const
{
    return _linkInfoIndex(link) >= 0;
}

// Only a weak reference is stored, so the result is null once the link is gone. The strong pointer
// returned keeps the link alive while the caller uses it.
SharedLinkInterfacePtr VehicleLinkManager::primaryLink() const
{
    QMutexLocker locker(&_primaryLinkMutex);
    return _primaryLink.toStrongRef();
}

// Does not announce the change. Callers emit primaryLinkChanged afterwards, when the mutex is free
// again, so that a receiver can call primaryLink().
void VehicleLinkManager::_setPrimaryLink(const SharedLinkInterfacePtr &link)
{
    QMutexLocker locker(&_primaryLinkMutex);
    _primaryLink = link;
}

// Links without a configuration are left out, so the positions in this list need not match those
// of linkNames.
QList<SharedLinkConfigurationPtr> VehicleLinkManager::linkConfigurations() const
{
    QList<SharedLinkConfigurationPtr> configurations;
    for (const LinkInfo &info : _rgLinkInfo) {
        if (SharedLinkConfigurationPtr config = info.link->linkConfiguration()) {
            configurations.append(config);
        }
    }
    return configurations;
}

void VehicleLinkManager::_addLink(LinkInterface *link)
{
    if (containsLink(link)) {
        qCWarning(VehicleLinkManagerLog) << "_addLink call with link which is already in the list";
        return;
    }
    // The record needs shared ownership. If LinkManager no longer knows the link, nothing has been
    // registered yet and the call can simply end.
    const SharedLinkInterfacePtr sharedLink = LinkManager::instance()->sharedLinkInterfacePointerForLink(link);
    if (!sharedLink) {
        qCDebug(VehicleLinkManagerLog) << "_addLink stale link" << static_cast<void *>(link);
        return;
    }
    const SharedLinkConfigurationPtr config = link->linkConfiguration();
    qCDebug(VehicleLinkManagerLog) << "_addLink:" << (config ? config->name() : QString())
                                   << QString::asprintf("%p", static_cast<void *>(link));

    link->addVehicleReference();

    LinkInfo info;
    info.link = sharedLink;
    // High-latency links are quiet for long stretches, so their silence is not timed;
    // _commLostCheck passes over them as well.
    if (!_isHighLatency(sharedLink)) {
        info.heartbeatElapsedTimer.start();
    }
    _rgLinkInfo.append(info);
    // A link that joins while a reply is awaited is told at once; setAwaitingReply itself only
    // reaches the links in the list at that time.
    link->setAwaitingReply(this, _awaitingReply);

    (void)_updatePrimaryLink();

    (void)connect(link, &LinkInterface::disconnected, this, &VehicleLinkManager::_linkDisconnected);

    emit linkNamesChanged();
    // True only for the first link, so the running timer is not restarted by later ones.
    if (_rgLinkInfo.size() == 1) {
        _commLostCheckTimer.start();
    }

    if (config) {
        _storeLastConnectedId(config);
    }
    emit vehicleLinkAdded(link);
}

// The id is set on the configuration in any case, but written to the settings only for saved ones.
void VehicleLinkManager::_storeLastConnectedId(const SharedLinkConfigurationPtr &config) const
{
    config->setLastCntId(_vehicle->id());
    if (config->isDynamic()) {
        return;
    }
    // The entry number of a saved configuration is its place among the saved (not dynamic) ones.
    int entry = 0;
    // With the list saved A, dynamic D, saved B, the entry for B is 1, as D is not counted, and
    // the key ends in /Link1/lastCntId. A configuration not in the list writes nothing.
    for (const SharedLinkConfigurationPtr &other : LinkManager::instance()->linkConfigurations()) {
        if (other == config) {
            QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
            settings->setValue(QString::fromLatin1(LinkConfiguration::settingsRoot) + QStringLiteral("/Link%1").arg(entry) +
                                   QStringLiteral("/lastCntId"),
                               _vehicle->id());
            return;
        }
        if (other && !other->isDynamic()) {
            ++entry;
        }
    }
}

// The state is kept for links added later and passed on only when it changes.
void VehicleLinkManager::setAwaitingReply(bool awaiting)
{
    if (awaiting == _awaitingReply) {
        return;
    }
    _awaitingReply = awaiting;
    for (const LinkInfo &info : std::as_const(_rgLinkInfo)) {
        info.link->setAwaitingReply(this, awaiting);
    }
}

void VehicleLinkManager::_removeLink(LinkInterface *link)
{
    const int index = _linkInfoIndex(link);
    if (index < 0) {
        qCWarning(VehicleLinkManagerLog) << "_removeLink call with link which is not in the list";
        return;
    }
    qCDebug(VehicleLinkManagerLog) << "_removeLink:" << QString::asprintf("%p", static_cast<void *>(link));

    // The primary link is given up before the link is released. No successor is chosen here:
    // _linkDisconnected does that after this call, and closeVehicle needs none.
    if (primaryLink().get() == link) {
        _setPrimaryLink(nullptr);
        emit primaryLinkChanged();
    }

    (void)disconnect(link, &LinkInterface::disconnected, this, &VehicleLinkManager::_linkDisconnected);
    // Kept until the end of this call: the record may hold the last reference.
    const SharedLinkInterfacePtr keep = _rgLinkInfo.at(index).link;
    // The link must forget this object as a waiting party before its vehicle reference is
    // returned.
    link->setAwaitingReply(this, false);
    link->removeVehicleReference();

    // The list changes before it is announced, so that the receivers see the new list.
    _rgLinkInfo.removeAt(index);
    // With a single link left there is nothing its position could contradict.
    if (_rgLinkInfo.size() <= 1) {
        _positionConflict.clear();
    }
    if (_rgLinkInfo.isEmpty()) {
        _commLostCheckTimer.stop();
    }
    emit linkNamesChanged();
    emit vehicleLinkRemoved(link);
}

void VehicleLinkManager::_linkDisconnected()
{
    qCDebug(VehicleLog) << "_linkDisconnected linkCount" << _rgLinkInfo.size();
    // The link is known only as the signal's sender, so this has to run as a slot.
    auto *link = qobject_cast<LinkInterface *>(sender());
    if (!link) {
        return;
    }
    _removeLink(link);
    (void)_updatePrimaryLink();
    // The flag lets allLinksRemoved go out once from here; closeVehicle sets it too, so a
    // disconnect that follows it stays silent.
    if (_rgLinkInfo.isEmpty() && !_allLinksRemovedReported) {
        qCDebug(VehicleLog) << "signalling allLinksRemoved";
        _allLinksRemovedReported = true;
        emit allLinksRemoved(_vehicle);
    }
}

void VehicleLinkManager::closeVehicle()
{
    // Works on a copy, because _removeLink shrinks the list while this loop runs. The copy also
    // keeps the links alive until the end.
    const QList<LinkInfo> links = _rgLinkInfo;
    for (const LinkInfo &info : links) {
        _removeLink(info.link.get());
    }
    _rgLinkInfo.clear();
    _allLinksRemovedReported = true;
    emit allLinksRemoved(_vehicle);
}

// ---- Primary link

QString VehicleLinkManager::_linkName(const SharedLinkInterfacePtr &link)
{
    return link->linkConfiguration() ? link->linkConfiguration()->name() : QString();
}

bool VehicleLinkManager::_isHighLatency(const SharedLinkInterfacePtr &link)
{
    return link && link->linkConfiguration() && link->linkConfiguration()->isHighLatency();
}

// Tries in turn a direct USB link, any other normal link, the present high-latency link and then
// another high-latency one; within a step the first in the list wins. Null means that no link is
// usable.
SharedLinkInterfacePtr VehicleLinkManager::_bestActivePrimaryLink() const
{
    for (const LinkInfo &info : _rgLinkInfo) {
        if (!info.commLost && LinkManager::isLinkUSBDirect(info.link.get())) {
            return info.link;
        }
    }
    for (const LinkInfo &info : _rgLinkInfo) {
        // The configuration is tested on its own, because _isHighLatency returns false for a link
        // without one.
        if (!info.commLost && info.link->linkConfiguration() && !_isHighLatency(info.link)) {
            return info.link;
        }
    }
    // Staying on the present high-latency link avoids a needless change between two of them, as
    // each change sends commands to the vehicle.
    const SharedLinkInterfacePtr current = primaryLink();
    if (current && containsLink(current.get()) && _isHighLatency(current)) {
        return current;
    }
    for (const LinkInfo &info : _rgLinkInfo) {
        if (!info.commLost && _isHighLatency(info.link)) {
            return info.link;
        }
    }
    return nullptr;
}

// Returns true only when the primary link has changed, which the callers use to decide whether to
// announce a switch.
bool VehicleLinkManager::_updatePrimaryLink()
{
    const SharedLinkInterfacePtr current = primaryLink();
    const int currentIndex = current ? _linkInfoIndex(current.get()) : -1;
    // A normal primary link that is still heard is kept even if a better one exists: plugging in
    // USB does not take over from a working radio.
    if (currentIndex >= 0 && !_rgLinkInfo.at(currentIndex).commLost && !_isHighLatency(current)) {
        return false;
    }

    const SharedLinkInterfacePtr candidate = _bestActivePrimaryLink();
    // A silent primary link stays primary when nothing can replace it. With one link only, it is
    // therefore still the primary when it comes back.
    if ((currentIndex >= 0 && !candidate) || candidate == current) {
        return false;
    }

    if (current && _isHighLatency(current)) {
        // Parameter 0 ends high-latency transmission and 1 starts it. The end is sent while the
        // old link is still the primary, the start below only after the new one is.
        _vehicle->sendMavCommand(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_CONTROL_HIGH_LATENCY, true, 0);
    }
    _setPrimaryLink(candidate);
    emit primaryLinkChanged();
    if (candidate && _isHighLatency(candidate)) {
        _vehicle->sendMavCommand(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_CONTROL_HIGH_LATENCY, true, 1);
    }
    return true;
}

QString VehicleLinkManager::primaryLinkName() const
{
    const SharedLinkInterfacePtr link = primaryLink();
    return link && link->linkConfiguration() ? link->linkConfiguration()->name() : QString();
}

// A name that no link has leaves the primary link as it is.
void VehicleLinkManager::setPrimaryLinkByName(const QString &name)
{
    for (const LinkInfo &info : std::as_const(_rgLinkInfo)) {
        if (info.link->linkConfiguration() && info.link->linkConfiguration()->name() == name) {
            _setPrimaryLink(info.link);
            emit primaryLinkChanged();
        }
    }
}

bool VehicleLinkManager::primaryLinkIsLogReplay() const
{
    const SharedLinkInterfacePtr link = primaryLink();
    return link && link->isLogReplay();
}

// No primary link, or one without a configuration, counts as no simulation.
bool VehicleLinkManager::primaryLinkIsSimulation() const
{
    const SharedLinkInterfacePtr link = primaryLink();
    return link && link->linkConfiguration() && link->linkConfiguration()->isSimulation();
}

// One entry per link, empty for a link without a name. linkStatuses and linkIsSimulations go
// through the same list in the same order, so an index means the same link in all three.
QStringList VehicleLinkManager::linkNames() const
{
    QStringList names;
    for (const LinkInfo &info : _rgLinkInfo) {
        names.append(_linkName(info.link));
    }
    return names;
}

QStringList VehicleLinkManager::linkStatuses() const
{
    QStringList statuses;
    for (const LinkInfo &info : _rgLinkInfo) {
        statuses.append(info.commLost ? tr("Comm Lost") : QString());
    }
    return statuses;
}

QVariantList VehicleLinkManager::linkIsSimulations() const
{
    QVariantList simulations;
    for (const LinkInfo &info : _rgLinkInfo) {
        simulations.append(info.link->linkConfiguration() && info.link->linkConfiguration()->isSimulation());
    }
    return simulations;
}

// ---- Silence

void VehicleLinkManager::setCommunicationLostEnabled(bool enabled)
{
    // Switching this off only stops the check. A link already marked as lost is still unmarked by
    // its next message.
    if (enabled != _communicationLostEnabled) {
        _communicationLostEnabled = enabled;
        emit communicationLostEnabledChanged(enabled);
    }
}

void VehicleLinkManager::setAutoDisconnect(bool autoDisconnect)
{
    // Takes effect in _commLostCheck, at the moment the last link is found silent.
    if (autoDisconnect != _autoDisconnect) {
        _autoDisconnect = autoDisconnect;
        emit autoDisconnectChanged(autoDisconnect);
    }
}

void VehicleLinkManager::_commLostCheck()
{
    if (!_communicationLostEnabled) {
        return;
    }

    bool linkStatusChange = false;
    // Read before the loop and the switch below, so the spoken text names each link by the role it
    // had when it fell silent.
    const SharedLinkInterfacePtr primary = primaryLink();
    for (LinkInfo &info : _rgLinkInfo) {
        // A link already marked is not announced again. A high-latency link is never marked here,
        // and as long as it is unmarked it keeps the vehicle from being declared lost.
        if (info.commLost || _isHighLatency(info.link)) {
            continue;
        }
        if (info.heartbeatElapsedTimer.elapsed() > ZvtTimerScale::ms(heartbeatMaxElapsedMsecs)) {
            info.commLost = true;
            linkStatusChange = true;
            // With a single link the general announcement further down says it, so it is not
            // spoken twice.
            if (_rgLinkInfo.size() > 1) {
                _say(tr("%1Communication lost on %2 link.")
                         .arg(_vehiclePrefix(), info.link == primary ? tr("primary") : tr("secondary")));
            }
        }
    }
    if (linkStatusChange) {
        emit linkStatusesChanged();
    }

    // Tried on every tick, not only after a change. If A is primary and falls silent while B is
    // heard, B takes over here in the same tick.
    if (_updatePrimaryLink()) {
        const QString text = tr("%1Switching communication to secondary link.").arg(_vehiclePrefix());
        _say(text);
        _showMessage(text);
    }

    if (_communicationLost) {
        return;
    }
    for (const LinkInfo &info : std::as_const(_rgLinkInfo)) {
        if (!info.commLost) {
            return;
        }
    }
    // The loop above also finds no working link in an empty list; having no links is not the same
    // as having lost them.
    if (_rgLinkInfo.isEmpty()) {
        return;
    }
    if (_autoDisconnect) {
        // Closing takes the place of the announcement: communicationLostChanged is not emitted,
        // and the return matters because the list is now empty.
        closeVehicle();
        return;
    }
    _say(tr("%1Communication lost").arg(_vehiclePrefix()));
    _communicationLost = true;
    emit communicationLostChanged(true);
}

void VehicleLinkManager::_commRegainedOnLink(LinkInterface *link)
{
    const int index = _linkInfoIndex(link);
    if (index < 0) {
        return;
    }
    // Cleared before _updatePrimaryLink, which would otherwise pass over this link as a candidate.
    _rgLinkInfo[index].commLost = false;

    // Taken before the update below, which may make this very link the primary; the text is to
    // name the role it had when it came back.
    const bool wasPrimary = primaryLink().get() == link;
    const QString commRegainedText =
        _rgLinkInfo.size() < 2 ? tr("%1Communication regained").arg(_vehiclePrefix())
                               : tr("%1Communication regained on %2 link")
                                     .arg(_vehiclePrefix(), wasPrimary ? tr("primary") : tr("secondary"));
    QString primarySwitchText;
    if (_updatePrimaryLink()) {
        primarySwitchText = tr("%1Switching communication to new primary link").arg(_vehiclePrefix());
    }

    // Spoken in the order of events: first that the link is back, then the switch it caused.
    _say(commRegainedText);
    if (!primarySwitchText.isEmpty()) {
        _say(primarySwitchText);
        _showMessage(primarySwitchText);
    }
    emit linkStatusesChanged();

    if (_communicationLost) {
        for (const LinkInfo &info : std::as_const(_rgLinkInfo)) {
            if (info.commLost) {
                return;
            }
        }
        _communicationLost = false;
        emit communicationLostChanged(false);
    }
}

// Names the vehicle only when there are several. The text ends in a space, so it can stand
// directly before a sentence: Vehicle 3 Communication lost.
QString VehicleLinkManager::_vehiclePrefix() const
{
    if (MultiVehicleManager::instance()->vehicles()->count() > 1) {
        return tr("Vehicle %1 ").arg(_vehicle->id());
    }
    return QString();
}

void VehicleLinkManager::_say(const QString &text)
{
    // Only the spoken text is put in lower case; _showMessage keeps the text as written.
    const QString spoken = text.toLower();
    qCDebug(VehicleLinkManagerLog) << "say:" << spoken;
    AudioOutput::instance()->say(spoken);
}

void VehicleLinkManager::_showMessage(const QString &text)
{
    ZvtAppServices::instance()->showAppMessage(text);
}
