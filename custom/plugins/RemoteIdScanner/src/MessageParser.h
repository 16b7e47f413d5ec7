#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

class QDataStream;

namespace Mrv::remote_id {

class Message;

// Decodes one received remote-ID frame (the transport's message counter, then the payload) into message
// objects: an ASTM F3411 message or message pack, or a GB 46750 message.
class MessageParser : public QObject
{
    Q_OBJECT

public:
    static constexpr int packMessageSize = 25;
    static constexpr int packMaxCount = 9;

    explicit MessageParser(QObject *parent = nullptr);

    /// The messages of frame, each a child of parent and received at time; empty when nothing decodes.
    QList<Message *> parse(const QByteArray &frame, quint64 time, QObject *parent) const;
    /// One ASTM message or pack at the stream's position, appended to messages.
    void parseMessage(QDataStream &stream, quint64 time, QList<Message *> &messages, QObject *parent) const;
};

} // namespace Mrv::remote_id
