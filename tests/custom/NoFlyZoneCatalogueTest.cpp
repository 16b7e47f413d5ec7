// The no-fly-zone catalogue: the folder-name convention, the built-in zones, the user's zone trees written by
// ogr2ogr in a temporary save folder (broken, empty, line and limit-height files among them), reloading, the
// missing folder and the nearby-zone list.
#include "AppSettings.h"
#include "Fact.h"
#include "NoFlyZoneData.h"
#include "NoFlyZoneManager.h"
#include "NoFlyZoneSettings.h"
#include "NoFlyZoneTestFiles.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using NoFlyZoneTestFiles::offset;
using NoFlyZoneTestFiles::offsets;

namespace {

const QGeoCoordinate kOrigin(30.2, 104.4);
// Four corners in metres from an origin, without the first one repeated; userTrees() expects a
// path of just these four vertices back from the file.
const QList<QPointF> kSquare{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};

QStringList zoneNames(QmlObjectListModel *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        names.append(list->value<NoFlyZoneData *>(i)->zoneName());
    }
    return names;
}

// Gives the first zone of that name, or null if there is none; several checks use the null to show
// that a file was not loaded. The pointer belongs to the list, so look the zone up again after a
// reload instead of keeping it.
NoFlyZoneData *zoneNamed(QmlObjectListModel *list, const QString &name)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->value<NoFlyZoneData *>(i)->zoneName() == name) {
            return list->value<NoFlyZoneData *>(i);
        }
    }
    return nullptr;
}

} // namespace

// All slots work on the one manager made in initTestCase(). Between them init() restores the save
// path and the switch and deletes the data folder, but it does not clear the zone lists, so a slot
// that counts zones has to load them first.
class NoFlyZoneCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void folderNames_data();
    void folderNames();
    void builtInZones();
    void userTrees();
    void reloadNeverDuplicates();
    void missingFolderKeepsBuiltIns();
    void noFlySwitch();
    void zoneWithFewVertices();
    void nearbyZones();

private:
    void _setSavePath(const QString &path);
    QString _noFlyDir() const { return _save.path() + QStringLiteral("/data/NoFlyZone"); }
    QString _flyDir() const { return _save.path() + QStringLiteral("/data/FlyZone"); }

    QTemporaryDir _save;
    NoFlyZoneManager *_manager = nullptr;
    // The number of zones loaded with an empty save folder. The slots with user files count from
    // it, so they need no change when a built-in zone is added; builtInZones() does.
    int _builtIn = 0;
};

void NoFlyZoneCatalogueTest::_setSavePath(const QString &path)
{
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(path);
}

void NoFlyZoneCatalogueTest::initTestCase()
{
    QVERIFY(_save.isValid());
    // Set before the manager exists, so that nothing it reads while being built or initialised
    // comes from the real save folder.
    _setSavePath(_save.path());
    _manager = new NoFlyZoneManager(this);
    // Code that reaches the manager through instance() then works on the same lists as this test.
    QCOMPARE(NoFlyZoneManager::instance(), _manager);
    _manager->noFlyZoneSettings()->setEnabledForNoFly(true);
    _manager->_onApplicationInit();
    // The save folder holds no zone files yet, so this counts the built-in zones alone.
    _builtIn = _manager->noFlyZoneList()->count();
}

void NoFlyZoneCatalogueTest::init()
{
    // QtTest runs init() before every slot and every data row. The path has to be restored before
    // anything else, because missingFolderKeepsBuiltIns() leaves another one behind.
    _setSavePath(_save.path());
    // If a slot stopped with the switch off, turning it on here loads the files that slot left,
    // before they are deleted below. The lists can therefore still hold zones without a file until
    // the next load.
    _manager->noFlyZoneSettings()->setEnabledForNoFly(true);
    QDir(_save.path() + QStringLiteral("/data")).removeRecursively();
}

