#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

// The description of one parameter of a mission command.
class MissionCmdParamInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int decimalPlaces READ decimalPlaces CONSTANT)
    Q_PROPERTY(double defaultValue READ defaultValue CONSTANT)
    Q_PROPERTY(QStringList enumStrings READ enumStrings CONSTANT)
    Q_PROPERTY(QVariantList enumValues READ enumValues CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(int param READ param CONSTANT)
    Q_PROPERTY(QString units READ units CONSTANT)
    Q_PROPERTY(bool nanUnchanged READ nanUnchanged CONSTANT)
    Q_PROPERTY(double min READ min CONSTANT)
    Q_PROPERTY(double max READ max CONSTANT)
    Q_PROPERTY(double userMin READ userMin CONSTANT)
    Q_PROPERTY(double userMax READ userMax CONSTANT)

public:
    explicit MissionCmdParamInfo(QObject *parent = nullptr);
    MissionCmdParamInfo(const MissionCmdParamInfo &other, QObject *parent = nullptr);
    const MissionCmdParamInfo &operator=(const MissionCmdParamInfo &other);

    int decimalPlaces() const { return _decimalPlaces; }
    double defaultValue() const { return _defaultValue; }
    QStringList enumStrings() const { return _enumStrings; }
    QVariantList enumValues() const { return _enumValues; }
    QString label() const { return _label; }
    int param() const { return _param; }
    QString units() const { return _units; }
    bool nanUnchanged() const { return _nanUnchanged; }
    double min() const { return _min; }
    double max() const { return _max; }
    double userMin() const { return _userMin; }
    double userMax() const { return _userMax; }

private:
    friend class MissionCommandUIInfo;

    int _decimalPlaces = -1;
    double _defaultValue = 0;
    QStringList _enumStrings;
    QVariantList _enumValues;
    QString _label;
    int _param = 0;
    QString _units;
    bool _nanUnchanged = false;
    double _min;
    double _max;
    double _userMin;
    double _userMax;
};
