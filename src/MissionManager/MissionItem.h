#pragma once

#include "Fact.h"
#include "MAVLinkLib.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class QTextStream;

// One raw MAVLink mission item: sequence number, command, frame, seven parameters, the auto-continue and
// current flags, and the jump id a plan file carries. A NaN parameter means "leave unchanged".
class MissionItem : public QObject
{
    Q_OBJECT

public:
    /// The most items one plan type can hold on a vehicle: its count travels as a uint16.
    static constexpr int maxListCount = 65535;

    explicit MissionItem(QObject *parent = nullptr);
    MissionItem(int sequenceNumber, MAV_CMD command, MAV_FRAME frame, double param1, double param2, double param3,
                double param4, double param5, double param6, double param7, bool autoContinue, bool isCurrentItem,
                QObject *parent = nullptr);
    MissionItem(const MissionItem &other, QObject *parent = nullptr);
    ~MissionItem() override;

    MissionItem &operator=(const MissionItem &other);

    int sequenceNumber() const { return _sequenceNumber; }
    int doJumpId() const { return _doJumpId; }
    bool isCurrentItem() const { return _isCurrentItem; }
    MAV_CMD command() const { return static_cast<MAV_CMD>(_commandFact.rawValue().toInt()); }
    MAV_FRAME frame() const { return static_cast<MAV_FRAME>(_frameFact.rawValue().toInt()); }
    bool autoContinue() const { return _autoContinueFact.rawValue().toBool(); }
    double param1() const { return _param1Fact.rawValue().toDouble(); }
    double param2() const { return _param2Fact.rawValue().toDouble(); }
    double param3() const { return _param3Fact.rawValue().toDouble(); }
    double param4() const { return _param4Fact.rawValue().toDouble(); }
    double param5() const { return _param5Fact.rawValue().toDouble(); }
    double param6() const { return _param6Fact.rawValue().toDouble(); }
    double param7() const { return _param7Fact.rawValue().toDouble(); }
    /// Parameter 1 to 7.
    double param(int index) const;

    Fact &autoContinueFact() { return _autoContinueFact; }
    Fact &commandFact() { return _commandFact; }
    Fact &frameFact() { return _frameFact; }
    Fact &param1Fact() { return _param1Fact; }
    Fact &param2Fact() { return _param2Fact; }
    Fact &param3Fact() { return _param3Fact; }
    Fact &param4Fact() { return _param4Fact; }
    Fact &param5Fact() { return _param5Fact; }
    Fact &param6Fact() { return _param6Fact; }
    Fact &param7Fact() { return _param7Fact; }

    /// (param5, param6, param7); invalid when latitude or longitude is not a finite number.
    QGeoCoordinate coordinate() const;
    bool relativeAltitude() const { return frame() == MAV_FRAME_GLOBAL_RELATIVE_ALT; }
    double specifiedFlightSpeed() const;
    double specifiedGimbalYaw() const;
    double specifiedGimbalPitch() const;

    void setSequenceNumber(int sequenceNumber);
    void setIsCurrentItem(bool isCurrentItem);
    void setDoJumpId(int doJumpId) { _doJumpId = doJumpId; }
    void setCommand(MAV_CMD command);
    void setFrame(MAV_FRAME frame);
    void setAutoContinue(bool autoContinue);
    void setParam1(double value) { _setParam(_param1Fact, value); }
    void setParam2(double value) { _setParam(_param2Fact, value); }
    void setParam3(double value) { _setParam(_param3Fact, value); }
    void setParam4(double value) { _setParam(_param4Fact, value); }
    void setParam5(double value) { _setParam(_param5Fact, value); }
    void setParam6(double value) { _setParam(_param6Fact, value); }
    void setParam7(double value) { _setParam(_param7Fact, value); }

    /// Writes the "SimpleItem" object into json (other keys stay); NaN parameters as null.
    void save(QJsonObject &json) const;
    /// Reads a "SimpleItem" object of any version; false with errorString set leaves the item unchanged.
    bool load(const QJsonObject &json, int sequenceNumber, QString &errorString);
    /// Reads one tab-separated line of twelve fields; false changes nothing.
    bool loadFromText(QTextStream &stream);

signals:
    void isCurrentItemChanged(bool isCurrentItem);
    void sequenceNumberChanged(int sequenceNumber);
    void specifiedFlightSpeedChanged(double flightSpeed);
    void specifiedGimbalYawChanged(double gimbalYaw);
    void specifiedGimbalPitchChanged(double gimbalPitch);

private slots:
    void _param1Changed(const QVariant &value);
    void _param2Changed(const QVariant &value);
    void _param3Changed(const QVariant &value);

private:
    void _connectParams();
    static void _setParam(Fact &fact, double value);
    static bool _upgradeJsonFromV1(QJsonObject &json, QString &errorString);
    static bool _upgradeJsonFromV2(QJsonObject &json, QString &errorString);

    int _sequenceNumber = 0;
    int _doJumpId = -1;
    bool _isCurrentItem = false;
    Fact _autoContinueFact;
    Fact _commandFact;
    Fact _frameFact;
    Fact _param1Fact;
    Fact _param2Fact;
    Fact _param3Fact;
    Fact _param4Fact;
    Fact _param5Fact;
    Fact _param6Fact;
    Fact _param7Fact;
};
