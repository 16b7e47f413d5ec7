#pragma once

#include "ZvtMAVLink.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>

Q_DECLARE_METATYPE(MAV_COMPONENT)
Q_DECLARE_METATYPE(MAV_SEVERITY)

// One vehicle's STATUSTEXT messages: joins chunked texts per component, keeps the formatted lines of the
// vehicle's message view and counts the unread messages by type.
class StatusTextHandler : public QObject
{
    Q_OBJECT

public:
    enum MessageType { MessageNone = 0, MessageNormal = 1, MessageWarning = 2, MessageError = 3 };
    Q_ENUM(MessageType)

    explicit StatusTextHandler(QObject *parent = nullptr);
    ~StatusTextHandler() override;

    /// A chunked text whose next chunk has not come within this is shown as it is.
    static constexpr int chunkTimeoutMsecs = 1000;

    void mavlinkMessageReceived(const mavlink_message_t &message);

    /// The text of a STATUSTEXT message, cut at its first NUL, from the local 8-bit encoding.
    static QString getMessageText(const mavlink_message_t &message);

    /// Formats, stores and counts one message; text must already be HTML-escaped, description is used as is.
    void handleHTMLEscapedTextMessage(MAV_COMPONENT componentid, MAV_SEVERITY severity, const QString &text,
                                      const QString &description);
    /// As handleHTMLEscapedTextMessage for plain text from a vehicle: text and description are escaped first.
    /// Where the time of a message comes from (a replay's log); the wall clock when unset or invalid.
    using TimeSource = std::function<QDateTime()>;
    void setTimeSource(const TimeSource &source) { _timeSource = source; }

    void handleTextMessage(MAV_COMPONENT componentid, MAV_SEVERITY severity, const QString &text,
                           const QString &description = QString());

    QString formattedMessages() const;
    void clearMessages();
    void resetAllMessages();
    void resetErrorLevelMessages();

    uint32_t messageCount() const { return _errorCount + _warningCount + _normalCount; }
    MessageType messageType() const { return _messageType; }

signals:
    void newFormattedMessage(QString message);
    void textMessageReceived(MAV_COMPONENT componentid, MAV_SEVERITY severity, QString text, QString description);
    void messageCountChanged(uint32_t newCount);
    void messageTypeChanged();
    void newErrorMessage(QString message);

private slots:
    void _chunkedStatusTextTimeout();

private:
    struct StatusMessageRecord {
        int componentId = 0;
        int severity = 0;
        QString text;
        QString formattedText;
    };

    struct PendingChunkedText {
        uint16_t chunkId = 0;
        uint8_t severity = 0;
        QStringList chunks;
        bool oldestDropped = false; ///< the text went over maxPendingChunks
    };

    /// The most chunks one pending text keeps. chunk_seq is 8 bits, so no sender can number more chunks than
    /// this for one text (256 x 50 characters); only a sender that repeats numbers without end gets here.
    static constexpr qsizetype maxPendingChunks = 256;

    void _finishChunkedText(int componentId);
    void _setCounts(uint32_t errorCount, uint32_t warningCount, uint32_t normalCount);

    QList<StatusMessageRecord *> _messages;
    QMap<int, PendingChunkedText> _pendingTexts;
    QTimer _chunkTimer;

    uint32_t _errorCount = 0;
    uint32_t _warningCount = 0;
    uint32_t _normalCount = 0;
    MessageType _messageType = MessageNone;

    static constexpr int _noComponentYet = 251;
    int _firstComponentId = _noComponentYet;
    bool _multiComponent = false;
    TimeSource _timeSource;
};
