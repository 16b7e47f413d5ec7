/*
 * Keeps the latest MAVLink message of one kind and shows its fields as text and numbers. The
 * constructor builds one field object per entry of the message's description, and update relies on
 * that same order to match them by index. Each arrival is counted and stored, but decoded only
 * while the message is selected or one of its fields has a series. Decoding goes through a reader
 * that fills trimmed bytes with zeros. The counter also feeds a smoothed rate, computed whenever
 * updateFreq is called.
 */
#include "ZvtMAVLinkMessage.h"

#include "MAVLinkMessageInfo.h"
#include "QmlObjectListModel.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLinkMessageField.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <cstring>
#include <type_traits>

ZVT_LOGGING_CATEGORY(ZvtMAVLinkMessageLog, "zvt.analyzeview.mavlinkmessage")

namespace {

// The stored payload read as the wire has it: bytes past the message's length are the zeros a MAVLink 2 sender
// trimmed, so a field is never read beyond what arrived.
class PayloadReader
{
public:
    // Points into the given message without copying it, so the reader must not outlive that
    // message.
    explicit PayloadReader(const mavlink_message_t &message)
        : _payload(reinterpret_cast<const uint8_t *>(_MAV_PAYLOAD(&message)))
        , _length(message.len)
    {
    }

    uint8_t byte(int offset) const { return offset < _length ? _payload[offset] : 0; }

    // Gathers the bytes one by one, which allows fields at unaligned offsets and cut off by the
    // length. With a length of 6, a uint32_t at offset 4 with bytes 0x34 0x12 reads two zeros
    // after them and gives 0x1234 on a little-endian host, whose byte order is the wire's.
    template<typename T>
    T value(int offset) const
    {
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); i++) {
            bytes[i] = byte(offset + int(i));
        }
        T result;
        memcpy(&result, bytes, sizeof(T));
        return result;
    }

private:
    const uint8_t *_payload;
    int _length;
};

template<typename T>
QString numberText(T value)
{
    // Floating-point values show six significant digits, so 47.123456 reads 47.1235. The 8-bit
    // types are promoted to int below and appear as numbers, not characters.
    if constexpr (std::is_floating_point_v<T>) {
        return QString::number(double(value), 'g', 6);
    } else {
        return QString::number(value);
    }
}

template<typename T>
void decodeNumbers(const PayloadReader &reader, const mavlink_field_info_t &info, QString &text, double &number)
{
    // An array length of 0 marks a scalar, which still has one value to read.
    const int count = info.array_length > 0 ? info.array_length : 1;
    QStringList texts;
    for (int i = 0; i < count; i++) {
        const T value = reader.value<T>(info.wire_offset + i * int(sizeof(T)));
        // An array is shown whole as text, such as "3, 5, 8", but only its first element, here 3,
        // becomes the number.
        if (i == 0) {
            number = double(value);
        }
        texts.append(numberText(value));
    }
    text = texts.join(QStringLiteral(", "));
}

// SYSTEM_TIME's clocks as times of day (milliseconds since boot) and UTC date and time (microseconds of the epoch).
QString systemTimeText(mavlink_message_type_t type, double number)
{
    // The type tells the two clocks apart. Time since boot wraps after a day: 90061000 ms is
    // 25:01:01 and shows as 01:01:01.
    if (type == MAVLINK_TYPE_UINT32_T) {
        return QDateTime::fromMSecsSinceEpoch(qint64(number), Qt::UTC).toString(QStringLiteral("HH:mm:ss"));
    }
    return QDateTime::fromMSecsSinceEpoch(qint64(number / 1000), Qt::UTC)
        .toString(QStringLiteral("yyyy MM dd HH:mm:ss"));
}

} // namespace

ZvtMAVLinkMessage::ZvtMAVLinkMessage(const mavlink_message_t &message, QObject *parent)
    : QObject(parent)
    , _message(message)
    , _fields(new QmlObjectListModel(this))
{
    const mavlink_message_info_t *info = mavlink_get_message_info_by_id(message.msgid);
    // An unknown id leaves the name empty and the field list without entries; update then returns
    // early as well.
    if (!info) {
        qCWarning(ZvtMAVLinkMessageLog) << QStringLiteral("ZvtMAVLinkMessage NULL msgInfo msgid(%1)").arg(message.msgid);
        return;
    }
    _name = QString::fromLatin1(info->name);
    qCDebug(ZvtMAVLinkMessageLog) << "New Message:" << _name;
    for (unsigned i = 0; i < info->num_fields; i++) {
        const mavlink_field_info_t &field = info->fields[i];
        _fields->append(new ZvtMAVLinkMessageField(QString::fromLatin1(field.name), typeName(field.type), this));
    }
}

QString ZvtMAVLinkMessage::typeName(mavlink_message_type_t type)
{
    switch (type) {
    case MAVLINK_TYPE_CHAR: return QStringLiteral("char");
    case MAVLINK_TYPE_UINT8_T: return QStringLiteral("uint8_t");
    case MAVLINK_TYPE_INT8_T: return QStringLiteral("int8_t");
    case MAVLINK_TYPE_UINT16_T: return QStringLiteral("uint16_t");
    case MAVLINK_TYPE_INT16_T: return QStringLiteral("int16_t");
    case MAVLINK_TYPE_UINT32_T: return QStringLiteral("uint32_t");
    case MAVLINK_TYPE_INT32_T: return QStringLiteral("int32_t");
    case MAVLINK_TYPE_UINT64_T: return QStringLiteral("uint64_t");
    case MAVLINK_TYPE_INT64_T: return QStringLiteral("int64_t");
    case MAVLINK_TYPE_FLOAT: return QStringLiteral("float");
    case MAVLINK_TYPE_DOUBLE: return QStringLiteral("double");
    }
    return QStringLiteral("?");
}

