/*
 * Turns received bytes into MAVLink frames, counts losses per channel, hands frames to forwarding
 * links and records them in a telemetry log. receiveBytes picks the parser state, and _parse takes
 * each accepted frame through statistics, forwarding and logging before messageReceived announces
 * it. The log starts as a temporary file opened on a heartbeat; a vehicle count of zero or a
 * failed write closes it, and the user's settings decide whether it is saved or discarded. Files
 * left in the temporary directory are picked up by checkForLostLogFiles. Counters are indexed by
 * channel, so a link needs its channel before its statistics can be reset.
 */
#include "MAVLinkProtocol.h"

#include "AppSettings.h"
#include "LinkInterface.h"
#include "LinkManager.h"
#include "MavlinkSettings.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ZVT_LOGGING_CATEGORY(MAVLinkProtocolLog, "zvt.comms.mavlinkprotocol")

namespace {

// mavlinkMessageStatus goes out when a channel's received count is a multiple of this: at frames
// 31, 62, 93 and so on.
constexpr int kStatusInterval = 31;
// Used both to name new logs and to recognise old ones in _tempLogFiles: after a change, logs left
// under the former prefix are no longer found.
constexpr const char *kTempLogPrefix = "FlightData";

// The record's time: milliseconds since the epoch times 1000, as 8 big-endian bytes.
void writeRecordTime(char *bytes)
{
    // The clock gives whole milliseconds, so the stored microseconds end in three zeros: 5123 ms
    // is stored as 5123000.
    const quint64 us = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) * 1000u;
    qToBigEndian<quint64>(us, bytes);
}

// Sent bytes without any SETUP_SIGNING frame: the signing key never reaches a log.
QByteArray withoutSetupSigning(const QByteArray &data)
{
    if (!data.contains(char(MAVLINK_STX))) {
        return data; // SETUP_SIGNING exists only in MAVLink 2
    }
    // The scan has a parser state of its own, so it cannot disturb a frame that is half received
    // on the link's channel.
    mavlink_message_t rxmsg = {};
    mavlink_status_t status = {};
    mavlink_message_t message;
    QByteArray result;
    // Bytes before this index are already in the result or cut out. With an ordinary frame in
    // bytes 0 to 20 and SETUP_SIGNING in 21 to 60, bytes 0 to 20 are appended, the index becomes
    // 61, and the rest is copied from there.
    qsizetype copiedUpTo = 0;
    qsizetype frameStart = -1;
    for (qsizetype i = 0; i < data.size(); i++) {
        const mavlink_parse_state_t before = status.parse_state;
        const uint8_t framing =
            mavlink_frame_char_buffer(&rxmsg, &status, static_cast<uint8_t>(data[i]), &message, nullptr);
        if (status.parse_state == MAVLINK_PARSE_STATE_GOT_STX && before != MAVLINK_PARSE_STATE_GOT_STX) {
            frameStart = i;
        }
        if (framing == MAVLINK_FRAMING_OK && message.msgid == MAVLINK_MSG_ID_SETUP_SIGNING && frameStart >= 0) {
            result += data.mid(copiedUpTo, frameStart - copiedUpTo);
            copiedUpTo = i + 1;
        }
    }
    // A cut sets the index to at least 1, so 0 means that nothing was removed and the input can be
    // returned as it is.
    if (copiedUpTo == 0) {
        return data;
    }
    // When the removed frame ended the data this adds nothing, so data made up of SETUP_SIGNING
    // alone gives an empty result.
    result += data.mid(copiedUpTo);
    return result;
}

// Empty when the directory does not exist.
QString tempDirPath()
{
    return QDir::tempPath();
}

// The application object owns the instance and deletes it; the QPointer then turns null instead of
// dangling.
QPointer<MAVLinkProtocol> s_instance;

} // namespace

// -------------------------------------------------------------------------------------------------
// Life cycle

