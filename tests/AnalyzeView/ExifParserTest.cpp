/*
 * JPEGs prepared by exiftool are passed to ExifParser as byte arrays: readTime() gets the capture
 * time, and write() puts a coordinate into the bytes in place. The results are saved and read back
 * with exiftool, so the written tags are judged by a second implementation and not by the code
 * that wrote them. initTestCase() has to succeed first, as it makes the base image from which
 * later tests start. The last test goes one level lower and calls ExifUtility directly to reach
 * the size limit of a segment.
 */
#include "ExifParser.h"
#include "ExifUtility.h"
#include "GeoTagTestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Capture times and GPS tags of real JPEGs whose EXIF blocks exiftool wrote; every written tag is read back with
// exiftool, and the other tags and segments of the file must survive.
class ExifParserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captureTime_data();
    void captureTime();
    void gpsValues_data();
    void gpsValues();
    void overwritesGpsAndKeepsOtherTags();
    void keepsOtherSegments();
    void imageWithoutExif();
    void refusedFormats_data();
    void refusedFormats();
    void oversizedBlockFails();

private:
    QString _path(const QString &name) const { return _dir.filePath(name); }

    QTemporaryDir _dir;
    // The base image, made once. Tests work on copies of its bytes, so the order in which they run
    // does not matter.
    QByteArray _jpeg;
};

using namespace GeoTagTest;

void ExifParserTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    _jpeg = exifJpeg(_dir.path(), {QStringLiteral("-Make=Zvt"), QStringLiteral("-Model=Survey")});
    QVERIFY2(!_jpeg.isEmpty(), "exiftool (tools/setup) writes the test images");
}

// Just the DateTimeDigitized tag, which exiftool calls CreateDate, counts as the capture time, in
// either directory. DateTime and DateTimeOriginal are not used as substitutes, and an empty
// expected text stands for an invalid time.
void ExifParserTest::captureTime_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<bool>("digitized");
    QTest::addColumn<QString>("expected");
    QTest::newRow("DateTimeDigitized in the EXIF directory") << QStringList() << true << "2024-05-01T10:00:00";
    QTest::newRow("DateTimeDigitized in IFD0") << QStringList{"-IFD0:CreateDate=2023:02:03 04:05:06"} << false << "2023-02-03T04:05:06";
    QTest::newRow("DateTime only") << QStringList{"-IFD0:ModifyDate=2023:02:03 04:05:06"} << false << "";
    QTest::newRow("DateTimeOriginal only") << QStringList{"-ExifIFD:DateTimeOriginal=2023:02:03 04:05:06"} << false << "";
    QTest::newRow("not a date") << QStringList{"-IFD0:CreateDate=yesterday noon"} << false << "";
}

void ExifParserTest::captureTime()
{
    QFETCH(QStringList, assignments);
    QFETCH(bool, digitized);
    QFETCH(QString, expected);
    // Make is added to each row, so the image has an EXIF block even where no date is assigned.
    const QByteArray jpeg = exifJpeg(_dir.path(), assignments << "-Make=Zvt", digitized);
    QVERIFY(!jpeg.isEmpty());
    const QDateTime time = ExifParser::readTime(jpeg);
    QCOMPARE(time.isValid() ? time.toString(Qt::ISODate) : QString(), expected);
}

// Degrees and minutes are whole numbers, seconds are in thousandths and altitude is in hundredths.
// For 47.397742: 47 degrees, 0.397742 * 60 = 23.86 gives 23 minutes, and the remaining 0.86452 *
// 60 = 51.8712 gives 51871/1000.
void ExifParserTest::gpsValues_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<QString>("latitudeRef");
    QTest::addColumn<QString>("latitudeRaw");
    QTest::addColumn<QString>("longitudeRef");
    QTest::addColumn<QString>("longitudeRaw");
    QTest::addColumn<QString>("altitudeRef");
    QTest::addColumn<QString>("altitudeRaw");
    QTest::newRow("north east") << 47.397742 << 8.545594 << 488.0 << "N" << "47/1 23/1 51871/1000" << "E"
                                << "8/1 32/1 44138/1000" << "0" << "48800/100";
    // The sign goes into the reference tags and the numbers stay positive. Digits are cut, not
    // rounded: 12.345 m becomes 1234/100, just as 100.999 m below becomes 10099/100.
    QTest::newRow("south west, below sea level") << -10.25 << -120.5 << -12.345 << "S" << "10/1 15/1 0/1000" << "W"
                                                 << "120/1 30/1 0/1000" << "1" << "1234/100";
    // Zero counts as north, east and above sea level.
    QTest::newRow("zero") << 0.0 << 0.0 << 100.999 << "N" << "0/1 0/1 0/1000" << "E" << "0/1 0/1 0/1000" << "0"
                          << "10099/100";
}

