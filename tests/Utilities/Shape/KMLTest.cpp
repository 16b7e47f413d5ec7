/*
 * Builds KML documents in memory and compares their nodes and formatted strings, then writes small
 * KML files and reads them back as vertex lists. On the reading side a test makes a placemark with
 * polygonBody() or lineBody(), writeKml() wraps it into a whole document in the shared temporary
 * directory, and KMLHelper or ShapeFileHelper loads the resulting path. The loaders return a bool
 * and fill a vertex list and an error text through references, so a test can check all three.
 * Coordinates in the files run longitude, latitude, while QGeoCoordinate takes latitude first, so
 * expected lists look swapped against the text.
 */
#include "KMLDomDocument.h"
#include "KMLHelper.h"
#include "ShapeFileHelper.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The KML writer's document and builders, and the reader on small KML files.
class KMLTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newDocument();
    void placemarkAndLookAt();
    void colorString_data();
    void colorString();
    void coordString_data();
    void coordString();

    void determineShapeType_data();
    void determineShapeType();
    void polygonWinding_data();
    void polygonWinding();
    void polygonWhitespace();
    void polygonWithoutClosingVertex();
    void polyline();
    void badCoordinates_data();
    void badCoordinates();
    void loadErrors();
    void dispatchByEnding_data();
    void dispatchByEnding();

private:
    QString writeKml(const QString &name, const QString &body);

    // Lives as long as the test object and is deleted with its contents at the end. Tests share
    // it, so two of them using the same file name overwrite each other's file.
    QTemporaryDir _dir;
};

namespace {
// Plain C strings, so that writeKml() can join them with the UTF-8 bytes of the body. The head
// leaves Document open and the tail closes it, so a body has to be complete elements.
const char *kKmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
const char *kKmlTail = "</Document></kml>\n";

// The coordinates go in unescaped and untrimmed, which lets a test pass odd whitespace or broken
// tuples straight to the reader.
QString polygonBody(const QString &coords)
{
    return QStringLiteral("<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>%1</coordinates>"
                          "</LinearRing></outerBoundaryIs></Polygon></Placemark>").arg(coords);
}

QString lineBody(const QString &coords)
{
    return QStringLiteral("<Placemark><LineString><coordinates>%1</coordinates></LineString></Placemark>").arg(coords);
}
} // namespace

void KMLTest::initTestCase()
{
    // Redirects the standard paths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_dir.isValid());
}

// Returns the path to load, or an empty string when the file cannot be opened. Truncating matters
// because data-driven tests reuse one name: a shorter body would otherwise leave the end of the
// previous row's file behind.
QString KMLTest::writeKml(const QString &name, const QString &body)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return {};
    }
    // The file is not closed by hand: its destructor flushes and closes it on return, before the
    // caller can open the path.
    file.write(kKmlHead + body.toUtf8() + kKmlTail);
    return path;
}

void KMLTest::newDocument()
{
    KMLDomDocument doc(QStringLiteral("Test"));
    // QDom presents the XML declaration as a processing instruction with the target "xml", and it
    // has to be the first node of the document.
    QVERIFY(doc.firstChild().isProcessingInstruction());
    QCOMPARE(doc.firstChild().toProcessingInstruction().target(), QStringLiteral("xml"));
    QCOMPARE(doc.firstChild().toProcessingInstruction().data(), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));

    const QDomElement kml = doc.documentElement();
    QCOMPARE(kml.tagName(), QStringLiteral("kml"));
    QCOMPARE(kml.attribute(QStringLiteral("xmlns")), QStringLiteral("http://www.opengis.net/kml/2.2"));
    const QDomElement document = kml.firstChildElement();
    QCOMPARE(document.tagName(), QStringLiteral("Document"));

    // From here the test walks from sibling to sibling, so it fixes the order name, open, Style as
    // well as the contents.
    const QDomElement name = document.firstChildElement();
    QCOMPARE(name.tagName(), QStringLiteral("name"));
    QCOMPARE(name.text(), QStringLiteral("Test"));
    const QDomElement open = name.nextSiblingElement();
    QCOMPARE(open.tagName(), QStringLiteral("open"));
    QCOMPARE(open.text(), QStringLiteral("1"));
    const QDomElement style = open.nextSiblingElement();
    QCOMPARE(style.tagName(), QStringLiteral("Style"));
    QCOMPARE(style.attribute(QStringLiteral("id")), QStringLiteral("BalloonStyle"));
    QCOMPARE(style.firstChildElement(QStringLiteral("BalloonStyle")).firstChildElement(QStringLiteral("text")).text(),
             QStringLiteral("$[description]"));
    // Nothing may follow the style in a new document; placemarks are added behind it later.
    QVERIFY(style.nextSiblingElement().isNull());
    // The tag name is matched as a whole, so the BalloonStyle element nested in the style does not
    // count here.
    QCOMPARE(doc.elementsByTagName(QStringLiteral("Style")).count(), 1);
}

