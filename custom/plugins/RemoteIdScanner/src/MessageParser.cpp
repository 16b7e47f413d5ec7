#include "MessageParser.h"

#include "GB46750Message.h"
#include "Identification.h"
#include "Location.h"
#include "OperatorID.h"
#include "SelfID.h"
#include "System.h"

#include <QtCore/QDataStream>

namespace Mrv::remote_id {

namespace {

constexpr quint8 ridGb46750Start = 0xFF;
constexpr int ridPackType = 15;

Message *ridCreateMessage(int type, QObject *parent)
{
    switch (type) {
    case 0: return new Identification(parent);
    case 1: return new Location(parent);
    case 3: return new SelfID(parent);
    case 4: return new System(parent);
    case 5: return new OperatorID(parent);
    default: return nullptr;
    }
}

} // namespace

MessageParser::MessageParser(QObject *parent)
    : QObject(parent)
{
}

QList<Message *> MessageParser::parse(const QByteArray &frame, quint64 time, QObject *parent) const
{
    QList<Message *> messages;
    if (frame.size() < 2) {
        return messages;
    }
    if (quint8(frame.at(1)) == ridGb46750Start) {
        auto *message = new GB46750Message(parent);
        if (message->parseBytes(frame.mid(1))) {
            message->update(time);
            messages.append(message);
        } else {
            delete message;
        }
        return messages;
    }
    QDataStream stream(frame);
    stream.setByteOrder(QDataStream::LittleEndian);
    (void)stream.skipRawData(1);
    parseMessage(stream, time, messages, parent);
    return messages;
}

void MessageParser::parseMessage(QDataStream &stream, quint64 time, QList<Message *> &messages, QObject *parent) const
{
    quint8 header = 0;
    stream >> header;
    if (stream.status() != QDataStream::Ok) {
        return;
    }
    const int type = header >> 4;
    if (type == ridPackType) {
        quint8 size = 0;
        quint8 count = 0;
        stream >> size >> count;
        if (stream.status() != QDataStream::Ok || size != packMessageSize || count < 1 || count > packMaxCount) {
            return;
        }
        for (int i = 0; i < count; i++) {
            QByteArray element(packMessageSize, '\0');
            if (stream.readRawData(element.data(), packMessageSize) < packMessageSize) {
                continue;
            }
            QDataStream elementStream(element);
            elementStream.setByteOrder(QDataStream::LittleEndian);
            parseMessage(elementStream, time, messages, parent);
        }
        return;
    }
    Message *message = ridCreateMessage(type, parent);
    if (!message) {
        return;
    }
    if (message->parse(stream)) {
        message->update(time);
        messages.append(message);
    } else {
        delete message;
    }
}

} // namespace Mrv::remote_id
