// The simulator manager without simulator processes: its tables and helpers, the id checks and id search of a
// creation, the homes of separate simulators, and the saved list in the settings file.
#include "AppSettings.h"
#include "QmlObjectListModel.h"
#include "SITLConnection.h"
#include "SITLSettings.h"
#include "SITLTestSupport.h"
#include "SettingsManager.h"
#include "SimulationDownloader.h"
#include "Simulator.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using Mrv::SITLConnection;
using Mrv::Simulator;

namespace {

// The cast requires this program's application object to be a ZvtTestApplication, which records
// the banner messages that the cases read back.
ZvtTestApplication *testApp()
{
    return static_cast<ZvtTestApplication *>(qApp);
}

struct Saved
{
    QVariantMap values;
};

// Replaces the saved simulator list with the given elements, in order from array index 0. A
// Simulator loads this list while it is constructed, so a case has to call this before _make().
void writeSaved(const QList<QVariantMap> &elements)
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // The old group goes first. Otherwise a shorter list would leave keys of the longer one
    // behind, and a key left out on purpose, such as homeAlt, could survive from an earlier write.
    settings->remove(QStringLiteral("Simulator"));
    settings->beginWriteArray(QStringLiteral("Simulator"));
    for (int i = 0; i < elements.size(); ++i) {
        settings->setArrayIndex(i);
        for (auto it = elements.at(i).cbegin(); it != elements.at(i).cend(); ++it) {
            settings->setValue(it.key(), it.value());
        }
    }
    settings->endArray();
}

// A complete element for a quadrotor group (structure 2) that takes the ids startId to startId +
// count - 1: savedElement(3, 1) takes 1, 2 and 3. The arguments are not checked, so a case can
// also build elements that loading must refuse.
QVariantMap savedElement(int count, int startId)
{
    return {{"vehicle", 0}, {"structure", 2}, {"count", count}, {"start_id", startId}, {"version", 2},
            {"homeLat", 10.0}, {"homeLng", 20.0}, {"homeAlt", 30.0}, {"createTime", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))}};
}

// Pairs of first id and number of ids, in list order, so that one comparison covers the ids, the
// grouping and the order. {{1, 3}, {4, 2}} is one connection with ids 1 to 3 followed by one with
// ids 4 and 5.
QList<QPair<int, int>> idRanges(const Simulator &simulator)
{
    QList<QPair<int, int>> ranges;
    for (int i = 0; i < simulator.connections()->count(); ++i) {
        const auto *connection = simulator.connections()->value<SITLConnection *>(i);
        ranges << qMakePair(int(connection->startID()), int(connection->count()));
    }
    return ranges;
}

} // namespace

// A case prepares what the manager reads in the order it is read: the saved list and the files on
// disk first, then _make(), then the settings and calls. Results are read back from the
// connections list, the banner messages, signals and the settings file. The temporary save folder
// is shared by the cases, so init() clears its simulator part before each one.
class SITLManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void structureTable_data();
    void structureTable();
    void helperNames();
    void productValues();
    void basePorts_data();
    void basePorts();
    void instancePositions();
    void idRangeOverlaps_data();
    void idRangeOverlaps();
    void invalidCreations_data();
    void invalidCreations();
    void autoFindIdSkipsUsedIds();
    void autoFindIdExhausted();
    void collisionShowsBanner();
    void separateHomes();
    void savedListHasNineKeys();
    void reloadSkipsBadElements();
    void homePositionSettings();

private:
    std::unique_ptr<Simulator> _make();

    QTemporaryDir _save;
    // Ends with a slash, so file names are appended directly.
    QString _folder;
};

// The save path is redirected before a case creates a Simulator, because simulatorFolder() is
// derived from it. helperNames() checks that the two paths agree.
void SITLManagerTest::initTestCase()
{
    QVERIFY(_save.isValid());
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    _folder = _save.path() + QStringLiteral("/SITL/");
}

void SITLManagerTest::init()
{
    writeSaved({});
    testApp()->clearBannerMessages();
    // With the folder gone no installed files carry over, so a case that needs a creation to
    // succeed writes its own files.
    QDir(_folder).removeRecursively();
}