void KMLTest::placemarkAndLookAt()
{
    KMLDomDocument doc(QStringLiteral("Doc"));
    QDomElement placemark = doc.createPlacemark(QStringLiteral("Hidden"), false);
    // Only the coordinate is passed in; the heading, tilt and range expected below are supplied by
    // addLookAt() itself.
    doc.addLookAt(placemark, QGeoCoordinate(47.1, 8.5, 100.0));

    const QDomElement document = doc.documentElement().firstChildElement(QStringLiteral("Document"));
    // createPlacemark() has already attached the new element to Document, without a separate
    // append call.
    QCOMPARE(document.lastChildElement().tagName(), QStringLiteral("Placemark"));
    QCOMPARE(placemark.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Hidden"));
    QCOMPARE(placemark.firstChildElement(QStringLiteral("visibility")).text(), QStringLiteral("0"));
    QCOMPARE(doc.createPlacemark(QStringLiteral("Shown"), true).firstChildElement(QStringLiteral("visibility")).text(),
             QStringLiteral("1"));

    const QDomElement lookAt = placemark.firstChildElement(QStringLiteral("LookAt"));
    QStringList children;
    // Joining tag and text into one string per child lets a single comparison cover names, values,
    // number format and order.
    for (QDomElement e = lookAt.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        children << e.tagName() + QLatin1Char('=') + e.text();
    }
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments. Latitude and longitude have seven decimals, altitude two.
    QCOMPARE(children, (QStringList{"latitude=47.1000000", "longitude=8.5000000", "altitude=100.00", "heading=-100",
                                    "tilt=45", "range=2500"}));

    QDomElement folder = doc.createElement(QStringLiteral("Folder"));
    doc.appendChildToRoot(folder);
    // QDom elements are handles to shared nodes, so document, fetched earlier, sees the folder
    // added since. The folder comes after both placemarks because appendChildToRoot() adds at the
    // end of Document.
    QCOMPARE(document.lastChildElement().tagName(), QStringLiteral("Folder"));
}

void KMLTest::colorString_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("text");
    // The text is alpha, blue, green, red, two hex digits each. Half opacity is 0.5 * 255 = 127.5
    // and must come out as 7f (127), so the fraction is cut off, not rounded up to 80.
    QTest::newRow("red half") << QColor(Qt::red) << 0.5 << "7f0000ff";
    QTest::newRow("white opaque") << QColor(Qt::white) << 1.0 << "ffffffff";
    // Three different channels reveal a wrong order that red or white could hide: 12, 34, 56 has
    // to appear as 56, 34, 12. Zero opacity keeps its leading 00.
    QTest::newRow("aabbggrr order") << QColor(0x12, 0x34, 0x56) << 0.0 << "00563412";
}

void KMLTest::colorString()
{
    QFETCH(QColor, color);
    QFETCH(double, opacity);
    QFETCH(QString, text);
    QCOMPARE(KMLDomDocument::kmlColorString(color, opacity), text);
}