MAVLinkProtocol *MAVLinkProtocol::instance()
{
    // Covers the check and the creation together, so that two threads making the first call at
    // once get the same object.
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new MAVLinkProtocol();
    }
    return s_instance;
}

// The per-sender tables are flat arrays with one block of _senderCount entries per channel. The
// trailing parentheses zero them, so no sender counts as seen at the start.
MAVLinkProtocol::MAVLinkProtocol()
    : QObject(QCoreApplication::instance())
    , _lastSeq(new uint8_t[_channelCount * _senderCount]())
    , _senderSeen(new bool[_channelCount * _senderCount]())
{
    // The temporary log lives in the system's temporary directory, not the process's own one, so that a
    // log left by a crash or an unsaved exit is still there at the next start.
    _tempLog = new QFile(this);
}

// Closes the log without applying the save settings: one with records stays in the temporary
// directory for checkForLostLogFiles, an empty one is removed.
MAVLinkProtocol::~MAVLinkProtocol()
{
    (void)_closeTempLog();
}

void MAVLinkProtocol::init()
{
    if (_initialized) {
        return;
    }
    _initialized = true;
}

int MAVLinkProtocol::getSystemId()
{
    return SettingsManager::instance()->mavlinkSettings()->gcsMavlinkSystemID()->rawValue().toInt();
}

// Applies to every link that has a channel, not just one. Versions below 200 set the flag for
// MAVLink 1 output and others clear it, so 100 selects MAVLink 1 and 200 selects MAVLink 2.
void MAVLinkProtocol::setVersion(unsigned version)
{
    const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
    for (const SharedLinkInterfacePtr &link : links) {
        if (!link || !link->mavlinkChannelIsSet()) {
            continue;
        }
        mavlink_status_t *status = mavlink_get_channel_status(link->mavlinkChannel());
        if (!status) {
            continue;
        }
        if (version < 200) {
            status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        } else {
            status->flags &= ~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
        }
    }
    _outboundVersion = static_cast<int>(version);
    emit outboundVersionChanged(version);
}

// Without a valid channel nothing is reset. If the senders' last sequence numbers outlived the
// reset, the first frame of a new link would be compared with one from the old link and show up as
// loss.
void MAVLinkProtocol::resetLinkStatistics(LinkInterface *link)
{
    if (!link || !link->mavlinkChannelIsSet()) {
        return;
    }
    const uint8_t channel = link->mavlinkChannel();
    if (channel >= _channelCount) {
        return;
    }
    _framesReceived[channel] = 0;
    _framesLost[channel] = 0;
    _lossPercentAverage[channel] = 0;
    // A new link on the channel starts its own sequence tracking.
    memset(_senderSeen.get() + static_cast<size_t>(channel) * _senderCount, 0, _senderCount * sizeof(bool));
    (void)_senderParsers.erase(link);
    // Lets the next frame on this link go through the check for MAVLink 2 in _parse again.
    link->setFirstFrameDecoded(false);
}

// -------------------------------------------------------------------------------------------------
// Receive path