// Runs after a failed case too, so its saved list does not stay in the settings file.
void SITLManagerTest::cleanup()
{
    writeSaved({});
}

// Constructs a manager, which loads whatever list was saved before, and then turns the id search
// off. Cases about the search turn it on themselves; the others rely on the requested start id
// being taken as it is.
std::unique_ptr<Simulator> SITLManagerTest::_make()
{
    auto simulator = std::make_unique<Simulator>();
    simulator->settings()->autoFindId()->setRawValue(false);
    return simulator;
}

// The structure numbers are also what the saved list stores, so renumbering them would change the
// meaning of lists already saved.
void SITLManagerTest::structureTable_data()
{
    QTest::addColumn<int>("structure");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("vehicleType");
    QTest::newRow("plane") << 0 << "plane" << "FixedWing" << int(Simulator::PlaneVehicleType);
    QTest::newRow("vtol") << 1 << "quadplane" << "VTOL" << int(Simulator::PlaneVehicleType);
    QTest::newRow("quad") << 2 << "quad" << "Quadrotor" << int(Simulator::CopterVehicleType);
    QTest::newRow("hexa") << 3 << "hexa" << "Hexarotor" << int(Simulator::CopterVehicleType);
    QTest::newRow("octa") << 4 << "octa" << "Octorotor" << int(Simulator::CopterVehicleType);
    QTest::newRow("y6") << 5 << "y6" << "Y6" << int(Simulator::CopterVehicleType);
    QTest::newRow("octaquad") << 6 << "octa-quad" << "Octaquad" << int(Simulator::CopterVehicleType);
    QTest::newRow("heli") << 7 << "heli" << "Helicopter" << int(Simulator::HeliVehicleType);
    QTest::newRow("rover") << 8 << "rover" << "Rover" << int(Simulator::RoverVehicleType);
    QTest::newRow("boat") << 9 << "sailboat" << "Boat" << int(Simulator::RoverVehicleType);
    // 10 lies past the last known structure. It yields an empty frame name and "Unknown", and its
    // vehicle type falls back to copter.
    QTest::newRow("other") << 10 << "" << "Unknown" << int(Simulator::CopterVehicleType);
}

void SITLManagerTest::structureTable()
{
    QFETCH(int, structure);
    QFETCH(QString, frame);
    QFETCH(QString, display);
    QFETCH(int, vehicleType);
    auto simulator = _make();
    QCOMPARE(Mrv::sitlFrameName(structure), frame);
    QCOMPARE(simulator->structureToDisplay(structure), display);
    QCOMPARE(int(Mrv::sitlVehicleTypeOf(structure)), vehicleType);
    // The file name is built from the frame name, hyphen included: structure 6 gives
    // "octa-quad_merged.parm", and the unknown structure 10 gives just "_merged.parm".
    QCOMPARE(Mrv::sitlMergedParamFileName(structure), frame + QStringLiteral("_merged.parm"));
}

void SITLManagerTest::helperNames()
{
    QCOMPARE(Mrv::sitlDefaultParamsDir(), QStringLiteral("default_params"));
    // The position in the list is the vehicle type. The last entry, type 4, is past the known
    // types and must give an empty name.
    const QStringList binaries{"ArduCopter", "ArduHeli", "ArduRover", "ArduPlane", ""};
    for (int type = 0; type < binaries.size(); ++type) {
        QCOMPARE(Mrv::sitlBinaryName(type), binaries.at(type));
        // Programs of this platform carry no extension.
        QCOMPARE(Mrv::sitlExecutableName(type), binaries.at(type));
    }
    // Only the .elf ending is dropped on installation; a library such as cygwin1.dll keeps its
    // full name.
    QCOMPARE(Mrv::sitlInstalledBuildName(QStringLiteral("ArduPlane.elf")), QStringLiteral("ArduPlane"));
    QCOMPARE(Mrv::sitlInstalledBuildName(QStringLiteral("cygwin1.dll")), QStringLiteral("cygwin1.dll"));

    auto simulator = _make();
    QStringList copter;
    // Name and value are joined so that the comparison also fixes the display order, which differs
    // from the numeric order of the structures.
    for (const Mrv::SITLNameValue &entry : simulator->copterList()) {
        copter << QStringLiteral("%1=%2").arg(entry.name).arg(entry.value);
    }
    QCOMPARE(copter, QStringList({"Quadrotor=2", "Y6=5", "Hexarotor=3", "Octaquad=6", "Octorotor=4", "Helicopter=7"}));
    QCOMPARE(simulator->planeList().size(), 2);
    // QList::value() returns a default entry when the index is out of range, so a list that is too
    // short fails the comparison instead of stopping the program.
    QCOMPARE(simulator->roverList().value(1).value, 9);
    QCOMPARE(simulator->simulatorFolder(), QDir(_save.path()).absolutePath() + QStringLiteral("/SITL/"));
    // init() removed the folder, so its presence here shows that the manager creates it.
    QVERIFY(QFileInfo(_folder).isDir());
}

