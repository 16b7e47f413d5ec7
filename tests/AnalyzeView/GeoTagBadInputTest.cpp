/*
 * Feeds mutated JPEGs and logs to the EXIF, DataFlash and ULog code and then to a whole
 * GeoTagController run, and checks that each outcome is consistent whether the input is accepted
 * or refused. The checks are lambdas handed to runMutations: they set accepted and return an empty
 * string when the input was handled well, or a text naming the broken rule. The JPEG seed built in
 * initTestCase is shared by jpeg and wholeRun, so those two depend on it having succeeded. The log
 * seeds are generated from survey captures instead.
 */
#include "BadInputRunner.h"
#include "DataFlashParser.h"
#include "ExifParser.h"
#include "GeoTagController.h"
#include "GeoTagTestFiles.h"
#include "ULogParser.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Damaged images and logs through the geotagging readers and the whole run: a capture time or none, tags written
// into a JPEG or the bytes left as they were, triggers with positions or a reason, rows that end Skipped, Failed or
// Tagged, and never a changed source byte.
class GeoTagBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jpeg();
    void logs_data();
    void logs();
    void wholeRun();

private:
    // Holds the seed's working files and the folder and log of the whole run; the directory goes
    // away with the test object.
    QTemporaryDir _dir;
    QByteArray _jpeg;
};

using namespace GeoTagTest;

void GeoTagBadInputTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    // The seed already carries a southern latitude, while jpeg writes 47.5 north, so the writer
    // meets GPS entries that differ from its own. The XMP tag puts a second kind of metadata
    // beside the EXIF data.
    _jpeg = exifJpeg(_dir.path(), {"-Make=Zvt", "-Artist=Pilot", "-GPSLatitude=1.5", "-GPSLatitudeRef=S", "-GPSSatellites=7",
                                   "-XMP:Creator=Zvt"});
    QVERIFY(!_jpeg.isEmpty());
}

