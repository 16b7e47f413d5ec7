/*
 * Decodes an operator ID message, one type byte followed by a 20-byte text field, and copies one
 * such message into another through the same setters.
 */
#include "OperatorID.h"

#include <QtCore/QDataStream>

namespace Mrv::remote_id {

namespace {

constexpr int ridOperatorIdSize = 20;

} // namespace

OperatorID::OperatorID(QObject *parent)
    : Message(parent)
{
}

// False leaves both fields as they were, because the setters run only after the type byte was
// read.
bool OperatorID::parse(QDataStream &stream)
{
    if (stream.atEnd()) {
        return false;
    }
    quint8 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    setType(type);
    setId(trimmedText(readBytes(stream, ridOperatorIdSize)));
    return true;
}

void OperatorID::setType(uint type)
{
    _store(_type, type <= 255 ? type : 255u, [this]() { emit typeChanged(); });
}

void OperatorID::setId(const QString &id)
{
    _store(_id, id, [this]() { emit idChanged(); });
}

OperatorID *OperatorID::copyFrom(const OperatorID *source)
{
    if (source && source != this) {
        setType(source->_type);
        setId(source->_id);
        _receivedAs(*source);
    }
    return this;
}

} // namespace Mrv::remote_id