void ExifParserTest::gpsValues()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QByteArray bytes = _jpeg;
    GeoTagData tag;
    tag.coordinate = QGeoCoordinate(latitude, longitude, altitude);
    QVERIFY(ExifParser::write(bytes, tag));
    const QString path = _path(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, bytes));
    const QHash<QString, QString> gps = GeoTagTest::gpsTags({path}).value(path);
    // Takes the raw fractions out of a value that has them in brackets at its end, dropping the
    // closing bracket. A value without brackets is returned whole, so a missing tag fails the
    // comparison as an empty text.
    const auto raw = [&gps](const char *name) {
        const QString value = gps.value(QLatin1String(name));
        const int open = value.indexOf(QLatin1Char('('));
        return open < 0 ? value : value.mid(open + 1).chopped(1);
    };
    QCOMPARE(gps.value("GPSVersionID"), QStringLiteral("2 3 0 0"));
    QTEST(gps.value("GPSLatitudeRef"), "latitudeRef");
    QTEST(raw("GPSLatitude"), "latitudeRaw");
    QTEST(gps.value("GPSLongitudeRef"), "longitudeRef");
    QTEST(raw("GPSLongitude"), "longitudeRaw");
    QTEST(gps.value("GPSAltitudeRef"), "altitudeRef");
    QTEST(raw("GPSAltitude"), "altitudeRaw");
    // The picture still decodes, and the capture time is still there.
    QVERIFY(!QImage::fromData(bytes, "JPEG").isNull());
    QCOMPARE(ExifParser::readTime(bytes), ExifParser::readTime(_jpeg));
}

// The old references, S, W and 1, are the opposites of those to be written, so one left behind
// would show. GPSSatellites is a GPS tag that write() does not set, and it must survive with the
// rest.
void ExifParserTest::overwritesGpsAndKeepsOtherTags()
{
    const QByteArray tagged = exifJpeg(_dir.path(), {"-Make=Zvt", "-Artist=Pilot", "-ExifIFD:ExposureTime=0.004",
                                                     "-GPSLatitude=1.5", "-GPSLatitudeRef=S", "-GPSLongitude=2.5",
                                                     "-GPSLongitudeRef=W", "-GPSAltitude=3", "-GPSAltitudeRef=1",
                                                     "-GPSSatellites=7"});
    QVERIFY(!tagged.isEmpty());
    const QString before = _path("before.jpg");
    const QString after = _path("after.jpg");
    QVERIFY(writeFile(before, tagged));
    QByteArray bytes = tagged;
    GeoTagData tag;
    tag.coordinate = QGeoCoordinate(47.5, 8.25, 400.0);
    QVERIFY(ExifParser::write(bytes, tag));
    QVERIFY(writeFile(after, bytes));
    const QHash<QString, QString> gps = GeoTagTest::gpsTags({after}).value(after);
    QCOMPARE(gps.value("GPSLatitudeRef"), QStringLiteral("N"));
    QVERIFY2(gps.value("GPSLatitude").endsWith("(47/1 30/1 0/1000)"), qPrintable(gps.value("GPSLatitude")));
    QCOMPARE(gps.value("GPSLongitudeRef"), QStringLiteral("E"));
    QCOMPARE(gps.value("GPSAltitudeRef"), QStringLiteral("0"));
    QCOMPARE(gps.value("GPSSatellites"), QStringLiteral("7"));
    const QMap<QString, QString> beforeTags = otherTags(before);
    // Makes sure that exiftool really listed the other tags; two empty maps would also compare
    // equal.
    QVERIFY(beforeTags.contains("[IFD0] Artist") && beforeTags.contains("[ExifIFD] ExposureTime"));
    QCOMPARE(otherTags(after), beforeTags);
}

