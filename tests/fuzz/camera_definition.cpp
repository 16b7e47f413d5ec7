// A camera definition document (XML) read into a MAVLink camera's settings, from the definition cache as after
// its download.
#include "AppSettings.h"
#include "Fact.h"
#include "SettingsManager.h"
#include "VehicleCameraControl.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtCore/QDir>

#include <cstring>
#include <memory>

namespace {

QString s_cachePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    VehicleFuzzRig::startStation(argc, argv);
    const QString save = ZvtFuzz::filePath(QStringLiteral("save"));
    (void)QDir().mkpath(save);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(save);
    s_cachePath = QDir(save).filePath(QStringLiteral("Parameters/Acme_Cam1_003.xml"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZvtFuzz::writeFile(s_cachePath, data, size);
    mavlink_camera_information_t info{};
    std::memcpy(info.vendor_name, "Acme", 4);
    std::memcpy(info.model_name, "Cam1", 4);
    info.cam_definition_version = 3;
    // Never reached while the cache file is there: the cache is read first.
    std::strcpy(info.cam_definition_uri, "http://127.0.0.1:9/definition.xml");
    info.flags = CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_CAPTURE_VIDEO | CAMERA_CAP_FLAGS_HAS_MODES;
    auto camera = std::make_unique<VehicleCameraControl>(&info, nullptr, 100);
    for (const QString &name : camera->factNames()) {
        if (Fact *fact = camera->getFact(name)) {
            (void)fact->enumStrings();
            (void)fact->cookedValueString();
        }
    }
    ZvtFuzz::processEvents();
    return 0;
}
