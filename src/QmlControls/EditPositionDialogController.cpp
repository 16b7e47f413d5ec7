/*
 * Edits one coordinate in three notations: latitude and longitude, UTM, and MGRS. initValues fills
 * the facts from _coordinate, and setFromGeo, setFromUTM and setFromMGRS each read their own facts
 * back into it and emit coordinateChanged. Neither these nor setCoordinate refresh the facts after
 * a successful change, so initValues has to be called to bring the notations back in step. When a
 * UTM or MGRS conversion fails, initValues runs instead of the signal and replaces the rejected
 * input.
 */
#include "EditPositionDialogController.h"

#include "Fact.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>

ZVT_LOGGING_CATEGORY(EditPositionDialogControllerLog, "zvt.qmlcontrols.editpositiondialogcontroller")

namespace {
// Read on the first construction and kept for the life of the process.
const QMap<QString, FactMetaData *> &editPositionMetaData()
{
    static const QMap<QString, FactMetaData *> map = FactMetaData::createMapFromJsonFile(
        QStringLiteral(":/json/EditPositionDialog.FactMetaData.json"), QCoreApplication::instance());
    return map;
}
} // namespace

EditPositionDialogController::EditPositionDialogController(QObject *parent)
    : QObject(parent)
    , _latitudeFact(_createFact(QStringLiteral("Latitude"), FactMetaData::valueTypeDouble))
    , _longitudeFact(_createFact(QStringLiteral("Longitude"), FactMetaData::valueTypeDouble))
    , _zoneFact(_createFact(QStringLiteral("Zone"), FactMetaData::valueTypeUint8))
    , _hemisphereFact(_createFact(QStringLiteral("Hemisphere"), FactMetaData::valueTypeUint8))
    , _eastingFact(_createFact(QStringLiteral("Easting"), FactMetaData::valueTypeDouble))
    , _northingFact(_createFact(QStringLiteral("Northing"), FactMetaData::valueTypeDouble))
    , _mgrsFact(_createFact(QStringLiteral("MGRS"), FactMetaData::valueTypeString))
{
    // Gives the fact a string value from the start, as initValues skips it when the conversion
    // yields no text.
    _mgrsFact->setRawValue(QString());
}

// Facts are children of the controller and go with it, while the metadata is shared by all
// controllers. A name missing from the metadata is warned about, and the fact is still returned,
// so the members are never null.
Fact *EditPositionDialogController::_createFact(const QString &name, int valueType)
{
    auto *fact = new Fact(0, name, FactMetaData::ValueType_t(valueType), this);
    if (FactMetaData *metaData = editPositionMetaData().value(name)) {
        fact->setMetaData(metaData, false /* setDefaultFromMetaData */);
    } else {
        qCWarning(EditPositionDialogControllerLog) << "No metadata for" << name;
    }
    return fact;
}

void EditPositionDialogController::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate != _coordinate) {
        _coordinate = coordinate;
        emit coordinateChanged(coordinate);
    }
}

void EditPositionDialogController::initValues()
{
    _latitudeFact->setRawValue(_coordinate.latitude());
    _longitudeFact->setRawValue(_coordinate.longitude());

    double easting = 0;
    double northing = 0;
    const int zone = ZvtGeo::convertGeoToUTM(_coordinate, easting, northing);
    // UTM zones run from 1 to 60. Any other result means the coordinate has no UTM form, and the
    // four UTM facts keep their previous values.
    if (zone >= 1 && zone <= 60) {
        _zoneFact->setRawValue(zone);
        // 1 is south and 0 is north, the coding setFromUTM reads back: latitude -33.9 gives 1, and
        // the equator gives 0.
        _hemisphereFact->setRawValue(_coordinate.latitude() < 0 ? 1 : 0);
        _eastingFact->setRawValue(easting);
        _northingFact->setRawValue(northing);
    }

    const QString mgrs = ZvtGeo::convertGeoToMGRS(_coordinate);
    if (!mgrs.isEmpty()) {
        _mgrsFact->setRawValue(mgrs);
    }
}

// Only latitude and longitude are replaced, so an altitude in _coordinate is kept. The signal is
// sent even if both values are unchanged.
void EditPositionDialogController::setFromGeo()
{
    _coordinate.setLatitude(_latitudeFact->rawValue().toDouble());
    _coordinate.setLongitude(_longitudeFact->rawValue().toDouble());
    emit coordinateChanged(_coordinate);
}

void EditPositionDialogController::setFromUTM()
{
    const double easting = _eastingFact->rawValue().toDouble();
    const double northing = _northingFact->rawValue().toDouble();
    const int zone = _zoneFact->rawValue().toInt();
    const bool south = _hemisphereFact->rawValue().toInt() == 1;
    qCDebug(EditPositionDialogControllerLog) << "setFromUTM" << easting << northing << zone << south;

    // On success the result is written straight into _coordinate, bypassing setCoordinate, so the
    // signal has to be emitted here.
    if (ZvtGeo::convertUTMToGeo(easting, northing, zone, south, _coordinate)) {
        qCDebug(EditPositionDialogControllerLog) << "setFromUTM" << easting << northing << zone << south
                                                 << _coordinate;
        emit coordinateChanged(_coordinate);
    } else {
        initValues();
    }
}

void EditPositionDialogController::setFromMGRS()
{
    if (ZvtGeo::convertMGRSToGeo(_mgrsFact->rawValue().toString(), _coordinate)) {
        emit coordinateChanged(_coordinate);
    } else {
        // Puts the text for the current coordinate back in place of the input that could not be
        // converted.
        initValues();
    }
}

void EditPositionDialogController::setFromVehicle()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    Vehicle *vehicle = manager ? manager->activeVehicle() : nullptr;
    if (!vehicle) {
        qCDebug(EditPositionDialogControllerLog) << "setFromVehicle: no active vehicle";
        return;
    }
    // Takes over the vehicle's whole coordinate, altitude included, and signals only if it differs
    // from the present one.
    setCoordinate(vehicle->coordinate());
}
