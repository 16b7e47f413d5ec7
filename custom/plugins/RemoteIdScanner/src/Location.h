#pragma once

#include "Message.h"

class QGeoCoordinate;

namespace Mrv::remote_id {

// The Location message: the aircraft's position, altitudes, speeds and their accuracies.
class Location : public Message
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString heightType READ heightType NOTIFY heightTypeChanged)
    Q_PROPERTY(double direction READ direction NOTIFY directionChanged)
    Q_PROPERTY(double speedHorizontal READ speedHorizontal NOTIFY speedHorizontalChanged)
    Q_PROPERTY(double speedVertical READ speedVertical NOTIFY speedVerticalChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY latitudeChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY longitudeChanged)
    Q_PROPERTY(double altitudePressure READ altitudePressure NOTIFY altitudePressureChanged)
    Q_PROPERTY(double altitudeGeodetic READ altitudeGeodetic NOTIFY altitudeGeodeticChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(QString horizontalAccuracy READ horizontalAccuracy NOTIFY horizontalAccuracyChanged)
    Q_PROPERTY(QString verticalAccuracy READ verticalAccuracy NOTIFY verticalAccuracyChanged)
    Q_PROPERTY(QString baroAccuracy READ baroAccuracy NOTIFY baroAccuracyChanged)
    Q_PROPERTY(QString speedAccuracy READ speedAccuracy NOTIFY speedAccuracyChanged)
    Q_PROPERTY(double locationTimestamp READ locationTimestamp NOTIFY locationTimestampChanged)
    Q_PROPERTY(double timeAccuracy READ timeAccuracy WRITE setTimeAccuracy NOTIFY timeAccuracyChanged)
    Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY distanceChanged)

public:
    enum class Status { Undeclared = 0, Ground = 1, Airborne = 2, Emergency = 3, Remote_ID_System_Failure = 4 };
    Q_ENUM(Status)
    enum class HeightType { Takeoff = 0, Ground = 1 };
    Q_ENUM(HeightType)
    enum class HorizontalAccuracy {
        Unknown = 0,
        kilometers_18_52 = 1,
        kilometers_7_408 = 2,
        kilometers_3_704 = 3,
        kilometers_1_852 = 4,
        meters_926 = 5,
        meters_555_6 = 6,
        meters_185_2 = 7,
        meters_92_6 = 8,
        meters_30 = 9,
        meters_10 = 10,
        meters_3 = 11,
        meters_1 = 12,
    };
    Q_ENUM(HorizontalAccuracy)
    enum class VerticalAccuracy { Unknown = 0, meters_150 = 1, meters_45 = 2, meters_25 = 3, meters_10 = 4, meters_3 = 5, meters_1 = 6 };
    Q_ENUM(VerticalAccuracy)
    enum class SpeedAccuracy {
        Unknown = 0,
        meter_per_second_overOrEqual_10 = 1,
        meter_per_second_10 = 2,
        meter_per_second_3 = 3,
        meter_per_second_1 = 4,
        meter_per_second_0_3 = 5,
    };
    Q_ENUM(SpeedAccuracy)

    static constexpr double unknownDirection = 361;
    static constexpr double unknownSpeedHorizontal = 255;
    static constexpr double unknownSpeedVertical = 63;
    static constexpr double unknownAltitude = -1000;

    explicit Location(QObject *parent = nullptr);

    bool parse(QDataStream &stream) override;
    int type() const override { return 1; }

    QString status() const;
    QString heightType() const;
    double direction() const { return _direction; }
    double speedHorizontal() const { return _speedHorizontal; }
    double speedVertical() const { return _speedVertical; }
    double latitude() const { return _latitude; }
    double longitude() const { return _longitude; }
    double altitudePressure() const { return _altitudePressure; }
    double altitudeGeodetic() const { return _altitudeGeodetic; }
    double height() const { return _height; }
    QString horizontalAccuracy() const;
    QString verticalAccuracy() const;
    QString baroAccuracy() const;
    QString speedAccuracy() const;
    double locationTimestamp() const { return _locationTimestamp; }
    double timeAccuracy() const { return _timeAccuracy; }
    double distance() const { return _distance; }

    int statusCode() const { return _status; }
    int heightTypeCode() const { return _heightType; }
    int horizontalAccuracyCode() const { return _horizontalAccuracy; }
    int verticalAccuracyCode() const { return _verticalAccuracy; }
    int baroAccuracyCode() const { return _baroAccuracy; }
    int speedAccuracyCode() const { return _speedAccuracy; }

    void setStatus(int code);
    void setHeightType(int code);
    void setDirection(double degrees);
    void setSpeedHorizontal(double speed);
    void setSpeedVertical(double speed);
    void setLatitude(double latitude);
    void setLongitude(double longitude);
    void setAltitudePressure(double altitude);
    void setAltitudeGeodetic(double altitude);
    void setHeight(double height);
    void setTimeAccuracy(double seconds);
    void setSpeedAccuracy(int code);
    void setLocationTimestamp(double timestamp);
    void setDistance(double distance);

    Location *copyFrom(const Location *source);
    /// The distance from the reference to the aircraft; -1 without two valid, non-zero positions.
    void updateDistance(const QGeoCoordinate &reference);

    /// The accuracy texts shared by the vertical and the barometric accuracy.
    static QString verticalAccuracyText(int code);

signals:
    void statusChanged();
    void heightTypeChanged();
    void directionChanged();
    void speedHorizontalChanged();
    void speedVerticalChanged();
    void latitudeChanged();
    void longitudeChanged();
    void altitudePressureChanged();
    void altitudeGeodeticChanged();
    void heightChanged();
    void horizontalAccuracyChanged();
    void verticalAccuracyChanged();
    void baroAccuracyChanged();
    void speedAccuracyChanged();
    void locationTimestampChanged();
    void timeAccuracyChanged();
    void distanceChanged();

private:
    void _setHorizontalAccuracy(int code);
    void _setVerticalAccuracy(int code);
    void _setBaroAccuracy(int code);
    static double _altitudeRule(double altitude);

    int _status = 0;
    int _heightType = 0;
    double _direction = unknownDirection;
    double _speedHorizontal = unknownSpeedHorizontal;
    double _speedVertical = unknownSpeedVertical;
    double _latitude = 0;
    double _longitude = 0;
    double _altitudePressure = unknownAltitude;
    double _altitudeGeodetic = unknownAltitude;
    double _height = unknownAltitude;
    int _horizontalAccuracy = 0;
    int _verticalAccuracy = 0;
    int _baroAccuracy = 0;
    int _speedAccuracy = 0;
    double _locationTimestamp = 65535;
    double _timeAccuracy = 0;
    double _distance = -1;
};

} // namespace Mrv::remote_id
