/*
 * Drives GeoTagController over generated surveys and checks its messages, counts, progress, model
 * rows and the files on disk. Most tests take one path: _survey writes images one second apart and
 * a log, the setters receive the paths, startTagging begins a run that continues in the event
 * loop, and _waitIdle waits for its end. Several tests snapshot the source files first and compare
 * them afterwards. The temporary directory, the template JPEG and the folder counter are shared,
 * so initTestCase has to succeed first. The matcher and the image cache are also tested directly,
 * without a run.
 */
#include "ExifParser.h"
#include "GeoTagController.h"
#include "GeoTagTestFiles.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The geotagging controller over real folders of JPEGs (capture times written by exiftool) and logs from the
// fixture writers: its setters, whole runs with DataFlash and ULog logs, preview, matching, cancelling and errors.
class GeoTagControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setters();
    void tolerance_data();
    void tolerance();
    void missingInputs();
    void endToEnd_data();
    void endToEnd();
    void preview();
    void matching_data();
    void matching();
    void skippedImagesAndTriggers();
    void runErrors_data();
    void runErrors();
    void someImagesFail();
    void outputFolderIsImageFolder();
    void sameNameInSubfolders();
    void sourceNeverReplaced();
    void imageCacheBound();
    void cancelWhileReadingTimes();
    void cancelWhileTagging();

private:
    /// A folder with count survey images and a log beside it; the folder's path.
    QString _survey(int count, const QByteArray &log, const QString &logName, QString *logPath);
    static bool _waitIdle(GeoTagController &controller);
    static QStringList _files(const QString &dir);

    QTemporaryDir _dir;
    // The JPEG that the survey images are made from; only the capture time differs between them.
    QByteArray _template;
    // Number of the last survey folder. The tests share _dir, so each survey needs a name of its
    // own.
    int _folders = 0;
};

using namespace GeoTagTest;

namespace {

// Capture time of the first survey image; image n, counted from 0, is taken n seconds later.
const QDateTime kStart(QDate(2024, 5, 1), QTime(10, 0, 0));

// Maps each path to the file's bytes, so one comparison of two snapshots covers a whole set of
// files.
QHash<QString, QByteArray> snapshot(const QStringList &paths)
{
    QHash<QString, QByteArray> bytes;
    for (const QString &path : paths) {
        bytes.insert(path, readFile(path));
    }
    return bytes;
}

// Builds a trigger whose latitude follows from its time, so different seconds give different
// positions: trigger(80) lies at 10.08. With usable false the position stays valid and only the
// capture result marks the trigger as bad.
GeoTagData trigger(qint64 seconds, bool usable = true)
{
    GeoTagData tag;
    tag.timestamp = seconds;
    tag.coordinate = QGeoCoordinate(10 + seconds * 0.001, 20, 30);
    tag.captureResult = usable ? 1 : 0;
    return tag;
}

} // namespace

void GeoTagControllerTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    _template = exifJpeg(_dir.path(), {QStringLiteral("-Make=Zvt")});
    QVERIFY2(!_template.isEmpty(), "exiftool (tools/setup) writes the test images");
}

// Returns an empty path on any failure, which callers can test. With a null logPath no log is
// written and the other log arguments are ignored.
QString GeoTagControllerTest::_survey(int count, const QByteArray &log, const QString &logName, QString *logPath)
{
    // The counter goes up before use, and the log name below takes the same number: survey3
    // belongs with a log3- file.
    const QString folder = _dir.filePath(QStringLiteral("survey%1").arg(++_folders));
    if (!QDir().mkpath(folder) || writeSurvey(folder, _template, count, kStart).size() != count) {
        return {};
    }
    if (logPath) {
        *logPath = _dir.filePath(QStringLiteral("log%1-%2").arg(_folders).arg(logName));
        if (!writeFile(*logPath, log)) {
            return {};
        }
    }
    return folder;
}

// Processes events while it waits, because the controller's run only goes on when its signals and
// queued calls are delivered. Returns false if the run is still going after the scaled limit.
bool GeoTagControllerTest::_waitIdle(GeoTagController &controller)
{
    return QTest::qWaitFor([&]() { return !controller.inProgress(); }, ZvtTest::scaledMs(15000));
}

QStringList GeoTagControllerTest::_files(const QString &dir)
{
    QStringList files;
    // Hidden and system files are included so that a leftover temporary file would show up in the
    // comparisons. QDirIterator promises no order, hence the sort below.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    return files;
}