void NoFlyZoneCatalogueTest::folderNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("noFlyTree");
    // The codes as the other slots show them: 0 is "Other", 1 "No-Fly zone" and 2 "Limit Height".
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("subType");
    QTest::addColumn<int>("height");

    // The type and the sub-type come from different folders here: 1 from the outer "noflyzone"
    // folder, the airport label from the inner one, which alone would not make it a no-fly zone.
    QTest::newRow("built-in airport") << QStringLiteral("/kml/NoFlyZone/noflyzone_ff0000_0/机场_ff0000_0/深圳_宝安_机场.kml")
                                      << true << 1 << "#ff0000" << QStringLiteral("机场") << 0;
    QTest::newRow("user folder") << "/save/data/NoFlyZone/noflyzone_00ff00_50/x.kml" << true << 1 << "#00ff00" << "noflyzone" << 50;
    // With no folder between the tree root and the file, the defaults apply: type 0, yellow,
    // "other" and a height of 500.
    QTest::newRow("tree root") << "/save/data/NoFlyZone/x.kml" << true << 0 << "#ffff00" << "other" << 500;
    // The flag is true even outside any known tree; among these rows only the paths below
    // data/FlyZone clear it.
    QTest::newRow("no tree") << "/save/zones/noflyzone_00ff00_50/x.kml" << true << 0 << "#ffff00" << "other" << 500;
    // A name without underscores replaces the sub-type only; colour and height keep their
    // defaults.
    QTest::newRow("other folder") << "/save/data/NoFlyZone/parks/x.kml" << true << 0 << "#ffff00" << "parks" << 500;
    // The name splits into "a", an empty part and "b". The empty colour leaves a bare "#", and "b"
    // is not a number, so the height is 0 and not the default of 500.
    QTest::newRow("empty middle part") << "/save/data/NoFlyZone/a__b/x.kml" << true << 0 << "#" << "a" << 0;
    // The colour is taken although the height is missing, and the missing height counts as 0.
    QTest::newRow("two parts") << "/save/data/NoFlyZone/noflyzone_123456/x.kml" << true << 1 << "#123456" << "noflyzone" << 0;
    // Four parts are not read as colour and height: the expected "#ff0000" and 0 are found nowhere
    // in the name, while type and sub-type still follow from its first part.
    QTest::newRow("four parts") << "/save/data/NoFlyZone/noflyzone_1_2_3/x.kml" << true << 1 << "#ff0000" << "noflyzone" << 0;
    // The inner folder sets colour, sub-type and height, but not the type: "city" alone would give
    // 0, as "parks" does above, so the 1 still comes from the outer folder.
    QTest::newRow("innermost wins") << "/save/data/NoFlyZone/noflyzone_ff0000_0/city_0000ff_30/x.kml" << true << 1 << "#0000ff"
                                    << "city" << 30;
    QTest::newRow("backslashes") << "C:\\save\\data\\NoFlyZone\\noflyzone_00ff00_50\\x.kml" << true << 1 << "#00ff00"
                                 << "noflyzone" << 50;
    // "Data" is not recognised as part of the root, so the folder below it is not read either and
    // all the defaults remain.
    QTest::newRow("root names are case-sensitive") << "/save/Data/NoFlyZone/noflyzone_00ff00_50/x.kml" << true << 0 << "#ffff00"
                                                   << "other" << 500;
    QTest::newRow("fly tree") << "/save/data/FlyZone/flyzone_0000ff_0/area.kml" << false << 0 << "#0000ff" << "flyzone" << 0;
    QTest::newRow("fly tree root") << "/save/data/FlyZone/area.kml" << false << 0 << "#ffff00" << "other" << 500;
}

void NoFlyZoneCatalogueTest::folderNames()
{
    QFETCH(QString, path);
    QFETCH(bool, noFlyTree);
    QFETCH(int, type);
    QFETCH(QString, color);
    QFETCH(QString, subType);
    QFETCH(int, height);
    const NoFlyZoneManager::ZoneInfo info = NoFlyZoneManager::zoneInfoFromPath(path);
    QCOMPARE(info.noFlyTree, noFlyTree);
    QCOMPARE(info.type, type);
    QCOMPARE(info.color, color);
    QCOMPARE(info.subTypeName, subType);
    QCOMPARE(info.maxHeightCanFly, height);
    // The name ends at the first dot of the file name, not at the last, so "x.y.kml" gives "x".
    // The dot in the folder "b.c" has no effect.
    QCOMPARE(NoFlyZoneManager::zoneNameFromPath(QStringLiteral("/a/b.c/x.y.kml")), QStringLiteral("x"));
}

