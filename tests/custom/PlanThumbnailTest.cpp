/*
 * Exercises the functions that name, write, move and describe the WebP picture kept in a
 * "thumbnail" folder next to a plan. init() gives each case an empty temporary folder, so cases
 * share no files and may run in any order. Pictures come from pattern() or random noise and go
 * through PlanThumbnail::saveWebp. The results are judged from outside it: webpinfoSize() asks a
 * separate program, and readFile() compares raw bytes. The last case takes the same path through
 * the hooks object that the plug-in registers.
 */
#include "CustomPlugin.h"
#include "MrvPlanLibraryHooks.h"
#include "PlanListItem.h"
#include "PlanThumbnail.h"
#include "ZvtTestSupport.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtTest/QtTest>

// Thumbnail files beside the plan files, their WebP encoding (checked with webpinfo) and the plan list entry.
class PlanThumbnailTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void thumbnailPathBesidePlan_data();
    void thumbnailPathBesidePlan();
    void previewUrlFollowsThumbnail();
    void thumbnailsFollowTheirPlans();
    void savedSize_data();
    void savedSize();
    void refusedImagesLeaveDestination_data();
    void refusedImagesLeaveDestination();
    void oversizedImageSavedAtLowestQuality();
    void overlappingSavesOfOnePath();
    void editionAnswersThePlanLibrary();

private:
    static QImage pattern(int width, int height, int seed);
    static bool writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);
    /// Width and height as webpinfo reports them; (-1, -1) when it refuses the file.
    static QSize webpinfoSize(const QString &path);

    std::unique_ptr<QTemporaryDir> _dir;
};

void PlanThumbnailTest::init()
{
    // Qt Test calls init() before each test function and each data row. Assigning the new folder
    // destroys the previous QTemporaryDir, which deletes its files.
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

// The seed sets both the hue and the dot offset, so different seeds give different pictures. Seed
// 1 has hue 37 and dots at x = 1, 21, 41 in row 0, then x = 2, 22, 42 in row 10. A row narrower
// than its first offset gets no dot.
QImage PlanThumbnailTest::pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 200, 200));
    for (int y = 0; y < height; y += 10) {
        for (int x = (y / 10 + seed) % 20; x < width; x += 20) {
            image.setPixelColor(x, y, Qt::black);
        }
    }
    return image;
}

// Creates no folders. Callers that write a thumbnail rely on thumbnailPath() having made its
// folder while the argument was evaluated. A short write counts as failure.
bool PlanThumbnailTest::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing file reads as an empty array, just like an empty one, so comparing with non-empty text
// also proves that the file exists.
QByteArray PlanThumbnailTest::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSize PlanThumbnailTest::webpinfoSize(const QString &path)
{
    QByteArray out;
    // Needs webpinfo on the search path; a run that ends with another exit code than zero counts
    // as a refusal.
    if (ZvtTest::runProgram(QStringLiteral("webpinfo"), {path}, &out) != 0) {
        return QSize(-1, -1);
    }
    const QRegularExpression width(QStringLiteral("Width: (\\d+)"));
    const QRegularExpression height(QStringLiteral("Height: (\\d+)"));
    const QString text = QString::fromUtf8(out);
    const QRegularExpressionMatch w = width.match(text);
    const QRegularExpressionMatch h = height.match(text);
    // The exit code alone is not enough: both sizes and the success message must be in the output
    // as well.
    if (!w.hasMatch() || !h.hasMatch() || !text.contains(QLatin1String("No error detected"))) {
        return QSize(-1, -1);
    }
    return QSize(w.captured(1).toInt(), h.captured(1).toInt());
}

void PlanThumbnailTest::thumbnailPathBesidePlan_data()
{
    QTest::addColumn<QString>("planName");
    QTest::addColumn<QString>("thumbnailName");
    QTest::newRow("dotted name") << "b.c.plan" << "thumbnail/b.c.plan.thumb.webp";
    QTest::newRow("spaces") << "my field 2.plan" << "thumbnail/my field 2.plan.thumb.webp";
    // The folder goes beside the plan itself, not at the top of the tree, and the plan's whole
    // file name, suffix included, stays in the thumbnail's name.
    QTest::newRow("temp folder") << ".Mrv_VTEMP/vehicle_AB 12_1.plan" << ".Mrv_VTEMP/thumbnail/vehicle_AB 12_1.plan.thumb.webp";
}