// The calls build on each other: each expected message depends on what the earlier setters stored
// and on what is in the folders by then.
void GeoTagControllerTest::setters()
{
    GeoTagController c;
    QSignalSpy errors(&c, &GeoTagController::errorMessageChanged);
    const QString folder = _dir.filePath("setters");
    // The TAGGED folder is empty, yet the warning below is expected: its existence is enough.
    QVERIFY(QDir().mkpath(folder + "/TAGGED"));
    QVERIFY(QDir().mkpath(_dir.filePath("settersOut")));
    const QString log = _dir.filePath("setters.bin");
    QVERIFY(writeFile(log, camLog(surveyCaptures(1))));

    c.setLogFile(QString());
    QCOMPARE(c.errorMessage(), QStringLiteral("Empty Filename."));
    c.setLogFile(_dir.filePath("missing.bin"));
    QCOMPARE(c.errorMessage(), QStringLiteral("Invalid Filename."));
    c.setLogFile(folder);
    QCOMPARE(c.errorMessage(), QStringLiteral("Invalid Filename."));
    // A file URL is accepted and stored as a plain local path, and a good value clears the earlier
    // error.
    c.setLogFile(QUrl::fromLocalFile(log).toString());
    QCOMPARE(c.logFile(), log);
    QCOMPARE(c.errorMessage(), QString());

    c.setImageDirectory(QUrl::fromLocalFile(folder).toString());
    QCOMPARE(c.imageDirectory(), folder);
    QCOMPARE(c.errorMessage(), QStringLiteral("Images have already been tagged. Existing images will be removed."));
    // The log exists but is not a folder. A refused value leaves the stored directory as it was.
    c.setImageDirectory(log);
    QCOMPARE(c.errorMessage(), QStringLiteral("Invalid Directory."));
    QCOMPARE(c.imageDirectory(), folder);

    c.setSaveDirectory(_dir.filePath("settersOut"));
    QCOMPARE(c.errorMessage(), QString());
    // An empty path is refused too and does not reset the save folder chosen before.
    c.setSaveDirectory(QString());
    QCOMPARE(c.errorMessage(), QStringLiteral("Invalid Directory."));
    QCOMPARE(c.saveDirectory(), _dir.filePath("settersOut"));
    // Choosing the same folder again gives a warning now that it holds an image, so the folder is
    // looked at on every call, not just on a change of path.
    QVERIFY(writeFile(_dir.filePath("settersOut/old.jpg"), _template));
    c.setSaveDirectory(_dir.filePath("settersOut"));
    QCOMPARE(c.errorMessage(), QStringLiteral("The save folder already contains images."));
    // With an output folder chosen, the image folder's TAGGED folder does not matter.
    c.setImageDirectory(folder);
    QCOMPARE(c.errorMessage(), QString());
    // The messages above change nine times without the repeated "Invalid Filename.", so this is a
    // loose lower bound that does not settle whether a repeat signals again.
    QVERIFY(errors.size() >= 8);

    QSignalSpy offset(&c, &GeoTagController::timeOffsetSecsChanged);
    c.setTimeOffsetSecs(-12.5);
    // Setting the value it already has must not signal a second time.
    c.setTimeOffsetSecs(-12.5);
    QCOMPARE(offset.size(), 1);
    QSignalSpy preview(&c, &GeoTagController::previewModeChanged);
    c.setPreviewMode(true);
    c.setPreviewMode(true);
    QCOMPARE(preview.size(), 1);
}

// Values are held between 0.1 and 60 s. NaN needs its own row because every ordered comparison
// with it is false, so a simple range check could let it through; it must end up at 0.1.
void GeoTagControllerTest::tolerance_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored");
    QTest::newRow("0") << 0.0 << 0.1;
    QTest::newRow("negative") << -5.0 << 0.1;
    QTest::newRow("not a number") << qQNaN() << 0.1;
    QTest::newRow("2.5") << 2.5 << 2.5;
    QTest::newRow("60") << 60.0 << 60.0;
    QTest::newRow("100") << 100.0 << 60.0;
}

void GeoTagControllerTest::tolerance()
{
    QFETCH(double, value);
    GeoTagController c;
    // The default, read before the setter is called.
    QCOMPARE(c.toleranceSecs(), 2.0);
    c.setToleranceSecs(value);
    QTEST(c.toleranceSecs(), "stored");
}

