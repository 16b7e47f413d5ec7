/*
 * Adds EKF3 and yaw-source entries to the setup group that the CAN base class has already filled,
 * and chains a second group with the moving-baseline type and antenna offset behind it. The
 * inherited moving-baseline reset is switched off, because it would set the yaw source to 1 and
 * the baseline type to 0, against the values wanted here. Yaw choice and offset live in members
 * that their setters mirror into the parameter keys.
 */
#include "MrvAPMRtkAlder.h"

#include "Fact.h"
#include "MrvAPMDualableAutoGPS.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"

MrvAPMRtkAlder::MrvAPMRtkAlder(int instance, Vehicle *vehicle, QObject *parent)
    : MrvAPMUAVCANGPS(instance, vehicle, parent)
{
    _build();
}

MrvAPMRtkAlder::MrvAPMRtkAlder(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                               QObject *parent)
    : MrvAPMUAVCANGPS(name, image, instance, vehicle, parent)
{
    _build();
}

void MrvAPMRtkAlder::_build()
{
    _rebootGroup = new MrvParameterGroup(this);

    MrvParameterGroup *group = setupGroup();
    group->addParameter(QStringLiteral("EK2_ENABLE"), 0.0f, MrvParameter::Assign, true);
    group->addParameter(QStringLiteral("EK3_ENABLE"), 1.0f);
    group->addParameter(QStringLiteral("AHRS_EKF_TYPE"), 3.0f);
    // Must exist before setEk3GPSOnly is called, which dereferences it unchecked.
    _yawKey = group->addPostRefreshKey(QStringLiteral("EK3_SRC1_YAW"), true);
    // GPS with compass fallback unless the vehicle says otherwise.
    setEk3GPSOnly(false);

    _baselineGroup = new MrvParameterGroup(this);
    _baselineGroup->addParameter(movingBaselineTypeName(instance(), vehicle()), 1);
    for (const QString &name : _offsetNames()) {
        _offsetKeys << _baselineGroup->addPostRefreshKey(name, true);
    }
    // Gives the new keys their first values; the vehicle's own offset is taken over only by
    // readParamToVar.
    setMbOff(_mbOff);
    group->setNext(_baselineGroup);

    _readYawSource();

    // Neither the compass as yaw source nor moving baseline off.
    setMovingBaselineResetEnabled(false);

    // For instance 1 on firmware 4.6.0 this group holds GPS1_TYPE 9 and GPS1_MB_TYPE 1, repeating
    // values the setup groups also carry.
    _rebootGroup->addParameter(typeParameterName(instance(), vehicle()), 9);
    _rebootGroup->addPostRefreshParameter(movingBaselineTypeName(instance(), vehicle()), 1);
}

QString MrvAPMRtkAlder::settingsURL() const
{
    return QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/AlderRtkPage.qml");
}

const QStringList &MrvAPMRtkAlder::_offsetNames()
{
    if (_offsetNameList.isEmpty()) {
        const bool slotFirst = hasSlotFirstNames(vehicle());
        for (const QChar axis : {QLatin1Char('X'), QLatin1Char('Y'), QLatin1Char('Z')}) {
            _offsetNameList << (slotFirst ? QStringLiteral("GPS%1_MB_OFS_%2").arg(instance()).arg(axis)
                                          : QStringLiteral("GPS_MB%1_OFS_%2").arg(instance()).arg(axis));
        }
    }
    return _offsetNameList;
}

void MrvAPMRtkAlder::_readYawSource()
{
    ParameterManager *manager = vehicle() ? vehicle()->parameterManager() : nullptr;
    if (manager && manager->parameterExists(-1, QStringLiteral("EK3_SRC1_YAW"))) {
        const double yaw = manager->getParameter(-1, QStringLiteral("EK3_SRC1_YAW"))->rawValue().toDouble();
        // Only 2 counts as GPS alone. A vehicle holding 1 is read as false, so the next setup uses
        // 3; if the parameter is missing, the current choice stays.
        setEk3GPSOnly(MrvAPMDualableAutoGPS::nearlyEqual(yaw, 2.0));
    }
}

void MrvAPMRtkAlder::setEk3GPSOnly(bool ek3GPSOnly)
{
    // Set before the comparison, so the first call with false still stores 3 although the member
    // does not change.
    _yawKey->setValue(ek3GPSOnly ? 2.0f : 3.0f);
    if (ek3GPSOnly != _ek3GPSOnly) {
        _ek3GPSOnly = ek3GPSOnly;
        emit ek3GPSOnlyChanged();
    }
}

void MrvAPMRtkAlder::setMbOff(const QVector3D &mbOff)
{
    for (int i = 0; i < _offsetKeys.size() && i < 3; i++) {
        _offsetKeys.at(i)->setValue(mbOff[i] / 100.0f);
    }
    if (mbOff.x() != _mbOff.x() || mbOff.y() != _mbOff.y() || mbOff.z() != _mbOff.z()) {
        _mbOff = mbOff;
        emit mbOffChanged();
    }
}

void MrvAPMRtkAlder::readParamToVar()
{
    _readYawSource();
    QVector3D offset;
    // Yaw source, offset and position are read independently, so missing offset parameters do not
    // stop the position from being read below.
    if (readCentimetres(_offsetNames(), offset)) {
        setMbOff(offset);
    }
    MrvAPMUAVCANGPS::readParamToVar();
}

bool MrvAPMRtkAlder::copyFrom(MrvGPS *other)
{
    // Stricter than the base class: a plain CAN receiver is refused before anything is copied, its
    // position included.
    auto *rtk = qobject_cast<MrvAPMRtkAlder *>(other);
    if (!rtk) {
        return false;
    }
    setMbOff(rtk->mbOff());
    setEk3GPSOnly(rtk->ek3GPSOnly());
    return MrvAPMUAVCANGPS::copyFrom(other);
}

bool MrvAPMRtkAlder::swapWith(MrvGPS *other)
{
    auto *rtk = qobject_cast<MrvAPMRtkAlder *>(other);
    if (!rtk) {
        return false;
    }
    // Both values are saved before the setters overwrite them; the base class then swaps the
    // positions.
    const QVector3D offset = _mbOff;
    const bool gpsOnly = _ek3GPSOnly;
    setMbOff(rtk->mbOff());
    setEk3GPSOnly(rtk->ek3GPSOnly());
    rtk->setMbOff(offset);
    rtk->setEk3GPSOnly(gpsOnly);
    return MrvAPMUAVCANGPS::swapWith(other);
}