void KMLTest::coordString_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QString>("text");
    // A coordinate built without altitude holds NaN there, which must be written as 0.00 and not
    // as "nan".
    QTest::newRow("no altitude") << QGeoCoordinate(47.1, 8.5) << "8.5000000,47.1000000,0.00";
    // Rounded, not cut: -33.123456789 becomes -33.1234568 at seven decimals and 12.345 becomes
    // 12.35 at two.
    QTest::newRow("altitude") << QGeoCoordinate(-33.123456789, 151.2, 12.345) << "151.2000000,-33.1234568,12.35";
}

void KMLTest::coordString()
{
    QFETCH(QGeoCoordinate, coord);
    QFETCH(QString, text);
    QCOMPARE(KMLDomDocument::kmlCoordString(coord), text);
}

void KMLTest::determineShapeType_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("error");
    const QString ring = QStringLiteral("0,0 0,1 1,1 0,0");
    // The line stands first in the file, yet the polygon has to win: the type does not follow
    // document order.
    QTest::newRow("polygon and line") << lineBody(ring) + polygonBody(ring) << int(ShapeFileHelper::Polygon) << "";
    QTest::newRow("line") << lineBody(ring) << int(ShapeFileHelper::Polyline) << "";
    QTest::newRow("point only") << "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
                                << int(ShapeFileHelper::Error)
                                << "KML file load failed. No supported type found in KML file.";
}

void KMLTest::determineShapeType()
{
    QFETCH(QString, body);
    QFETCH(int, type);
    QFETCH(QString, error);
    // Starts non-empty so that the rows expecting no error prove that a successful call clears the
    // text.
    QString errorString = QStringLiteral("stale");
    QCOMPARE(int(KMLHelper::determineShapeType(writeKml(QStringLiteral("type.kml"), body), errorString)), type);
    QCOMPARE(errorString, error);
}

void KMLTest::polygonWinding_data()
{
    QTest::addColumn<QString>("coords");
    QTest::addColumn<QList<QGeoCoordinate>>("expected");
    const QList<QGeoCoordinate> clockwise = {QGeoCoordinate(0, 0), QGeoCoordinate(1, 0), QGeoCoordinate(1, 1),
                                             QGeoCoordinate(0, 1)};
    // lon,lat order in the file.
    QTest::newRow("clockwise kept") << "0,0 0,1 1,1 1,0 0,0" << clockwise;
    // Read as latitude, longitude, the file gives (0,0), (0,1), (1,1), (1,0) and a repeated (0,0).
    // Reversing the four distinct vertices makes (1,0) the first one, so the start of the ring
    // moves as well as its direction.
    QTest::newRow("counter-clockwise reversed") << "0,0 1,0 1,1 0,1 0,0"
                                                << QList<QGeoCoordinate>{QGeoCoordinate(1, 0), QGeoCoordinate(1, 1),
                                                                         QGeoCoordinate(0, 1), QGeoCoordinate(0, 0)};
}

void KMLTest::polygonWinding()
{
    QFETCH(QString, coords);
    QFETCH(QList<QGeoCoordinate>, expected);
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY(KMLHelper::loadPolygonFromFile(writeKml(QStringLiteral("winding.kml"), polygonBody(coords)), vertices, error));
    QVERIFY(error.isEmpty());
    QCOMPARE(vertices, expected);
}

void KMLTest::polygonWhitespace()
{
    QList<QGeoCoordinate> single;
    QList<QGeoCoordinate> spread;
    QString error;
    QVERIFY(KMLHelper::loadPolygonFromFile(
        writeKml(QStringLiteral("single.kml"), polygonBody(QStringLiteral("8.1,47.1,10 8.2,47.1,10 8.2,47.2,10 8.1,47.1,10"))),
        single, error));
    // Leading and trailing blanks, tabs, line breaks and runs of several separators must not
    // produce empty tuples, which would be refused as invalid coordinates.
    QVERIFY(KMLHelper::loadPolygonFromFile(
        writeKml(QStringLiteral("spread.kml"),
                 polygonBody(QStringLiteral("\n\t  8.1,47.1,10\n\t\t8.2,47.1,10    \n 8.2,47.2,10\t\t8.1,47.1,10\n  "))),
        spread, error));
    QCOMPARE(spread, single);
    // Four tuples are written, but the last repeats the first.
    QCOMPARE(single.count(), 3);
    for (const QGeoCoordinate &c : std::as_const(single)) {
        // The altitude of 10 in the file is dropped; the loaded vertices are two-dimensional.
        QVERIFY(std::isnan(c.altitude()));
    }
}

