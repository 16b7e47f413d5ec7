#pragma once

#include "MrvBasicGPS.h"

#include <QtCore/QStringList>
#include <QtGui/QVector3D>

class MrvParameter;
class MrvParameterGroup;

// The ArduPilot GPS kinds' base: the GPS type parameter, the antenna position (shown in centimetres, written in
// metres), the reset of the moving-baseline settings, and the parameter names of the vehicle's firmware version.
class MrvAPMGPS : public MrvBasicGPS
{
    Q_OBJECT
    Q_PROPERTY(QVector3D pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(QString units READ units CONSTANT)

public:
    MrvAPMGPS(int instance, Vehicle *vehicle, QObject *parent = nullptr);

    QString name() const override { return _name; }
    QString image() const override { return _image; }
    QString settingsURL() const override;
    QString wiringDiagram() const override { return _wiringDiagram; }
    void setWiringDiagram(const QString &wiringDiagram);
    int defaultGPSType() const override { return _defaultGPSType; }
    MrvParameterGroup *setupGroup() override { return _setupGroup; }
    bool copyFrom(MrvGPS *other) override;
    bool swapWith(MrvGPS *other) override;

    QVector3D pos() const { return _pos; }
    /// Also sets the values the position parameters are written with.
    void setPos(const QVector3D &pos);
    QString units() const { return QStringLiteral("cm"); }

    /// Switches the yaw-source part of the moving-baseline reset on or off.
    void setYawResetEnabled(bool enabled);
    /// 0: a receiver of its own, 1: base, 2: rover of a moving-baseline pair; another role changes nothing.
    void setMovingBaselineRole(int role);

    /// Whether the vehicle uses the parameter names of firmware 4.6.0 and later.
    static bool hasSlotFirstNames(Vehicle *vehicle);
    /// The GPS type parameter of the instance.
    static QString typeParameterName(int instance, Vehicle *vehicle);
    /// The moving-baseline type parameter of the instance.
    static QString movingBaselineTypeName(int instance, Vehicle *vehicle);
    /// A length the vehicle holds in metres as centimetres truncated to whole millimetres, after the float32
    /// representation error is removed.
    static double metresToTruncatedCm(double metres);

public slots:
    /// Reads the antenna position from the vehicle; unchanged unless all three components exist.
    virtual void readParamToVar();

signals:
    void posChanged();

protected:
    MrvAPMGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle, QObject *parent);

    void addTypeParameter(MrvParameterGroup *group, int type);
    void addPositionKeys(MrvParameterGroup *group);
    void addMovingBaselineReset(MrvParameterGroup *group);
    /// Switches both entries of the moving-baseline reset on or off.
    void setMovingBaselineResetEnabled(bool enabled);
    MrvParameter *typeParameter() const { return _typeParameter; }
    /// The three values of the vehicle's parameters in centimetres; false unless all three exist.
    bool readCentimetres(const QStringList &names, QVector3D &result) const;

private:
    const QStringList &_positionNames();

    QString _name;
    QString _image;
    QString _wiringDiagram;
    QVector3D _pos;
    MrvParameterGroup *_setupGroup;
    MrvParameter *_typeParameter = nullptr;
    QList<MrvParameter *> _positionKeys;
    MrvParameter *_movingBaselineReset = nullptr;
    MrvParameter *_yawReset = nullptr;
    int _defaultGPSType = 0;
    QStringList _positionNameList;
};
