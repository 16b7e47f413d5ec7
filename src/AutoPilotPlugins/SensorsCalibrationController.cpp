/*
 * Passes the controllers' state on to the page's QML items. The items are assigned from QML, so
 * each setter first tests its pointer, and a missing item costs a logged warning and not a crash.
 * The flags and side states live here instead and reach QML through change signals, which must
 * follow the assignment because bindings read the value again when the signal fires.
 */
#include "SensorsCalibrationController.h"

#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(SensorsCalibrationControllerLog, "zvt.autopilotplugins.sensorscalibrationcontroller")

SensorsCalibrationController::SensorsCalibrationController(QObject *parent)
    : FactPanelController(parent)
    , _vehicle(qobject_cast<Vehicle *>(vehicle()))
{
}

SensorsCalibrationController::~SensorsCalibrationController() = default;

bool SensorsCalibrationController::usingUDPLink() const
{
    // The link is kept in a local so that all the tests look at the same one; without a vehicle,
    // link or configuration the answer is false.
    const SharedLinkInterfacePtr link = _vehicle ? _vehicle->vehicleLinkManager()->primaryLink() : nullptr;
    return link && link->linkConfiguration() && link->linkConfiguration()->type() == LinkConfiguration::TypeUdp;
}

// Leaves each side's visibility alone, so the pictures shown stay shown.
void SensorsCalibrationController::_markAllSidesDone()
{
    for (Side &side : _sides) {
        side.done = true;
        side.inProgress = false;
        side.rotate = false;
    }
    emit orientationCalSidesRotateChanged();
    emit orientationCalSidesDoneChanged();
    emit orientationCalSidesInProgressChanged();
}

void SensorsCalibrationController::_appendStatusLog(const QString &text)
{
    if (!_statusLog) {
        qCWarning(SensorsCalibrationControllerLog) << "Internal error";
        return;
    }
    // A text area's own append takes a string, a method declared in QML a variant.
    if (_statusLog->metaObject()->indexOfMethod("append(QString)") >= 0) {
        (void)QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QString, text));
    } else {
        (void)QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QVariant, QVariant(text)));
    }
}

// The value is a fraction from 0 to 1: callers pass 0.45 for 45 percent.
void SensorsCalibrationController::_setProgress(double value)
{
    if (!_progressBar) {
        qCWarning(SensorsCalibrationControllerLog) << "Internal error";
        return;
    }
    (void)_progressBar->setProperty("value", value);
}

void SensorsCalibrationController::_setHelpText(const QString &text)
{
    if (!_orientationCalAreaHelpText) {
        qCWarning(SensorsCalibrationControllerLog) << "Internal error";
        return;
    }
    (void)_orientationCalAreaHelpText->setProperty("text", text);
}

void SensorsCalibrationController::_setCancelEnabled(bool enabled)
{
    if (!_cancelButton) {
        qCWarning(SensorsCalibrationControllerLog) << "Internal error";
        return;
    }
    _cancelButton->setEnabled(enabled);
}

void SensorsCalibrationController::_setShowOrientationCalArea(bool show)
{
    // The signal is sent even when the value has not changed.
    _showOrientationCalArea = show;
    emit showOrientationCalAreaChanged();
}

void SensorsCalibrationController::_setWaitingForCancel(bool waiting)
{
    _waitingForCancel = waiting;
    emit waitingForCancelChanged();
}