void NoFlyZoneCatalogueTest::builtInZones()
{
    _manager->loadNoFlyZoneData();
    QmlObjectListModel *zones = _manager->noFlyZoneList();
    QCOMPARE(zones->count(), 5);
    NoFlyZoneData *airport = zoneNamed(zones, QStringLiteral("深圳_宝安_机场"));
    QVERIFY(airport);
    QCOMPARE(airport->type(), 1);
    QCOMPARE(airport->typeName(), QStringLiteral("No-Fly zone"));
    QCOMPARE(airport->subTypeName(), QStringLiteral("机场"));
    QCOMPARE(airport->color(), QStringLiteral("#ff0000"));
    QCOMPARE(airport->maxHeightCanFly(), 0);
    QVERIFY(!airport->licenseZone());
    QVERIFY(airport->path().size() >= 3);
    // QGeoCoordinate takes the latitude first, KML the longitude. A loader that mixed them up
    // would put the airport elsewhere and fail here.
    QVERIFY(airport->contains(QGeoCoordinate(22.64, 113.81)));
    // The limit-height copy of the same airport is never loaded.
    QCOMPARE(zoneNames(zones).count(QStringLiteral("深圳_宝安_机场")), 1);
    // Its innermost folder is a "noflyzone" one, so the sub-type is that folder's first part and
    // not a label such as the airport's.
    QCOMPARE(zoneNamed(zones, QStringLiteral("北京_中心城区"))->subTypeName(), QStringLiteral("noflyzone"));
    // The user's default folder is made on the way.
    QVERIFY(QFileInfo(_noFlyDir() + QStringLiteral("/noflyzone_ff0000")).isDir());
}

void NoFlyZoneCatalogueTest::userTrees()
{
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/noflyzone_00ff00_50/x.kml", offsets(kOrigin, kSquare)));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/root.kml", offsets(kOrigin, kSquare)));
    // Written as a line instead of a polygon, this outline is still expected to load as a zone.
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/noflyzone_00ff00_50/route.kml", offsets(kOrigin, kSquare), true));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/limitheightzone_bfbfbf_120/high.kml", offsets(kOrigin, kSquare)));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_flyDir() + "/flyzone_0000ff_0/area.kml", offsets(kOrigin, kSquare)));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/noflyzone_00ff00_50/UPPER.KML", offsets(kOrigin, kSquare)));
    // Broken and empty documents and a file of another kind are skipped; the others load.
    const auto writeText = [](const QString &file, const QByteArray &text) {
        QFile out(file);
        // Comparing the sizes, where a test for more than 0 bytes would fail, lets a file without
        // content count as written. The folder must exist already; the writeKml() calls above have
        // made it.
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    };
    QVERIFY(writeText(_noFlyDir() + "/noflyzone_00ff00_50/broken.kml", "<kml><Document><Placemark><Polygon>"));
    QVERIFY(writeText(_noFlyDir() + "/noflyzone_00ff00_50/empty.kml",
                      "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>"));
    QVERIFY(writeText(_noFlyDir() + "/noflyzone_00ff00_50/nothing.kml", ""));
    QVERIFY(writeText(_noFlyDir() + "/noflyzone_00ff00_50/notes.txt", "not a zone"));

    ZvtTest::MessageLog log;
    _manager->loadNoFlyZoneData();
    _manager->loadFlyZoneData();
    QmlObjectListModel *zones = _manager->noFlyZoneList();
    // The three are "x", "root" and "route". The limit-height file, the upper-case ending, the
    // broken and empty documents and the text file add nothing.
    QCOMPARE(zones->count(), _builtIn + 3);
    NoFlyZoneData *x = zoneNamed(zones, QStringLiteral("x"));
    QVERIFY(x);
    QCOMPARE(x->type(), 1);
    QCOMPARE(x->color(), QStringLiteral("#00ff00"));
    QCOMPARE(x->maxHeightCanFly(), 50);
    QCOMPARE(x->subTypeName(), QStringLiteral("noflyzone"));
    QCOMPARE(x->path().size(), 4);
    NoFlyZoneData *root = zoneNamed(zones, QStringLiteral("root"));
    QVERIFY(root);
    QCOMPARE(root->type(), 0);
    QCOMPARE(root->typeName(), QStringLiteral("Other"));
    QCOMPARE(root->color(), QStringLiteral("#ffff00"));
    QCOMPARE(root->maxHeightCanFly(), 500);
    QVERIFY(zoneNamed(zones, QStringLiteral("route")));
    // Collected, but the shape reader takes only the ".kml" ending.
    QVERIFY(!zoneNamed(zones, QStringLiteral("UPPER")));
    QVERIFY(!zoneNamed(zones, QStringLiteral("high")));
    QVERIFY(!zoneNamed(zones, QStringLiteral("broken")));
    // Both user folders exist here, so neither loader may complain; missingFolderKeepsBuiltIns()
    // checks the opposite case.
    QVERIFY(ZvtTest::matching(log.warnings(), QStringLiteral("data dir not exist")).isEmpty());

    QCOMPARE(_manager->flyZoneList()->count(), 1);
    NoFlyZoneData *area = _manager->flyZoneList()->value<NoFlyZoneData *>(0);
    QCOMPARE(area->zoneName(), QStringLiteral("area"));
    // What makes it an authorised area is the loader, not the folder: the type stays 0, while
    // colour and sub-type are read from the folder name as in the other tree.
    QVERIFY(area->licenseZone());
    QCOMPARE(area->type(), 0);
    QCOMPARE(area->color(), QStringLiteral("#0000ff"));
    QCOMPARE(area->subTypeName(), QStringLiteral("flyzone"));
}

