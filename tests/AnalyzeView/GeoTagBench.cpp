// Geotagging speed: a generated survey of --images JPEGs (--width x --height pixels of noise, capture times one
// second apart, written by exiftool once and copied) and a DataFlash log with one CAM record per image, tagged by
// GeoTagController into TAGGED/. Prints images per second of the whole run and the process's peak memory. Not a
// test: run by hand.
//
//     geotag_bench [--images 1000] [--width 1600] [--height 1200]
#include "GeoTagController.h"
#include "GeoTagTestFiles.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace GeoTagTest;

namespace {

// The value is a high-water mark that does not fall when memory is freed, so two readings show
// growth only where the later peak is higher. Linux reports ru_maxrss in KiB.
long peakMemoryKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Silences debug and warning messages, so that logging does not add to the measured time.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QCommandLineParser parser;
    parser.addOption({"images", "Number of images.", "count", "1000"});
    parser.addOption({"width", "Image width.", "pixels", "1600"});
    parser.addOption({"height", "Image height.", "pixels", "1200"});
    parser.process(app);
    const int count = parser.value("images").toInt();

    QTemporaryDir dir;
    QImage image(parser.value("width").toInt(), parser.value("height").toInt(), QImage::Format_RGB32);
    // The fixed seed makes the noise the same on every run, so results for one image size can be
    // compared.
    QRandomGenerator random(72);
    for (int y = 0; y < image.height(); y++) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); x++) {
            // Noise compresses badly, which keeps the JPEG large. QImage expects the top byte of
            // an RGB32 pixel to be 0xFF.
            line[x] = random.generate() | 0xFF000000u;
        }
    }
    const QString templatePath = dir.filePath("template.jpg");
    // exiftool runs only if the image was saved; a null result from it counts as a failure.
    if (!image.save(templatePath, "JPEG", 90)
        || exiftool({"-q", "-overwrite_original", "-ExifIFD:CreateDate=" + QString::fromLatin1(kTemplateTime), "-Make=Bench",
                     templatePath}).isNull()) {
        std::fprintf(stderr, "cannot write the template image (exiftool from tools/setup)\n");
        return 1;
    }
    const QByteArray templateJpeg = readFile(templatePath);
    const QString folder = dir.filePath("survey");
    QDir().mkpath(folder);
    if (writeSurvey(folder, templateJpeg, count, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0))).size() != count) {
        std::fprintf(stderr, "cannot write the survey\n");
        return 1;
    }
    const QString log = dir.filePath("survey.bin");
    writeFile(log, camLog(surveyCaptures(count)));
    // Read after the survey is written, so the memory spent on preparing it is already in this
    // figure.
    const long memoryBefore = peakMemoryKiB();

    GeoTagController controller;
    controller.setLogFile(log);
    controller.setImageDirectory(folder);
    QEventLoop loop;
    // Connected before the start, so that the end of the run cannot pass unnoticed.
    QObject::connect(&controller, &GeoTagController::inProgressChanged, &loop, [&]() {
        if (!controller.inProgress()) {
            loop.quit();
        }
    });
    QElapsedTimer timer;
    timer.start();
    controller.startTagging();
    // A run that is refused at once has already ended here. Entering the loop then would hang,
    // since no further signal would come to quit it.
    if (controller.inProgress()) {
        loop.exec();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d images of %.1f KiB: %d tagged in %.2f s, %.1f images/s; peak memory %.1f MiB (%.1f MiB before the run)%s%s\n",
                count, templateJpeg.size() / 1024.0, controller.taggedCount(), seconds, controller.taggedCount() / seconds,
                peakMemoryKiB() / 1024.0, memoryBefore / 1024.0, controller.errorMessage().isEmpty() ? "" : ", error: ",
                qPrintable(controller.errorMessage()));
    // The exit code is 0 only if every image was tagged, so a fast but incomplete run still counts
    // as a failure.
    return controller.taggedCount() == count ? 0 : 1;
}
