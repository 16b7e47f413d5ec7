/*
 * Pins the filter and MIME type tables by exact comparison and then tries them on small files in
 * temporary directories. The name filters are tested through directory listings, where content
 * plays no part. The MIME types are tested through QMimeDatabase, which looks at name and content,
 * so the byte constants hold enough of a header to be recognised.
 */
#include "GeoTagControllerConstants.h"

#include <QtCore/QDir>
#include <QtCore/QMimeDatabase>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The geotagging controller's image tables on a real directory: which names the filters list and which files
// the MIME types accept.
class GeoTagControllerConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void contents();
    void filtersPickImages();
    void mimeTypesAcceptImages_data();
    void mimeTypesAcceptImages();

private:
    QTemporaryDir _dir;
};

namespace {

// The sizes are given because the literals contain zero bytes; without them each array would end
// at its first zero, here after four bytes instead of 20.
const QByteArray kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
const QByteArray kTiff("II*\x00\x08\x00\x00\x00\x00\x00\x00\x00", 12);
const QByteArray kPng("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);

} // namespace

void GeoTagControllerConstantsTest::contents()
{
    // The filters are a list, so their order counts too; the MIME types are a set and compare in
    // any order.
    QCOMPARE(GeoTagControllerConstants::imageNameFilters,
             (QStringList{"*.jpg", "*.JPG", "*.jpeg", "*.JPEG", "*.tiff", "*.TIFF", "*.tif", "*.TIF", "*.dng", "*.DNG"}));
    QCOMPARE(GeoTagControllerConstants::imageMimeTypes,
             (QSet<QString>{"image/jpeg", "image/tiff", "image/x-adobe-dng", "image/x-dcraw"}));
}

void GeoTagControllerConstantsTest::filtersPickImages()
{
    QVERIFY(_dir.isValid());
    // Names decide here: g.jpg.bak holds JPEG bytes and has .jpg in its name, but not at the end,
    // so no filter takes it.
    const QList<QPair<QString, QByteArray>> files = {
        {"a.JPG", kJpeg},  {"b.tif", kTiff},   {"c.png", kPng},     {"d.jpeg", kJpeg},
        {"e.DNG", kTiff},  {"g.jpg.bak", kJpeg}, {"h.TIFF", kTiff},
    };
    for (const auto &file : files) {
        QFile out(_dir.filePath(file.first));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }
    const QStringList expected = {"a.JPG", "b.tif", "d.jpeg", "e.DNG", "h.TIFF"};
    const QDir dir(_dir.path());
    // QDir matches name filters without regard to case by default, so a.JPG fits both *.jpg and
    // *.JPG and must still be listed once. Sorting by name makes the order comparable.
    QCOMPARE(dir.entryList(GeoTagControllerConstants::imageNameFilters, QDir::Files, QDir::Name), expected);
    // The list spells out both cases, so a case-sensitive listing picks the same files.
    QCOMPARE(dir.entryList(GeoTagControllerConstants::imageNameFilters, QDir::Files | QDir::CaseSensitive, QDir::Name),
             expected);
}

void GeoTagControllerConstantsTest::mimeTypesAcceptImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("JPEG") << "a.JPG" << kJpeg << true;
    QTest::newRow("TIFF") << "b.tif" << kTiff << true;
    // A real image of a type outside the table, so the check is not merely image against text.
    QTest::newRow("PNG") << "c.png" << kPng << false;
    QTest::newRow("text") << "notes.txt" << QByteArray("flight notes\n") << false;
}

void GeoTagControllerConstantsTest::mimeTypesAcceptImages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QFile out(dir.filePath(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    // Closed before the lookup, so the content is on disk when QMimeDatabase reads the file.
    out.close();
    const QString mimeType = QMimeDatabase().mimeTypeForFile(out.fileName()).name();
    // Passes when membership in the table equals the expected flag; the message shows the detected
    // type on a mismatch.
    QVERIFY2(GeoTagControllerConstants::imageMimeTypes.contains(mimeType) == accepted, qPrintable(mimeType));
}

QTEST_GUILESS_MAIN(GeoTagControllerConstantsTest)
#include "GeoTagControllerConstantsTest.moc"
