/*
 * Decodes a Self ID message from a stream into a type code and a text, and renders the code as a
 * translated name. Both parse and copyFrom write through the setters, so a decoded and a copied
 * message announce their changes the same way.
 */
#include "SelfID.h"

#include <QtCore/QDataStream>

namespace Mrv::remote_id {

namespace {

constexpr int ridDescriptionSize = 23;

} // namespace

SelfID::SelfID(QObject *parent)
    : Message(parent)
{
}

bool SelfID::parse(QDataStream &stream)
{
    if (stream.atEnd()) {
        return false;
    }
    quint8 descriptionType = 0;
    stream >> descriptionType;
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    setDescriptionType(descriptionType);
    QByteArray bytes = readBytes(stream, ridDescriptionSize);
    // The text field has a fixed size, so a shorter text ends at its first NUL: "Hi" followed by
    // 21 NULs is cut to two bytes.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    setDescription(bytes.isEmpty() ? tr("<Invalid>") : QString::fromUtf8(bytes));
    return true;
}

QString SelfID::descriptionType() const
{
    switch (_descriptionType) {
    case 0: return tr("Text");
    case 1: return tr("Emergency");
    case 2: return tr("Extended Status");
    default: return tr("Unknown");
    }
}

void SelfID::setDescriptionType(int code)
{
    // Codes outside 0 to 3 become 3, so a received 200 reads as Unknown.
    _store(_descriptionType, (code >= 0 && code <= 3) ? code : 3, [this]() { emit descriptionTypeChanged(); });
}

void SelfID::setDescription(const QString &description)
{
    _store(_description, description, [this]() { emit descriptionChanged(); });
}

SelfID *SelfID::copyFrom(const SelfID *source)
{
    if (source && source != this) {
        setDescriptionType(source->_descriptionType);
        setDescription(source->_description);
        _receivedAs(*source);
    }
    return this;
}

} // namespace Mrv::remote_id