void MAVLinkProtocol::receiveBytes(LinkInterface *link, const QByteArray &data)
{
    // The shared pointer is held until the function returns, so the link outlives the slots run by
    // messageReceived even if they remove it from the link manager.
    const SharedLinkInterfacePtr linkPtr = LinkManager::instance()->sharedLinkInterfacePointerForLink(link);
    if (!linkPtr) {
        qCDebug(MAVLinkProtocolLog) << "receiveBytes: link gone!" << data.size() << "bytes arrived too late";
        return;
    }

    const uint8_t channel = link->mavlinkChannel();
    // The channel indexes fixed-size tables further on, so a value out of range must stop here.
    if (channel >= _channelCount) {
        return;
    }
    // The channel's parser state is looked up once, not for every byte.
    mavlink_message_t *const rxmsg = mavlink_get_channel_buffer(channel);
    mavlink_status_t *const rxstatus = mavlink_get_channel_status(channel);
    if (!rxmsg || !rxstatus) {
        return;
    }
    // A link that many send to tells whose bytes are whose: each sender's are parsed on their own, so that a
    // broken datagram costs its sender's frames alone.
    const QList<LinkInterface::ReceivedPart> parts = link->receivedParts();
    // All bytes come from one stream: they continue in the channel's own parser state, so a frame
    // split over two calls is completed by the second.
    if (parts.isEmpty()) {
        (void)_parse(link, channel, data, 0, data.size(), rxmsg, rxstatus);
        return;
    }
    // A part is given by its end alone and starts where the one before ended: ends of 40 and 100
    // mean bytes 0 to 39 and 40 to 99. An end beyond the data is cut to the data's size.
    qsizetype begin = 0;
    for (const LinkInterface::ReceivedPart &part : parts) {
        SenderParser &parser = _senderParser(link, part.sender);
        // The channel's signing applies to every sender.
        parser.status.signing = rxstatus->signing;
        parser.status.signing_streams = rxstatus->signing_streams;
        if (!_parse(link, channel, data, begin, std::min(part.end, data.size()), &parser.message, &parser.status)) {
            return;
        }
        begin = part.end;
    }
}

// The reference returned points into a map that is emptied by a reset of the link, by its
// destruction or by too many senders, so it must be fetched anew for each part and not be stored.
MAVLinkProtocol::SenderParser &MAVLinkProtocol::_senderParser(LinkInterface *link, quint64 sender)
{
    auto found = _senderParsers.find(link);
    if (found == _senderParsers.end()) {
        // Entries are keyed by the link's address. Removing them when the link is destroyed keeps
        // a later link at the same address from inheriting half-parsed frames.
        found = _senderParsers.emplace(link, std::unordered_map<quint64, std::unique_ptr<SenderParser>>()).first;
        (void)connect(link, &QObject::destroyed, this, [this, link]() { (void)_senderParsers.erase(link); });
    }
    std::unordered_map<quint64, std::unique_ptr<SenderParser>> &parsers = found->second;
    // The lookup inserts an empty entry for an unknown sender, so the size checked below already
    // includes the newcomer: the limit itself is allowed, one more clears the map.
    std::unique_ptr<SenderParser> &parser = parsers[sender];
    if (!parser) {
        if (parsers.size() > _maxSendersPerLink) {
            // Whoever sends from ever new ports cannot make the states grow: the link's begin anew.
            parsers.clear();
            // The reference named parser died with the cleared map, so the sender is looked up
            // again to create its state.
            return *(parsers[sender] = std::make_unique<SenderParser>());
        }
        parser = std::make_unique<SenderParser>();
    }
    return *parser;
}

// Returns false when the link was removed during handling, which makes receiveBytes drop the
// remaining parts as well. An incomplete frame at the end stays in rxstatus and rxmsg for the next
// call.
bool MAVLinkProtocol::_parse(LinkInterface *link, uint8_t channel, const QByteArray &data, qsizetype begin,
                             qsizetype end, mavlink_message_t *rxmsg, mavlink_status_t *rxstatus)
{
    const char *const bytes = data.constData();
    for (qsizetype i = begin; i < end; ++i) {
        mavlink_message_t message;
        if (mavlink_parse_char_buffer(rxmsg, rxstatus, static_cast<uint8_t>(bytes[i]), &message, nullptr) !=
            MAVLINK_FRAMING_OK) {
            continue;
        }

        if (!link->firstFrameDecoded()) {
            link->setFirstFrameDecoded(true);
            // The outbound flag is kept in the channel's status. rxstatus may be a single sender's
            // state, which tells only which version came in.
            const mavlink_status_t *channelStatus = mavlink_get_channel_status(channel);
            if (!(rxstatus->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1) &&
                (channelStatus->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1)) {
                qCDebug(MAVLinkProtocolLog) << "Switching outbound to mavlink 2.0 due to incoming mavlink 2.0 packet:"
                                            << channel;
                setVersion(200);
            }
        }

        // The order matters: the counters are updated before mavlinkMessageStatus reports them,
        // and the frame is in the log before the slots of messageReceived can react to it.
        _updateStatistics(channel, message);
        // Frames that arrive on a forwarding link are not forwarded, or they would be sent
        // straight back to where they came from.
        if (!link->linkConfiguration() || !link->linkConfiguration()->isForwarding()) {
            _forward(link, message);
        }
        _logFrame(link, message);

        if (_framesReceived[channel] % kStatusInterval == 0) {
            emit mavlinkMessageStatus(message.sysid, _framesReceived[channel] + _framesLost[channel],
                                      _framesReceived[channel], _framesLost[channel], _lossPercentAverage[channel]);
        }

        emit messageReceived(link, message);

        // Everyone else let go of the link while the frame was handled: the rest is not parsed.
        if (!LinkManager::instance()->containsLink(link)) {
            return false;
        }
    }
    return true;
}

