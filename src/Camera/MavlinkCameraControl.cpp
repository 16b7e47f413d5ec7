/*
 * Turns camera modes, raw status bytes and recording times into fixed English text that is not
 * translated. The mode and status helpers share one rule: a value they do not list gives
 * "Unknown".
 */
#include "MavlinkCameraControl.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QTime>

ZVT_LOGGING_CATEGORY(CameraControlLog, "CameraControlLog")
ZVT_LOGGING_CATEGORY(CameraControlVerboseLog, "CameraControlVerboseLog")

MavlinkCameraControl::MavlinkCameraControl(QObject *parent)
    : FactGroup(0, parent, true)
{
}

MavlinkCameraControl::~MavlinkCameraControl() = default;

QString MavlinkCameraControl::cameraModeText(CameraMode mode)
{
    switch (mode) {
    case CAM_MODE_UNDEFINED:
        return QStringLiteral("CAM_MODE_UNDEFINED");
    case CAM_MODE_PHOTO:
        return QStringLiteral("CAM_MODE_PHOTO");
    case CAM_MODE_VIDEO:
        return QStringLiteral("CAM_MODE_VIDEO");
    case CAM_MODE_SURVEY:
        return QStringLiteral("CAM_MODE_SURVEY");
    }
    // Reached when a number outside the enumerators was cast to CameraMode. It stands after the
    // switch, without a default label, so compilers can still warn about an enumerator left out.
    return QStringLiteral("Unknown");
}

QString MavlinkCameraControl::photoCaptureStatusText(uint8_t status)
{
    // The values read as two bits: bit 0 is capturing, bit 1 is an interval being set, so 3 is
    // both.
    switch (status) {
    case 0:
        return QStringLiteral("Idle");
    case 1:
        return QStringLiteral("Capturing");
    case 2:
        return QStringLiteral("Idle: Interval set");
    case 3:
        return QStringLiteral("Capturing: Interval set");
    default:
        return QStringLiteral("Unknown");
    }
}

QString MavlinkCameraControl::videoCaptureStatusText(uint8_t status)
{
    switch (status) {
    case 0:
        return QStringLiteral("Idle");
    case 1:
        return QStringLiteral("Capturing");
    default:
        return QStringLiteral("Unknown");
    }
}

QString MavlinkCameraControl::storageStatusText(uint8_t status)
{
    switch (status) {
    case STORAGE_EMPTY:
        return QStringLiteral("Empty");
    case STORAGE_UNFORMATTED:
        return QStringLiteral("Unformatted");
    case STORAGE_READY:
        return QStringLiteral("Ready");
    case STORAGE_NOT_SUPPORTED:
        return QStringLiteral("Not Supported");
    default:
        return QStringLiteral("Unknown");
    }
}

QString MavlinkCameraControl::recordTimeText(quint32 recordTimeMs)
{
    // Counts from midnight and drops the milliseconds: 3,725,999 gives "01:02:05", and 90,000,000
    // (25 hours) gives "01:00:00".
    return QTime(0, 0).addMSecs(static_cast<qint32>(recordTimeMs)).toString(QStringLiteral("hh:mm:ss"));
}
