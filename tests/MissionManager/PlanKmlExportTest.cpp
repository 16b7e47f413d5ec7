/*
 * Exports plans as KML and reads the files back with two external programs, xmllint for structure
 * and exact text and ogrinfo for geometry; both must be on the search path. flightPath() feeds
 * hand-made mission items straight to a PlanKmlDocument, while the other cases go through the plan
 * controller's saveToKml(). AreaPatternItem is registered for the whole run, so that a loaded plan
 * can create it and the export can call its addKmlPlacemarks(). The cases share one temporary
 * folder, so each uses file names of its own.
 */
#include "Fact.h"
#include "KMLDomDocument.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "MissionSettingsItem.h"
#include "PlanItemTestSupport.h"
#include "PlanKmlDocument.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "TestPatternItem.h"
#include "VehicleTestSupport.h"
#include "ZvtMapPolygon.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QtTest>

namespace {

// A test pattern whose KML visual is a survey-like area around its path, added through the patterns' hook.
class AreaPatternItem : public TestPatternItem
{
public:
    // Serves as the registration key and as the complexItemType in the plan's JSON; the two must
    // agree for loading to create this class.
    static inline const QString areaItemType = QStringLiteral("kmlAreaPattern");

    AreaPatternItem(PlanMasterController *master, bool flyView)
        : TestPatternItem(master, flyView)
    {
        // Three corners only; the exported ring has four coordinates because the first one is
        // repeated to close it.
        _area.appendVertices({QVariant::fromValue(QGeoCoordinate(47.10, 8.10)),
                              QVariant::fromValue(QGeoCoordinate(47.10, 8.11)),
                              QVariant::fromValue(QGeoCoordinate(47.09, 8.11))});
    }

    // Builds the placemark completely before hanging it under the document's root. The style is
    // referred to by its id with a leading "#", so a style of that id must be in the same
    // document.
    void addKmlPlacemarks(KMLDomDocument &document) override
    {
        QDomElement placemark = document.createPlacemark(QStringLiteral("Survey Area"), true);
        placemark.appendChild(_area.toPolygonKML(document));
        document.addTextElement(placemark, QStringLiteral("styleUrl"),
                                QStringLiteral("#%1").arg(PlanKmlDocument::surveyPolygonStyleName));
        document.appendChildToRoot(placemark);
    }

private:
    ZvtMapPolygon _area;
};

// xmllint's answer to an XPath expression on the file; elements are matched by local name (KML namespace).
QString xpath(const QString &file, const QString &expression)
{
    // The arguments go to the program as a list, without a shell, so the quotes and brackets of an
    // XPath expression need no escaping.
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
    // False both when the program runs longer than a minute and when it could not be started. The
    // marker text equals no expected value, so the caller's comparison fails and shows it.
    if (!xmllint.waitForFinished(60000)) {
        return QStringLiteral("<xmllint did not finish>");
    }
    QString answer = QString::fromUtf8(xmllint.readAllStandardOutput());
    // Just one newline is removed. Text that ends with a newline itself, such as a placemark's
    // description, keeps its own and can be compared exactly.
    if (answer.endsWith(QLatin1Char('\n'))) {
        answer.chop(1); // xmllint ends its answer with a newline of its own
    }
    return answer;
}

// A plain element name in XPath 1.0 matches only elements without a namespace, and KML elements
// have one. For example, el("name") gives *[local-name()='name'].
QString el(const QString &name)
{
    return QStringLiteral("*[local-name()='%1']").arg(name);
}

bool wellFormed(const QString &file)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    // The exit status is tested before the exit code, because the code means nothing after a
    // crash.
    return xmllint.waitForFinished(60000) && xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;
}

// ogrinfo's full listing of every layer of the file.
QString ogrListing(const QString &file)
{
    QProcess ogrinfo;
    ogrinfo.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), file});
    // On failure the returned text holds no geometry, so the counts made on it come out as zero
    // and the test fails.
    if (!ogrinfo.waitForFinished(60000) || ogrinfo.exitCode() != 0) {
        return QStringLiteral("<ogrinfo failed: %1>").arg(QString::fromUtf8(ogrinfo.readAllStandardError()));
    }
    return QString::fromUtf8(ogrinfo.readAllStandardOutput());
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return false;
    }
    // The temporary stream flushes its buffer when it is destroyed at the end of this statement,
    // while the file is still open.
    QTextStream(&file) << text;
    return true;
}