// Pins the timings and distances, so that changing one is a deliberate step. The position cases
// use the 200 m spacing as a plain number.
void SITLManagerTest::productValues()
{
    QCOMPARE(SITLConnection::tcpStartDelayMs, 2000);
    QCOMPARE(SITLConnection::linkCheckIntervalMs, 3000);
    QCOMPARE(SITLConnection::restartDelayMs, 1000);
    QCOMPARE(SITLConnection::restartChecks, 10);
    QCOMPARE(SITLConnection::processWaitMs, 5000);
    QCOMPARE(Simulator::altQueryTimeoutMs, 3000);
    QCOMPARE(Simulator::instanceSpacingMeters, 200.0);
    QCOMPARE(Mrv::SimulationDownloader::listingTimeoutMs, 30000);
}

// Instances are 10 ports apart, starting at 12770, and repeat after 5276 of them: port =
// ((instance - 1) % 5276) * 10 + 12770. Instance 5276 gives 5275 * 10 + 12770 = 65520, and 5277 is
// back at 12770.
void SITLManagerTest::basePorts_data()
{
    QTest::addColumn<int>("instance");
    QTest::addColumn<int>("port");
    QTest::newRow("first") << 1 << 12770;
    QTest::newRow("second") << 2 << 12780;
    QTest::newRow("last below the top") << 5276 << 65520;
    QTest::newRow("starts over") << 5277 << 12770;
    QTest::newRow("counter end") << 65535 << int(((65535 - 1) % 5276) * 10 + 12770);
    // A 16-bit counter goes from 65535 to 0, and 0 must count as 65536: 65535 % 5276 is 2223,
    // which gives port 35000, the one after 34990 for instance 65535.
    QTest::newRow("counter wrapped") << 0 << int(((65536 - 1) % 5276) * 10 + 12770);
}

void SITLManagerTest::basePorts()
{
    QFETCH(int, instance);
    QFETCH(int, port);
    QCOMPARE(int(SITLConnection::basePortOf(quint16(instance))), port);
    // An instance owns ten ports, from its base to base + 9, and the last must still be a valid
    // port number. The highest base gives 65529; one more step would end at 65539.
    QVERIFY(port + 9 <= 65535);
}

