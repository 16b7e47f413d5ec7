/*
 * Turns incoming STATUSTEXT messages into whole texts, and whole texts into stored HTML lines with
 * counts by type. mavlinkMessageReceived collects chunks per component and emits
 * textMessageReceived once a text is finished. It does not store that text itself: formatting
 * begins with a separate call to handleTextMessage or handleHTMLEscapedTextMessage. The lines and
 * the counts are separate state, so the counts can be reset while the lines stay.
 */
#include "StatusTextHandler.h"

#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QTime>

#include <cstring>
#include <iterator>

ZVT_LOGGING_CATEGORY(StatusTextHandlerLog, "zvt.mavlink.statustexthandler")

namespace {

// Size of the text field in a STATUSTEXT message. A text that fills it is also the sign that
// another chunk follows.
constexpr int kTextFieldLength = 50;

// How one severity is shown and counted. The name is only marked for translation here and is
// translated when a line is built.
struct SeverityStyle {
    const char *marker;
    StatusTextHandler::MessageType type;
    const char *name;
};

// Indexed by MAV_SEVERITY.
constexpr SeverityStyle kSeverityStyles[] = {
    {"<#E>", StatusTextHandler::MessageError, QT_TRANSLATE_NOOP("StatusTextHandler", "EMERGENCY")},
    {"<#E>", StatusTextHandler::MessageError, QT_TRANSLATE_NOOP("StatusTextHandler", "ALERT")},
    {"<#E>", StatusTextHandler::MessageError, QT_TRANSLATE_NOOP("StatusTextHandler", "Critical")},
    {"<#E>", StatusTextHandler::MessageError, QT_TRANSLATE_NOOP("StatusTextHandler", "Error")},
    {"<#I>", StatusTextHandler::MessageWarning, QT_TRANSLATE_NOOP("StatusTextHandler", "Warning")},
    {"<#I>", StatusTextHandler::MessageWarning, QT_TRANSLATE_NOOP("StatusTextHandler", "Notice")},
    {"<#N>", StatusTextHandler::MessageNormal, QT_TRANSLATE_NOOP("StatusTextHandler", "Info")},
    {"<#N>", StatusTextHandler::MessageNormal, QT_TRANSLATE_NOOP("StatusTextHandler", "Debug")},
};

// The severity comes from a message byte and may lie outside the table: 7 gives the Debug entry, 8
// gives null, which callers must handle.
const SeverityStyle *severityStyle(MAV_SEVERITY severity)
{
    const auto index = static_cast<size_t>(severity);
    return index < std::size(kSeverityStyles) ? &kSeverityStyles[index] : nullptr;
}

// The text field cut at its first NUL; the field need not hold one.
QString textOf(const mavlink_statustext_t &statusText)
{
    // One byte more than the field, so that strlen finds an end even when all 50 bytes are text.
    char text[kTextFieldLength + 1];
    memcpy(text, statusText.text, kTextFieldLength);
    text[kTextFieldLength] = '\0';
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(strlen(text)));
}

} // namespace

StatusTextHandler::StatusTextHandler(QObject *parent)
    : QObject(parent)
{
    // One timer serves all components, and each new chunk restarts it.
    _chunkTimer.setSingleShot(true);
    _chunkTimer.setInterval(ZvtTimerScale::ms(chunkTimeoutMsecs));
    connect(&_chunkTimer, &QTimer::timeout, this, &StatusTextHandler::_chunkedStatusTextTimeout);
}

StatusTextHandler::~StatusTextHandler()
{
    qDeleteAll(_messages);
}

QString StatusTextHandler::getMessageText(const mavlink_message_t &message)
{
    mavlink_statustext_t statusText;
    mavlink_msg_statustext_decode(&message, &statusText);
    return textOf(statusText);
}