void NoFlyZoneCatalogueTest::reloadNeverDuplicates()
{
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/noflyzone_00ff00_50/x.kml", offsets(kOrigin, kSquare)));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_flyDir() + "/area.kml", offsets(kOrigin, kSquare)));
    // A loader that appended without clearing first would end with three copies of each zone.
    for (int i = 0; i < 3; ++i) {
        _manager->loadNoFlyZoneData();
        _manager->loadFlyZoneData();
    }
    QCOMPARE(_manager->noFlyZoneList()->count(), _builtIn + 1);
    QCOMPARE(zoneNames(_manager->noFlyZoneList()).count(QStringLiteral("x")), 1);
    QCOMPARE(_manager->flyZoneList()->count(), 1);
    // The nearby list is checked on its own, as it is a second container of the same zones and
    // could keep entries of an earlier load.
    QCOMPARE(_manager->nearbyNoFlyZones().count(zoneNamed(_manager->noFlyZoneList(), QStringLiteral("x"))), 1);
}

void NoFlyZoneCatalogueTest::missingFolderKeepsBuiltIns()
{
    // A save "folder" that is a file: nothing can be made below it.
    const QString file = _save.path() + QStringLiteral("/file");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    _setSavePath(file);
    ZvtTest::MessageLog log;
    _manager->loadNoFlyZoneData();
    _manager->loadFlyZoneData();
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("NoFlyZone data dir not exist")).size(), 1);
    // The shorter text is also contained in the longer one, so the two hits are one warning from
    // each loader.
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("FlyZone data dir not exist")).size(), 2);
    QCOMPARE(_manager->noFlyZoneList()->count(), _builtIn);
    QCOMPARE(_manager->flyZoneList()->count(), 0);
    // The loaders try to make the missing folder; the file standing in its place must survive
    // that.
    QVERIFY(QFileInfo(file).isFile());

    _setSavePath(QString());
    _manager->loadNoFlyZoneData();
    QCOMPARE(_manager->noFlyZoneList()->count(), _builtIn);
}

void NoFlyZoneCatalogueTest::noFlySwitch()
{
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/noflyzone_00ff00_50/x.kml", offsets(kOrigin, kSquare)));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/parks/park.kml", offsets(kOrigin, kSquare)));
    QVERIFY(NoFlyZoneTestFiles::writeKml(_flyDir() + "/area.kml", offsets(kOrigin, kSquare)));
    _manager->loadNoFlyZoneData();
    _manager->loadFlyZoneData();
    // Without this check the empty list after switching off would prove nothing.
    QVERIFY(!_manager->nearbyNoFlyZones().isEmpty());
    // Off empties the no-fly trees and the nearby list; the authorised areas stay.
    _manager->noFlyZoneSettings()->setEnabledForNoFly(false);
    QCOMPARE(_manager->noFlyZoneList()->count(), 0);
    QVERIFY(_manager->nearbyNoFlyZones().isEmpty());
    QCOMPARE(_manager->flyZoneList()->count(), 1);
    // Loading while off skips the files below a "noflyzone" folder.
    _manager->loadNoFlyZoneData();
    // "park" loads because its folder is not a "noflyzone" one. The built-in zones are left out as
    // well, since they lie below such folders.
    QCOMPARE(zoneNames(_manager->noFlyZoneList()), QStringList{QStringLiteral("park")});
    _manager->noFlyZoneSettings()->setEnabledForNoFly(true);
    // No load is called here: switching on reloads by itself and brings back the built-in zones,
    // "x" and "park".
    QCOMPARE(_manager->noFlyZoneList()->count(), _builtIn + 2);
}