// The image directory is asked for before the log file, and neither refusal starts a run, so
// inProgressChanged stays silent and there is nothing to wait for.
void GeoTagControllerTest::missingInputs()
{
    GeoTagController c;
    QSignalSpy complete(&c, &GeoTagController::taggingCompleteChanged);
    QSignalSpy busy(&c, &GeoTagController::inProgressChanged);
    c.startTagging();
    QCOMPARE(c.errorMessage(), QStringLiteral("Please select an image directory."));
    // Even a refused start signals taggingCompleteChanged once.
    QCOMPARE(complete.size(), 1);
    const QString folder = _survey(1, QByteArray(), QString(), nullptr);
    c.setImageDirectory(folder);
    c.startTagging();
    QCOMPARE(c.errorMessage(), QStringLiteral("Please select a log file."));
    QCOMPARE(busy.size(), 0);
    QCOMPARE(c.progress(), 0.0);
}

void GeoTagControllerTest::endToEnd_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("logName");
    const QList<Capture> captures = surveyCaptures(5);
    QTest::newRow("DataFlash") << camLog(captures) << "flight.BIN";
    QTest::newRow("ULog") << captureULog(captures) << "flight.ulg";
    // The same bytes under a neutral extension: the ULog format has to be found without the .ulg
    // name.
    QTest::newRow("ULog of another name") << captureULog(captures) << "flight.log";
}

void GeoTagControllerTest::endToEnd()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, logName);
    const int n = 5;
    QString logPath;
    const QString folder = _survey(n, log, logName, &logPath);
    QVERIFY(!folder.isEmpty());
    const QStringList sources = _files(folder);
    // Taken before the controller sees the folder and compared at the very end, so a change by any
    // step of the run would show.
    const QHash<QString, QByteArray> before = snapshot(sources);

    GeoTagController c;
    QList<double> progress;
    connect(&c, &GeoTagController::progressChanged, this, [&progress](double p) { progress.append(p); });
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.startTagging();
    // startTagging returns while the work is still ahead; the run proceeds during _waitIdle.
    QVERIFY(c.inProgress());
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.errorMessage(), QString());
    QCOMPARE(c.taggedCount(), n);
    QCOMPARE(c.skippedCount(), 0);
    QCOMPARE(c.failedCount(), 0);
    QCOMPARE(c.progress(), 100.0);
    // The ends of the run's steps have to be reported exactly. Values in between are welcome as
    // long as the sequence does not go backwards, which the sort check below ensures.
    for (double point : {20.0, 40.0, 60.0, 80.0, 100.0}) {
        QVERIFY2(progress.contains(point), qPrintable(QString::number(point)));
    }
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

    const QString tagged = folder + "/TAGGED";
    QStringList outputs;
    // sources is sorted and the image names count upwards, so outputs[i] belongs to captures[i].
    // Comparing the whole list also rules out extra files in TAGGED.
    for (const QString &source : sources) {
        outputs.append(tagged + "/" + QFileInfo(source).fileName());
    }
    QCOMPARE(_files(tagged), outputs);
    const auto gps = gpsTags(outputs);
    const QList<Capture> captures = surveyCaptures(n);
    for (int i = 0; i < n; i++) {
        const QHash<QString, QString> tags = gps.value(outputs[i]);
        // Builds the degrees and whole minutes that exiftool's text should begin with: a latitude
        // of 47.51 gives 0.51 * 60 = 30.6 and so "47 30". Seconds are left out because their
        // rounding may differ; the decimal check further down covers the precision.
        const QString expected = QStringLiteral("%1 %2").arg(qFloor(captures[i].latitude)).arg(qFloor((captures[i].latitude - qFloor(captures[i].latitude)) * 60));
        QVERIFY2(tags.value("GPSLatitude").startsWith(expected), qPrintable(tags.value("GPSLatitude") + " / " + expected));
        QCOMPARE(tags.value("GPSLongitudeRef"), QStringLiteral("E"));
        QVERIFY2(tags.value("GPSAltitude").startsWith(QString::number(captures[i].altitude)), qPrintable(tags.value("GPSAltitude")));
        // The model row of image i reads Tagged with the trigger's position.
        const QModelIndex row = c.imageModel()->index(i);
        QCOMPARE(row.data(GeoTagImageModel::StatusRole).toInt(), int(GeoTagImageModel::Tagged));
        const QGeoCoordinate coordinate = row.data(GeoTagImageModel::CoordinateRole).value<QGeoCoordinate>();
        // A millionth of a degree of latitude is about 11 cm on the ground.
        QVERIFY(qAbs(coordinate.latitude() - captures[i].latitude) < 1e-6);
    }
    // exiftool's decimal reading of one file against the trigger.
    const QByteArray decimal = exiftool({"-n", "-s3", "-GPSLatitude", "-GPSLongitude", outputs[2]});
    const QList<QByteArray> values = decimal.trimmed().split('\n');
    QCOMPARE(values.size(), 2);
    QVERIFY(qAbs(values[0].toDouble() - captures[2].latitude) < 1e-6);
    QVERIFY(qAbs(values[1].toDouble() - captures[2].longitude) < 1e-6);
    QCOMPARE(snapshot(sources), before);
}