void StatusTextHandler::mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_STATUSTEXT) {
        return;
    }

    mavlink_statustext_t statusText;
    mavlink_msg_statustext_decode(&message, &statusText);
    const QString text = textOf(statusText);
    const int componentId = message.compid;

    // A component has at most one pending text. A different id means that the old one will not be
    // continued, so it is finished with an empty chunk at its end, which is shown as missing.
    auto pending = _pendingTexts.find(componentId);
    if (pending != _pendingTexts.end() && pending->chunkId != statusText.id) {
        pending->chunks.append(QString());
        _finishChunkedText(componentId);
    }

    // Id 0 marks a text that is complete in one message. It still passes through the pending map,
    // so that both kinds are sent out by _finishChunkedText.
    if (statusText.id == 0) {
        _pendingTexts.insert(componentId, PendingChunkedText{0, statusText.severity, {text}});
        _chunkTimer.stop();
        _finishChunkedText(componentId);
        return;
    }

    // Looked up again because _finishChunkedText may have removed the entry the iterator pointed
    // to.
    pending = _pendingTexts.find(componentId);
    if (pending == _pendingTexts.end()) {
        _pendingTexts.insert(componentId, PendingChunkedText{statusText.id, statusText.severity, {text}});
    } else {
        // Fills gaps with empty chunks so that positions match sequence numbers. After chunk 0 the
        // count is 1; if chunk 2 comes next, one empty entry is added first and the text reads as
        // chunk 0, " ... ", chunk 2.
        while (pending->chunks.count() < statusText.chunk_seq) {
            pending->chunks.append(QString());
        }
        pending->chunks.append(text);
        if (pending->chunks.size() > maxPendingChunks) {
            // Keeps the newest chunks: at 257 entries the first one is removed. The warning is
            // logged once per text, not for each dropped chunk.
            pending->chunks.remove(0, pending->chunks.size() - maxPendingChunks);
            if (!pending->oldestDropped) {
                pending->oldestDropped = true;
                qCWarning(StatusTextHandlerLog) << "Status text of component" << componentId << "over" << maxPendingChunks
                                                << "chunks: dropping the oldest";
            }
        }
    }
    _chunkTimer.start();

    if (text.length() >= kTextFieldLength) {
        return; // the field was full: more chunks follow
    }
    _chunkTimer.stop();
    _finishChunkedText(componentId);
}

void StatusTextHandler::_finishChunkedText(int componentId)
{
    // Taken out of the map before the signal, so a slot that leads back into this class does not
    // meet the finished text again.
    const PendingChunkedText pending = _pendingTexts.take(componentId);
    const QString missing = tr(" ... ", "Indicates missing chunk from chunked STATUS_TEXT");
    // Dropped chunks read as one missing chunk in front.
    QString joined = pending.oldestDropped ? missing : QString();
    for (const QString &chunk : pending.chunks) {
        joined += chunk.isEmpty() ? missing : chunk;
    }
    emit textMessageReceived(static_cast<MAV_COMPONENT>(componentId), static_cast<MAV_SEVERITY>(pending.severity),
                             joined, QString());
}

void StatusTextHandler::_chunkedStatusTextTimeout()
{
    // Works on a copy of the keys, because _finishChunkedText removes entries from the map during
    // the loop. The empty chunk makes each text end in " ... ", showing that it was cut short.
    const QList<int> components = _pendingTexts.keys();
    for (const int componentId : components) {
        _pendingTexts[componentId].chunks.append(QString());
        _finishChunkedText(componentId);
    }
}

void StatusTextHandler::handleTextMessage(MAV_COMPONENT componentid, MAV_SEVERITY severity, const QString &text,
                                          const QString &description)
{
    // Escaping must come before the line breaks are turned into tags, or those tags would be
    // escaped too. A vehicle's "a<b" becomes "a&lt;b" and is shown as written.
    handleHTMLEscapedTextMessage(componentid, severity, text.toHtmlEscaped(), description.toHtmlEscaped());
}