// Loss is derived from gaps in the sequence number, tracked per channel, system and component,
// because each component counts its own frames.
void MAVLinkProtocol::_updateStatistics(uint8_t channel, const mavlink_message_t &message)
{
    _framesReceived[channel]++;

    const size_t index = static_cast<size_t>(channel) * _senderCount + message.sysid * 256u + message.compid;
    uint64_t lost = 0;
    if (!_senderSeen[index]) {
        // A sender's first frame has no predecessor to compare with, so it counts no loss whatever
        // its number.
        _senderSeen[index] = true;
    } else {
        // The sequence number is one byte and wraps, hence the cast: after 255 comes 0. If the
        // last was 254 and 2 arrives, 255 was expected, and 2 + 256 - 255 = 3 frames are missing:
        // 255, 0 and 1.
        const uint8_t expected = static_cast<uint8_t>(_lastSeq[index] + 1);
        lost = message.seq >= expected ? message.seq - expected : message.seq + 256u - expected;
    }
    _framesLost[channel] += lost;
    _lastSeq[index] = message.seq;

    // The received count has just been raised, so the divisor is at least 1.
    const double current = static_cast<double>(_framesLost[channel]) /
                           static_cast<double>(_framesReceived[channel] + _framesLost[channel]) * 100.0;
    // Half the old average and half the current loss, starting from 0: a steady 10 percent shows
    // as 5, then 7.5, then 8.75.
    _lossPercentAverage[channel] = (static_cast<float>(current) + _lossPercentAverage[channel]) * 0.5f;
}

void MAVLinkProtocol::_forward(LinkInterface *link, const mavlink_message_t &message)
{
    Q_UNUSED(link)
    if (message.msgid == MAVLINK_MSG_ID_SETUP_SIGNING) {
        // SETUP_SIGNING carries the signing key, which must not leave on another link.
        return;
    }
    LinkManager *linkManager = LinkManager::instance();
    // Only the pointer to the setting is cached; its value is read for each frame, so switching
    // forwarding on or off takes effect at once.
    if (!_forwardMavlinkFact) {
        _forwardMavlinkFact = SettingsManager::instance()->mavlinkSettings()->forwardMavlink();
    }
    const bool forwardMavlink = _forwardMavlinkFact->rawValue().toBool();
    const SharedLinkInterfacePtr forwardingLink = forwardMavlink ? linkManager->forwardingLink() : SharedLinkInterfacePtr();
    const SharedLinkInterfacePtr supportLink =
        linkManager->mavlinkSupportForwardingEnabled() ? linkManager->supportForwardingLink() : SharedLinkInterfacePtr();
    if (!forwardingLink && !supportLink) {
        return;
    }

    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    // The frame is serialised once and the same bytes go to both links.
    const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
    if (forwardingLink) {
        forwardingLink->writeBytesThreadSafe(reinterpret_cast<const char *>(buffer), length);
    }
    if (supportLink) {
        supportLink->writeBytesThreadSafe(reinterpret_cast<const char *>(buffer), length);
    }
}

