/*
 * Keeps one camera setting, held in a Fact, in step with the camera over the MAVLink extended
 * parameter protocol. A user's change goes through _userWrite to sendParameter and is settled by
 * handleParamAck; a read goes from requestParameter to handleParamValue. Each direction has its
 * own single-shot timer and retry count, so lost messages are repeated a limited number of times.
 * _confirmedValue holds the last value taken as the camera's own, and a write that stays
 * unconfirmed falls back to it. The camera is told once, through _setDone, when the first read has
 * ended, with or without a value.
 */
#include "ZvtCameraParamIO.h"

#include "Fact.h"
#include "LinkInterface.h"
#include "MAVLinkProtocol.h"
#include "MavlinkCameraControl.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QtEndian>
#include <QtQml/QQmlEngine>

#include <cstring>

ZVT_LOGGING_CATEGORY(CameraIOLog, "CameraIOLog")
ZVT_LOGGING_CATEGORY(CameraIOLogVerbose, "CameraIOLogVerbose")

namespace {

// The sender component id in both outgoing messages, next to the station's system id.
constexpr uint8_t kStationComponentId = 190;

QString typeName(FactMetaData::ValueType_t type)
{
    return QString::fromLatin1(QMetaEnum::fromType<FactMetaData::ValueType_t>().valueToKey(type));
}

// Writes sizeof(T) bytes at the start of the field, which must be at least that long. The uint16
// value 300 becomes the bytes 2C 01, and the rest of the field stays as it was.
template<typename T>
void putLittleEndian(QByteArray &field, T value)
{
    qToLittleEndian(value, field.data());
}

// Reads from an untyped byte position, so the field needs no alignment for T.
template<typename T>
T getLittleEndian(const char *field)
{
    return qFromLittleEndian<T>(field);
}

// The setting's name as the 16-byte param_id field: NUL-padded when shorter, not terminated when 16 long.
QByteArray nameField(const QString &name)
{
    QByteArray field = name.toUtf8().left(ZvtCameraParamIO::nameFieldSize);
    // The message takes the id as a fixed-size array, so the buffer has to be full length even for
    // a short name: 8 characters get 8 NULs, and a full 16 get none.
    field.append(QByteArray(ZvtCameraParamIO::nameFieldSize - field.size(), '\0'));
    return field;
}

} // namespace

// A write-only setting has nothing to read and so counts as done from the start. The fact's
// present value serves as the confirmed one until the camera reports its own.
ZvtCameraParamIO::ZvtCameraParamIO(MavlinkCameraControl *camera, Fact *fact, Vehicle *vehicle)
    : QObject(camera)
    , _camera(camera)
    , _fact(fact)
    , _vehicle(vehicle)
    , _done(fact->writeOnly())
    , _confirmedValue(fact->rawValue())
{
    // The camera is the parent and deletes this object; the QML engine must not collect it as
    // garbage.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    _paramWriteTimer.setSingleShot(true);
    _paramWriteTimer.setInterval(ZvtTimerScale::ms(writeTimeoutMs));
    _paramRequestTimer.setSingleShot(true);
    _paramRequestTimer.setInterval(ZvtTimerScale::ms(requestTimeoutMs));
    // Worked out once and sent with each write, while encode looks at the fact's type each time.
    // The fact must therefore keep its type for as long as this object lives.
    _mavParamType = extendedType(_fact->type(), _fact->name());

    (void)connect(&_paramWriteTimer, &QTimer::timeout, this, &ZvtCameraParamIO::_writeTimeout);
    if (!_fact->writeOnly()) {
        (void)connect(&_paramRequestTimer, &QTimer::timeout, this, &ZvtCameraParamIO::_requestTimeout);
    }
    (void)connect(_fact, &Fact::rawValueChanged, this, &ZvtCameraParamIO::_valueChanged);
    (void)connect(_fact, &Fact::containerRawValueChanged, this, &ZvtCameraParamIO::_userWrite);
}