// A preview reads, matches and fills the rows as a real run does, with status and position, but
// writes nothing: not even an empty TAGGED folder may appear.
void GeoTagControllerTest::preview()
{
    QString logPath;
    const QString folder = _survey(3, camLog(surveyCaptures(3)), "p.bin", &logPath);
    const QStringList before = _files(folder);
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.setPreviewMode(true);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.taggedCount(), 3);
    QCOMPARE(c.errorMessage(), QString());
    QVERIFY(!QFileInfo::exists(folder + "/TAGGED"));
    QCOMPARE(_files(folder), before);
    for (int i = 0; i < 3; i++) {
        QCOMPARE(c.imageModel()->index(i).data(GeoTagImageModel::StatusStringRole).toString(), QStringLiteral("Tagged"));
        QVERIFY(c.imageModel()->index(i).data(GeoTagImageModel::CoordinateRole).value<QGeoCoordinate>().isValid());
    }
}

void GeoTagControllerTest::matching_data()
{
    // imageIndices and triggerIndices run in parallel: entry k of one is paired with entry k of
    // the other. Times compare by their distance to the last one of their own list, so image 1010
    // of a series ending at 1020 and trigger 90 of one ending at 100 are both 10 s before the end
    // and match.
    QTest::addColumn<QList<qint64>>("images");
    QTest::addColumn<QList<GeoTagData>>("triggers");
    QTest::addColumn<qint64>("tolerance");
    QTest::addColumn<QList<int>>("imageIndices");
    QTest::addColumn<QList<int>>("triggerIndices");
    QTest::addColumn<QList<int>>("unmatched");
    QTest::addColumn<int>("invalid");
    // Image and trigger times are given so that their relative times (to the last one) are as named.
    QTest::newRow("one to one") << QList<qint64>{1000, 1010, 1020} << QList<GeoTagData>{trigger(80), trigger(90), trigger(100)}
                                << qint64(2) << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << QList<int>{} << 0;
    // Trigger relative 5 s, image relative 7 s: paired with tolerance 2, not at 8 s.
    QTest::newRow("5 s pairs 7 s") << QList<qint64>{993, 1000} << QList<GeoTagData>{trigger(95), trigger(100)} << qint64(2)
                                   << QList<int>{0, 1} << QList<int>{0, 1} << QList<int>{} << 0;
    // The distances to the end are 8 s and 5 s. Their difference of 3 s exceeds the tolerance of
    // 2, so image 0 stays unmatched and only the last pair remains.
    QTest::newRow("5 s misses 8 s") << QList<qint64>{992, 1000} << QList<GeoTagData>{trigger(95), trigger(100)} << qint64(2)
                                    << QList<int>{1} << QList<int>{1} << QList<int>{0} << 0;
    // A tolerance of 0.5 s is used as 0.
    QTest::newRow("tolerance 0") << QList<qint64>{999, 1000} << QList<GeoTagData>{trigger(98), trigger(100)} << qint64(0.5)
                                 << QList<int>{1} << QList<int>{1} << QList<int>{0} << 0;
    // Images at 6 s and 4 s, trigger at 5 s: the 4 s image (the later capture) wins.
    QTest::newRow("tie takes the later image") << QList<qint64>{994, 996, 1000} << QList<GeoTagData>{trigger(95), trigger(100)}
                                               << qint64(2) << QList<int>{1, 2} << QList<int>{0, 1} << QList<int>{0} << 0;
    // Two triggers of one second take two images: the closest, then the nearest unused one.
    QTest::newRow("two same-time triggers") << QList<qint64>{998, 999, 1000}
                                            << QList<GeoTagData>{trigger(99), trigger(99), trigger(100)} << qint64(2)
                                            << QList<int>{1, 2, 0} << QList<int>{0, 1, 2} << QList<int>{} << 0;
    // The bad trigger is counted as invalid but keeps its place in the list, so the pairs still
    // name triggers 1 and 2. Image 0, which would have fitted it, is left unmatched.
    QTest::newRow("unusable triggers") << QList<qint64>{998, 999, 1000}
                                       << QList<GeoTagData>{trigger(98, false), trigger(99), trigger(100)} << qint64(0)
                                       << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{0} << 1;
    // The capture result is good here and only the coordinate is invalid; that alone has to make
    // the trigger unusable.
    GeoTagData nowhere = trigger(98);
    nowhere.coordinate = QGeoCoordinate();
    QTest::newRow("trigger without position") << QList<qint64>{998, 1000} << QList<GeoTagData>{nowhere, trigger(100)} << qint64(0)
                                              << QList<int>{1} << QList<int>{1} << QList<int>{0} << 1;
    // The last image has no time: the reference is the last one that has.
    QTest::newRow("last image without time") << QList<qint64>{998, 999, 1000, 0}
                                             << QList<GeoTagData>{trigger(98), trigger(99), trigger(100)} << qint64(0)
                                             << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << QList<int>{3} << 0;
    // Without triggers the result is empty altogether: the image is not reported as unmatched
    // either.
    QTest::newRow("no triggers") << QList<qint64>{1000} << QList<GeoTagData>{} << qint64(2) << QList<int>{} << QList<int>{}
                                 << QList<int>{} << 0;
}

