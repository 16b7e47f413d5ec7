#pragma once

#include "FactMetaData.h"
#include "MAVLinkLib.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

class Fact;
class MavlinkCameraControl;
class Vehicle;

Q_DECLARE_LOGGING_CATEGORY(CameraIOLog)
Q_DECLARE_LOGGING_CATEGORY(CameraIOLogVerbose)

// Keeps one camera setting's Fact and the camera in step over the extended parameter messages: reads with
// PARAM_EXT_REQUEST_READ, writes user changes with PARAM_EXT_SET, takes PARAM_EXT_VALUE and PARAM_EXT_ACK
// replies, and retries on silence.
class ZvtCameraParamIO : public QObject
{
public:
    static constexpr int writeTimeoutMs = 3000;
    static constexpr int requestTimeoutMs = 3500;
    static constexpr int maxRetries = 3;
    static constexpr int valueFieldSize = 128;
    static constexpr int nameFieldSize = 16;

    ZvtCameraParamIO(MavlinkCameraControl *camera, Fact *fact, Vehicle *vehicle);

    /// Starts the request timer; the first read goes out when it expires.
    void armParameterRequest();
    void requestParameter(bool reset);
    void sendParameter();
    void handleParamAck(const mavlink_param_ext_ack_t &ack);
    void handleParamValue(const mavlink_param_ext_value_t &value);
    bool isDone() const { return _done; }
    void setOptions(const QStringList &names, const QVariantList &values);
    QStringList optionNames() const { return _optNames; }
    QVariantList optionValues() const { return _optValues; }
    Fact *fact() const { return _fact; }

    /// The MAV_PARAM_EXT_TYPE of a Fact value type.
    static uint8_t extendedType(FactMetaData::ValueType_t type, const QString &name = QString());
    /// The 128-byte value field of a value of that type.
    static QByteArray encode(const QVariant &value, FactMetaData::ValueType_t type, const QString &name = QString());
    /// The value of a value field by its param_type; ok false (and an invalid value) for an unknown type.
    static QVariant decode(const char *field, uint8_t paramType, bool *ok);

private:
    void _userWrite();
    void _valueChanged();
    void _writeTimeout();
    void _requestTimeout();
    void _setDone();
    /// A write that the camera never confirmed: the setting goes back to the last value the camera reported.
    void _writeNotConfirmed();
    /// Stores a value from the camera; false when it is not applied.
    void _storeFromCamera(const QVariant &value);

    MavlinkCameraControl *_camera = nullptr;
    Fact *_fact = nullptr;
    Vehicle *_vehicle = nullptr;
    QStringList _optNames;
    QVariantList _optValues;
    int _sentRetries = 0;
    int _requestRetries = 0;
    bool _paramRequestReceived = false;
    QTimer _paramWriteTimer;
    QTimer _paramRequestTimer;
    bool _done = false;
    uint8_t _mavParamType = MAV_PARAM_EXT_TYPE_INT32;
    bool _forceUIUpdate = false;
    /// The value the camera last reported or accepted; the default until it reports one.
    QVariant _confirmedValue;
};
