#pragma once

#include "MAVLinkLib.h"
#include "ZvtMAVLink.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <unordered_map>

class Fact;
class LinkInterface;
class QFile;

// The process-wide MAVLink endpoint: parses every link's bytes on the link's channel, counts received and
// lost frames, forwards frames, writes the temporary telemetry log and emits every good frame.
class MAVLinkProtocol : public QObject
{
    Q_OBJECT

public:
    /// Bytes of a telemetry log record's time, written before each message.
    static constexpr int logTimestampSize = 8;

    static MAVLinkProtocol *instance();
    ~MAVLinkProtocol() override;

    /// Connects to the vehicle manager; first call only.
    void init();

    /// The station's system id (the setting gcsMavlinkSystemID), read anew at every call.
    static int getSystemId();
    static constexpr int getComponentId() { return MAV_COMP_ID_MISSIONPLANNER; }

    /// Outbound protocol version: below 200 MAVLink 1, 200 MAVLink 2.
    int currentVersion() const { return _outboundVersion; }
    void setVersion(unsigned version);

    void resetLinkStatistics(LinkInterface *link);

    void setReplayActive(bool active) { _replayActive = active; }
    bool replayActive() const { return _replayActive; }

    /// Saves the telemetry logs an earlier run left in the temporary directory; removes the empty ones.
    void checkForLostLogFiles();

    /// The open temporary telemetry log's path; empty while none is open.
    QString tempLogPath() const;

    static constexpr const char *tempLogExtension = "mavlink";
    static constexpr const char *telemetryLogExtension = "tlog";

signals:
    void vehicleHeartbeatInfo(LinkInterface *link, int vehicleId, int componentId, int vehicleFirmwareType,
                              int vehicleType);
    void messageReceived(LinkInterface *link, const mavlink_message_t &message);
    void mavlinkMessageStatus(int sysid, uint64_t totalSent, uint64_t totalReceived, uint64_t totalLoss,
                              float lossPercent);
    /// setVersion changed the outbound version of every link.
    void outboundVersionChanged(unsigned version);

public slots:
    void receiveBytes(LinkInterface *link, const QByteArray &data);
    void logSentBytes(const LinkInterface *link, const QByteArray &data);
    /// Removes every temporary telemetry log in the temporary directory (the user discarded them).
    void deleteTempLogFiles();
    /// The vehicle manager tells how many vehicles are left; with none the temporary log is finished.
    void setVehicleCount(int count);

private:
    MAVLinkProtocol();

    /// The parser state of one sender of a link that many send to.
    struct SenderParser
    {
        mavlink_message_t message{};
        mavlink_status_t status{};
    };
    SenderParser &_senderParser(LinkInterface *link, quint64 sender);
    /// Parses bytes [begin, end) of data with the given state; false when the link went away meanwhile.
    bool _parse(LinkInterface *link, uint8_t channel, const QByteArray &data, qsizetype begin, qsizetype end,
                mavlink_message_t *rxmsg, mavlink_status_t *rxstatus);
    void _updateStatistics(uint8_t channel, const mavlink_message_t &message);
    void _forward(LinkInterface *link, const mavlink_message_t &message);
    void _logFrame(LinkInterface *link, const mavlink_message_t &message);
    bool _writeRecord(const char *record, qint64 size);

    void _openTempLog();
    bool _closeTempLog();
    void _finishTempLog();
    void _saveTempLog(const QString &path);
    bool _checkTelemetryDir();
    /// This user's temporary logs made by this station, in the temporary folder.
    static QStringList _tempLogFiles();
    static bool _isOwnTempLog(const QString &path);
    /// Writes the open temporary log anew at its path when another program removed or replaced the file there;
    /// false (and the operator told) when that fails and the flight's log is lost.
    bool _keepTempLogAtItsPath();
    static void _showMessage(const QString &message, const QString &title = QString());

    static constexpr int _channelCount = MAVLINK_COMM_NUM_BUFFERS;
    /// Senders a link keeps parser states for; beyond it the link's states start anew.
    static constexpr std::size_t _maxSendersPerLink = 1024;
    static constexpr int _senderCount = 256 * 256;

    /// The forwarding setting, looked up once rather than by name for every frame.
    QPointer<Fact> _forwardMavlinkFact;

    QFile *_tempLog = nullptr; ///< in the system temporary directory, so it outlives a crash
    bool _logWriteFailed = false;
    std::atomic<bool> _replayActive = false;
    bool _armedSeen = false;

    // Expected sequence numbers per channel, system and component, with a seen flag per entry.
    std::unique_ptr<uint8_t[]> _lastSeq;
    std::unique_ptr<bool[]> _senderSeen;

    uint64_t _framesReceived[_channelCount] = {};
    uint64_t _framesLost[_channelCount] = {};
    float _lossPercentAverage[_channelCount] = {};

    /// Per link, the parser state of each of its senders.
    std::unordered_map<const LinkInterface *, std::unordered_map<quint64, std::unique_ptr<SenderParser>>> _senderParsers;

    int _outboundVersion = 100;
    bool _initialized = false;
};
