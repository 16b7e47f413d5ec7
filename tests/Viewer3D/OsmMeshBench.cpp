// Parses a generated OSM file of 10,000 buildings (blocks, L-shaped houses and courtyard multipolygons) on the
// parser's worker thread and meshes it, then prints the seconds of each phase and triangles per second. The
// parse is timed from the request to the map being ready, the mesh from the call to its return. Not a test:
// run by hand.
//
//     osm_mesh_bench [--buildings 10000]
#include "OsmParser.h"
#include "OsmParserThread.h"
#include "OsmTestFiles.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <cmath>

namespace {

constexpr double kLat = 47.3;
constexpr double kLon = 8.5;
// Degrees of latitude per metre, taking 111,320 m to a degree: 30 m is about 0.00027 degrees.
constexpr double kMetre = 1.0 / 111320.0;

// Lays the buildings out row by row on a square grid whose south-west corner is kLat, kLon. Shape
// and size follow from the index alone, so a given count yields the same map on each run. Of ten
// buildings one has a courtyard, three are L-shaped and six are blocks: 10,000 give 1,000, 3,000
// and 6,000, with 62,000 nodes.
OsmTest::FileBuilder cityFile(int buildings)
{
    // Rounded up so that the grid holds them all: 10,000 give 100 columns and a side of 3,000 m,
    // while 10 give 4 columns with 3 rows in use.
    const int columns = int(std::ceil(std::sqrt(double(buildings))));
    // A degree of longitude shrinks with the cosine of the latitude, so at 47.3 degrees a metre
    // east takes about 1.47 times as many degrees as a metre north.
    const double lonMetre = kMetre / std::cos(kLat * M_PI / 180);
    const double spacing = 30;
    OsmTest::FileBuilder file;
    file.bounds(kLat, kLon, kLat + columns * spacing * kMetre, kLon + columns * spacing * lonMetre);
    qint64 node = 1;
    qint64 way = 1;
    qint64 relation = 1;
    const OsmTest::Tags building{{QStringLiteral("building"), QStringLiteral("yes")}};
    for (int i = 0; i < buildings; i++) {
        // Integer division gives the row and the remainder gives the column: with 100 columns,
        // building 250 stands 60 m north and 1,500 m east of the grid's corner.
        const double lat = kLat + (i / columns) * spacing * kMetre;
        const double lon = kLon + (i % columns) * spacing * lonMetre;
        // Adds a node at an offset in metres and returns its id. Braced lists evaluate their items
        // from left to right, so the ids rise in the order the corners are written.
        auto corner = [&](double east, double north) {
            file.node(node, lat + north * kMetre, lon + east * lonMetre);
            return node++;
        };
        switch (i % 10) {
        case 0: {
            // A block with a courtyard: outer and inner ways joined by a multipolygon.
            QList<qint64> outer{corner(0, 0), corner(24, 0), corner(24, 24), corner(0, 24)};
            outer.append(outer.first());
            // Runs clockwise while the outer ring runs counter-clockwise, and leaves an 8 m square
            // yard with 8 m of building on each side.
            QList<qint64> inner{corner(8, 8), corner(8, 16), corner(16, 16), corner(16, 8)};
            inner.append(inner.first());
            const qint64 outerWay = way++;
            const qint64 innerWay = way++;
            // Gives 2 to 8 levels: building 10 gets 2 + 3 = 5.
            file.way(outerWay, outer, {{QStringLiteral("building:levels"), QString::number(2 + i % 7)}});
            file.way(innerWay, inner);
            file.relation(relation++, {{outerWay, QStringLiteral("outer")}, {innerWay, QStringLiteral("inner")}},
                          {{QStringLiteral("type"), QStringLiteral("multipolygon")}, {QStringLiteral("building"), QStringLiteral("yes")}});
            break;
        }
        case 1:
        case 2:
        case 3: {
            // An L-shaped house.
            QList<qint64> refs{corner(0, 0), corner(20, 0), corner(20, 8), corner(8, 8), corner(8, 20), corner(0, 20)};
            refs.append(refs.first());
            file.way(way++, refs, building);
            break;
        }
        default: {
            // A block with a few more corners along its walls.
            QList<qint64> refs{corner(0, 0), corner(10, 0.2), corner(20, 0), corner(20, 12), corner(10, 12.3), corner(0, 12)};
            refs.append(refs.first());
            // Here i % 10 is 4 to 9, so the heights are 10 to 15 or 20 to 25: building 14 gets 20,
            // building 24 gets 10.
            file.way(way++, refs, {{QStringLiteral("height"), QString::number(6 + i % 20)}});
            break;
        }
        }
    }
    return file;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nzvt.*.info=false"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption buildingsOption(QStringLiteral("buildings"), QStringLiteral("Buildings in the file."), QStringLiteral("n"), QStringLiteral("10000"));
    options.addOption(buildingsOption);
    options.process(app);
    // Text that is not a number becomes 0 and is refused below together with zero and negative
    // counts.
    const int buildings = options.value(buildingsOption).toInt();
    if (buildings < 1) {
        err << "--buildings must be at least 1\n";
        return 2;
    }

    SettingsManager::instance()->init();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("city.osm"));
    if (!cityFile(buildings).write(path)) {
        err << "cannot write " << path << "\n";
        return 1;
    }

    OsmParser parser;
    bool ready = false;
    QObject::connect(&parser, &OsmParser::mapChanged, [&ready]() { ready = true; });
    QElapsedTimer clock;
    // Started after the file is written, so generating it is not counted.
    clock.start();
    parser.parseOsmFile(path);
    const QDeadlineTimer deadline(600000);
    while (!ready && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (!ready) {
        err << "the file did not load\n";
        return 1;
    }
    const double parseSeconds = clock.nsecsElapsed() / 1e9;

    clock.restart();
    const QByteArray mesh = parser.buildingToMesh();
    const double meshSeconds = clock.nsecsElapsed() / 1e9;
    // Nine floats, 36 bytes, make a triangle.
    const qint64 triangles = mesh.size() / (9 * qint64(sizeof(float)));
    const double totalSeconds = parseSeconds + meshSeconds;

    out << "OSM file: " << buildings << " buildings, " << parser.osmParserThread()->buildingCount() << " outlines, "
        << QFileInfo(path).size() / 1024 << " KiB\n";
    out << QStringLiteral("parse: %1 s\n").arg(parseSeconds, 0, 'f', 3);
    out << QStringLiteral("mesh:  %1 s, %2 triangles, %3 triangles/s\n")
               .arg(meshSeconds, 0, 'f', 3).arg(triangles).arg(meshSeconds > 0 ? triangles / meshSeconds : 0, 0, 'f', 0);
    out << QStringLiteral("total: %1 s, %2 triangles/s\n").arg(totalSeconds, 0, 'f', 3).arg(totalSeconds > 0 ? triangles / totalSeconds : 0, 0, 'f', 0);
    return 0;
}