void GeoTagControllerTest::matching()
{
    QFETCH(QList<qint64>, images);
    QFETCH(QList<GeoTagData>, triggers);
    QFETCH(qint64, tolerance);
    // Called directly on the class, so the pairing is tested with hand-made times and needs
    // neither files nor an event loop.
    const GeoTagController::MatchResult result = GeoTagController::_matchImagesToTriggers(images, triggers, 0, tolerance);
    QTEST(result.imageIndices, "imageIndices");
    QTEST(result.triggerIndices, "triggerIndices");
    QTEST(result.unmatchedImageIndices, "unmatched");
    QTEST(result.invalidTriggerCount, "invalid");
}

void GeoTagControllerTest::skippedImagesAndTriggers()
{
    // Five images, the second without a capture time; six triggers, one unusable, one without an image.
    QList<Capture> captures = surveyCaptures(5);
    // A capture half a second after the second one with result 0: it is in the log but cannot be
    // used.
    captures.insert(2, Capture{captures[1].timeUs + 500000, 1, 1, 1, 0});
    // A good capture 30 s before the survey. No image lies near it, and it does not add to the
    // skipped count checked below.
    captures.prepend(Capture{captures[0].timeUs - 30000000, 2, 2, 2, 1});
    QString logPath;
    const QString folder = _survey(5, captureULog(captures), "s.ulg", &logPath);
    // Replaces the second image by one without a capture time, under the same name, so four of the
    // five can be tagged.
    QVERIFY(writeFile(folder + "/IMG_0002.JPG", exifJpeg(_dir.path(), {"-Make=NoTime"}, false)));
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.errorMessage(), QString());
    QCOMPARE(c.taggedCount(), 4);
    QCOMPARE(c.skippedCount(), 2); // the image without a time and the unusable trigger
    // Row 1 is the second image. It keeps its place in the model although it took no part in the
    // matching.
    const QModelIndex noTime = c.imageModel()->index(1);
    QCOMPARE(noTime.data(GeoTagImageModel::StatusRole).toInt(), int(GeoTagImageModel::Skipped));
    QCOMPARE(noTime.data(GeoTagImageModel::ErrorMessageRole).toString(), QStringLiteral("Could not read EXIF timestamp"));
    // A skipped image is not copied to the output folder either.
    QVERIFY(!QFileInfo::exists(folder + "/TAGGED/IMG_0002.JPG"));
}

// The progress column tells how far a run gets before it fails: 0 when no images are found, 40
// when image times or the log are no use, 60 when nothing matches, 80 when the output folder
// cannot be made and 100 when every copy fails. The %1 is filled in by runErrors, since the
// folder's name is not known yet.
void GeoTagControllerTest::runErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("progress");
    QTest::newRow("text files only") << "text" << "The image directory doesn't contain supported images. Supported formats: JPEG, TIFF, DNG" << 0.0;
    QTest::newRow("no image times") << "notimes" << "Could not read EXIF data from any images" << 40.0;
    QTest::newRow("empty log") << "emptylog" << "Geotagging failed. Log file is empty." << 40.0;
    QTest::newRow("not a log") << "nolog" << "Invalid DataFlash log format" << 40.0;
    QTest::newRow("no usable trigger") << "nomatch" << "Calibration failed: No matching triggers found for images." << 60.0;
    QTest::newRow("output folder blocked") << "blocked" << "Geotagging failed. Couldn't create output directory: %1" << 80.0;
    QTest::newRow("every image fails") << "allfail" << "All images failed to tag" << 100.0;
}

