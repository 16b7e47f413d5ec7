/*
 * Provides the parameter entries and antenna position handling from which the ArduPilot GPS kinds
 * assemble their setup groups. Derived constructors call the add methods, which keep pointers to
 * the new entries; later setters change the values in those entries, so a setup uses what was set
 * last. The position is held in centimetres while the entries and the vehicle use metres, so each
 * crossing converts.
 */
#include "MrvAPMGPS.h"

#include "Fact.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <cmath>

namespace {

constexpr int kDefaultComponent = -1;

} // namespace

MrvAPMGPS::MrvAPMGPS(int instance, Vehicle *vehicle, QObject *parent)
    : MrvBasicGPS(instance, vehicle, parent)
    , _setupGroup(new MrvParameterGroup(this))
{
}

MrvAPMGPS::MrvAPMGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle, QObject *parent)
    : MrvAPMGPS(instance, vehicle, parent)
{
    _name = name;
    _image = image;
}

QString MrvAPMGPS::settingsURL() const
{
    return QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSExtraParams.qml");
}

void MrvAPMGPS::setWiringDiagram(const QString &wiringDiagram)
{
    if (wiringDiagram != _wiringDiagram) {
        _wiringDiagram = wiringDiagram;
        emit wiringDiagramChanged();
    }
}

// ---- Parameter names

bool MrvAPMGPS::hasSlotFirstNames(Vehicle *vehicle)
{
    // A vehicle that has reported no version compares as older.
    return vehicle && vehicle->versionCompare(4, 6, 0) >= 0;
}

// Before 4.6.0 instance 1 has no number: GPS_TYPE, then GPS_TYPE2; from 4.6.0 on they are
// GPS1_TYPE and GPS2_TYPE. Without a vehicle or a known major version the newer form is used.
QString MrvAPMGPS::typeParameterName(int instance, Vehicle *vehicle)
{
    if (!vehicle || vehicle->firmwareMajorVersion() == -1 || hasSlotFirstNames(vehicle)) {
        return QStringLiteral("GPS%1_TYPE").arg(instance);
    }
    return instance == 1 ? QStringLiteral("GPS_TYPE") : QStringLiteral("GPS_TYPE%1").arg(instance);
}

// Unlike the older type name, the older form here numbers instance 1 too: GPS_MB1_TYPE against
// GPS1_MB_TYPE.
QString MrvAPMGPS::movingBaselineTypeName(int instance, Vehicle *vehicle)
{
    return hasSlotFirstNames(vehicle) ? QStringLiteral("GPS%1_MB_TYPE").arg(instance)
                                      : QStringLiteral("GPS_MB%1_TYPE").arg(instance);
}

const QStringList &MrvAPMGPS::_positionNames()
{
    // Built on the first call and then kept, so the naming follows the firmware version known at
    // that moment. The X, Y, Z order matches the vector's component indexes.
    if (_positionNameList.isEmpty()) {
        const bool slotFirst = hasSlotFirstNames(vehicle());
        for (const QChar axis : {QLatin1Char('X'), QLatin1Char('Y'), QLatin1Char('Z')}) {
            _positionNameList << (slotFirst ? QStringLiteral("GPS%1_POS_%2").arg(instance()).arg(axis)
                                            : QStringLiteral("GPS_POS%1_%2").arg(instance()).arg(axis));
        }
    }
    return _positionNameList;
}

// ---- Building blocks of the set-up groups

void MrvAPMGPS::addTypeParameter(MrvParameterGroup *group, int type)
{
    _typeParameter = group->addParameter(typeParameterName(instance(), vehicle()), float(type));
    _defaultGPSType = type;
}

void MrvAPMGPS::addPositionKeys(MrvParameterGroup *group)
{
    for (const QString &name : _positionNames()) {
        _positionKeys << group->addPostRefreshKey(name, true);
    }
    // Written as the position held now until another is set.
    setPos(_pos);
}