void PlanThumbnailTest::thumbnailPathBesidePlan()
{
    QFETCH(QString, planName);
    QFETCH(QString, thumbnailName);
    const QDir dir(_dir->path());
    const QString planFolder = QFileInfo(dir.filePath(planName)).absolutePath();
    // The last row's plan lies in a subfolder that has to exist first. The thumbnail folder must
    // not exist yet, or the isDir() check below would not show that thumbnailPath() creates it.
    QVERIFY(QDir().mkpath(planFolder));
    QVERIFY(!QFileInfo::exists(planFolder + QStringLiteral("/thumbnail")));

    QCOMPARE(PlanThumbnail::thumbnailPath(dir.filePath(planName)), dir.filePath(thumbnailName));
    QVERIFY(QFileInfo(planFolder + QStringLiteral("/thumbnail")).isDir());
    QCOMPARE(PlanThumbnail::thumbnailPath(QString()), QString());
}

void PlanThumbnailTest::previewUrlFollowsThumbnail()
{
    const QString plan = QDir(_dir->path()).filePath(QStringLiteral("field.plan"));
    QVERIFY(writeFile(plan, "{}"));
    // Without a thumbnail file the URL is empty, both from the function and from a list entry
    // built at that moment.
    QCOMPARE(PlanThumbnail::previewUrl(plan), QString());
    const PlanListItem before(plan, "field.plan", "field", "Quadrotor", 2, 12, false, -1, true, true);
    QCOMPARE(before.previewUrl(), QString());

    const QString thumbnail = PlanThumbnail::thumbnailPath(plan);
    QVERIFY(PlanThumbnail::saveWebp(pattern(120, 70, 1), thumbnail));
    // setFileTime() works only on an open file, and ReadWrite opens it without truncating the
    // picture.
    QFile file(thumbnail);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A fixed time makes the expected URL known to the millisecond, and it keeps two quick saves
    // from ending up with the same time.
    const QDateTime firstTime = QDateTime::fromMSecsSinceEpoch(1700000000123);
    QVERIFY(file.setFileTime(firstTime, QFileDevice::FileModificationTime));
    file.close();

    const QString url = PlanThumbnail::previewUrl(plan);
    QCOMPARE(url, QUrl::fromLocalFile(thumbnail).toString() + QStringLiteral("?t=1700000000123"));
    const PlanListItem item(plan, "field.plan", "field", "Quadrotor", 2, 12, false, -1, true, true);
    // Read by name through the meta-object, as QML does. A missing property would give an invalid
    // QVariant, which converts to an empty string, false or 0, and none of these expected values
    // is one of those.
    QCOMPARE(item.property("previewUrl").toString(), url);
    QCOMPARE(item.property("displayName").toString(), QStringLiteral("field"));
    QCOMPARE(item.property("isEditing").toBool(), true);
    QCOMPARE(item.property("vehicleMavType").toInt(), 2);
    QCOMPARE(item.property("boundVehicleId").toInt(), -1);

    // A rewritten thumbnail has a new URL; the existing entry keeps the one it was made with.
    QVERIFY(PlanThumbnail::saveWebp(pattern(120, 70, 2), thumbnail));
    // The same QFile opens the path anew, so the time is set on the file the second save left:
    // 1700000000123 plus 5000 ms is 1700000005123.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(firstTime.addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(PlanThumbnail::previewUrl(plan).endsWith(QStringLiteral("?t=1700000005123")));
    QCOMPARE(item.previewUrl(), url);
}