void GeoTagControllerTest::runErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QFETCH(double, progress);
    QList<Capture> captures = surveyCaptures(3);
    if (kind == "nomatch") {
        // The log still parses, but every capture in it is marked as failed.
        for (Capture &capture : captures) {
            capture.result = 0;
        }
    }
    // The text goes into a .bin file, which is why the expected message speaks of DataFlash.
    QByteArray log = kind == "emptylog" ? QByteArray() : kind == "nolog" ? QByteArray("just text\n") : captureULog(captures);
    QString logPath;
    const QString folder = _survey(3, log, kind == "nolog" ? "x.bin" : "e.ulg", &logPath);
    if (kind == "text") {
        for (const QString &file : _files(folder)) {
            QVERIFY(QFile::remove(file));
        }
        QVERIFY(writeFile(folder + "/notes.txt", "survey notes\n"));
    } else if (kind == "notimes") {
        // Overwrites each image with a JPEG that has no capture time: the files are still found by
        // name, and the run fails one step later than with text files.
        for (const QString &file : _files(folder)) {
            QVERIFY(writeFile(file, plainJpeg()));
        }
    }
    GeoTagController c;
    const QString out = _dir.filePath(QStringLiteral("out-%1").arg(kind));
    if (kind == "blocked") {
        QVERIFY(writeFile(out, "a file where the folder would go"));
        QVERIFY(QDir().mkpath(out + "-parent"));
    }
    if (kind == "allfail") {
        // A folder in place of every output file: no copy can be saved.
        for (const QString &file : _files(folder)) {
            QVERIFY(QDir().mkpath(out + "/" + QFileInfo(file).fileName()));
        }
        c.setSaveDirectory(out);
    }
    // Listed before the blocking TAGGED file is written, so the snapshot covers only the survey's
    // own files.
    const QStringList sources = _files(folder);
    const QHash<QString, QByteArray> before = snapshot(sources);
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    if (kind == "blocked") {
        // The default output folder is blocked by a file.
        QVERIFY(writeFile(folder + "/TAGGED", "a file"));
        error = error.arg(folder + "/TAGGED");
    }
    // Created just before the start, so that it counts the signals of this run alone.
    QSignalSpy complete(&c, &GeoTagController::taggingCompleteChanged);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.errorMessage(), error);
    // Progress is not reset on an error; it stays where the run stopped.
    QCOMPARE(c.progress(), progress);
    QCOMPARE(c.taggedCount(), 0);
    QCOMPARE(complete.size(), 1); // only the reset at the start
    QCOMPARE(snapshot(sources), before);
}

// A folder named like the second output makes that one save fail. The run must carry on with the
// other images and reach 100, with the number of failures in the controller's message and the full
// reason in the row.
void GeoTagControllerTest::someImagesFail()
{
    QString logPath;
    const QString folder = _survey(3, camLog(surveyCaptures(3)), "f.bin", &logPath);
    const QString out = _dir.filePath("someFail");
    QVERIFY(QDir().mkpath(out + "/IMG_0002.JPG"));
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.setSaveDirectory(out);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.taggedCount(), 2);
    QCOMPARE(c.failedCount(), 1);
    QCOMPARE(c.progress(), 100.0);
    QCOMPARE(c.errorMessage(), QStringLiteral("1 image(s) failed to tag"));
    const QModelIndex failed = c.imageModel()->index(1);
    QCOMPARE(failed.data(GeoTagImageModel::StatusRole).toInt(), int(GeoTagImageModel::Failed));
    QCOMPARE(failed.data(GeoTagImageModel::ErrorMessageRole).toString(),
             QStringLiteral("Geotagging failed. Couldn't save image: %1").arg(out + "/IMG_0002.JPG"));
}