void SITLManagerTest::instancePositions()
{
    const QGeoCoordinate home(-35.363262, 149.165237, 584);
    const QList<QGeoCoordinate> positions = Mrv::sitlInstancePositions(home, 6, 200);
    QCOMPARE(positions.size(), 6);
    QCOMPARE(positions.at(0), home);
    // Rows of 1, 2 and 3, centred on the home's longitude: (south, east) in metres.
    const QList<QPair<double, double>> offsets{{200, -100}, {200, 100}, {400, -200}, {400, 0}, {400, 200}};
    // Position 0 is the home itself and has no offset entry, hence the i - 1 below.
    for (int i = 1; i < positions.size(); ++i) {
        // Taking the home's longitude isolates the southward part of the offset. distanceTo() has
        // no sign, so the latitude comparison below confirms the direction.
        const QGeoCoordinate southOnly(positions.at(i).latitude(), home.longitude());
        QVERIFY2(qAbs(home.distanceTo(southOnly) - offsets.at(i - 1).first) < 1.0, qPrintable(QString::number(i)));
        QVERIFY(positions.at(i).latitude() < home.latitude());
        // The eastward part, measured along the home's latitude and made negative for positions to
        // the west. Position 4 lies on the home's longitude and gives 0.
        const double east = QGeoCoordinate(home.latitude(), positions.at(i).longitude()).distanceTo(home)
                            * (positions.at(i).longitude() < home.longitude() ? -1 : 1);
        QVERIFY2(qAbs(east - offsets.at(i - 1).second) < 1.0, qPrintable(QString::number(east)));
        QCOMPARE(positions.at(i).altitude(), 584.0);
    }
    QVERIFY(Mrv::sitlInstancePositions(home, 0, 200).isEmpty());
}

// The connection under test holds ids 1 to 5. Ids 5 and 6 share the 5, 6 and 7 share nothing, an
// empty range never overlaps, and -3 to 1 reaches the 1 although it begins below it.
void SITLManagerTest::idRangeOverlaps_data()
{
    QTest::addColumn<int>("firstId");
    QTest::addColumn<int>("idCount");
    QTest::addColumn<bool>("overlaps");
    QTest::newRow("inside") << 5 << 2 << true;
    QTest::newRow("beyond") << 6 << 2 << false;
    QTest::newRow("no ids") << 1 << 0 << false;
    QTest::newRow("before") << -3 << 5 << true;
}

void SITLManagerTest::idRangeOverlaps()
{
    QFETCH(int, firstId);
    QFETCH(int, idCount);
    QFETCH(bool, overlaps);
    SITLConnection connection(nullptr, nullptr);
    connection.setStartID(1);
    connection.setCount(5);
    QCOMPARE(connection.idRangeOverlaps(firstId, idCount), overlaps);
}

void SITLManagerTest::invalidCreations_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("startId");
    QTest::newRow("count 0") << 0 << 1;
    QTest::newRow("start id 0") << 1 << 0;
    // The last id would be 250 + 7 - 1 = 256, one above the highest allowed id, 255.
    QTest::newRow("250 with 7") << 7 << 250;
}

// Both ways of creating refuse a bad range silently: no connection, no completion signal and no
// banner. An id collision, in contrast, does show a banner.
void SITLManagerTest::invalidCreations()
{
    QFETCH(int, count);
    QFETCH(int, startId);
    auto simulator = _make();
    QSignalSpy created(simulator.get(), &Simulator::createCompleted);
    QVERIFY(!simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, count, startId, Simulator::NoneVersion, false));
    simulator->addConnectionForceUpdate(QGeoCoordinate(), Simulator::QuadrotorStructure, count, startId, Simulator::MasterVersion, false);
    QCOMPARE(simulator->connections()->count(), 0);
    QCOMPARE(created.size(), 0);
    QVERIFY(!simulator->running());
    QCOMPARE(testApp()->bannerMessages(), QStringList());
}

// Ids 1 to 3 are taken, so a request for two ids from 1 moves to 4 and 5. The new start id is also
// written back to the settings.
void SITLManagerTest::autoFindIdSkipsUsedIds()
{
    writeSaved({savedElement(3, 1)});
    // The check list is empty and no program is written, yet together with the next two steps this
    // is enough for the creation to go ahead with what is on disk.
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("checkList.txt"), QByteArray()));
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("vehicleinfo.py"), "{}"));
    QVERIFY(SITLTest::writeMergedParams(_folder));
    auto simulator = _make();
    QCOMPARE(idRanges(*simulator), (QList<QPair<int, int>>{{1, 3}}));
    simulator->settings()->autoFindId()->setRawValue(true);
    simulator->settings()->id()->setRawValue(1);
    QSignalSpy created(simulator.get(), &Simulator::createCompleted);
    QVERIFY(simulator->addConnection(QGeoCoordinate(), Simulator::HexarotorStructure, 2, 1, Simulator::NoneVersion, false));
    // The signal has already arrived when addConnection() returns, so no waiting is needed.
    QCOMPARE(created.size(), 1);
    QCOMPARE(idRanges(*simulator), (QList<QPair<int, int>>{{1, 3}, {4, 2}}));
    QCOMPARE(simulator->settings()->id()->rawValue().toInt(), 4);
    // The builds on disk were used: no download, and the recorded version is the downloader's.
    QVERIFY(!simulator->downloading());
    QCOMPARE(simulator->connections()->value<SITLConnection *>(1)->version(), Simulator::StableVersion);
}