// Makes an item with its position in the last three parameters and param4 as NaN, which MAVLink
// reads as no yaw given. The parent owns the item, so it must live as long as the list that refers
// to it.
MissionItem *item(int seq, MAV_CMD command, MAV_FRAME frame, double lat, double lon, double alt, QObject *parent,
                  double param1 = 0)
{
    return new MissionItem(seq, command, frame, param1, 0, 0, qQNaN(), lat, lon, alt, true, false, parent);
}

} // namespace

// The plan's KML export: the document's styles and flight path, the items' placemarks, the patterns' areas and
// the file written by the plan controller, read back by xmllint and ogrinfo.
class PlanKmlExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void settingsItemOnly();
    void flightPath_data();
    void flightPath();
    void surveyAreaAfterFlightPath();
    void openFailureIsShown();

private:
    QTemporaryDir _dir;
};

void PlanKmlExportTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    // Must come before any plan is loaded: the factory runs when a plan names this type.
    MissionController::registerComplexItemType(AreaPatternItem::areaItemType,
                                               [](PlanMasterController *master, bool flyView) {
                                                   return new AreaPatternItem(master, flyView);
                                               });
}

void PlanKmlExportTest::cleanupTestCase()
{
    // The registry belongs to the MissionController class and not to a plan, so the entry would
    // outlive the cases that need it.
    MissionController::unregisterComplexItemType(AreaPatternItem::areaItemType);
}

void PlanKmlExportTest::settingsItemOnly()
{
    TestPlan plan;
    // Nothing is added after start(), so the plan holds the settings item alone and the export has
    // neither an items folder nor a flight path.
    plan.controller->start();
    // No dot in the name: the extension is added.
    const QString base = _dir.filePath(QStringLiteral("empty"));
    plan.controller->saveToKml(base);
    const QString file = base + QStringLiteral(".kml");
    QVERIFY(QFile::exists(file));
    QVERIFY(wellFormed(file));
    // An export does not bind the plan to the file, so a later save cannot go to the KML by
    // mistake.
    QVERIFY(plan.controller->currentPlanFile().isEmpty());

    const QString doc = QStringLiteral("/%1/%2").arg(el(QStringLiteral("kml")), el(QStringLiteral("Document")));
    // XPath's string() gives an empty text for an element that is missing, so these comparisons
    // check presence as well as content.
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(doc, el(QStringLiteral("name")))),
             QStringLiteral("%1 Plan KML").arg(QCoreApplication::applicationName()));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(doc, el(QStringLiteral("open")))), QStringLiteral("1"));
    // Name, open and the three styles, nothing else.
    QCOMPARE(xpath(file, QStringLiteral("count(%1/*)").arg(doc)), QStringLiteral("5"));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2[1]/@id)").arg(doc, el(QStringLiteral("Style")))),
             QStringLiteral("BalloonStyle"));
    // KML writes colours as alpha, blue, green, red: the line's ff1c78be is opaque with red be,
    // green 78 and blue 1c.
    const QString line = QStringLiteral("%1/%2[@id='MissionLineStyle']/%3").arg(doc, el(QStringLiteral("Style")),
                                                                               el(QStringLiteral("LineStyle")));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(line, el(QStringLiteral("color")))),
             QStringLiteral("ff1c78be"));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(line, el(QStringLiteral("width")))), QStringLiteral("4"));
    const QString survey = QStringLiteral("%1/%2[@id='SurveyPolygonStyle']").arg(doc, el(QStringLiteral("Style")));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2[1]/%3)")
                             .arg(survey, el(QStringLiteral("PolyStyle")), el(QStringLiteral("color")))),
             QStringLiteral("7f008000"));
    // Both conditions apply to the same element: the second child must be the LineStyle. Any other
    // order gives an empty answer.
    QCOMPARE(xpath(file, QStringLiteral("string(%1/*[2][local-name()='LineStyle']/%2)")
                             .arg(survey, el(QStringLiteral("color")))),
             QStringLiteral("7f008000"));
}

