#pragma once

#include "MrvAPMUAVCANGPS.h"

#include <QtCore/QStringList>
#include <QtGui/QVector3D>

// An RTK receiver on CAN that gives heading from two antennas: EKF3, the yaw source (GPS alone or with compass
// fallback), moving baseline with the second antenna's offset, and the parameters that need a reboot.
class MrvAPMRtkAlder : public MrvAPMUAVCANGPS
{
    Q_OBJECT
    Q_PROPERTY(bool ek3GPSOnly READ ek3GPSOnly WRITE setEk3GPSOnly NOTIFY ek3GPSOnlyChanged)
    Q_PROPERTY(QVector3D mbOff READ mbOff WRITE setMbOff NOTIFY mbOffChanged)

public:
    MrvAPMRtkAlder(int instance, Vehicle *vehicle, QObject *parent = nullptr);
    MrvAPMRtkAlder(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                   QObject *parent = nullptr);

    QString settingsURL() const override;
    bool copyFrom(MrvGPS *other) override;
    bool swapWith(MrvGPS *other) override;
    MrvParameterGroup *rebootRequiredParams() override { return _rebootGroup; }

    bool ek3GPSOnly() const { return _ek3GPSOnly; }
    /// Also sets the yaw source the next setup writes: 2 (GPS) or 3 (GPS with compass fallback).
    void setEk3GPSOnly(bool ek3GPSOnly);
    QVector3D mbOff() const { return _mbOff; }
    /// Also sets the values the offset parameters are written with (metres).
    void setMbOff(const QVector3D &mbOff);

public slots:
    /// The yaw source, the second antenna's offset and the antenna position from the vehicle.
    void readParamToVar() override;

signals:
    void ek3GPSOnlyChanged();
    void mbOffChanged();

private:
    void _build();
    void _readYawSource();
    const QStringList &_offsetNames();

    bool _ek3GPSOnly = false;
    QVector3D _mbOff;
    MrvParameter *_yawKey = nullptr;
    QStringList _offsetNameList;
    QList<MrvParameter *> _offsetKeys;
    MrvParameterGroup *_baselineGroup = nullptr;
    MrvParameterGroup *_rebootGroup = nullptr;
};
