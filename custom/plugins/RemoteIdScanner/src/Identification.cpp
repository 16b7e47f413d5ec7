#include "Identification.h"

#include <QtCore/QDataStream>

namespace Mrv::remote_id {

namespace {

constexpr int ridUasIdSize = 20;

} // namespace

Identification::Identification(QObject *parent)
    : Message(parent)
{
}

bool Identification::parse(QDataStream &stream)
{
    quint8 types = 0;
    stream >> types;
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    const int idType = types >> 4;
    setIdType(idType <= 4 ? idType : 0);
    setUaType(types & 0x0F);
    setUasID(trimmedText(readBytes(stream, ridUasIdSize)));
    return true;
}

QString Identification::uaType() const
{
    switch (_uaType) {
    case 1: return tr("Fixed-wing");
    case 2: return tr("Helicopter/Multirotor");
    case 3: return tr("Gyroplane");
    case 4: return tr("VTOL");
    case 5: return tr("Ornithopter");
    case 6: return tr("Glider");
    case 7: return tr("Kite");
    case 8: return tr("Free balloon");
    case 9: return tr("Captive balloon");
    case 10: return tr("Airship");
    case 11: return tr("Free fall parachute");
    case 12: return tr("Rocket");
    case 13: return tr("Tethered powered aircraft");
    case 14: return tr("Ground obstacle");
    case 15: return tr("Other");
    default: return tr("Undeclared");
    }
}

QString Identification::idType() const
{
    if (_isChinese) {
        return QStringLiteral("%1/%2").arg(tr("SerialNumber"), tr("UPIC"));
    }
    switch (_idType) {
    case 1: return tr("SerialNumber");
    case 2: return tr("CAA");
    case 3: return tr("UTM（RFC4122）");
    case 4: return tr("Specific Session ID");
    default: return tr("None");
    }
}

void Identification::setUaType(int code)
{
    _store(_uaType, (code >= 0 && code <= 15) ? code : 0, [this]() { emit uaTypeChanged(); });
}

void Identification::setIdType(int code)
{
    _store(_idType, (code >= 0 && code <= 4) ? code : 0, [this]() { emit idTypeChanged(); });
}

void Identification::setUasID(const QString &uasID)
{
    _store(_uasID, uasID, [this]() { emit uasIDChanged(); });
}

void Identification::setIsChinese(bool isChinese)
{
    // The ID type's text depends on it.
    _store(_isChinese, isChinese, [this]() {
        emit isChineseChanged();
        emit idTypeChanged();
    });
}

Identification *Identification::copyFrom(const Identification *source)
{
    if (source && source != this) {
        setIdType(source->_idType);
        setUaType(source->_uaType);
        setUasID(source->_uasID);
        setIsChinese(source->_isChinese);
        _receivedAs(*source);
    }
    return this;
}

} // namespace Mrv::remote_id