// -------------------------------------------------------------------------------------------------
// Telemetry log

QString MAVLinkProtocol::tempLogPath() const
{
    return _tempLog->isOpen() ? _tempLog->fileName() : QString();
}

// A partial write counts as a failure too. The log is then finished with what it holds, and
// _logWriteFailed blocks further records until _openTempLog succeeds again.
bool MAVLinkProtocol::_writeRecord(const char *record, qint64 size)
{
    if (_tempLog->write(record, size) == size) {
        return true;
    }
    _showMessage(tr("MAVLink Logging failed. Could not write to file %1, logging disabled.").arg(_tempLog->fileName()),
                 tr("MAVLink protocol"));
    _finishTempLog();
    _logWriteFailed = true;
    return false;
}

void MAVLinkProtocol::_logFrame(LinkInterface *link, const mavlink_message_t &message)
{
    // A heartbeat opens the log before it is written, so that the vehicle's first frame is in it.
    const bool heartbeat = message.msgid == MAVLINK_MSG_ID_HEARTBEAT || message.msgid == MAVLINK_MSG_ID_HIGH_LATENCY
                           || message.msgid == MAVLINK_MSG_ID_HIGH_LATENCY2;
    if (heartbeat) {
        _openTempLog();
    }
    // The signing key travels in SETUP_SIGNING: it is never logged.
    if (!_logWriteFailed && !_replayActive && _tempLog->isOpen() && message.msgid != MAVLINK_MSG_ID_SETUP_SIGNING) {
        // Time and frame in one buffer, written at once.
        char record[logTimestampSize + MAVLINK_MAX_PACKET_LEN];
        writeRecordTime(record);
        const uint16_t length = mavlink_msg_to_send_buffer(reinterpret_cast<uint8_t *>(record + logTimestampSize), &message);
        // The write comes first in the condition: if it fails, _writeRecord has already finished
        // the log and cleared _armedSeen, which must not be set again for a log that is gone. Once
        // set, the flag stays until the log is finished, so one armed heartbeat marks the whole
        // log.
        if (_writeRecord(record, logTimestampSize + length) && message.msgid == MAVLINK_MSG_ID_HEARTBEAT && !_armedSeen) {
            if (mavlink_msg_heartbeat_get_base_mode(&message) & MAV_MODE_FLAG_SAFETY_ARMED) {
                _armedSeen = true;
            }
        }
    }

    // Runs whether or not the frame was logged, so vehicles are also announced during a replay or
    // after a failed write.
    switch (message.msgid) {
    case MAVLINK_MSG_ID_HEARTBEAT: {
        mavlink_heartbeat_t heartbeat;
        mavlink_msg_heartbeat_decode(&message, &heartbeat);
        emit vehicleHeartbeatInfo(link, message.sysid, message.compid, heartbeat.autopilot, heartbeat.type);
        break;
    }
    case MAVLINK_MSG_ID_HIGH_LATENCY:
        // HIGH_LATENCY has no fields for autopilot and vehicle type, so zeros are passed on.
        emit vehicleHeartbeatInfo(link, message.sysid, message.compid, 0, 0);
        break;
    case MAVLINK_MSG_ID_HIGH_LATENCY2: {
        mavlink_high_latency2_t highLatency2;
        mavlink_msg_high_latency2_decode(&message, &highLatency2);
        emit vehicleHeartbeatInfo(link, message.sysid, message.compid, highLatency2.autopilot, highLatency2.type);
        break;
    }
    default:
        break;
    }
}

// Does not open a log itself: bytes sent before a heartbeat has opened one are not recorded. One
// call becomes one record with a single time stamp.
void MAVLinkProtocol::logSentBytes(const LinkInterface *link, const QByteArray &data)
{
    Q_UNUSED(link)
    if (_logWriteFailed || _replayActive || !_tempLog->isOpen()) {
        return;
    }
    const QByteArray bytes = withoutSetupSigning(data);
    // A time stamp without a frame behind it would make the replay take the next record's time for
    // frame data.
    if (!bytes.isEmpty()) {
        QByteArray record(logTimestampSize, Qt::Uninitialized);
        writeRecordTime(record.data());
        record += bytes;
        (void)_writeRecord(record.constData(), record.size());
    }
}

