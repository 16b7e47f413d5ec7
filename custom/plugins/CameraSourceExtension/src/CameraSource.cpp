/*
 * Sends camera source commands to one vehicle and lets a new one through only after the last was
 * answered. The settable flag is the lock: setCameraSource clears it before sending, and
 * handleCommandResult, fed by the vehicle's command result signal, sets it again. The name and
 * value lists offered to the user come from one shared table, so an index means the same source in
 * both.
 */
#include "CameraSource.h"

#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

ZVT_LOGGING_CATEGORY(CameraSourceLog, "gcs.plugins.camerasource")

namespace {

struct CameraSourceEntry
{
    CameraSource::CameraSourceMode mode;
    const char *name;
};

// Shared by every source, in this order.
const CameraSourceEntry kCameraSources[] = {
    {CameraSource::CAMERA_SOURCE_DEFAULT, QT_TRANSLATE_NOOP("CameraSource", "Default / Off")},
    {CameraSource::CAMERA_SOURCE_RGB, QT_TRANSLATE_NOOP("CameraSource", "Color")},
    {CameraSource::CAMERA_SOURCE_IR, QT_TRANSLATE_NOOP("CameraSource", "Infrared Spectroscopy")},
    {CameraSource::CAMERA_SOURCE_NDVI, QT_TRANSLATE_NOOP("CameraSource", "Remote sensing imagery")},
};

} // namespace

CameraSource::CameraSource(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    // Without a vehicle no result can arrive, and setCameraSource refuses every request, so the
    // object stays inert.
    if (_vehicle) {
        connect(_vehicle, &Vehicle::mavCommandResult, this, &CameraSource::handleCommandResult);
    } else {
        qCWarning(CameraSourceLog) << "CameraSource created with null vehicle";
    }
}

QStringList CameraSource::sourceNameList() const
{
    // Built on the first call and kept for the life of the process, so the names stay in the
    // language that was active then.
    static const QStringList names = [] {
        QStringList list;
        for (const CameraSourceEntry &entry : kCameraSources) {
            list << QCoreApplication::translate("CameraSource", entry.name);
        }
        return list;
    }();
    return names;
}

QVariantList CameraSource::sourceList() const
{
    static const QVariantList values = [] {
        QVariantList list;
        for (const CameraSourceEntry &entry : kCameraSources) {
            list << int(entry.mode);
        }
        return list;
    }();
    return values;
}

void CameraSource::setSourceSettable(bool settable)
{
    if (_sourceSettable == settable) {
        return;
    }
    // Stored before the signal, so that a slot reading the property sees the new value.
    _sourceSettable = settable;
    emit sourceSettableChanged();
    qCDebug(CameraSourceLog) << "Source settable changed to:" << settable;
}

void CameraSource::setCameraSource(uint id, uint primary, uint secondary)
{
    if (!_vehicle) {
        qCWarning(CameraSourceLog) << "could not set camera source, vehicle is nullptr";
        return;
    }
    if (!_sourceSettable) {
        qCDebug(CameraSourceLog) << "Camera source is not settable, skipping command";
        return;
    }
    // Locked before sending: a result delivered during sendCommand then still ends with the flag
    // set, whereas locking afterwards would leave it cleared with no answer to come.
    setSourceSettable(false);
    _vehicle->sendCommand(_vehicle->defaultComponentId(), MAV_CMD_SET_CAMERA_SOURCE, true, double(id), double(primary),
                          double(secondary));
    qCDebug(CameraSourceLog) << "Sent set camera source command: id=" << id << "primary=" << primary
                             << "secondary=" << secondary;
}

void CameraSource::handleCommandResult(int /*vehicleId*/, int /*targetComponent*/, int command, int ackResult,
                                       int failureCode)
{
    // The vehicle's signal reports results of other commands too; those must not release the lock.
    if (command != MAV_CMD_SET_CAMERA_SOURCE) {
        return;
    }
    // A refusal or failure unlocks as well as a success, since ackResult and failureCode are only
    // logged.
    setSourceSettable(true);
    qCDebug(CameraSourceLog) << "Received camera source command result: ackResult=" << ackResult
                             << "failureCode=" << failureCode;
}
