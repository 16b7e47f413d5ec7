#pragma once

#include "Message.h"

namespace Mrv::remote_id {

// The Basic ID message: the aircraft's identification number with its kind and the aircraft's type.
class Identification : public Message
{
    Q_OBJECT
    Q_PROPERTY(QString uaType READ uaType NOTIFY uaTypeChanged)
    Q_PROPERTY(QString idType READ idType NOTIFY idTypeChanged)
    Q_PROPERTY(QString uasID READ uasID NOTIFY uasIDChanged)
    Q_PROPERTY(bool isChinese READ isChinese NOTIFY isChineseChanged)

public:
    enum class UAType {
        None = 0,
        Aeroplane = 1,
        Helicopter_or_Multirotor = 2,
        Gyroplane = 3,
        Hybrid_Lift = 4,
        Ornithopter = 5,
        Glider = 6,
        Kite = 7,
        Free_balloon = 8,
        Captive_balloon = 9,
        Airship = 10,
        Free_fall_parachute = 11,
        Rocket = 12,
        Tethered_powered_aircraft = 13,
        Ground_obstacle = 14,
        Other = 15,
    };
    Q_ENUM(UAType)
    enum class IdType {
        None = 0,
        Serial_Number = 1,
        CAA_Registration_ID = 2,
        UTM_Assigned_ID = 3,
        Specific_Session_ID = 4,
    };
    Q_ENUM(IdType)

    explicit Identification(QObject *parent = nullptr);

    bool parse(QDataStream &stream) override;
    int type() const override { return 0; }

    QString uaType() const;
    QString idType() const;
    QString uasID() const { return _uasID; }
    bool isChinese() const { return _isChinese; }
    int uaTypeCode() const { return _uaType; }
    int idTypeCode() const { return _idType; }

    void setUaType(int code);
    void setIdType(int code);
    void setUasID(const QString &uasID);
    void setIsChinese(bool isChinese);
    Identification *copyFrom(const Identification *source);

signals:
    void uaTypeChanged();
    void idTypeChanged();
    void uasIDChanged();
    void isChineseChanged();

private:
    int _uaType = 0;
    int _idType = 0;
    QString _uasID;
    bool _isChinese = false;
};

} // namespace Mrv::remote_id