void PlanKmlExportTest::flightPath_data()
{
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QStringList>("line");

    // KML puts longitude before latitude. Relative heights are raised by the home altitude of 400,
    // so the takeoff at 30 becomes 430.00 and the waypoint at 50 becomes 450.00, while the
    // absolute 470 stays as it is.
    const QString home = QStringLiteral("8.0000000,47.0000000,400.00");
    const QString climb = QStringLiteral("8.0000000,47.0000000,430.00");
    const QString takeoff = QStringLiteral("8.0000000,47.0000000,430.00");
    const QString waypoint = QStringLiteral("8.0020000,47.0020000,450.00");
    const QString absolute = QStringLiteral("8.0030000,47.0030000,470.00");
    // A multirotor gets one more point, straight above home at takeoff height. The takeoff item
    // here lies at home too, so the same coordinate appears twice in a row; the fixed wing row has
    // it once.
    QTest::newRow("multirotor climbs above home") << int(MAV_TYPE_QUADROTOR)
                                                  << QStringList{home, climb, takeoff, waypoint, absolute};
    QTest::newRow("fixed wing") << int(MAV_TYPE_FIXED_WING) << QStringList{home, takeoff, waypoint, absolute};
}

void PlanKmlExportTest::flightPath()
{
    QFETCH(int, vehicleType);
    QFETCH(QStringList, line);

    TestPlan plan{MAV_TYPE(vehicleType)};
    // Owns the mission items and deletes them when the case ends; the document is used only before
    // that.
    QObject parent;
    // home, takeoff 30 m, an ROI (placemark only), waypoint 3 at 50 m relative, waypoint 4 at 470 m absolute
    const QList<MissionItem *> items{
        item(0, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 47.0, 8.0, 400, &parent),
        item(1, MAV_CMD_NAV_TAKEOFF, MAV_FRAME_GLOBAL_RELATIVE_ALT, 47.0, 8.0, 30, &parent),
        item(2, MAV_CMD_DO_SET_ROI_LOCATION, MAV_FRAME_GLOBAL_RELATIVE_ALT, 47.001, 8.001, 10, &parent),
        item(3, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 47.002, 8.002, 50, &parent),
        item(4, MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL, 47.003, 8.003, 470, &parent),
    };
    PlanKmlDocument document;
    document.addMission(plan.vehicle.get(), nullptr, items);
    // The vehicle type in the name keeps the two rows from writing over each other's file.
    const QString file = _dir.filePath(QStringLiteral("path-%1.kml").arg(vehicleType));
    QVERIFY(writeFile(file, document.toString(1)));
    QVERIFY(wellFormed(file));

    const QString doc = QStringLiteral("/%1/%2").arg(el(QStringLiteral("kml")), el(QStringLiteral("Document")));
    // The items folder, then the flight path.
    QCOMPARE(xpath(file, QStringLiteral("string(%1/*[6]/%2)").arg(doc, el(QStringLiteral("name")))),
             QStringLiteral("Items"));
    // Children 1 to 5 are the name, the open flag and the three styles, which puts the items
    // folder at 6 and the flight path at 7.
    const QString path = QStringLiteral("%1/*[7]").arg(doc);
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(path, el(QStringLiteral("name")))),
             QStringLiteral("Flight Path"));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(path, el(QStringLiteral("styleUrl")))),
             QStringLiteral("#MissionLineStyle"));
    const QString lineString = QStringLiteral("%1/%2").arg(path, el(QStringLiteral("LineString")));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(lineString, el(QStringLiteral("extrude")))),
             QStringLiteral("1"));
    // Guards the spelling of the tag: a reader would pass over an unknown element without an
    // error.
    QCOMPARE(xpath(file, QStringLiteral("count(//%1)").arg(el(QStringLiteral("extruder")))), QStringLiteral("0"));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(lineString, el(QStringLiteral("altitudeMode")))),
             QStringLiteral("absolute"));
    const QString coordinates =
        xpath(file, QStringLiteral("string(%1/%2)").arg(lineString, el(QStringLiteral("coordinates"))));
    // One point per line; empty parts are skipped, so line breaks around the list do not count.
    QCOMPARE(coordinates.split(QLatin1Char('\n'), Qt::SkipEmptyParts), line);

    // Every positioned item has its placemark, the ROI too.
    const QString placemarks = QStringLiteral("%1/*[6]/%2").arg(doc, el(QStringLiteral("Placemark")));
    // Home, takeoff, ROI and two waypoints. The multirotor's line has five points as well, but for
    // another reason: it lacks the ROI and has the extra climb.
    QCOMPARE(xpath(file, QStringLiteral("count(%1)").arg(placemarks)), QStringLiteral("5"));
    // XPath counts from 1, so placemark 2 belongs to the item with sequence number 1.
    QCOMPARE(xpath(file, QStringLiteral("string(%1[2]/%2)").arg(placemarks, el(QStringLiteral("name")))),
             QStringLiteral("1 Takeoff"));
    // The ROI is left out of the line but still gets an absolute height: 400 + 10 = 410.00.
    QCOMPARE(xpath(file, QStringLiteral("string(%1[3]/%2/%3)")
                             .arg(placemarks, el(QStringLiteral("Point")), el(QStringLiteral("coordinates")))),
             QStringLiteral("8.0010000,47.0010000,410.00"));
    // The name is the sequence number and a space, with nothing after it for a plain waypoint.
    // xpath() removes only a newline, so the space can be checked.
    QCOMPARE(xpath(file, QStringLiteral("string(%1[4]/%2)").arg(placemarks, el(QStringLiteral("name")))),
             QStringLiteral("3 "));
    QCOMPARE(xpath(file, QStringLiteral("string(%1[4]/%2)").arg(placemarks, el(QStringLiteral("styleUrl")))),
             QStringLiteral("#BalloonStyle"));
    QCOMPARE(xpath(file, QStringLiteral("string(%1[4]/%2/%3)")
                             .arg(placemarks, el(QStringLiteral("Point")), el(QStringLiteral("extrude")))),
             QStringLiteral("1"));
    // Both heights are shown whichever frame the item uses: 50 relative gives 450 above sea level
    // here, and the absolute 470 of the next placemark gives 70 relative.
    QCOMPARE(xpath(file, QStringLiteral("string(%1[4]/%2)").arg(placemarks, el(QStringLiteral("description")))),
             QStringLiteral("Index: 3\nWaypoint\nAlt AMSL: 450.00 m\nAlt Rel: 50.00 m\nLat: 47.0020000\n"
                            "Lon: 8.0020000\n"));
    // The absolute item keeps its altitude.
    QVERIFY(xpath(file, QStringLiteral("string(%1[5]/%2)").arg(placemarks, el(QStringLiteral("description"))))
                .contains(QStringLiteral("Alt AMSL: 470.00 m\nAlt Rel: 70.00 m\n")));

    // An independent KML reader sees the five points and the line.
    const QString listing = ogrListing(file);
    // The search text for points does not occur inside "LINESTRING Z (", so the two counts do not
    // disturb each other.
    QCOMPARE(listing.count(QStringLiteral("POINT Z (")), 5);
    QCOMPARE(listing.count(QStringLiteral("LINESTRING Z (")), 1);
    QVERIFY2(listing.contains(QStringLiteral("Name (String) = 3 ")), qPrintable(listing));
}