// The save path goes through ".." back to the image folder, so comparing the two texts would not
// notice that they are the same place. The start has to be refused before any work begins, which
// is why nothing is waited for here.
void GeoTagControllerTest::outputFolderIsImageFolder()
{
    QString logPath;
    const QString folder = _survey(2, camLog(surveyCaptures(2)), "o.bin", &logPath);
    const QHash<QString, QByteArray> before = snapshot(_files(folder));
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.setSaveDirectory(folder + "/../" + QFileInfo(folder).fileName());
    QSignalSpy busy(&c, &GeoTagController::inProgressChanged);
    c.startTagging();
    QCOMPARE(busy.size(), 0);
    QCOMPARE(c.errorMessage(), QStringLiteral("The output folder must not be the image folder."));
    QCOMPARE(snapshot(_files(folder)), before);
}

void GeoTagControllerTest::sameNameInSubfolders()
{
    // Two sub-folders with images of the same names, scanned recursively, into one output folder.
    const QString folder = _dir.filePath("recursive");
    QVERIFY(QDir().mkpath(folder + "/a") && QDir().mkpath(folder + "/b"));
    QVERIFY(writeFile(folder + "/a/IMG_0001.JPG", withCaptureTime(_template, kStart)));
    QVERIFY(writeFile(folder + "/b/IMG_0001.JPG", withCaptureTime(_template, kStart.addSecs(1))));
    const QString logPath = _dir.filePath("recursive.bin");
    QVERIFY(writeFile(logPath, camLog(surveyCaptures(2))));
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.setRecursiveScan(true);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    // Both images match a trigger, but only one can own the name in the single output folder. The
    // second is failed instead of overwriting the first.
    QCOMPARE(c.taggedCount(), 1);
    QCOMPARE(c.failedCount(), 1);
    QCOMPARE(_files(folder + "/TAGGED"), QStringList{folder + "/TAGGED/IMG_0001.JPG"});
    int failedRows = 0;
    // Which of the two wins is left open: the loop looks for one failed row and its reason, not
    // for a fixed index.
    for (int i = 0; i < 2; i++) {
        const QModelIndex row = c.imageModel()->index(i);
        if (row.data(GeoTagImageModel::StatusRole).toInt() == GeoTagImageModel::Failed) {
            failedRows++;
            QVERIFY2(row.data(GeoTagImageModel::ErrorMessageRole).toString().contains("same name"),
                     qPrintable(row.data(GeoTagImageModel::ErrorMessageRole).toString()));
        }
    }
    QCOMPARE(failedRows, 1);
}

void GeoTagControllerTest::cancelWhileReadingTimes()
{
    QString logPath;
    // Three hundred images give the run enough work that it is still busy when the cancel comes.
    const QString folder = _survey(300, camLog(surveyCaptures(300)), "c.bin", &logPath);
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.startTagging();
    QVERIFY(c.inProgress());
    c.startTagging(); // ignored while running
    QVERIFY(c.inProgress());
    // Cancelling takes effect within the call: the state and the message are checked without
    // running the event loop in between.
    c.cancelTagging();
    QVERIFY(!c.inProgress());
    QCOMPARE(c.errorMessage(), QStringLiteral("Tagging cancelled"));
    QVERIFY(!QFileInfo::exists(folder + "/TAGGED"));
    // A new run at once, while the cancelled one's steps still end: it goes through on its own.
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.errorMessage(), QString());
    QCOMPARE(c.taggedCount(), 300);
    QCOMPARE(c.skippedCount(), 0);
    // Lets any leftover worker of the cancelled run finish and delivers its late events. The
    // checks after it show that they alter neither the message nor the progress of the second run.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(c.errorMessage(), QString());
    QCOMPARE(c.progress(), 100.0);
    QCOMPARE(_files(folder + "/TAGGED").size(), 300);
}

void GeoTagControllerTest::sourceNeverReplaced()
{
    // A recursive scan also finds the copies of an earlier run in TAGGED: they are never written over themselves.
    QString logPath;
    const QString folder = _survey(2, camLog(surveyCaptures(3)), "r.bin", &logPath);
    QVERIFY(QDir().mkpath(folder + "/TAGGED"));
    // Moves the second image into TAGGED, where its own output would go. The third image written
    // next keeps the series at one second per image, so all three have a trigger in the log.
    QVERIFY(QFile::rename(folder + "/IMG_0002.JPG", folder + "/TAGGED/IMG_0002.JPG"));
    QVERIFY(writeFile(folder + "/IMG_0003.JPG", withCaptureTime(_template, kStart.addSecs(2))));
    const QHash<QString, QByteArray> before = snapshot(_files(folder));
    GeoTagController c;
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.setRecursiveScan(true);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QCOMPARE(c.taggedCount(), 2);
    QCOMPARE(c.failedCount(), 1);
    // Sorted by full path this file would come last, because IMG_0003.JPG in the survey folder
    // precedes TAGGED; row 1 shows that the model does not use that order.
    const QModelIndex refused = c.imageModel()->index(1);
    QCOMPARE(refused.data(GeoTagImageModel::FilePathRole).toString(), folder + "/TAGGED/IMG_0002.JPG");
    QVERIFY(refused.data(GeoTagImageModel::ErrorMessageRole).toString().contains("replace a source image"));
    // The refused image must also keep its bytes, not just be reported as failed.
    QCOMPARE(readFile(folder + "/TAGGED/IMG_0002.JPG"), before.value(folder + "/TAGGED/IMG_0002.JPG"));
    QVERIFY(QFileInfo::exists(folder + "/TAGGED/IMG_0001.JPG") && QFileInfo::exists(folder + "/TAGGED/IMG_0003.JPG"));
}