// Maps the fact's type to the wire type. This has to agree with the switch in encode, since the
// receiver reads the bytes by the type announced here.
uint8_t ZvtCameraParamIO::extendedType(FactMetaData::ValueType_t type, const QString &name)
{
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeBool:
        return MAV_PARAM_EXT_TYPE_UINT8;
    case FactMetaData::valueTypeInt8:
        return MAV_PARAM_EXT_TYPE_INT8;
    case FactMetaData::valueTypeUint16:
        return MAV_PARAM_EXT_TYPE_UINT16;
    case FactMetaData::valueTypeInt16:
        return MAV_PARAM_EXT_TYPE_INT16;
    case FactMetaData::valueTypeUint32:
        return MAV_PARAM_EXT_TYPE_UINT32;
    case FactMetaData::valueTypeInt32:
        return MAV_PARAM_EXT_TYPE_INT32;
    case FactMetaData::valueTypeUint64:
        return MAV_PARAM_EXT_TYPE_UINT64;
    case FactMetaData::valueTypeInt64:
        return MAV_PARAM_EXT_TYPE_INT64;
    case FactMetaData::valueTypeFloat:
        return MAV_PARAM_EXT_TYPE_REAL32;
    case FactMetaData::valueTypeDouble:
        return MAV_PARAM_EXT_TYPE_REAL64;
    case FactMetaData::valueTypeString:
    case FactMetaData::valueTypeCustom:
        return MAV_PARAM_EXT_TYPE_CUSTOM;
    // The fallback is int32 here and in encode alike, so the announced type and the bytes still
    // match.
    default:
        qCWarning(CameraIOLog) << "Unsupported fact type" << typeName(type) << "for" << name;
        return MAV_PARAM_EXT_TYPE_INT32;
    }
}

QByteArray ZvtCameraParamIO::encode(const QVariant &value, FactMetaData::ValueType_t type, const QString &name)
{
    // Starting from zeros leaves the bytes behind a short value defined, and gives a string
    // shorter than the field its terminator.
    QByteArray field(valueFieldSize, '\0');
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeBool:
        field[0] = char(uint8_t(value.toUInt()));
        break;
    case FactMetaData::valueTypeInt8:
        field[0] = char(int8_t(value.toInt()));
        break;
    case FactMetaData::valueTypeUint16:
        putLittleEndian(field, uint16_t(value.toUInt()));
        break;
    case FactMetaData::valueTypeInt16:
        putLittleEndian(field, int16_t(value.toInt()));
        break;
    case FactMetaData::valueTypeUint32:
        putLittleEndian(field, uint32_t(value.toUInt()));
        break;
    case FactMetaData::valueTypeInt32:
        putLittleEndian(field, int32_t(value.toInt()));
        break;
    case FactMetaData::valueTypeUint64:
        putLittleEndian(field, quint64(value.toULongLong()));
        break;
    case FactMetaData::valueTypeInt64:
        putLittleEndian(field, qint64(value.toLongLong()));
        break;
    case FactMetaData::valueTypeFloat:
        putLittleEndian(field, value.toFloat());
        break;
    case FactMetaData::valueTypeDouble:
        putLittleEndian(field, value.toDouble());
        break;
    case FactMetaData::valueTypeString:
    case FactMetaData::valueTypeCustom: {
        // A longer string is cut to the field, and one that fills it has no terminator; decode
        // allows for that.
        const QByteArray bytes = value.toByteArray().left(valueFieldSize);
        std::memcpy(field.data(), bytes.constData(), size_t(bytes.size()));
        break;
    }
    default:
        qCCritical(CameraIOLog) << "Unsupported fact type" << typeName(type) << "for" << name;
        putLittleEndian(field, int32_t(value.toInt()));
        break;
    }
    return field;
}

QVariant ZvtCameraParamIO::decode(const char *field, uint8_t paramType, bool *ok)
{
    *ok = true;
    switch (paramType) {
    case MAV_PARAM_EXT_TYPE_UINT8:
        // The cast matters where char is signed: the byte C8 would otherwise read as -56 instead
        // of 200.
        return int(uint8_t(field[0]));
    case MAV_PARAM_EXT_TYPE_INT8:
        return int(int8_t(field[0]));
    case MAV_PARAM_EXT_TYPE_UINT16:
        return int(getLittleEndian<uint16_t>(field));
    case MAV_PARAM_EXT_TYPE_INT16:
        return int(getLittleEndian<int16_t>(field));
    case MAV_PARAM_EXT_TYPE_UINT32:
        return uint(getLittleEndian<uint32_t>(field));
    case MAV_PARAM_EXT_TYPE_INT32:
        return int(getLittleEndian<int32_t>(field));
    case MAV_PARAM_EXT_TYPE_UINT64:
    case MAV_PARAM_EXT_TYPE_INT64:
        return quint64(getLittleEndian<quint64>(field));
    case MAV_PARAM_EXT_TYPE_REAL32:
        return getLittleEndian<float>(field);
    case MAV_PARAM_EXT_TYPE_REAL64:
        return getLittleEndian<double>(field);
    case MAV_PARAM_EXT_TYPE_CUSTOM:
        // The length is bounded by the field because a full one holds no NUL.
        return QString::fromUtf8(field, qsizetype(strnlen(field, valueFieldSize)));
    default:
        qCCritical(CameraIOLog) << "Invalid param_type used for camera setting:" << paramType;
        *ok = false;
        return QVariant();
    }
}