void NoFlyZoneCatalogueTest::zoneWithFewVertices()
{
    // Two vertices enclose no area. The outline is refused, the path stays empty and the geometric
    // questions are answered with false.
    NoFlyZoneData zone(offsets(kOrigin, {{0, 0}, {100, 0}}), 1);
    QVERIFY(zone.path().isEmpty());
    QVERIFY(!zone.contains(offset(kOrigin, 50, 0)));
    QVERIFY(!zone.intersects(QLineF(-10, -10, 10, 10)));
    QSignalSpy pathChanged(&zone, &NoFlyZoneData::pathChanged);
    zone.setCoordinates(offsets(kOrigin, {{0, 0}, {100, 0}}));
    // A refused outline changes nothing, so no signal may be sent; the valid square after it sends
    // the only one.
    QCOMPARE(pathChanged.count(), 0);
    zone.setCoordinates(offsets(kOrigin, kSquare));
    QCOMPARE(pathChanged.count(), 1);
    QVERIFY(zone.contains(offset(kOrigin, 500, 500)));
    // The centre is the mean of the vertices' offsets from the first one.
    QVERIFY(zone.center().distanceTo(offset(kOrigin, 500, 500)) < 0.5);
    QSignalSpy typeName(&zone, &NoFlyZoneData::typeNameChanged);
    zone.setType(2);
    QCOMPARE(zone.typeName(), QStringLiteral("Limit Height"));
    zone.setType(2);
    // Two calls but one signal: setting the type it already has is no change.
    QCOMPARE(typeName.count(), 1);
}

void NoFlyZoneCatalogueTest::nearbyZones()
{
    // A user zone near Chengdu, far from the built-in zones of Beijing, Shanghai, Shenzhen and Guangzhou.
    QVERIFY(NoFlyZoneTestFiles::writeKml(_noFlyDir() + "/noflyzone_00ff00_50/x.kml", offsets(kOrigin, kSquare)));
    _manager->loadNoFlyZoneData();
    // The zone "x" is 119 to 120 km away from this position and is still expected in the list, so
    // the nearby radius must not shrink below that distance.
    _manager->setFlightMapPosition(offset(kOrigin, 120000, 0));
    // The refresh comes later from the event loop, so the list is read only after the distant
    // Beijing zone has left it.
    QTRY_VERIFY(!_manager->nearbyNoFlyZones().contains(zoneNamed(_manager->noFlyZoneList(), QStringLiteral("北京_中心城区"))));
    QStringList near;
    for (NoFlyZoneData *zone : _manager->nearbyNoFlyZones()) {
        near.append(zone->zoneName());
    }
    // Sorted because the order of the nearby list is not part of what is tested; "x" sorts before
    // the Chinese name.
    near.sort();
    QCOMPARE(near, (QStringList{QStringLiteral("x"), QStringLiteral("成都_双流_机场")}));
    // A stream of map centres refreshes the list once the map stands still.
    _manager->setFlightMapPosition(QGeoCoordinate(39.9, 116.4));
    // No event loop runs between the two calls, so only the second position, at Shenzhen, may
    // count. Had the first one been used, the Beijing zone would be in the list.
    _manager->setFlightMapPosition(QGeoCoordinate(22.6, 113.8));
    QTRY_VERIFY(_manager->nearbyNoFlyZones().contains(zoneNamed(_manager->noFlyZoneList(), QStringLiteral("深圳_宝安_机场"))));
    QVERIFY(!_manager->nearbyNoFlyZones().contains(zoneNamed(_manager->noFlyZoneList(), QStringLiteral("北京_中心城区"))));
    QVERIFY(!_manager->nearbyNoFlyZones().contains(zoneNamed(_manager->noFlyZoneList(), QStringLiteral("x"))));
}

ZVT_VEHICLE_TEST_MAIN(NoFlyZoneCatalogueTest)

#include "NoFlyZoneCatalogueTest.moc"