void GeoTagControllerTest::imageCacheBound()
{
    // Beyond its bound the cache hands bytes on without keeping them.
    const QString a = _dir.filePath("cacheA.jpg");
    const QString b = _dir.filePath("cacheB.jpg");
    QVERIFY(writeFile(a, QByteArray(600, 'a')) && writeFile(b, QByteArray(600, 'b')));
    // The bound is in bytes. The first file fills 600 of 1000; the second would bring the total to
    // 1200, so its bytes are returned but not kept, which leaves one entry of 600 bytes.
    GeoTagImageCache cache(1000);
    QCOMPARE(cache.read(a), QByteArray(600, 'a'));
    QCOMPARE(cache.read(b), QByteArray(600, 'b'));
    QCOMPARE(cache.size(), 1);
    QCOMPARE(cache.bytes(), qint64(600));
    // Only the first file is held at this point, so keeping just the second is expected to give 0.
    // The read after it still returns the right bytes, because the cache goes back to the file.
    QCOMPARE(cache.retainOnly({b}), 0);
    QCOMPARE(cache.read(b), QByteArray(600, 'b'));
    QCOMPARE(cache.size(), 1);
    QString error;
    // A file that cannot be read gives an empty array, and the reason arrives through the optional
    // error argument.
    QVERIFY(cache.read(_dir.filePath("missing.jpg"), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

// Cancels from inside a progressChanged handler, so the controller is stopped while it is in the
// middle of its own signal. The window between 80 and 100 is the step that writes the copies.
void GeoTagControllerTest::cancelWhileTagging()
{
    QString logPath;
    const QString folder = _survey(300, camLog(surveyCaptures(300)), "t.bin", &logPath);
    GeoTagController c;
    // Limits the test to one cancel, and is checked after the run so that the test cannot pass
    // without the window having been hit.
    bool cancelled = false;
    connect(&c, &GeoTagController::progressChanged, this, [&](double p) {
        if (!cancelled && p > 80 && p < 100) {
            cancelled = true;
            c.cancelTagging();
            QVERIFY(!c.inProgress());
        }
    });
    c.setLogFile(logPath);
    c.setImageDirectory(folder);
    c.startTagging();
    QVERIFY(_waitIdle(c));
    QVERIFY(cancelled);
    QCOMPARE(c.errorMessage(), QStringLiteral("Tagging cancelled"));
    // Copies under way may still finish after the cancel. Their late events are delivered here,
    // and the message and progress must stay those of the cancelled run.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(c.errorMessage(), QStringLiteral("Tagging cancelled"));
    QVERIFY(c.progress() < 100);
    // Every file written is a whole tagged copy.
    const QStringList written = _files(folder + "/TAGGED");
    QVERIFY(written.size() < 300);
    for (const QString &path : written) {
        // _files also lists hidden files, so a half-written temporary file left in the folder
        // would fail this check.
        QVERIFY2(path.endsWith(".JPG"), qPrintable(path));
        // Reading the capture time back shows that the copy has usable EXIF data and was not cut
        // off early.
        QVERIFY(ExifParser::readTime(readFile(path)).isValid());
    }
    int processing = 0;
    for (int i = 0; i < 300; i++) {
        processing += c.imageModel()->index(i).data(GeoTagImageModel::StatusRole).toInt() == GeoTagImageModel::Processing;
    }
    // The cancel leaves the rows as they stood: all were set to Processing when tagging began, and
    // results that were finished before or after it are not entered in the model.
    QCOMPARE(processing, 300);
}

QTEST_GUILESS_MAIN(GeoTagControllerTest)
#include "GeoTagControllerTest.moc"