void PlanThumbnailTest::thumbnailsFollowTheirPlans()
{
    // The plan files themselves are never created; these functions work on the thumbnails alone.
    const QDir dir(_dir->path());
    const QString a = dir.filePath(QStringLiteral("a.plan"));
    const QString b = dir.filePath(QStringLiteral("b.plan"));
    const QString c = dir.filePath(QStringLiteral("c.plan"));
    QVERIFY(writeFile(PlanThumbnail::thumbnailPath(b), "old b"));

    // Renaming a plan without a thumbnail leaves the new name's thumbnail alone.
    PlanThumbnail::renameThumbnail(a, b);
    QCOMPARE(readFile(PlanThumbnail::thumbnailPath(b)), QByteArray("old b"));

    // With one, it replaces it.
    QVERIFY(writeFile(PlanThumbnail::thumbnailPath(a), "picture of a"));
    PlanThumbnail::renameThumbnail(a, b);
    QVERIFY(!QFileInfo::exists(PlanThumbnail::thumbnailPath(a)));
    QCOMPARE(readFile(PlanThumbnail::thumbnailPath(b)), QByteArray("picture of a"));

    // A copy replaces the target's and keeps the source's.
    QVERIFY(writeFile(PlanThumbnail::thumbnailPath(c), "old c"));
    PlanThumbnail::copyThumbnail(b, c);
    QCOMPARE(readFile(PlanThumbnail::thumbnailPath(c)), QByteArray("picture of a"));
    QCOMPARE(readFile(PlanThumbnail::thumbnailPath(b)), QByteArray("picture of a"));
    // Nothing to copy: the target stays.
    PlanThumbnail::copyThumbnail(a, c);
    QCOMPARE(readFile(PlanThumbnail::thumbnailPath(c)), QByteArray("picture of a"));

    PlanThumbnail::removeThumbnail(c);
    QVERIFY(!QFileInfo::exists(PlanThumbnail::thumbnailPath(c)));
    // A second removal and empty paths must do nothing. The final comparison shows that b's
    // picture came through all of these calls.
    PlanThumbnail::removeThumbnail(c);
    PlanThumbnail::removeThumbnail(QString());
    PlanThumbnail::renameThumbnail(QString(), b);
    PlanThumbnail::copyThumbnail(b, QString());
    QCOMPARE(readFile(PlanThumbnail::thumbnailPath(b)), QByteArray("picture of a"));
}

void PlanThumbnailTest::savedSize_data()
{
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("saved");
    // Only the width is limited, and the height follows it: 600 * 480 / 1000 = 288.
    QTest::newRow("wide, scaled") << QSize(1000, 600) << QSize(480, 288);
    QTest::newRow("thumbnail, unscaled") << QSize(120, 70) << QSize(120, 70);
    QTest::newRow("exactly 480") << QSize(480, 100) << QSize(480, 100);
    // 3 * 480 / 1001 is about 1.44, saved as 1.
    QTest::newRow("height rounds to nearest") << QSize(1001, 3) << QSize(480, 1);
    // 1 * 480 / 4000 = 0.12 would round to no rows at all, so the height is held at 1.
    QTest::newRow("very flat keeps one row") << QSize(4000, 1) << QSize(480, 1);
}

void PlanThumbnailTest::savedSize()
{
    QFETCH(QSize, input);
    QFETCH(QSize, saved);
    const QString path = QDir(_dir->path()).filePath(QStringLiteral("thumb.webp"));
    QVERIFY(PlanThumbnail::saveWebp(pattern(input.width(), input.height(), 3), path));
    QCOMPARE(webpinfoSize(path), saved);
    QVERIFY(QFileInfo(path).size() <= PlanThumbnail::maxFileBytes);
    // No temporary file may stay behind after a successful save.
    QCOMPARE(QDir(_dir->path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

void PlanThumbnailTest::refusedImagesLeaveDestination_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("emptyPath");
    QTest::newRow("null image") << QImage() << false;
    QTest::newRow("empty path") << pattern(10, 10, 1) << true;
}

void PlanThumbnailTest::refusedImagesLeaveDestination()
{
    QFETCH(QImage, image);
    QFETCH(bool, emptyPath);
    const QString path = QDir(_dir->path()).filePath(QStringLiteral("thumb.webp"));
    // The earlier content is plain text, so a refused save that still touched the file would show
    // up in the byte comparison.
    QVERIFY(writeFile(path, "earlier picture"));
    QVERIFY(!PlanThumbnail::saveWebp(image, emptyPath ? QString() : path));
    QCOMPARE(readFile(path), QByteArray("earlier picture"));
}

void PlanThumbnailTest::oversizedImageSavedAtLowestQuality()
{
    // Noise does not compress: above the size limit at every quality.
    QImage noise(480, 5000, QImage::Format_ARGB32);
    // A fixed seed gives the same noise on every run. The width of 480 keeps saveWebp from scaling
    // it, so the same pixels can be encoded again below for comparison.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); y++) {
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); x++) {
            // Format_ARGB32 keeps alpha in the top byte; setting it to 255 makes each pixel opaque
            // and leaves the noise in the colours.
            line[x] = random.generate() | 0xff000000u;
        }
    }
    const QString path = QDir(_dir->path()).filePath(QStringLiteral("big.webp"));
    QVERIFY(PlanThumbnail::saveWebp(noise, path));

    // Encodes the same picture here at quality 56. Equal bytes mean that saveWebp went down to
    // that quality and kept the result although it exceeds maxFileBytes.
    QByteArray lowest;
    QBuffer buffer(&lowest);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(56);
    QVERIFY(writer.write(noise));
    // Guards the case itself: if the noise fitted into the limit, saveWebp could have stopped at a
    // higher quality.
    QVERIFY2(lowest.size() > PlanThumbnail::maxFileBytes, "the noise image must stay above the limit");
    QCOMPARE(readFile(path), lowest);
    QCOMPARE(webpinfoSize(path), QSize(480, 5000));
}

