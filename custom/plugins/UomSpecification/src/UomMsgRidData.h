#pragma once

#include "UomMsgBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtPositioning/QGeoCoordinate>

class UomSettings;

// One remote-ID report of an aircraft for the operation-management service: the 76-byte record in the layout of
// a GB 46750 message (little-endian fields) built from the vehicle's current state, and the request headers that
// identify the application and sign the record with HMAC-SM3 under its key.
class UomMsgRidData : public UomMsgBase
{
    Q_OBJECT

public:
    using Headers = QMap<QString, QString>;

    static constexpr int recordSize = 76;
    static constexpr int upicSize = 20;
    static constexpr int markSize = 8;

    UomMsgRidData(UomSettings *settings, Vehicle *vehicle, QObject *parent = nullptr);

    /// The record of the current state; writes the ground station's location type it used into the settings.
    QByteArray record();
    /// "appId", "sign" (of the record's upper-case hexadecimal text), "source", "uasModel", "uscCode",
    /// "platform" and "comm"; empty without settings.
    Headers signedHeaders(const QByteArray &record) const;
    QJsonObject toJson() const override { return QJsonObject(); }

    /// The first bytes of the UTF-8 text that fit into size bytes without cutting a character, zero-padded.
    static QByteArray fixedText(const QString &text, int size);
    /// The registration mark: the UAS ID with every "UAS" (any letter case) removed.
    static QString registrationMark(const QString &uasID);
    /// The vertical speed byte of a climb rate in m/s.
    static quint8 verticalSpeedByte(double climbRate);
    /// The accuracy classes of a dilution of precision; 0 for a missing (NaN) one.
    static quint8 horizontalAccuracyClass(double hdop);
    static quint8 verticalAccuracyClass(double vdop);

private:
    int _locationType() const;
    QGeoCoordinate _gcsPosition(int locationType) const;

    QPointer<UomSettings> _settings;
};