void ZvtCameraParamIO::setOptions(const QStringList &names, const QVariantList &values)
{
    _optNames = names;
    _optValues = values;
}

// Starts the wait for a value without sending anything. If none arrives in time, _requestTimeout
// sends the read request, which already counts as the first retry.
void ZvtCameraParamIO::armParameterRequest()
{
    if (_fact->writeOnly()) {
        return;
    }
    _paramRequestReceived = false;
    _requestRetries = 0;
    _paramRequestTimer.start();
}

// Direct invocation runs _paramDone before this returns, so the setting's state must be complete
// by then. The method is found by name at run time, so renaming it in the camera class would not
// show up when compiling.
void ZvtCameraParamIO::_setDone()
{
    if (!_done) {
        _done = true;
        QMetaObject::invokeMethod(_camera, "_paramDone", Qt::DirectConnection);
    }
}

void ZvtCameraParamIO::requestParameter(bool reset)
{
    if (_fact->writeOnly()) {
        _setDone();
        return;
    }
    // Retries pass false, or the count would start over at each one and the request would never
    // give up. The flag makes the next accepted reply refresh the views even if the value is
    // unchanged.
    if (reset) {
        _requestRetries = 0;
        _forceUIUpdate = true;
    }
    qCDebug(CameraIOLog) << "Request parameter:" << _fact->name();
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    if (link) {
        const QByteArray id = nameField(_fact->name());
        mavlink_message_t message{};
        // The index -1 tells the camera to look the parameter up by its id.
        mavlink_msg_param_ext_request_read_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), kStationComponentId,
                                                      link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
                                                      uint8_t(_camera->compId()), id.constData(), -1);
        (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    }
    // Started even when there was no link, so the request is tried again later by the timeout.
    _paramRequestTimer.start();
}

void ZvtCameraParamIO::sendParameter()
{
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    if (link) {
        const QByteArray id = nameField(_fact->name());
        // The value is read at sending time, so a retry carries the fact's current value rather
        // than the one from the first attempt.
        const QByteArray value = encode(_fact->rawValue(), _fact->type(), _fact->name());
        mavlink_message_t message{};
        mavlink_msg_param_ext_set_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), kStationComponentId,
                                             link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
                                             uint8_t(_camera->compId()), id.constData(), value.constData(),
                                             _mavParamType);
        (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    }
    _paramWriteTimer.start();
}

void ZvtCameraParamIO::_userWrite()
{
    if (_fact->readOnly()) {
        return;
    }
    qCDebug(CameraIOLog) << "Update Fact from camera" << _fact->name();
    // A new change gets the full number of retries, and starting the timer again in sendParameter
    // replaces any wait left from the previous write.
    _sentRetries = 0;
    sendParameter();
}

void ZvtCameraParamIO::_valueChanged()
{
    // During a forced refresh handleParamValue informs the camera itself, so passing the signal on
    // here would repeat that.
    if (_forceUIUpdate) {
        return;
    }
    qCDebug(CameraIOLog) << "UI Fact" << _fact->name() << "changed to" << _fact->rawValue();
    _camera->_onSettingChanged(_fact);
}

void ZvtCameraParamIO::_writeTimeout()
{
    // A write without any answer is sent maxRetries + 1 times at most: the first time and then the
    // retries.
    if (++_sentRetries <= maxRetries) {
        qCDebug(CameraIOLog) << "Param set retry:" << _fact->name() << _sentRetries;
        sendParameter();
        return;
    }
    qCWarning(CameraIOLog) << "No response for param set:" << _fact->name();
    _writeNotConfirmed();
}

void ZvtCameraParamIO::_requestTimeout()
{
    if (++_requestRetries <= maxRetries) {
        qCDebug(CameraIOLog) << "Param request retry:" << _fact->name();
        requestParameter(false);
        return;
    }
    qCWarning(CameraIOLog) << "No response for param request:" << _fact->name();
    // Giving up still counts as done, so a setting that never answers does not hold up the
    // camera's waiting for the others.
    _setDone();
}