void GeoTagBadInputTest::jpeg()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("geotag-jpeg"));
    GeoTagData tag;
    tag.coordinate = QGeoCoordinate(47.5, 8.5, 400);
    const QString failure = runner.runMutations(_jpeg, 400, 72, [&](const QByteArray &input, bool &accepted) -> QString {
        (void)ExifParser::readTime(input);
        // The write works in place, so it gets a copy; input stays untouched for the comparison
        // after a refused write.
        QByteArray bytes = input;
        accepted = ExifParser::write(bytes, tag);
        // Refusing a damaged image is a good outcome, but only if the bytes are left exactly as
        // they came.
        if (!accepted) {
            return bytes == input ? QString() : QStringLiteral("a failed write changed the bytes");
        }
        // The segments before the EXIF one are whole, and its length fits the file.
        qsizetype at = 2;
        // Starts behind the two-byte start marker and hops over segments. The big-endian length
        // counts its own two bytes but not the marker, hence the extra 2: FF E0 00 10 moves from 2
        // to 2 + 2 + 16 = 20. Each hop advances by at least 2, so the loop ends even on a zero
        // length.
        while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xFF && uchar(bytes[at + 1]) != 0xE1) {
            at += 2 + ((uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
        }
        // The size test must come before the read of bytes[at], because a damaged length can lead
        // past the end. Twelve bytes cover the marker, the length and the six-byte identifier,
        // with two to spare.
        if (!bytes.startsWith("\xFF\xD8") || at + 12 > bytes.size() || uchar(bytes[at]) != 0xFF) {
            return QStringLiteral("no EXIF segment where the segments lead");
        }
        const int length = (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]);
        // The explicit size 6 keeps both zero bytes of the identifier in the comparison. The
        // length counts from its own field, so the segment ends at at + 2 + length.
        if (bytes.mid(at + 4, 6) != QByteArray("Exif\0\0", 6) || at + 2 + length > bytes.size()) {
            return QStringLiteral("the EXIF segment's length %1 does not fit").arg(length);
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void GeoTagBadInputTest::logs_data()
{
    QTest::addColumn<QByteArray>("seed");
    // Selects the parser in logs: true for ULog, false for DataFlash.
    QTest::addColumn<bool>("ulog");
    QTest::newRow("DataFlash") << camLog(surveyCaptures(6)) << false;
    QTest::newRow("ULog") << captureULog(surveyCaptures(6)) << true;
}

void GeoTagBadInputTest::logs()
{
    QFETCH(QByteArray, seed);
    QFETCH(bool, ulog);
    ZvtTest::BadInputRunner runner(QStringLiteral("geotag-log-") + QTest::currentDataTag());
    const QString failure = runner.runMutations(seed, 600, 72, [&](const QByteArray &input, bool &accepted) -> QString {
        QList<GeoTagData> tags;
        QString error;
        accepted = ulog ? ULogParser::getTagsFromLog(input.constData(), input.size(), tags, error)
                        : DataFlashParser::getTagsFromLog(input.constData(), input.size(), tags, error);
        if (!accepted) {
            // A refusal needs a reason and must leave the list empty, so a caller cannot pick up
            // records from a log that was turned down halfway.
            return error.isEmpty() ? QStringLiteral("failed without a reason")
                                   : tags.isEmpty() ? QString() : QStringLiteral("failed with records");
        }
        if (tags.isEmpty()) {
            return QStringLiteral("succeeded without records");
        }
        for (const GeoTagData &tag : tags) {
            // Only DataFlash records must carry a valid position and a result of 1; ULog records
            // are not held to this.
            if (!ulog && (!tag.coordinate.isValid() || tag.captureResult != 1)) {
                return QStringLiteral("a CAM record without a valid position");
            }
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void GeoTagBadInputTest::wholeRun()
{
    // A survey of four good images and one damaged one, with a damaged log each time as well.
    const QString folder = _dir.filePath("run");
    QVERIFY(QDir().mkpath(folder));
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0, 0));
    // Four images one second apart from start; the damaged one continues the series at start + 4
    // s, so all five have a capture in the good log.
    QVERIFY(writeSurvey(folder, _jpeg, 4, start).size() == 4);
    const QString damaged = folder + "/IMG_0005.JPG";
    const QString logPath = _dir.filePath("run.bin");
    const QByteArray log = camLog(surveyCaptures(5));
    const QList<QByteArray> logs = ZvtTest::mutations(log, 40, 7);
    ZvtTest::BadInputRunner runner(QStringLiteral("geotag-run"), 5000);
    GeoTagController controller;
    controller.setImageDirectory(folder);
    const QString failure = runner.runMutations(withCaptureTime(_jpeg, start.addSecs(4)), 40, 72,
                                                [&](const QByteArray &input, bool &accepted) -> QString {
        static int round = 0;
        // Even rounds use the good log and odd ones a damaged log: round 1 takes logs[0], round 3
        // logs[1], wrapping at the end of the list. The damaged image is thus tried both alone and
        // together with a bad log.
        if (!writeFile(damaged, input) || !writeFile(logPath, round % 2 ? logs[(round / 2) % logs.size()] : log)) {
            return QStringLiteral("cannot write the inputs");
        }
        round++;
        // Clears the output of the round before, so each run starts without tagged copies.
        QDir(folder + "/TAGGED").removeRecursively();
        const QHash<QString, QByteArray> before{{damaged, input}};
        // Called only after the log is on disk, because the setter reports an error for a path
        // that does not exist.
        controller.setLogFile(logPath);
        controller.startTagging();
        // Waiting this way keeps the event loop running, which the controller needs to finish its
        // run.
        if (!QTest::qWaitFor([&]() { return !controller.inProgress(); }, ZvtTest::scaledMs(10000))) {
            return QStringLiteral("the run did not end");
        }
        // Checked before looking at the result, so it also covers runs that tag nothing.
        if (readFile(damaged) != input) {
            return QStringLiteral("the source image changed");
        }
        accepted = controller.taggedCount() > 0;
        if (!accepted) {
            return controller.errorMessage().isEmpty() ? QStringLiteral("nothing tagged and no error") : QString();
        }
        GeoTagImageModel *model = controller.imageModel();
        int counted = 0;
        for (int i = 0; i < model->count(); i++) {
            const int status = model->index(i).data(GeoTagImageModel::StatusRole).toInt();
            // Once a run that tagged something is over, no row may be left waiting or in work.
            if (status == GeoTagImageModel::Pending || status == GeoTagImageModel::Processing) {
                return QStringLiteral("row %1 left %2").arg(i).arg(status);
            }
            counted += status == GeoTagImageModel::Tagged;
        }
        return counted == controller.taggedCount() ? QString() : QStringLiteral("rows and count differ");
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(GeoTagBadInputTest)
#include "GeoTagBadInputTest.moc"
