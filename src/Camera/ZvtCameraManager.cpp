#include "ZvtCameraManager.h"

#include "CameraMetaData.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ZvtCameraManagerLog, "zvt.camera.zvtcameramanager")

ZvtCameraManager::ZvtCameraManager(Vehicle *vehicle)
    : QObject(vehicle)
{
    (void)qRegisterMetaType<CameraMetaData *>();
}

ZvtCameraManager::~ZvtCameraManager() = default;

void ZvtCameraManager::registerQmlTypes()
{
}

QVariantList ZvtCameraManager::staticCameraList() const
{
    // The entries live for the whole run.
    static const QVariantList cameras = []() {
        QVariantList list;
        const QString path = QStringLiteral(":/json/CameraMetaData.json");
        for (CameraMetaData *camera : CameraMetaData::parseCameraMetaData(path)) {
            list.append(QVariant::fromValue(camera));
        }
        return list;
    }();
    return cameras;
}