// Ids 250 to 255 are taken and six are wanted from 250. The search only goes upward and does not
// return to the free ids below 250, so it fails with a banner and leaves the list as it was.
void SITLManagerTest::autoFindIdExhausted()
{
    writeSaved({savedElement(6, 250)});
    auto simulator = _make();
    simulator->settings()->autoFindId()->setRawValue(true);
    QVERIFY(!simulator->addConnection(QGeoCoordinate(), Simulator::RoverStructure, 6, 250, Simulator::NoneVersion, false));
    QCOMPARE(testApp()->bannerMessages(),
             QStringList{"Simulator creation failed: Number of IDs are not enough.Please adjust the start ID or the count."});
    QCOMPARE(simulator->connections()->count(), 1);
}

void SITLManagerTest::collisionShowsBanner()
{
    // A rover cannot take an id of a copter: type and structure play no part.
    writeSaved({savedElement(3, 1)});
    auto simulator = _make();
    QVERIFY(!simulator->addConnection(QGeoCoordinate(), Simulator::RoverStructure, 1, 3, Simulator::NoneVersion, false));
    // Ids 2 and 3 overlap the saved 1 to 3. This call returns nothing to check, so the second
    // banner and the unchanged list are the evidence of its refusal.
    simulator->addConnectionForceUpdate(QGeoCoordinate(), Simulator::RoverStructure, 2, 2, Simulator::MasterVersion, false);
    QCOMPARE(testApp()->bannerMessages(),
             QStringList({"Simulator creation failed: ID already exists", "Simulator creation failed: ID already exists"}));
    QCOMPARE(simulator->connections()->count(), 1);
}

void SITLManagerTest::separateHomes()
{
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("checkList.txt"), QByteArray()));
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("vehicleinfo.py"), "{}"));
    QVERIFY(SITLTest::writeMergedParams(_folder));
    auto simulator = _make();
    // The final true asks for separate simulators: four ids from 10 become four connections with
    // one id each, rather than one connection with four. The invalid coordinate leaves the choice
    // of home to the manager.
    QVERIFY(simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 4, 10, Simulator::NoneVersion, true));
    QCOMPARE(idRanges(*simulator), (QList<QPair<int, int>>{{10, 1}, {11, 1}, {12, 1}, {13, 1}}));
    const QGeoCoordinate home(-35.363262, 149.165237, 584);
    const QList<QGeoCoordinate> expected = Mrv::sitlInstancePositions(home, 4, 200);
    for (int i = 0; i < 4; ++i) {
        const auto *connection = simulator->connections()->value<SITLConnection *>(i);
        QCOMPARE(connection->homePosition(), expected.at(i));
        // The request was already split up, so the single connections do not carry the flag
        // themselves.
        QVERIFY(!connection->seperate());
    }
    // 200 m south and 100 m west, 200 m south and 100 m east, 400 m south and 200 m west.
    QVERIFY(qAbs(home.distanceTo(expected.at(1)) - std::hypot(200.0, 100.0)) < 1);
    QVERIFY(expected.at(1).longitude() < home.longitude() && expected.at(2).longitude() > home.longitude());
    QVERIFY(qAbs(home.distanceTo(expected.at(3)) - std::hypot(400.0, 200.0)) < 1);
}