void MAVLinkProtocol::_openTempLog()
{
    // Runs for every heartbeat: the cheap checks first.
    if (_tempLog->isOpen() || _replayActive) {
        return;
    }
    if (SettingsManager::instance()->appSettings()->disableAllPersistence()->rawValue().toBool()) {
        return;
    }

    // A new name each time, created exclusively and owner-only.
    const QString dirPath = tempDirPath();
    const QDir dir(dirPath);
    bool opened = false;
    // NewOnly makes the open fail if the name is taken, and another random number is tried. The
    // number is padded to six digits, so 42 gives FlightData000042, the form _tempLogFiles looks
    // for.
    for (int attempt = 0; attempt < 100 && !opened && !dirPath.isEmpty(); attempt++) {
        const QString name = QStringLiteral("%1%2.%3")
                                 .arg(QLatin1String(kTempLogPrefix))
                                 .arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'))
                                 .arg(QLatin1String(tempLogExtension));
        _tempLog->setFileName(dir.absoluteFilePath(name));
        opened = _tempLog->open(QIODevice::ReadWrite | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // If no such file exists, the name was not the obstacle, and another one would fail in the
        // same way.
        if (!opened && !QFileInfo::exists(_tempLog->fileName())) {
            break;
        }
    }
    if (!opened) {
        _showMessage(tr("Opening Flight Data file for writing failed. Unable to write to %1. Please choose a different "
                        "file location.")
                         .arg(_tempLog->fileName()),
                     tr("MAVLink protocol"));
        (void)_closeTempLog();
        _logWriteFailed = true;
        return;
    }

    // Locked while this station writes it: another station's start-up leaves a live log alone.
    if (::flock(_tempLog->handle(), LOCK_EX | LOCK_NB) != 0) {
        // Logging goes on without the lock; what is lost is the sign by which other stations tell
        // that this log is in use.
        qCWarning(MAVLinkProtocolLog) << "Temp log not locked:" << _tempLog->fileName() << std::strerror(errno);
    }
    qCDebug(MAVLinkProtocolLog) << "Temp log" << _tempLog->fileName();
    (void)_checkTelemetryDir();
    _logWriteFailed = false;
}

// Returns true when a log with records is left at its path for the caller to save. A closed or
// empty log gives false, and an empty one is deleted.
bool MAVLinkProtocol::_closeTempLog()
{
    if (!_tempLog->isOpen()) {
        return false;
    }
    if (_tempLog->size() == 0) {
        _tempLog->close();
        (void)_tempLog->remove();
        return false;
    }
    (void)_tempLog->flush();
    // Must come before the close: if the file was removed from its directory, the open handle is
    // the last way to its contents.
    const bool kept = _keepTempLogAtItsPath();
    _tempLog->close();
    return kept;
}

bool MAVLinkProtocol::_keepTempLogAtItsPath()
{
    struct stat openInfo = {};
    struct stat atPath = {};
    const QByteArray path = QFile::encodeName(_tempLog->fileName());
    // Device and inode identify the file, because a different file may meanwhile have the same
    // path. If the open file cannot be examined, it is taken to be still in place.
    if (::fstat(_tempLog->handle(), &openInfo) != 0
        || (::lstat(path.constData(), &atPath) == 0 && atPath.st_dev == openInfo.st_dev && atPath.st_ino == openInfo.st_ino)) {
        return true;
    }
    // Removed under the station: the open file still holds every record.
    qCWarning(MAVLinkProtocolLog) << "Temp log removed by another program, written again:" << _tempLog->fileName();
    QFile copy(_tempLog->fileName());
    const qint64 size = _tempLog->size();
    // Writing left the position at the end of the log, so the copy has to start with a seek to 0.
    bool written = _tempLog->seek(0)
                   && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (written && _tempLog->pos() < size) {
        const QByteArray chunk = _tempLog->read(1 << 20);
        // An empty read before the known size is reached counts as a failure, which also keeps the
        // loop from running forever.
        written = !chunk.isEmpty() && copy.write(chunk) == chunk.size();
    }
    written = written && copy.flush();
    if (!written) {
        _showMessage(tr("The telemetry log of this flight is lost: its file %1 was removed by another program and "
                        "could not be written again (%2).")
                         .arg(_tempLog->fileName(), copy.errorString()),
                     tr("MAVLink protocol"));
        copy.close();
        (void)copy.remove();
    }
    return written;
}

// A log in which the vehicle was armed is saved if telemetrySave is on; one that was never armed
// also needs telemetrySaveNotArmed. disableAllPersistence overrides both. Clearing _armedSeen at
// the end lets the next log be judged on its own.
void MAVLinkProtocol::_finishTempLog()
{
    if (_tempLog->isOpen() && _closeTempLog()) {
        MavlinkSettings *mavlinkSettings = SettingsManager::instance()->mavlinkSettings();
        const bool saveNotArmed = mavlinkSettings->telemetrySaveNotArmed()->rawValue().toBool();
        const bool save = mavlinkSettings->telemetrySave()->rawValue().toBool();
        const bool noPersistence = SettingsManager::instance()->appSettings()->disableAllPersistence()->rawValue().toBool();
        if ((_armedSeen || saveNotArmed) && save && !noPersistence) {
            _saveTempLog(_tempLog->fileName());
        } else {
            // The user's settings discard this log.
            (void)QFile::remove(_tempLog->fileName());
        }
    }
    _armedSeen = false;
}

// Copies and then deletes instead of moving, so on any failure the temporary file is still there
// for checkForLostLogFiles to try again.
void MAVLinkProtocol::_saveTempLog(const QString &path)
{
    if (!_checkTelemetryDir()) {
        qCWarning(MAVLinkProtocolLog) << "Telemetry log kept for a later save:" << path;
        return;
    }
    const QDir dir(SettingsManager::instance()->appSettings()->telemetrySavePath());
    const auto nameFor = [](int counter) {
        return QStringLiteral("%1%2.%3")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")),
                 counter > 0 ? QStringLiteral(".%1").arg(counter) : QString(), QLatin1String(telemetryLogExtension));
    };
    int counter = 0;
    QString name = nameFor(counter);
    // Names are only exact to the second, so several lost logs saved in a row can collide: the
    // second gets .1 before its extension, the third .2. QFile::copy does not overwrite, so a free
    // name is needed.
    while (dir.exists(name)) {
        name = nameFor(++counter);
    }
    const QString destination = dir.absoluteFilePath(name);
    QFile source(path);
    if (!source.copy(destination)) {
        _showMessage(tr("Unable to save telemetry log. Error copying telemetry to '%1': '%2'.")
                         .arg(destination, source.errorString()));
        qCWarning(MAVLinkProtocolLog) << "Telemetry log kept for a later save:" << path;
        return;
    }
    // Saved: only now the temporary copy goes.
    (void)QFile::remove(path);
}

