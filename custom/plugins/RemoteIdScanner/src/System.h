/*
 * Offers the decoded System message as Qt properties, mostly numbers and display texts, while the
 * classifying state is stored as integer codes. The accessors ending in Code return those
 * integers, which C++ callers should compare instead of the translated texts. Values from the
 * message are read-only as properties; only distance and showOperator can also be written through
 * the property system.
 */
#pragma once

#include "Message.h"

class QGeoCoordinate;

namespace Mrv::remote_id {

// The System message: the operator's position, the area of a group of aircraft and the aircraft's
// classification.
class System : public Message
{
    Q_OBJECT
    Q_PROPERTY(QString operatorLocType READ operatorLocType NOTIFY operatorLocTypeChanged)
    Q_PROPERTY(QString classificationType READ classificationType NOTIFY classificationTypeChanged)
    Q_PROPERTY(double operatorLatitude READ operatorLatitude NOTIFY operatorLatitudeChanged)
    Q_PROPERTY(double operatorLongitude READ operatorLongitude NOTIFY operatorLongitudeChanged)
    Q_PROPERTY(int areaCount READ areaCount NOTIFY areaCountChanged)
    Q_PROPERTY(double areaRadius READ areaRadius NOTIFY areaRadiusChanged)
    Q_PROPERTY(double areaCeiling READ areaCeiling NOTIFY areaCeilingChanged)
    Q_PROPERTY(double areaFloor READ areaFloor NOTIFY areaFloorChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString classValue READ classValue NOTIFY classValueChanged)
    Q_PROPERTY(double operatorAltitudeGeo READ operatorAltitudeGeo NOTIFY operatorAltitudeGeoChanged)
    Q_PROPERTY(quint64 systemTimestamp READ systemTimestamp NOTIFY systemTimestampChanged)
    Q_PROPERTY(double distance READ distance WRITE setDistance NOTIFY distanceChanged)
    Q_PROPERTY(bool showOperator READ showOperator WRITE setShowOperator NOTIFY showOperatorChanged)
    Q_PROPERTY(bool isChinese READ isChinese NOTIFY isChineseChanged)

public:
    // The values are the codes that the switch in operatorLocType works with; all four fit the two
    // bits the message has for them.
    enum class OperatorLocationType { TakeOff = 0, Dynamic = 1, Fixed = 2, Invalid = 3 };
    Q_ENUM(OperatorLocationType)
    enum class ClassificationType { Undeclared = 0, EU = 1, CN = 2 };
    Q_ENUM(ClassificationType)
    enum class Category { Undeclared = 0, EU_Open = 1, EU_Specific = 2, EU_Certified = 3 };
    Q_ENUM(Category)
    enum class ClassValue {
        // The names follow the EU reading, shifted by one: value 3 is EU_Class_2. Under the CN
        // classification the same value reads as Middle in classValue, so check
        // classificationTypeCode before relying on these names.
        Undeclared = 0,
        EU_Class_0 = 1,
        EU_Class_1 = 2,
        EU_Class_2 = 3,
        EU_Class_3 = 4,
        EU_Class_4 = 5,
        EU_Class_5 = 6,
        EU_Class_6 = 7,
    };
    Q_ENUM(ClassValue)

    explicit System(QObject *parent = nullptr);

    bool parse(QDataStream &stream) override;
    int type() const override { return 4; }

    QString operatorLocType() const;
    QString classificationType() const;
    double operatorLatitude() const { return _operatorLatitude; }
    double operatorLongitude() const { return _operatorLongitude; }
    int areaCount() const { return _areaCount; }
    double areaRadius() const { return _areaRadius; }
    double areaCeiling() const { return _areaCeiling; }
    double areaFloor() const { return _areaFloor; }
    QString category() const;
    QString classValue() const;
    double operatorAltitudeGeo() const { return _operatorAltitudeGeo; }
    quint64 systemTimestamp() const { return _systemTimestamp; }
    double distance() const { return _distance; }
    bool showOperator() const { return _showOperator; }
    bool isChinese() const { return _isChinese; }

    int operatorLocTypeCode() const { return _operatorLocType; }
    int classificationTypeCode() const { return _classificationType; }
    int categoryCode() const { return _category; }
    int classValueCode() const { return _classValue; }

    void setOperatorLocType(int code);
    void setClassificationType(int code);
    void setOperatorLatitude(double latitude);
    void setOperatorLongitude(double longitude);
    void setCategory(int code);
    void setClassValue(int code);
    void setOperatorAltitudeGeo(double altitude);
    void setSystemTimestamp(quint64 timestamp);
    // Also the write side of the distance property; a value set here stays until the next
    // setDistance, updateDistance or copyFrom.
    void setDistance(double distance);
    void setShowOperator(bool showOperator);
    // Not writable as a property, and neither parse nor copyFrom touches it, so C++ code has to
    // set it separately.
    void setIsChinese(bool isChinese);

    System *copyFrom(const System *source);
    /// The distance from the reference to the operator; -1 without two valid, non-zero positions.
    void updateDistance(const QGeoCoordinate &reference);

signals:
    void operatorLocTypeChanged();
    void classificationTypeChanged();
    void operatorLatitudeChanged();
    void operatorLongitudeChanged();
    void areaCountChanged();
    void areaRadiusChanged();
    void areaCeilingChanged();
    void areaFloorChanged();
    void categoryChanged();
    void classValueChanged();
    void operatorAltitudeGeoChanged();
    void systemTimestampChanged();
    void distanceChanged();
    void showOperatorChanged();
    void isChineseChanged();

private:
    // Shared by parse and copyFrom; there is no public setter for the area.
    void _setArea(int count, double radius, double ceiling, double floor);

    // Starts at 3, since 0 would claim the take-off point.
    int _operatorLocType = int(OperatorLocationType::Invalid);
    int _classificationType = 0;
    double _operatorLatitude = 0;
    double _operatorLongitude = 0;
    int _areaCount = 0;
    double _areaRadius = 0;
    // Starts at -1000 rather than 0, because 0 is a possible altitude; the floor and the
    // operator's altitude do the same.
    double _areaCeiling = -1000;
    double _areaFloor = -1000;
    int _category = 0;
    int _classValue = 0;
    double _operatorAltitudeGeo = -1000;
    // Widened from the 32-bit number in the message and kept as received; no epoch or unit is
    // applied here.
    quint64 _systemTimestamp = 0;
    // Matches what updateDistance reports without two usable positions, so the initial value means
    // that no distance is known.
    double _distance = -1;
    bool _showOperator = false;
    bool _isChinese = false;
};

} // namespace Mrv::remote_id