void ZvtCameraParamIO::_writeNotConfirmed()
{
    // When the fact already equals the confirmed value there is nothing to undo and no message to
    // show.
    if (_fact->rawValue() == _confirmedValue) {
        return;
    }
    // Restored before the message is built, because the text reads the kept value from the fact.
    _fact->containerSetRawValue(_confirmedValue);
    ZvtAppServices::instance()->showAppMessage(
        QCoreApplication::translate("ZvtCameraParamIO",
                                    "The camera did not confirm the change of %1; it keeps its value %2.")
            .arg(_fact->shortDescription().isEmpty() ? _fact->name() : _fact->shortDescription(),
                 _fact->enumOrValueString()));
}

void ZvtCameraParamIO::_storeFromCamera(const QVariant &value)
{
    _fact->containerSetRawValue(value);
    // Read back from the fact rather than taken from the argument, so that later comparisons use
    // the form in which the fact holds it.
    _confirmedValue = _fact->rawValue();
}

void ZvtCameraParamIO::handleParamAck(const mavlink_param_ext_ack_t &ack)
{
    if (ack.param_type < MAV_PARAM_EXT_TYPE_UINT8 || ack.param_type > MAV_PARAM_EXT_TYPE_CUSTOM) {
        // An undecodable acknowledgement is dropped; the write keeps waiting for a sound answer.
        qCCritical(CameraIOLog) << "Invalid param_type used for camera setting:" << ack.param_type;
        return;
    }
    // Stopped only after the type check, so an unusable answer does not end the wait. Cases that
    // still expect an answer start the timer again.
    _paramWriteTimer.stop();
    switch (ack.param_result) {
    case PARAM_ACK_IN_PROGRESS:
        qCDebug(CameraIOLogVerbose) << "Param set in progress:" << _fact->name();
        // Progress does not use up a retry; the camera simply gets another full interval.
        _paramWriteTimer.start();
        return;
    case PARAM_ACK_FAILED:
        // Failures and timeouts share one count. A first failure raises it to 1 and starts the
        // timer; the timeout then raises it to 2 and sends again, if retries remain.
        if (++_sentRetries >= maxRetries) {
            qCWarning(CameraIOLog) << "Param set not confirmed:" << _fact->name();
            _writeNotConfirmed();
            return;
        }
        qCWarning(CameraIOLog) << "Param set failed:" << _fact->name() << _sentRetries;
        _paramWriteTimer.start();
        return;
    case PARAM_ACK_ACCEPTED: {
        bool ok = false;
        const QVariant value = decode(ack.param_value, ack.param_type, &ok);
        if (!ok) {
            return;
        }
        // The camera's value wins over the one that was sent, for example when it adjusted the
        // request. An equal value is not set again.
        if (_fact->rawValue() != value) {
            _fact->containerSetRawValue(value);
        }
        _confirmedValue = _fact->rawValue();
        return;
    }
    case PARAM_ACK_VALUE_UNSUPPORTED:
        qCWarning(CameraIOLog) << "Param set unsuported:" << _fact->name();
        [[fallthrough]];
    default: {
        bool ok = false;
        QVariant value = decode(ack.param_value, ack.param_type, &ok);
        if (!ok) {
            return;
        }
        // No retry follows a refusal. The value the camera returned is offered to
        // _acceptAckedValue only if it differs from the fact's, and is stored only with its
        // consent.
        if (_fact->rawValue() != value && _camera->_acceptAckedValue(_fact, value)) {
            _storeFromCamera(value);
        }
        return;
    }
    }
}

void ZvtCameraParamIO::handleParamValue(const mavlink_param_ext_value_t &value)
{
    bool ok = false;
    QVariant newValue = decode(value.param_value, value.param_type, &ok);
    if (!ok) {
        // An undecodable reply is dropped: neither the value nor the request's state changes.
        return;
    }
    _paramRequestTimer.stop();
    if (_camera->_acceptIncomingValue(_fact, newValue)) {
        _storeFromCamera(newValue);
        _camera->_onSettingChanged(_fact);
    }
    _paramRequestReceived = true;
    // The signals are sent by hand so that views update even if the value did not change. The flag
    // is cleared last because _valueChanged has to ignore the first of them.
    if (_forceUIUpdate) {
        emit _fact->rawValueChanged(_fact->rawValue());
        emit _fact->valueChanged(_fact->rawValue());
        _forceUIUpdate = false;
    }
    // Reached even when the camera object refused the value: the read itself was answered.
    _setDone();
    qCDebug(CameraIOLog) << QStringLiteral("handleParamValue() %1 %2").arg(_fact->name(), _fact->rawValueString());
}
