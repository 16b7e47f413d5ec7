/*
 * Feeds one parser a run of damaged copies of a small valid OSM map and judges every answer. The
 * runner calls back with the path of a damaged file; the callback loads it on the worker thread,
 * tells through accepted whether the parser took it, and returns an empty string for a pass or a
 * text for a failure. The parser lives through the whole run, so a load starts from whatever the
 * one before left behind.
 */
#include "BadInputRunner.h"
#include "OsmParser.h"
#include "OsmParserThread.h"
#include "OsmTestFiles.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

using namespace OsmTest;

// Mutated and truncated OSM files: every load answers in time, whatever the parser keeps is consistent, and the
// mesh built from it holds only finite vertices.
class OsmBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void mutatedFiles();
};

namespace {

QByteArray seedFile()
{
    FileBuilder file;
    file.bounds(47.397, 8.545, 47.399, 8.547);
    file.squareBuilding(10, 1, 47.3975, 8.5455, 20, {{QStringLiteral("building"), QStringLiteral("yes")}, {QStringLiteral("building:levels"), QStringLiteral("3")}});
    file.squareBuilding(11, 5, 47.3980, 8.5460, 12, {{QStringLiteral("building"), QStringLiteral("shed")}});
    file.squareBuilding(12, 9, 47.3970, 8.5450, 40, {{QStringLiteral("height"), QStringLiteral("15")}});
    // Building 12 is 40 m wide and this 15 m square starts about 10 m north and east of its
    // corner, so it lies inside and can serve as the relation's inner ring.
    file.squareBuilding(13, 13, 47.39709, 8.54513, 15, {});
    file.squareBuilding(14, 17, 47.3985, 8.5465, 30, {{QStringLiteral("leisure"), QStringLiteral("park")}});
    file.relation(100, {{12, QStringLiteral("outer")}, {13, QStringLiteral("inner")}},
                  {{QStringLiteral("type"), QStringLiteral("multipolygon")}, {QStringLiteral("building"), QStringLiteral("yes")}});
    return file.toXml();
}

} // namespace

void OsmBadInputTest::mutatedFiles()
{
    SettingsManager::instance()->init();
    OsmParser osmParser;
    OsmParserThread &parser = *osmParser.osmParserThread();
    ZvtTest::BadInputRunner runner(QStringLiteral("osm"));
    const QString failure = runner.runFileMutations(
        QStringLiteral("map.osm"), seedFile(), 400, 7, [&](const QString &path, bool &accepted) -> QString {
            const std::optional<bool> parsed = OsmTest::parse(parser, path, this, 10000);
            if (!parsed) {
                return QStringLiteral("no answer");
            }
            accepted = *parsed;
            if (accepted) {
                // Lets events already posted to this thread be handled before mapLoaded() is
                // asked.
                QCoreApplication::processEvents();
                if (!osmParser.mapLoaded()) {
                    return QStringLiteral("a valid map is not taken");
                }
                const QByteArray mesh = osmParser.buildingToMesh();
                const float *values = reinterpret_cast<const float *>(mesh.constData());
                // A triangle is three vertices of three floats, 9 * 4 = 36 bytes. An empty mesh
                // passes this check and the loop below.
                if (mesh.size() % 36 != 0) {
                    return QStringLiteral("the mesh is not whole triangles");
                }
                for (qsizetype i = 0; i < mesh.size() / qsizetype(sizeof(float)); i++) {
                    if (!std::isfinite(values[i])) {
                        return QStringLiteral("the mesh holds a value that is not finite");
                    }
                }
            }
            // Rejected files reach this check too, because a load that gives no map can still fill
            // the tables.
            const OsmParserThread::BuildingMap buildings = parser.buildings();
            for (auto it = buildings.cbegin(); it != buildings.cend(); ++it) {
                if (it.value().pointsLocal.size() != it.value().pointsGps.size()
                    || it.value().pointsLocalInner.size() != it.value().pointsGpsInner.size()) {
                    return QStringLiteral("building %1: local and geographic outlines differ").arg(it.key());
                }
            }
            return QString();
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int main(int argc, char *argv[])
{
    // QTEST_MAIN would create the application itself and leave no place for this call ahead of it.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    OsmBadInputTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "OsmBadInputTest.moc"