// Shows the reason itself, so callers need only the result. _openTempLog ignores that result and
// calls it so that the user learns at the start of a log that it cannot be saved.
bool MAVLinkProtocol::_checkTelemetryDir()
{
    const QString path = SettingsManager::instance()->appSettings()->telemetrySavePath();
    if (path.isEmpty()) {
        _showMessage(tr("Unable to save telemetry log. Application save directory is not set."));
        return false;
    }
    if (!QDir(path).exists()) {
        _showMessage(tr("Unable to save telemetry log. Telemetry save directory \"%1\" does not exist.").arg(path));
        return false;
    }
    return true;
}

void MAVLinkProtocol::setVehicleCount(int count)
{
    // Each stretch with vehicles gets a log of its own: the last one leaving ends it, and the next
    // heartbeat opens a new one.
    if (count == 0) {
        _finishTempLog();
    }
}

QStringList MAVLinkProtocol::_tempLogFiles()
{
    const QString dirPath = tempDirPath();
    if (dirPath.isEmpty()) {
        return {};
    }
    const QDir dir(dirPath);
    const QStringList names = dir.entryList({QStringLiteral("*.%1").arg(QLatin1String(tempLogExtension))},
                                            QDir::Files | QDir::System | QDir::Hidden);
    // The extension alone is not enough, as other programs may use it: the name must be the
    // prefix, exactly six digits and the extension.
    static const QRegularExpression ownName(QStringLiteral("^%1[0-9]{6}\\.%2$")
                                                .arg(QLatin1String(kTempLogPrefix), QLatin1String(tempLogExtension)));
    QStringList paths;
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        if (!ownName.match(name).hasMatch() || !_isOwnTempLog(path)) {
            qCDebug(MAVLinkProtocolLog) << "Not a temp log of this station and user, left alone:" << path;
            continue;
        }
        paths << path;
    }
    return paths;
}

