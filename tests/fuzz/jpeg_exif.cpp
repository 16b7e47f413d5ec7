// Images with EXIF blocks through the geotagging run the Geotag Images page starts: the folder of one image and a
// log with one camera capture, so the image's capture time is read and, when it has one, the capture's position
// is written into a copy of it in the output folder.
#include "FuzzInput.h"
#include "GeoTagController.h"
#include "GeoTagTestFiles.h"
#include "ZvtFuzz.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

GeoTagController *s_controller = nullptr;
QString s_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    s_folder = ZvtFuzz::filePath(QStringLiteral("images"));
    const QString log = ZvtFuzz::writeFile(QStringLiteral("captures.bin"), GeoTagTest::camLog(GeoTagTest::surveyCaptures(1)));
    if (!QDir().mkpath(s_folder)) {
        return 0;
    }
    s_controller = new GeoTagController;
    s_controller->setLogFile(log);
    s_controller->setImageDirectory(s_folder);
    return 0;
}

// The first byte picks the image's name (bit 0: a JPEG's or a TIFF's); the rest is the image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_controller) {
        return 0;
    }
    FuzzInput input(data, size);
    const QString name = (input.u8() & 1) ? QStringLiteral("IMG_0001.TIF") : QStringLiteral("IMG_0001.JPG");
    const QString path = ZvtFuzz::writeFile(QDir(s_folder).filePath(name), input.rest());
    s_controller->startTagging();
    (void)ZvtFuzz::waitFor([]() { return !s_controller->inProgress(); }, 20000);
    // The folder as it was: no image, no output folder.
    (void)QFile::remove(path);
    (void)QDir(QDir(s_folder).filePath(QStringLiteral("TAGGED"))).removeRecursively();
    ZvtFuzz::processEvents();
    return 0;
}
