#pragma once

#include "Message.h"

#include <QtPositioning/QGeoCoordinate>

// A message of the Chinese national remote-ID standard: presence flags announce the fields that follow.
class GB46750Message : public Mrv::remote_id::Message
{
    Q_OBJECT
    Q_PROPERTY(QString sn READ sn NOTIFY snChanged)
    Q_PROPERTY(QString uasId READ uasId NOTIFY uasIdChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString aircraftClass READ aircraftClass NOTIFY aircraftClassChanged)
    Q_PROPERTY(QString gcsPosType READ gcsPosType NOTIFY gcsPosTypeChanged)
    Q_PROPERTY(QGeoCoordinate gcsPos READ gcsPos NOTIFY gcsPosChanged)
    Q_PROPERTY(QGeoCoordinate vehiclePos READ vehiclePos NOTIFY vehiclePosChanged)
    Q_PROPERTY(float yaw READ yaw NOTIFY yawChanged)
    Q_PROPERTY(float groundSpeed READ groundSpeed NOTIFY groundSpeedChanged)
    Q_PROPERTY(float relAlt READ relAlt NOTIFY relAltChanged)
    Q_PROPERTY(float verticalVelocity READ verticalVelocity NOTIFY verticalVelocityChanged)
    Q_PROPERTY(float geoidAlt READ geoidAlt NOTIFY geoidAltChanged)
    Q_PROPERTY(float pressureAlt READ pressureAlt NOTIFY pressureAltChanged)
    Q_PROPERTY(QString aircraftState READ aircraftState NOTIFY aircraftStateChanged)
    Q_PROPERTY(QString coordinateType READ coordinateType NOTIFY coordinateTypeChanged)
    Q_PROPERTY(int hdop READ hdop NOTIFY hdopChanged)
    Q_PROPERTY(int vdop READ vdop NOTIFY vdopChanged)
    Q_PROPERTY(int speedAccuracy READ speedAccuracy NOTIFY speedAccuracyChanged)
    Q_PROPERTY(quint64 timestampOnSend READ timestampOnSend NOTIFY timestampOnSendChanged)

public:
    explicit GB46750Message(QObject *parent = nullptr);

    /// Takes every remaining byte of the stream, from the 0xFF byte on.
    bool parse(QDataStream &stream) override;
    int type() const override { return 6; }
    /// Decodes one message from its 0xFF byte on; false when it is short or a field runs past its end.
    bool parseBytes(const QByteArray &bytes);

    QString sn() const { return _sn; }
    QString uasId() const { return _uasId; }
    QString category() const { return QString(); }
    QString aircraftClass() const { return QString(); }
    QString gcsPosType() const { return QString(); }
    QGeoCoordinate gcsPos() const { return _gcsPos; }
    QGeoCoordinate vehiclePos() const { return _vehiclePos; }
    float yaw() const { return _yaw; }
    float groundSpeed() const { return _groundSpeed; }
    float relAlt() const { return _relAlt; }
    float verticalVelocity() const { return _verticalVelocity; }
    float geoidAlt() const { return _geoidAlt; }
    float pressureAlt() const { return _pressureAlt; }
    QString aircraftState() const { return QString(); }
    QString coordinateType() const { return QString(); }
    int hdop() const { return _hdop; }
    int vdop() const { return _vdop; }
    int speedAccuracy() const { return _speedAccuracy; }
    quint64 timestampOnSend() const { return _timestampOnSend; }

    int categoryCode() const { return _category; }
    int aircraftClassCode() const { return _aircraftClass; }
    int gcsPosTypeCode() const { return _gcsPosType; }
    int aircraftStateCode() const { return _aircraftState; }
    int coordinateTypeCode() const { return _coordinateType; }
    int timestampAccuracyCode() const { return _timestampAccuracy; }
    QByteArray presenceFlags() const { return _presenceFlags; }
    quint8 dataLength() const { return _dataLength; }

signals:
    void snChanged();
    void uasIdChanged();
    void categoryChanged();
    void aircraftClassChanged();
    void gcsPosTypeChanged();
    void gcsPosChanged();
    void vehiclePosChanged();
    void yawChanged();
    void groundSpeedChanged();
    void relAltChanged();
    void verticalVelocityChanged();
    void geoidAltChanged();
    void pressureAltChanged();
    void aircraftStateChanged();
    void coordinateTypeChanged();
    void hdopChanged();
    void vdopChanged();
    void speedAccuracyChanged();
    void timestampOnSendChanged();
    void timestampAccuracyChanged();

private:
    class Fields;

    void _decode(Fields &fields);

    QString _sn;
    QString _uasId;
    int _category = 4;
    int _aircraftClass = 5;
    int _gcsPosType = 2;
    QGeoCoordinate _gcsPos;
    QGeoCoordinate _vehiclePos;
    float _yaw = 0;
    float _groundSpeed = 0;
    float _relAlt = 0;
    float _verticalVelocity = 0;
    float _geoidAlt = 0;
    float _pressureAlt = 0;
    int _aircraftState = 0;
    int _coordinateType = 0;
    int _hdop = 0;
    int _vdop = 0;
    int _speedAccuracy = 0;
    quint64 _timestampOnSend = 0;
    int _timestampAccuracy = 0;
    QByteArray _presenceFlags;
    quint8 _dataLength = 0;
};