void KMLTest::polygonWithoutClosingVertex()
{
    // The repeated closing vertex is not a vertex of its own.
    QList<QGeoCoordinate> vertices;
    QString error;
    QVERIFY(KMLHelper::loadPolygonFromFile(
        writeKml(QStringLiteral("closed.kml"), polygonBody(QStringLiteral("8,47 8,48 9,48 9,47 8,47"))), vertices, error));
    QCOMPARE(vertices.count(), 4);
    QVERIFY(vertices.first() != vertices.last());

    // An open ring loads the same.
    QList<QGeoCoordinate> open;
    QVERIFY(KMLHelper::loadPolygonFromFile(
        writeKml(QStringLiteral("open.kml"), polygonBody(QStringLiteral("8,47 8,48 9,48 9,47"))), open, error));
    // Only a last vertex equal to the first is removed. Four tuples without a repeat stay four, so
    // cutting the last one regardless would lose a corner here.
    QCOMPARE(open, vertices);
}

void KMLTest::polyline()
{
    QList<QGeoCoordinate> vertices;
    QString error;
    // Counter-clockwise and closed: a polyline keeps its order and every vertex.
    QVERIFY(KMLHelper::loadPolylineFromFile(
        writeKml(QStringLiteral("line.kml"), lineBody(QStringLiteral("0,0 1,0 1,1 0,0"))), vertices, error));
    QCOMPARE(vertices, (QList<QGeoCoordinate>{QGeoCoordinate(0, 0), QGeoCoordinate(0, 1), QGeoCoordinate(1, 1),
                                              QGeoCoordinate(0, 0)}));
}

void KMLTest::badCoordinates_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    // The message quotes the whole tuple, not just the part that failed to parse.
    QTest::newRow("not a number") << polygonBody(QStringLiteral("8,47 8,abc 9,48 8,47"))
                                  << "KML file load failed. Invalid coordinate in KML: 8,abc";
    QTest::newRow("one value") << polygonBody(QStringLiteral("8,47 8 9,48 8,47"))
                               << "KML file load failed. Invalid coordinate in KML: 8";
    // An empty part before the comma is an error and is not read as zero.
    QTest::newRow("empty value") << lineBody(QStringLiteral("8,47 ,48"))
                                 << "KML file load failed. Invalid coordinate in KML: ,48";
    // Both numbers parse; 95 is refused because latitude ends at 90.
    QTest::newRow("latitude out of range") << lineBody(QStringLiteral("8,47 9,95"))
                                           << "KML file load failed. Invalid coordinate in KML: 9,95";
    QTest::newRow("empty coordinates") << polygonBody(QStringLiteral("   \n  "))
                                       << "KML file load failed. No coordinates found in KML";
    // The inner ring holds good coordinates, but it must not stand in for the missing outer one.
    QTest::newRow("no outer boundary")
        << "<Placemark><Polygon><innerBoundaryIs><LinearRing><coordinates>0,0 0,1 1,1</coordinates></LinearRing>"
           "</innerBoundaryIs></Polygon></Placemark>"
        << "KML file load failed. Internal error: Unable to find coordinates node in KML";
}

void KMLTest::badCoordinates()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    const QString path = writeKml(QStringLiteral("bad.kml"), body);
    // Starts with one vertex so that the last check shows that a failed load empties the caller's
    // list.
    QList<QGeoCoordinate> vertices = {QGeoCoordinate(1, 1)};
    QString errorString;
    // The body decides the loader: a row built with lineBody() contains LineString, the others go
    // to the polygon loader.
    const bool ok = body.contains(QLatin1String("LineString")) ? KMLHelper::loadPolylineFromFile(path, vertices, errorString)
                                                                : KMLHelper::loadPolygonFromFile(path, vertices, errorString);
    QVERIFY(!ok);
    QCOMPARE(errorString, error);
    QVERIFY(vertices.isEmpty());
}

