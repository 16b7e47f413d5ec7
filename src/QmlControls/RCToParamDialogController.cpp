/*
 * Fills four helper facts for a dialog and waits for the vehicle to report the chosen parameter.
 * The constructor creates the facts from JSON metadata; setTuningFact() then copies the
 * parameter's value and limits into three of them, listens for its update and asks for a re-read.
 * The update sets the ready flag.
 */
#include "RCToParamDialogController.h"

#include "Fact.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtCore/QCoreApplication>
#include "ZvtLoggingCategory.h"
#include <QtCore/QMap>

ZVT_LOGGING_CATEGORY(RCToParamDialogControllerLog, "zvt.qmlcontrols.rctoparamdialogcontroller")

namespace {
// Loaded once and kept for the life of the process.
const QMap<QString, FactMetaData *> &metaDataMap()
{
    // The first call loads the file and passes the application object as parent, so create the
    // application before any controller.
    static const QMap<QString, FactMetaData *> map =
        FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/RCToParamDialog.FactMetaData.json"),
                                            QCoreApplication::instance());
    return map;
}
} // namespace

RCToParamDialogController::RCToParamDialogController(QObject *parent)
    : QObject(parent)
    , _scale(_createFact(QStringLiteral("Scale")))
    , _center(_createFact(QStringLiteral("CenterValue")))
    , _min(_createFact(QStringLiteral("MinValue")))
    , _max(_createFact(QStringLiteral("MaxValue")))
{
}

Fact *RCToParamDialogController::_createFact(const QString &name)
{
    auto *fact = new Fact(0, name, FactMetaData::valueTypeDouble, this);
    // A name missing from the map yields null; the fact is still returned, just without metadata,
    // so callers never get a null pointer.
    if (FactMetaData *metaData = metaDataMap().value(name)) {
        fact->setMetaData(metaData, true /* setDefaultFromMetaData */);
    } else {
        qCWarning(RCToParamDialogControllerLog) << "No metadata for" << name;
    }
    return fact;
}

void RCToParamDialogController::setTuningFact(Fact *tuningFact)
{
    _tuningFact = tuningFact;
    emit tuningFactChanged(tuningFact);
    if (!tuningFact) {
        return;
    }
    // Scale is left out and keeps its present value, as nothing in the parameter supplies one.
    _center->setRawValue(tuningFact->rawValue().toDouble());
    _min->setRawValue(tuningFact->rawMin().toDouble());
    _max->setRawValue(tuningFact->rawMax().toDouble());
    // Connected before the refresh below is requested, so that its answer cannot arrive unheard.
    connect(tuningFact, &Fact::vehicleUpdated, this, &RCToParamDialogController::_parameterUpdated);

    MultiVehicleManager *manager = MultiVehicleManager::instance();
    Vehicle *vehicle = manager ? manager->activeVehicle() : nullptr;
    // The copied values stay in place without a vehicle, but no re-read is requested.
    if (!vehicle) {
        qCWarning(RCToParamDialogControllerLog) << "No active vehicle to re-read" << tuningFact->name();
        return;
    }
    vehicle->parameterManager()->refreshParameter(-1, tuningFact->name());
}

void RCToParamDialogController::_parameterUpdated()
{
    _ready = true;
    emit readyChanged(true);
}
