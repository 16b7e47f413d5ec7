/*
 * Feeds damaged copies of valid shape files to the readers of fence polygons, polylines, fence
 * circles and map polygons. Each test gives a seed document to a BadInputRunner, whose callback
 * builds a fresh shape, loads one copy and reports through accepted whether the load succeeded.
 * The callback returns a description of a broken rule, or an empty string if the rules held, and
 * the runner's result is empty when no copy failed. Shapes start with known content that differs
 * from the seed, so that a refused load which still changed something can be noticed.
 */
#include "BadInputRunner.h"
#include "Fact.h"
#include "ShapeTestSupport.h"
#include "ZvtFenceCircle.h"
#include "ZvtFencePolygon.h"
#include "ZvtMapPolyline.h"
#include "ZvtQGeoCoordinate.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

#include <cmath>

// Mutated and truncated shape JSON and KML files through the map shapes' readers: each copy is read with path
// and model agreeing, or refused with a message, leaving the shape empty (JSON) or as it was (files).
class MapShapeBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void polygonJson();
    void polylineJson();
    void fenceCircleJson();
    void polygonKml();
};

namespace {

// Returns false for broken JSON and also for valid JSON whose top level is not an object; object
// is then empty. The readers take a QJsonObject, so such input never reaches them.
bool document(const QByteArray &input, QJsonObject &object)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(input, &parseError);
    object = doc.object();
    return doc.isObject();
}

// Shared check for shapes with a vertex list. The caller puts a vertex in first, which is what
// lets a refusal that kept the old list be told apart from one that emptied it. An empty result
// means no rule was broken.
template<typename Shape>
QString checkVertexJson(Shape &shape, const QByteArray &input, bool &accepted)
{
    const QList<QGeoCoordinate> before = shape.coordinateList();
    QJsonObject object;
    // Input that is not a JSON object counts as no problem, and accepted is left as the caller
    // passed it.
    if (!document(input, object)) {
        return {};
    }
    QString error;
    accepted = shape.loadFromJson(object, true, error);
    // Checked after refusals too, because a load that stops halfway could update one of the two
    // lists and not the other.
    if (!ShapeTest::pathAndModelAgree(shape)) {
        return QStringLiteral("path and model disagree");
    }
    // A refusal before the vertices are read leaves them as they were; one after leaves none.
    if (!accepted && (error.isEmpty() || (shape.count() != 0 && shape.coordinateList() != before))) {
        return QStringLiteral("refused without a message, or part of the vertices left behind");
    }
    // After a refusal this loop sees either no vertices or the ones from before the load.
    for (const QGeoCoordinate &vertex : shape.coordinateList()) {
        if (!vertex.isValid()) {
            return QStringLiteral("accepted an invalid vertex");
        }
    }
    return {};
}

} // namespace

void MapShapeBadInputTest::polygonJson()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("polygon-json"));
    // The seed says inclusion true while the polygon below starts with false, so a refused load
    // that had already taken over the flag would show.
    const QByteArray seed = R"({"version":1,"inclusion":true,"polygon":[[47.1,8.1],[47.2,8.1],[47.2,8.3],[47.15,8.25]]})";
    // The random seed is a fixed number rather than one drawn at run time, which keeps a failure
    // repeatable.
    const QString failure = runner.runMutations(seed, 1500, 0x9017u, [](const QByteArray &input, bool &accepted) {
        // Built inside the callback, so one damaged copy cannot affect the next.
        ZvtFencePolygon polygon(false);
        polygon.appendVertex(QGeoCoordinate(1, 1));
        QString problem = checkVertexJson(polygon, input, accepted);
        if (problem.isEmpty() && !accepted && polygon.inclusion()) {
            problem = QStringLiteral("inclusion changed on a refused load");
        }
        return problem;
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void MapShapeBadInputTest::polylineJson()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("polyline-json"));
    const QByteArray seed = R"({"polyline":[[47.1,8.1],[47.2,8.1],[47.2,8.3]],"other":[1,2]})";
    const QString failure = runner.runMutations(seed, 1500, 0x711eu, [](const QByteArray &input, bool &accepted) {
        ZvtMapPolyline polyline;
        polyline.appendVertex(QGeoCoordinate(1, 1));
        QString problem = checkVertexJson(polyline, input, accepted);
        // A successful load has to end with the dirty flag clear, even though a vertex was
        // appended just before it.
        if (problem.isEmpty() && accepted && polyline.dirty()) {
            problem = QStringLiteral("loaded polyline is dirty");
        }
        return problem;
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void MapShapeBadInputTest::fenceCircleJson()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("fence-circle-json"));
    // The flag is the reverse of the circle's starting value, as in the polygon test: false here,
    // true in the constructor below.
    const QByteArray seed = R"({"circle":{"center":[47,8],"radius":150},"inclusion":false,"version":1})";
    const QString failure = runner.runMutations(seed, 1500, 0xc1cu, [](const QByteArray &input, bool &accepted) {
        QJsonObject object;
        if (!document(input, object)) {
            // Written as QString() and not as empty braces because the lambda's return type is
            // deduced, and its returns must all have the same type.
            return QString();
        }
        ZvtFenceCircle circle(QGeoCoordinate(1, 2), 3, true);
        QString error;
        accepted = circle.loadFromJson(object, error);
        if (!accepted && (error.isEmpty() || !circle.inclusion())) {
            return QStringLiteral("refused without a message, or inclusion changed");
        }
        // Mutation can push a coordinate out of range and still leave valid JSON; the reader must
        // refuse such a center.
        if (accepted && !circle.center().isValid()) {
            return QStringLiteral("accepted an invalid center");
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void MapShapeBadInputTest::polygonKml()
{
    ZvtTest::BadInputRunner runner(QStringLiteral("polygon-kml"));
    // KML writes longitude before latitude, so 8.1,47.1,10 is latitude 47.1 and longitude 8.1, the
    // reverse of the JSON seeds above. The ring is closed by repeating its first point: five
    // entries for four corners.
    const QByteArray seed = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Area</name>
<Placemark><name>Field</name><Polygon><outerBoundaryIs><LinearRing><coordinates>
8.1,47.1,10 8.1,47.2,10 8.2,47.2,10 8.2,47.1,10 8.1,47.1,10
</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
</Document></kml>
)";
    // Collects the messages shown to the user, as this reader returns only a bool and has no error
    // argument.
    ShapeTest::AppMessages messages;
    // Unlike the JSON loads, a refused file must leave exactly these three vertices; an emptied
    // shape is a failure here.
    const QList<QGeoCoordinate> before = {QGeoCoordinate(1, 1), QGeoCoordinate(1, 2), QGeoCoordinate(2, 2)};
    const QString failure = runner.runFileMutations(QStringLiteral("area.kml"), seed, 800, 0x4b1u,
                                                    [&](const QString &path, bool &accepted) {
        ZvtMapPolygon polygon;
        polygon.appendVertices(before);
        // Cleared for each file, so that the count below belongs to this load alone.
        messages.messages.clear();
        accepted = polygon.loadKMLOrSHPFile(path);
        if (!ShapeTest::pathAndModelAgree(polygon)) {
            return QStringLiteral("path and model disagree");
        }
        // Exactly one message: none would be a silent refusal, and two would report the same
        // failure twice.
        if (!accepted && (messages.messages.count() != 1 || polygon.coordinateList() != before)) {
            return QStringLiteral("refused without one message, or the vertices changed");
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Runs with a core application only, as the shapes are tested without a window.
QTEST_GUILESS_MAIN(MapShapeBadInputTest)
#include "MapShapeBadInputTest.moc"