void StatusTextHandler::handleHTMLEscapedTextMessage(MAV_COMPONENT componentid, MAV_SEVERITY severity,
                                                     const QString &text, const QString &description)
{
    QString htmlText = text;
    htmlText.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
    if (!description.isEmpty()) {
        QString htmlDescription = description;
        htmlDescription.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
        htmlText += QStringLiteral("<br/><small><small>") + htmlDescription + QStringLiteral("</small></small>");
    }

    const int componentId = static_cast<int>(componentid);
    // Lines carry a component tag only once a second component has spoken. With messages from 1,
    // 1, 190 and 1, the first two have no tag, and the others have COMP:190 and COMP:1. Stored
    // lines are not rewritten, and clearing the messages does not reset this.
    if (_firstComponentId == _noComponentYet) {
        _firstComponentId = componentId;
    } else if (componentId != _firstComponentId) {
        _multiComponent = true;
    }

    const SeverityStyle *style = severityStyle(severity);
    // A message with an unknown severity is still kept: it is counted as normal and shown without
    // a severity name.
    if (!style) {
        qCWarning(StatusTextHandlerLog) << "Invalid MAV_SEVERITY";
    }
    const QString marker = QLatin1String(style ? style->marker : "<#N>");
    const MessageType type = style ? style->type : MessageNormal;
    const QString severityName = style ? tr(style->name) : QString();

    const QString componentText = _multiComponent ? QStringLiteral("COMP:%1").arg(componentId) : QString();
    const QDateTime at = _timeSource ? _timeSource() : QDateTime();
    const QString time = (at.isValid() ? at.toLocalTime().time() : QTime::currentTime()).toString(QStringLiteral("hh:mm:ss.zzz"));
    // All five values are filled in by a single arg() call, so a "%1" inside the message text is
    // not taken for a place to fill.
    const QString line = QStringLiteral("<font style=\"%1\">[%2 %3] %4: %5</font><br/>")
                             .arg(marker, time, componentText, severityName, htmlText);

    // In the list before anyone hears of it: a reader of the list on the signal sees the new line.
    auto *record = new StatusMessageRecord{componentId, static_cast<int>(severity), text, line};
    _messages.append(record);
    emit newFormattedMessage(line);

    switch (type) {
    case MessageError:
        _setCounts(_errorCount + 1, _warningCount, _normalCount);
        break;
    case MessageWarning:
        _setCounts(_errorCount, _warningCount + 1, _normalCount);
        break;
    default:
        _setCounts(_errorCount, _warningCount, _normalCount + 1);
        break;
    }

    // Sent after the counts are updated, so a listener reading them finds this error included. It
    // carries the text as passed in, without the description or the added markup.
    if (type == MessageError) {
        emit newErrorMessage(record->text);
    }
}

// All count changes go through here. The fields are all set before a signal is sent, so listeners
// see a consistent state. The type is the worst one with a count above zero: going from 1 error
// and 2 warnings to 0 and 2 changes the total from 3 to 2 and the type from error to warning, so
// both signals are sent.
void StatusTextHandler::_setCounts(uint32_t errorCount, uint32_t warningCount, uint32_t normalCount)
{
    const uint32_t oldCount = messageCount();
    const MessageType oldType = _messageType;

    _errorCount = errorCount;
    _warningCount = warningCount;
    _normalCount = normalCount;
    if (_errorCount > 0) {
        _messageType = MessageError;
    } else if (_warningCount > 0) {
        _messageType = MessageWarning;
    } else if (_normalCount > 0) {
        _messageType = MessageNormal;
    } else {
        _messageType = MessageNone;
    }

    if (messageCount() != oldCount) {
        emit messageCountChanged(messageCount());
    }
    if (_messageType != oldType) {
        emit messageTypeChanged();
    }
}

QString StatusTextHandler::formattedMessages() const
{
    QString result;
    // Walks backwards so that the newest line comes first.
    for (auto it = _messages.crbegin(); it != _messages.crend(); ++it) {
        result += (*it)->formattedText;
    }
    return result;
}

void StatusTextHandler::clearMessages()
{
    // The list owns its records through plain pointers, so they are deleted before the pointers
    // are dropped. The counts are reset last, when listeners already find the list empty.
    qDeleteAll(_messages);
    _messages.clear();
    resetAllMessages();
}

void StatusTextHandler::resetAllMessages()
{
    // Leaves the stored lines in place; only the unread counts return to zero.
    _setCounts(0, 0, 0);
}

void StatusTextHandler::resetErrorLevelMessages()
{
    _setCounts(0, _warningCount, _normalCount);
}
