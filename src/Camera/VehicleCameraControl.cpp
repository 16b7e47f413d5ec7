#include "VehicleCameraControl.h"

#include <QtQml/QQmlEngine>

#include <cstring>

namespace {

// A fixed-size text field that need not be terminated.
QString fieldText(const uint8_t *field, size_t size)
{
    const char *text = reinterpret_cast<const char *>(field);
    return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, size))).trimmed();
}

} // namespace

VehicleCameraControl::VehicleCameraControl(const mavlink_camera_information_t *info, Vehicle *vehicle, int compID,
                                           QObject *parent)
    : MavlinkCameraControl(parent)
    , _compID(compID)
{
    _vehicle = vehicle;
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (info) {
        _info = *info;
    }
    _modelName = fieldText(_info.model_name, sizeof(_info.model_name));
    _vendor = fieldText(_info.vendor_name, sizeof(_info.vendor_name));
    qCDebug(CameraControlLog) << "Camera" << _compID << "model" << _modelName << "vendor" << _vendor;
}

VehicleCameraControl::~VehicleCameraControl() = default;