// Fixes the stored format: two separate simulators become two array entries with start ids 20 and
// 21. A key added, dropped or renamed here affects lists that users already have.
void SITLManagerTest::savedListHasNineKeys()
{
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("checkList.txt"), QByteArray()));
    QVERIFY(SITLTest::writeFile(_folder + QStringLiteral("vehicleinfo.py"), "{}"));
    QVERIFY(SITLTest::writeMergedParams(_folder));
    auto simulator = _make();
    QVERIFY(simulator->addConnection(QGeoCoordinate(), Simulator::VTOLStructure, 2, 20, Simulator::NoneVersion, true));
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    QCOMPARE(settings->beginReadArray(QStringLiteral("Simulator")), 2);
    for (int i = 0; i < 2; ++i) {
        settings->setArrayIndex(i);
        QStringList keys = settings->childKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"count", "createTime", "homeAlt", "homeLat", "homeLng", "start_id", "structure", "vehicle", "version"}));
        QCOMPARE(settings->value("start_id").toInt(), 20 + i);
        QCOMPARE(settings->value("vehicle").toInt(), int(Simulator::PlaneVehicleType));
        QCOMPARE(settings->value("structure").toInt(), int(Simulator::VTOLStructure));
    }
    settings->endArray();
    settings.reset();

    // Removing one rewrites the list.
    simulator->removeConnection(simulator->connections()->value<SITLConnection *>(0));
    // A new settings object reads the rewritten array from its start. The entry with id 21 has
    // moved up to index 0.
    settings.reset(ZvtAppServices::createSettings());
    QCOMPARE(settings->beginReadArray(QStringLiteral("Simulator")), 1);
    settings->setArrayIndex(0);
    QCOMPARE(settings->value("start_id").toInt(), 21);
    settings->endArray();
}

void SITLManagerTest::reloadSkipsBadElements()
{
    QVariantMap noAlt = savedElement(1, 40);
    noAlt.remove(QStringLiteral("homeAlt"));
    QVariantMap noTime = savedElement(2, 50);
    noTime.remove(QStringLiteral("createTime"));
    // Refused are count 0, start id 256, the element without a height, and two ids from 255, which
    // would end at 256. The one without a creation time is kept, with an invalid createdAt().
    writeSaved({savedElement(1, 30), savedElement(0, 10), savedElement(1, 256), noAlt, noTime, savedElement(2, 255)});
    auto simulator = _make();
    QCOMPARE(idRanges(*simulator), (QList<QPair<int, int>>{{30, 1}, {50, 2}}));
    const auto *first = simulator->connections()->value<SITLConnection *>(0);
    QCOMPARE(first->homePosition(), QGeoCoordinate(10, 20, 30));
    QCOMPARE(first->createdAt(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(first->state(), SITLConnection::DisconnectedState);
    QVERIFY(!simulator->connections()->value<SITLConnection *>(1)->createdAt().isValid());
    // Loading does not rewrite the array.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // The four refused elements are still stored, so all six are counted.
    QCOMPARE(settings->beginReadArray(QStringLiteral("Simulator")), 6);
    settings->endArray();
}

void SITLManagerTest::homePositionSettings()
{
    auto simulator = _make();
    QSignalSpy changed(simulator.get(), &Simulator::homePositionChanged);
    simulator->setHomePosition(QGeoCoordinate(30.5, 120.25));
    // Setting the same position again must not emit the signal a second time.
    simulator->setHomePosition(QGeoCoordinate(30.5, 120.25));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(simulator->settings()->lat()->rawValue().toDouble(), 30.5);
    QCOMPARE(simulator->settings()->lng()->rawValue().toDouble(), 120.25);
    // Only both zero falls back to other positions: latitude 30 with longitude 0 stays.
    simulator->settings()->lat()->setRawValue(30.0);
    simulator->settings()->lng()->setRawValue(0.0);
    // Takes the home from the two settings just written. A check that treated either zero as unset
    // would wrongly discard this position on the prime meridian.
    simulator->updateDefaultHomePosition();
    QCOMPARE(simulator->homePosition(), QGeoCoordinate(30.0, 0.0));
}

ZVT_VEHICLE_TEST_MAIN(SITLManagerTest)
#include "SITLManagerTest.moc"