void KMLTest::loadErrors()
{
    QString error;
    QList<QGeoCoordinate> vertices;
    const QString missing = _dir.filePath(QStringLiteral("missing.kml"));
    QVERIFY(!KMLHelper::loadPolygonFromFile(missing, vertices, error));
    QCOMPARE(error, QStringLiteral("KML file load failed. File not found: %1").arg(missing));

    const QString broken = _dir.filePath(QStringLiteral("broken.kml"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<kml>\n<Document>\n<Placemark>\n</Document>\n</kml>\n");
    // Closing flushes the buffered bytes; the reader opens the file by its path right after.
    file.close();
    QVERIFY(KMLHelper::determineShapeType(broken, error) == ShapeFileHelper::Error);
    // The middle of the message comes from the XML parser, so only the text before and after it is
    // compared.
    QVERIFY2(error.startsWith(QStringLiteral("KML file load failed. Unable to parse KML file: %1 error: ").arg(broken)),
             qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral(" line: 4")), qPrintable(error));

    // Well-formed files with the other shape: each loader looks for its own element and does not
    // fall back to what is there.
    QVERIFY(!KMLHelper::loadPolylineFromFile(writeKml(QStringLiteral("noline.kml"), polygonBody(QStringLiteral("0,0 0,1 1,1"))),
                                            vertices, error));
    QCOMPARE(error, QStringLiteral("KML file load failed. Unable to find LineString node in KML"));
    QVERIFY(!KMLHelper::loadPolygonFromFile(writeKml(QStringLiteral("nopoly.kml"), lineBody(QStringLiteral("0,0 0,1"))),
                                           vertices, error));
    QCOMPARE(error, QStringLiteral("KML file load failed. Unable to find Polygon node in KML"));
}

void KMLTest::dispatchByEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("kml") << "area.kml" << true;
    // The match is on the last letters of the name, so the dot is not required. The two rows in
    // capitals show that it is case-sensitive.
    QTest::newRow("kml without a dot") << "areakml" << true;
    QTest::newRow("KML in capitals") << "area.KML" << false;
    QTest::newRow("SHP in capitals") << "area.SHP" << false;
    QTest::newRow("other") << "area.json" << false;
}

void KMLTest::dispatchByEnding()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    // The content is the same valid polygon for each name, so a refusal can only come from the
    // name.
    const QString path = writeKml(name, polygonBody(QStringLiteral("8,47 8,48 9,48 8,47")));
    QList<QGeoCoordinate> vertices;
    QString error;
    QCOMPARE(ShapeFileHelper::loadPolygonFromFile(path, vertices, error), supported);
    if (supported) {
        QCOMPARE(vertices.count(), 3);
        QCOMPARE(ShapeFileHelper::determineShapeType(path, error), ShapeFileHelper::Polygon);
    } else {
        QCOMPARE(error, QStringLiteral("Shape file load failed. Unsupported file type. Only .kml and .shp are supported."));
        QCOMPARE(ShapeFileHelper::determineShapeType(path, error), ShapeFileHelper::Error);
        QCOMPARE(ShapeFileHelper::getShapeFileType(path, error), ShapeFileHelper::ShapeFileType::Unsupported);
    }

    ShapeFileHelper helper;
    // The dialog filters do not depend on the row; they are called on an instance, unlike the
    // loaders above.
    QCOMPARE(helper.fileDialogKMLFilters(), QStringList{QStringLiteral("KML Files (*.kml)")});
    QCOMPARE(helper.fileDialogKMLOrSHPFilters(), QStringList{QStringLiteral("KML/SHP Files (*.kml *.shp)")});
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the declaration.
QTEST_GUILESS_MAIN(KMLTest)
#include "KMLTest.moc"