void MrvAPMGPS::addMovingBaselineReset(MrvParameterGroup *group)
{
    _yawReset = group->addParameter(QStringLiteral("EK3_SRC1_YAW"), 1, MrvParameter::Assign, true, false, true);
    _movingBaselineReset = group->addParameter(movingBaselineTypeName(instance(), vehicle()), 0, MrvParameter::Assign,
                                               true, false, true);
}

void MrvAPMGPS::setMovingBaselineResetEnabled(bool enabled)
{
    setYawResetEnabled(enabled);
    // The entry is null in kinds that never called addMovingBaselineReset, so switching it does
    // nothing there.
    if (_movingBaselineReset) {
        _movingBaselineReset->setEnabled(enabled);
    }
}

void MrvAPMGPS::setYawResetEnabled(bool enabled)
{
    if (_yawReset) {
        _yawReset->setEnabled(enabled);
    }
}

void MrvAPMGPS::setMovingBaselineRole(int role)
{
    if (!_typeParameter) {
        return;
    }
    // With MrvAPMDualableAutoGPS, roles 0, 1 and 2 give types 1, 17 and 18. The value of
    // defaultGPSType stays as addTypeParameter set it.
    switch (role) {
    case 0:
        _typeParameter->setValue(1);
        break;
    case 1:
        _typeParameter->setValue(baseGPSType());
        break;
    case 2:
        _typeParameter->setValue(roverGPSType());
        break;
    default:
        break;
    }
}

// ---- Antenna position

void MrvAPMGPS::setPos(const QVector3D &pos)
{
    // The entries are filled before the comparison, so newly added keys get a value even when the
    // position is unchanged. A component of 150 cm is stored as 1.5.
    for (int i = 0; i < _positionKeys.size() && i < 3; i++) {
        _positionKeys.at(i)->setValue(pos[i] / 100.0f);
    }
    if (pos.x() != _pos.x() || pos.y() != _pos.y() || pos.z() != _pos.z()) {
        _pos = pos;
        emit posChanged();
    }
}

double MrvAPMGPS::metresToTruncatedCm(double metres)
{
    // The vehicle holds a float32: back to the 7 significant digits it carries, then millimetres without the
    // error of the multiplication, truncated.
    const double exact = QString::number(metres, 'g', 7).toDouble();
    // 0.29 m arrives as about 0.28999999; rounding restores 0.29, then 290 mm, giving 29.0 cm,
    // where a direct floor would give 28.9. The floor goes towards minus infinity, so -0.0155 m
    // gives -1.6 cm.
    const double millimetres = QString::number(exact * 1000.0, 'g', 12).toDouble();
    return std::floor(millimetres) / 10.0;
}

bool MrvAPMGPS::readCentimetres(const QStringList &names, QVector3D &result) const
{
    ParameterManager *manager = vehicle() ? vehicle()->parameterManager() : nullptr;
    if (!manager) {
        return false;
    }
    for (int i = 0; i < names.size() && i < 3; i++) {
        if (!manager->parameterExists(kDefaultComponent, names.at(i))) {
            // Components read before the missing one are already in result, so callers may use it
            // only after true is returned.
            return false;
        }
        const double metres = manager->getParameter(kDefaultComponent, names.at(i))->rawValue().toDouble();
        result[i] = float(metresToTruncatedCm(metres));
    }
    return names.size() == 3;
}

void MrvAPMGPS::readParamToVar()
{
    QVector3D position;
    // Reading into a local keeps the current position intact when a component is missing.
    if (readCentimetres(_positionNames(), position)) {
        setPos(position);
    }
}

bool MrvAPMGPS::copyFrom(MrvGPS *other)
{
    auto *gps = qobject_cast<MrvAPMGPS *>(other);
    if (!gps) {
        return false;
    }
    setPos(gps->pos());
    return true;
}

bool MrvAPMGPS::swapWith(MrvGPS *other)
{
    auto *gps = qobject_cast<MrvAPMGPS *>(other);
    if (!gps) {
        return false;
    }
    // Saved first, because the next line overwrites it. A null or non-ArduPilot partner has
    // already returned false with both sides unchanged.
    const QVector3D mine = _pos;
    setPos(gps->pos());
    gps->setPos(mine);
    return true;
}