void ZvtMAVLinkMessage::newMessage(const mavlink_message_t &message)
{
    _count++;
    // Stored even when nothing is decoded, so that a later selection can show the last payload.
    _message = message;
    if (_selected || _fieldSelected) {
        update();
    }
    emit countChanged();
}

void ZvtMAVLinkMessage::update()
{
    const mavlink_message_info_t *info = mavlink_get_message_info_by_id(_message.msgid);
    if (!info) {
        qCWarning(ZvtMAVLinkMessageLog) << "ZvtMAVLinkMessage::update NULL msgInfo msgid" << _message.msgid;
        return;
    }
    // The loop below fetches field objects by the description's index, so both counts have to
    // agree.
    if (int(info->num_fields) != _fields->count()) {
        qCWarning(ZvtMAVLinkMessageLog) << "ZvtMAVLinkMessage::update msgInfo field count mismatch msgid" << _message.msgid;
        return;
    }
    const PayloadReader reader(_message);
    for (unsigned i = 0; i < info->num_fields; i++) {
        const mavlink_field_info_t &fieldInfo = info->fields[i];
        auto *field = _fields->value<ZvtMAVLinkMessageField *>(int(i));
        QString text;
        double number = 0;
        switch (fieldInfo.type) {
        case MAVLINK_TYPE_CHAR:
            // Characters have no number to plot; number stays 0 and only the text carries the
            // value.
            field->setSelectable(false);
            if (fieldInfo.array_length > 0) {
                // Up to the first zero byte; a full array shows every character.
                QByteArray bytes;
                for (int c = 0; c < fieldInfo.array_length; c++) {
                    const char ch = char(reader.byte(fieldInfo.wire_offset + c));
                    if (ch == 0) {
                        break;
                    }
                    bytes.append(ch);
                }
                text = QString::fromUtf8(bytes);
            } else {
                text = QString(QChar::fromLatin1(char(reader.byte(fieldInfo.wire_offset))));
            }
            break;
        case MAVLINK_TYPE_UINT8_T: decodeNumbers<uint8_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_INT8_T: decodeNumbers<int8_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_UINT16_T: decodeNumbers<uint16_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_INT16_T: decodeNumbers<int16_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_UINT32_T: decodeNumbers<uint32_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_INT32_T: decodeNumbers<int32_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_UINT64_T: decodeNumbers<uint64_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_INT64_T: decodeNumbers<int64_t>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_FLOAT: decodeNumbers<float>(reader, fieldInfo, text, number); break;
        case MAVLINK_TYPE_DOUBLE: decodeNumbers<double>(reader, fieldInfo, text, number); break;
        // Continues the field loop, not just the switch, so a field of unknown type records
        // nothing.
        default: continue;
        }
        // Only the text is replaced; the recorded number remains the raw clock value.
        if (_message.msgid == MAVLINK_MSG_ID_SYSTEM_TIME && fieldInfo.array_length == 0
            && (fieldInfo.type == MAVLINK_TYPE_UINT32_T || fieldInfo.type == MAVLINK_TYPE_UINT64_T)) {
            text = systemTimeText(fieldInfo.type, number);
        }
        field->recordValue(text, number);
    }
}

void ZvtMAVLinkMessage::setSelected(bool selected)
{
    if (_selected != selected) {
        _selected = selected;
        emit selectedChanged();
        // Decodes the stored message at once, so a newly selected one shows values without waiting
        // for the next arrival.
        update();
    }
}

void ZvtMAVLinkMessage::setTargetRateHz(int32_t rate)
{
    if (_targetRateHz != rate) {
        _targetRateHz = rate;
        emit targetRateHzChanged();
    }
}

void ZvtMAVLinkMessage::updateFreq()
{
    // Weights the messages since the last call by 0.8 and the old rate by 0.2: 10 new messages
    // after a rate of 5 give 9. The result is in Hz when calls come one second apart. Without new
    // messages the rate shrinks to a fifth per call and does not drop to zero at once.
    const double rate = 0.8 * double(_count - _lastCount) + 0.2 * _actualRateHz;
    _lastCount = _count;
    if (rate != _actualRateHz) {
        _actualRateHz = rate;
        emit actualRateHzChanged();
    }
}

void ZvtMAVLinkMessage::updateFieldSelected()
{
    bool selected = false;
    for (int i = 0; i < _fields->count() && !selected; i++) {
        // One field with a series is enough, so the search ends at the first. The flag keeps
        // newMessage decoding while the message itself is not selected, and must be refreshed
        // through this method when a field gains or loses its series.
        selected = _fields->value<ZvtMAVLinkMessageField *>(i)->series() != nullptr;
    }
    if (selected != _fieldSelected) {
        _fieldSelected = selected;
        emit fieldSelectedChanged();
    }
}