bool MAVLinkProtocol::_isOwnTempLog(const QString &path)
{
    // The temporary folder is shared: only a regular file (not a link) of this user that nobody else can
    // reach, as this station makes its logs, is one of ours.
    struct stat info = {};
    // lstat examines a link itself and not its target, so a link placed under a matching name
    // fails the test for a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    // A mode of 0600, as _openTempLog sets it, passes; 0640 leaves the group's read bit after
    // masking and is rejected.
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

void MAVLinkProtocol::checkForLostLogFiles()
{
    const QStringList files = _tempLogFiles();
    qCDebug(MAVLinkProtocolLog) << "Orphaned log file count" << files.count();
    for (const QString &path : files) {
        if (_tempLog->isOpen() && QFileInfo(path) == QFileInfo(_tempLog->fileName())) {
            continue; // this run's own log
        }
        // Held for the adoption, so that no other station takes it meanwhile; a log a running station writes
        // is locked, and stays.
        QFile held(path);
        // LOCK_NB gives up at once instead of waiting for a station that may run for hours. The
        // lock ends when held is destroyed at the end of the pass. It is advisory, so _saveTempLog
        // can still open and copy the file meanwhile.
        if (!held.open(QIODevice::ReadOnly) || ::flock(held.handle(), LOCK_EX | LOCK_NB) != 0) {
            qCDebug(MAVLinkProtocolLog) << "Log of a running station, left alone:" << path;
            continue;
        }
        qCDebug(MAVLinkProtocolLog) << "Orphaned log file" << path;
        if (QFileInfo(path).size() == 0) {
            (void)QFile::remove(path);
        } else {
            _saveTempLog(path);
        }
    }
}

// Unlike checkForLostLogFiles this saves nothing: logs still waiting for a later save are deleted
// too.
void MAVLinkProtocol::deleteTempLogFiles()
{
    const QStringList files = _tempLogFiles();
    qCDebug(MAVLinkProtocolLog) << "Temp log file count" << files.count();
    for (const QString &path : files) {
        if (_tempLog->isOpen() && QFileInfo(path) == QFileInfo(_tempLog->fileName())) {
            continue; // the log being written stays
        }
        QFile held(path);
        // The lock is tried before the removal, because on Unix a file can be deleted while
        // another process is still writing to it.
        if (!held.open(QIODevice::ReadOnly) || ::flock(held.handle(), LOCK_EX | LOCK_NB) != 0) {
            qCDebug(MAVLinkProtocolLog) << "Log of a running station, left alone:" << path;
            continue;
        }
        qCDebug(MAVLinkProtocolLog) << "Temp log file" << path;
        (void)QFile::remove(path);
    }
}

void MAVLinkProtocol::_showMessage(const QString &message, const QString &title)
{
    ZvtAppServices::instance()->showAppMessage(message, title);
}