void PlanThumbnailTest::overlappingSavesOfOnePath()
{
    // The route-only save and a finished map render may write one thumbnail at the same time: every save
    // succeeds, the result is one whole picture of them, and no temporary file is left.
    const QString path = QDir(_dir->path()).filePath(QStringLiteral("shared.webp"));
    QList<QImage> images;
    for (int i = 0; i < 24; i++) {
        // Widths run from 600 to 830 at one height, so the scaled pictures differ in height, from
        // 320 rows down to 231.
        images.append(pattern(600 + 10 * i, 400, i));
    }
    for (int round = 0; round < 4; round++) {
        // Runs the saves on the global thread pool and returns once all are done, with the results
        // in the order of the images. The rounds repeat the race over a file that already exists.
        const QList<bool> results = QtConcurrent::blockingMapped(images, [path](const QImage &image) {
            return PlanThumbnail::saveWebp(image, path);
        });
        QCOMPARE(results, QList<bool>(images.size(), true));
    }
    const QSize saved = webpinfoSize(path);
    // Which save comes last is open, so the height is not compared; the width is 480 for all of
    // them.
    QCOMPARE(saved.width(), 480);
    QVERIFY(QImageReader(path).canRead());
    // On Unix, names starting with a dot are listed only with QDir::Hidden.
    QCOMPARE(QDir(_dir->path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
}

void PlanThumbnailTest::editionAnswersThePlanLibrary()
{
    // The edition's plug-in registers its hooks; a hooks object of its own registers while it lives.
    CustomPlugin::instance();
    // Kept because the local object below takes over the registration and gives it up when it is
    // destroyed; without setInstance() afterwards the plug-in's hooks would stay unregistered.
    PlanLibraryHooks *registered = PlanLibraryHooks::instance();
    QVERIFY(dynamic_cast<MrvPlanLibraryHooks *>(registered));
    {
        MrvPlanLibraryHooks local;
        QCOMPARE(PlanLibraryHooks::instance(), &local);
    }
    QVERIFY(!dynamic_cast<MrvPlanLibraryHooks *>(PlanLibraryHooks::instance()));
    PlanLibraryHooks::setInstance(registered);

    const QString plan = QDir(_dir->path()).filePath(QStringLiteral("x.plan"));
    QVERIFY(registered->saveThumbnail(pattern(200, 100, 4), registered->thumbnailPath(plan)));
    QCOMPARE(webpinfoSize(PlanThumbnail::thumbnailPath(plan)), QSize(200, 100));
    PlanLibraryHooks::ListEntry entry;
    // Only these four fields are filled in. The -1 for the vehicle type and the true for canDelete
    // checked below therefore come from defaults.
    entry.filePath = plan;
    entry.fileName = QStringLiteral("x.plan");
    entry.displayName = QStringLiteral("x");
    entry.vehicleTypeName = QStringLiteral("Unknown type");
    // Owns the created item and deletes it at the end of the case.
    QObject parent;
    QObject *item = registered->createListItem(entry, &parent);
    QVERIFY(qobject_cast<PlanListItem *>(item));
    QCOMPARE(item->parent(), &parent);
    QCOMPARE(item->property("previewUrl").toString(), registered->previewUrl(plan));
    // Needed beside the comparison above, which two empty strings would pass as well.
    QVERIFY(!item->property("previewUrl").toString().isEmpty());
    QCOMPARE(item->property("vehicleMavType").toInt(), -1);
    QCOMPARE(item->property("canDelete").toBool(), true);
    // Without a plan to draw, the draft reports no content.
    QVERIFY(!registered->draftThumbnail(nullptr).hasContent);
}

// A QCoreApplication is enough, since QImage and its readers and writers need no window system.
QTEST_GUILESS_MAIN(PlanThumbnailTest)
#include "PlanThumbnailTest.moc"