void ExifParserTest::keepsOtherSegments()
{
    // APP0 JFIF, an EXIF APP1, an APP2 ICC profile and an XMP APP1: only the EXIF segment changes.
    const QByteArray icc = QByteArray("\xFF\xE2\x00\x16ICC_PROFILE\x00\x01\x01" "abcdef", 24);
    const QByteArray xmpText("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x='adobe:ns:meta/'/>", 72);
    QByteArray xmp("\xFF\xE1", 2);
    // A JPEG segment length is big-endian and counts its own two bytes, but not the marker.
    xmp += char((xmpText.size() + 2) >> 8);
    xmp += char((xmpText.size() + 2) & 0xFF);
    xmp += xmpText;
    const qsizetype exifStart = _jpeg.indexOf("\xFF\xE1");
    QVERIFY(exifStart > 2);
    // The casts keep a byte of 0x80 or more from turning negative where char is signed.
    const int exifLength = (uchar(_jpeg[exifStart + 2]) << 8) | uchar(_jpeg[exifStart + 3]);
    const qsizetype exifEnd = exifStart + 2 + exifLength;
    const QByteArray app0 = _jpeg.mid(2, exifStart - 2);
    QVERIFY(app0.startsWith("\xFF\xE0"));
    // The extra segments go between the EXIF segment and the rest of the picture, so a new EXIF
    // block of another size has to move them without changing them.
    QByteArray source = _jpeg.left(exifEnd) + icc + xmp + _jpeg.mid(exifEnd);

    QByteArray bytes = source;
    GeoTagData tag;
    tag.coordinate = QGeoCoordinate(10, 20, 30);
    QVERIFY(ExifParser::write(bytes, tag));
    QVERIFY(bytes.startsWith(QByteArray("\xFF\xD8", 2) + app0 + "\xFF\xE1"));
    QVERIFY(bytes.contains(icc + xmp));
    QVERIFY(bytes.endsWith(_jpeg.mid(exifEnd)));

    // Without an EXIF segment the new one goes right after the start of image; the XMP one stays.
    QByteArray plain = QByteArray("\xFF\xD8", 2) + xmp + plainJpeg().mid(2);
    QVERIFY(ExifParser::write(plain, tag));
    // Two bytes of start marker, two of segment marker and two of length put the identifier at
    // offset 6. It has to be checked because XMP uses the same APP1 marker.
    QVERIFY(plain.mid(4 + 2, 6) == QByteArray("Exif\0\0", 6));
    QVERIFY(plain.contains(xmp));
    QVERIFY(!QImage::fromData(plain, "JPEG").isNull());
}

void ExifParserTest::imageWithoutExif()
{
    const QByteArray plain = plainJpeg();
    QVERIFY(!ExifParser::readTime(plain).isValid());
    QByteArray bytes = plain;
    GeoTagData tag;
    tag.coordinate = QGeoCoordinate(-33.5, 151.25, 5);
    QVERIFY(ExifParser::write(bytes, tag));
    const QString path = _path("fresh.jpg");
    QVERIFY(writeFile(path, bytes));
    const QHash<QString, QString> gps = GeoTagTest::gpsTags({path}).value(path);
    QCOMPARE(gps.value("GPSLatitudeRef"), QStringLiteral("S"));
    QVERIFY(gps.value("GPSLongitude").endsWith("(151/1 15/1 0/1000)"));
    // Everything after the two-byte start marker is unchanged: the new segment is only inserted.
    QVERIFY(bytes.endsWith(plain.mid(2)));
}

// The explicit lengths keep the zero bytes, at which a plain literal would end. TIFF has a warning
// of its own in both byte orders, and a single 0xFF is too short to hold the JPEG start marker.
void ExifParserTest::refusedFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    QTest::newRow("TIFF little-endian") << QByteArray("II*\x00\x08\x00\x00\x00\x00\x00", 10) << "TIFF/DNG format not supported for EXIF writing";
    QTest::newRow("TIFF big-endian") << QByteArray("MM\x00*\x00\x00\x00\x08\x00\x00", 10) << "TIFF/DNG format not supported for EXIF writing";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16) << "Not a valid JPEG file";
    QTest::newRow("one byte") << QByteArray("\xFF", 1) << "Not a valid JPEG file";
}

void ExifParserTest::refusedFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    QByteArray data = bytes;
    GeoTagData tag;
    tag.coordinate = QGeoCoordinate(1, 2, 3);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(!ExifParser::write(data, tag));
    // A refused image must come back byte for byte as it was.
    QCOMPARE(data, bytes);
}

void ExifParserTest::oversizedBlockFails()
{
    // A thumbnail larger than one segment can hold: the image fails instead of getting a wrong length.
    const QString thumbnail = _path("thumb.jpg");
    QImage noise(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); y++) {
        for (int x = 0; x < noise.width(); x++) {
            // Pixels that vary this strongly compress badly, and quality 100 keeps the file large.
            // The check below confirms that it exceeds the segment limit, without which the test
            // would prove nothing.
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256));
        }
    }
    QVERIFY(noise.save(thumbnail, "JPEG", 100));
    QVERIFY(QFileInfo(thumbnail).size() > ExifUtility::kMaxSegmentPayload);
    ExifData *data = ExifUtility::createExifData();
    QVERIFY(data);
    const QByteArray thumb = readFile(thumbnail);
    // The thumbnail buffer belongs to the EXIF data from here on and is released with it by
    // exif_data_unref, hence malloc and not new.
    data->data = static_cast<unsigned char *>(malloc(size_t(thumb.size())));
    memcpy(data->data, thumb.constData(), size_t(thumb.size()));
    data->size = unsigned(thumb.size());
    QByteArray bytes = plainJpeg();
    const QByteArray original = bytes;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("EXIF data too large for one segment"));
    QVERIFY(!ExifUtility::saveToJpeg(data, bytes));
    // saveToJpeg leaves the reference with the caller, also when it fails.
    exif_data_unref(data);
    QCOMPARE(bytes, original);
}

QTEST_GUILESS_MAIN(ExifParserTest)
#include "ExifParserTest.moc"