void PlanKmlExportTest::surveyAreaAfterFlightPath()
{
    // The polygon is not part of this JSON; it comes from the constructor of the class that the
    // type name selects.
    const QJsonObject pattern{{"type", "ComplexItem"}, {"complexItemType", AreaPatternItem::areaItemType},
                              {"version", 1},          {"count", 2},
                              {"coordinate", QJsonArray{47.1, 8.1}}, {"altitude", 40}};
    const QJsonObject planJson{
        {"fileType", "Plan"},
        {"version", 1},
        {"groundStation", "x"},
        {"geoFence", QJsonObject()},
        {"rallyPoints", QJsonObject{{"version", 2}, {"points", QJsonArray()}}},
        {"mission", QJsonObject{{"version", 2},
                                {"plannedHomePosition", QJsonArray{47.1, 8.1, 300}},
                                {"firmwareType", 12},
                                {"items", QJsonArray{pattern}}}}};
    const QString planFile = _dir.filePath(QStringLiteral("area.plan"));
    QVERIFY(writeFile(planFile, QString::fromUtf8(QJsonDocument(planJson).toJson())));

    TestPlan plan;
    plan.controller->start();
    plan.controller->loadFromFile(planFile);
    // The settings item and the pattern. A count of 2 shows that the registered type was found and
    // the plan was loaded.
    QCOMPARE(plan.controller->missionController()->visualItems()->count(), 2);
    // Kept instead of assumed, since the point is only that exporting does not change it.
    const bool dirtyBefore = plan.controller->dirty();

    const QString file = _dir.filePath(QStringLiteral("area.kml"));
    plan.controller->saveToKml(file);
    QVERIFY(wellFormed(file));
    // The plan stays bound to area.plan, although another file has just been written.
    QCOMPARE(plan.controller->currentPlanFile(), planFile);
    QCOMPARE(plan.controller->dirty(), dirtyBefore);

    const QString doc = QStringLiteral("/%1/%2").arg(el(QStringLiteral("kml")), el(QStringLiteral("Document")));
    // The area follows the flight path, last in the document.
    QCOMPARE(xpath(file, QStringLiteral("string(%1/*[7]/%2)").arg(doc, el(QStringLiteral("name")))),
             QStringLiteral("Flight Path"));
    // Found by last() rather than by number: the patterns add their placemarks after the flight
    // path is in place.
    const QString area = QStringLiteral("%1/*[last()]").arg(doc);
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(area, el(QStringLiteral("name")))),
             QStringLiteral("Survey Area"));
    QCOMPARE(xpath(file, QStringLiteral("string(%1/%2)").arg(area, el(QStringLiteral("styleUrl")))),
             QStringLiteral("#SurveyPolygonStyle"));
    const QStringList ring =
        xpath(file, QStringLiteral("string(%1//%2)").arg(area, el(QStringLiteral("coordinates"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three corners and the first one again, as a closed ring needs.
    QCOMPARE(ring.size(), 4);
    QCOMPARE(ring.last(), ring.first());

    // Home and the pattern's two waypoints on the line; the area as a polygon for ogrinfo.
    const QString listing = ogrListing(file);
    // Longitude comes first here too, and the area lies at height 0. Trailing zeros are dropped,
    // so 47.10 reads 47.1.
    QCOMPARE(listing.count(QStringLiteral("POLYGON Z ((8.1 47.1 0,8.11 47.1 0,8.11 47.09 0,8.1 47.1 0))")), 1);
    // Eighty characters are enough for the first two points, which is all that is compared.
    const QString lineGeometry = listing.mid(listing.indexOf(QStringLiteral("LINESTRING")), 80);
    // Home is the settings item's home entry.
    const double home =
        plan.controller->missionController()->settingsItem()->plannedHomePositionAltitude()->rawValue().toDouble();
    // The pattern flies 40 above home, so with a home altitude of 300 the line begins "8.1 47.1
    // 300,8.1 47.1 340,".
    QVERIFY2(lineGeometry.startsWith(QStringLiteral("LINESTRING Z (8.1 47.1 %1,8.1 47.1 %2,")
                                         .arg(QString::number(home), QString::number(home + 40))),
             qPrintable(lineGeometry));
}

void PlanKmlExportTest::openFailureIsShown()
{
    auto *app = qobject_cast<ZvtTestApplication *>(qApp);
    // The messages are collected by the test application class, so the case needs that class as
    // its application object.
    QVERIFY(app);
    // Messages left by earlier cases would upset the count of exactly one below.
    app->clearAppMessages();
    TestPlan plan;
    plan.controller->start();
    // The folder does not exist and the export must not create it, so opening the file fails. The
    // name already ends in .kml, so the message quotes it unchanged.
    const QString file = _dir.filePath(QStringLiteral("missing-folder/plan.kml"));
    plan.controller->saveToKml(file);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(app->appMessageTexts().size(), 1);
    // Only the beginning is compared; the rest is the reason for the failure, whose wording may
    // differ between systems.
    QVERIFY2(app->appMessageTexts().first().startsWith(QStringLiteral("KML save error %1 : ").arg(file)),
             qPrintable(app->appMessageTexts().first()));
}

ZVT_VEHICLE_TEST_MAIN(PlanKmlExportTest)
#include "PlanKmlExportTest.moc"
