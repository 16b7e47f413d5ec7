/*
 * Drives the shared ZvtMapEngineManager against a real cache database. Calls go in through the
 * manager, while results are read from its list of sets, its signals and, through separate SQL
 * queries, the database itself. initTestCase() leaves three sets, the default one and two numbered
 * ones; the rename and reload cases count on them, and deletingTheDefaultSetResets() cuts the list
 * to one, which fromQml() expects. Database work finishes later than the call that starts it, so
 * those checks poll with a timeout.
 */
#include "QGeoFileTileCacheZvt.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TileCacheTestSupport.h"
#include "UrlFactory.h"
#include "ZvtAppServices.h"
#include "ZvtCachedTileSet.h"
#include "ZvtMapEngine.h"
#include "ZvtMapEngineManager.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

using namespace TileCacheTest;

// The offline-map manager from C++ and from QML on a real cache: names, renames, errors, estimates, the provider
// lists, its settings group, and the list of sets as deletions and reloads change it. The cases run in order.
class ZvtMapEngineManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uniqueNameAndRenames();
    void taskErrorText();
    void estimates();
    void providerAndTypeLists();
    void settingsGroup();
    void reloadDeletesDroppedSets();
    void deletingTheDefaultSetResets();
    void fromQml();

private:
    // The instance is shared by the whole process, so its sets, error text and estimates carry
    // over from one case to the next.
    ZvtMapEngineManager *_manager() const { return ZvtMapEngineManager::instance(); }

    // Path of the cache database, set in initTestCase() and used for queries that go around the
    // manager.
    QString _db;
};

void ZvtMapEngineManagerTest::initTestCase()
{
    SettingsManager::instance()->init();
    QGeoFileTileCacheZvt cache({});
    _db = QGeoFileTileCacheZvt::databasePath();
    QVERIFY(ZvtMapEngine::instance()->openCache(_db));
    // Only the default set exists at this point. The two rows are inserted behind the manager's
    // back, so the list has to be loaded again before it shows three.
    QVERIFY(loadTileSets(1));
    QCOMPARE(sqlite(_db, QStringLiteral("INSERT INTO TileSets(name, typeStr, type, defaultSet) VALUES"
                                        " ('Tile Set 001', 'Bing Road', 1, 0), ('Tile Set 002', 'Bing Road', 1, 0)")),
             QString());
    QVERIFY(loadTileSets(3));
    QCOMPARE(_manager()->tileSets()->value<ZvtCachedTileSet *>(0)->mapTypeStr(), QStringLiteral("Various"));
}

void ZvtMapEngineManagerTest::uniqueNameAndRenames()
{
    // 001 and 002 are taken, so the first free number is 003.
    QCOMPARE(_manager()->getUniqueName(), QStringLiteral("Tile Set 003"));
    QVERIFY(_manager()->findName(QStringLiteral("Tile Set 001")));
    // Names are compared with case: the lower-case spelling does not count as taken.
    QVERIFY(!_manager()->findName(QStringLiteral("tile set 001")));

    ZvtCachedTileSet *first = listedSet(QStringLiteral("Tile Set 001"));
    ZvtCachedTileSet *second = listedSet(QStringLiteral("Tile Set 002"));
    QSignalSpy renamed(first, &ZvtCachedTileSet::nameChanged);
    _manager()->renameTileSet(first, QStringLiteral("Tile Set 002"));
    // The wanted name belongs to the second set, so a counter is appended, starting at 1.
    QCOMPARE(first->name(), QStringLiteral("Tile Set 002 (1)"));
    QCOMPARE(renamed.count(), 1);
    // Its own name counts as taken too.
    _manager()->renameTileSet(second, QStringLiteral("Tile Set 002"));
    // "Tile Set 002" is taken by the set itself and "(1)" by the first set, so the counter goes on
    // to 2.
    QCOMPARE(second->name(), QStringLiteral("Tile Set 002 (2)"));
    // The records have their new names at once, but the rows follow later, so the query is
    // repeated until both appear.
    QTRY_COMPARE_WITH_TIMEOUT(sqliteRows(_db, QStringLiteral("SELECT name FROM TileSets WHERE defaultSet = 0 ORDER BY name")),
                              QStringList({QStringLiteral("Tile Set 002 (1)"), QStringLiteral("Tile Set 002 (2)")}),
                              ZvtTest::scaledMs(30000));
    // Both plain names are free after the renames, because a name with a counter does not block
    // its number, so numbering starts again at 001.
    QCOMPARE(_manager()->getUniqueName(), QStringLiteral("Tile Set 001"));
}

void ZvtMapEngineManagerTest::taskErrorText()
{
    QSignalSpy changed(_manager(), &ZvtMapEngineManager::errorMessageChanged);
    _manager()->taskError(ZvtMapTask::taskReset, QStringLiteral("disk full"));
    _manager()->taskError(ZvtMapTask::taskReset, QStringLiteral("disk full"));
    // The second report has the same text as the first and must not signal again.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_manager()->errorMessage(), QStringLiteral("Error in task: Reset Tile Sets\nError description:\ndisk full"));
    _manager()->taskError(ZvtMapTask::taskImport, QStringLiteral("x"));
    // An import has no label of its own in the message and falls back to the general "Database
    // Error".
    QCOMPARE(_manager()->errorMessage(), QStringLiteral("Error in task: Database Error\nError description:\nx"));
    QCOMPARE(changed.count(), 2);
}

void ZvtMapEngineManagerTest::estimates()
{
    // The first corner is the north-west one and the second the south-east one, so lat0 is larger
    // than lat1.
    const double lon0 = 8.0, lat0 = 47.5, lon1 = 8.5, lat1 = 47.0;
    const QString type = QStringLiteral("Bing Road");
    quint64 count = 0;
    quint64 size = 0;
    // Both zoom limits are included: levels 10, 11 and 12 are added up.
    for (int z = 10; z <= 12; z++) {
        const ZvtTileSet set = UrlFactory::getTileCount(z, lon0, lat0, lon1, lat1, type);
        count += set.tileCount;
        size += set.tileSize;
    }
    // Elevation is counted once, at level 1, whatever zoom range is chosen for the map.
    const ZvtTileSet elevation = UrlFactory::getTileCount(1, lon0, lat0, lon1, lat1, u"Copernicus");
    QVERIFY(elevation.tileCount > 0);

    QSignalSpy counts(_manager(), &ZvtMapEngineManager::tileCountChanged);
    _manager()->setFetchElevation(true);
    _manager()->updateForCurrentView(lon0, lat0, lon1, lat1, 10, 12, type);
    // One signal for the whole update, not one per zoom level, and none from setFetchElevation().
    QCOMPARE(counts.count(), 1);
    QCOMPARE(_manager()->tileCount(), count + elevation.tileCount);
    QCOMPARE(_manager()->tileSize(), size + elevation.tileSize);
    QCOMPARE(_manager()->tileCountStr(), ZvtAppServices::instance()->numberToString(count + elevation.tileCount));
    _manager()->setFetchElevation(false);
    _manager()->updateForCurrentView(lon0, lat0, lon1, lat1, 10, 12, type);
    QCOMPARE(_manager()->tileCount(), count);
    QCOMPARE(_manager()->tileSizeStr(), ZvtAppServices::instance()->byteSizeToString(size));
}

void ZvtMapEngineManagerTest::providerAndTypeLists()
{
    const QStringList all = ZvtMapEngineManager::mapList();
    QCOMPARE(all.size(), 46);
    const QStringList elevation = ZvtMapEngineManager::elevationProviderList();
    QVERIFY(!elevation.isEmpty());
    const QStringList providers = ZvtMapEngineManager::mapProviderList();
    // A set drops duplicates, so equal sizes mean each provider is listed once.
    QCOMPARE(QSet<QString>(providers.begin(), providers.end()).size(), providers.size());
    QVERIFY(providers.contains(QStringLiteral("Bing")));
    QVERIFY(providers.contains(QStringLiteral("CustomURL")));
    QStringList bing;
    for (const QString &type : all) {
        if (type.startsWith(QLatin1String("Bing "))) {
            // Cuts off the five characters of "Bing ", leaving the bare type name.
            bing << type.mid(5);
        }
    }
    QCOMPARE(bing.size(), 3);
    QCOMPARE(ZvtMapEngineManager::mapTypeList(QStringLiteral("Bing")), bing);

    // Each map type is one provider followed by one of its types, and nothing else is made.
    QStringList rebuilt;
    for (const QString &provider : providers) {
        QVERIFY(!elevation.contains(provider));
        // The argument works as a pattern: the caret ties it to the start and the space ends the
        // provider's name, so a provider whose name merely begins or contains another's does not
        // add its types.
        for (const QString &type : ZvtMapEngineManager::mapTypeList(QLatin1Char('^') + provider + QLatin1Char(' '))) {
            rebuilt << provider + QLatin1Char(' ') + type;
        }
    }
    QStringList maps = all;
    for (const QString &type : elevation) {
        maps.removeAll(type);
    }
    // Lists compare in order, so this also requires the types of one provider to stand together
    // and the providers to follow the order of the map list.
    QCOMPARE(rebuilt, maps);
}

void ZvtMapEngineManagerTest::settingsGroup()
{
    QCOMPARE(ZvtMapEngineManager::loadSetting(QStringLiteral("lastMapType"), QStringLiteral("Bing Hybrid")), QStringLiteral("Bing Hybrid"));
    ZvtMapEngineManager::saveSetting(QStringLiteral("lastMapType"), QStringLiteral("Esri World Street"));
    // Once a value is stored, the default passed in is ignored.
    QCOMPARE(ZvtMapEngineManager::loadSetting(QStringLiteral("lastMapType"), QString()), QStringLiteral("Esri World Street"));
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    // Read through a separate QSettings on the same file, which shows the group name the manager
    // puts before the key.
    QCOMPARE(file.value(QStringLiteral("ZvtOfflineMap/lastMapType")).toString(), QStringLiteral("Esri World Street"));
}

void ZvtMapEngineManagerTest::reloadDeletesDroppedSets()
{
    // QPointers turn null when their object is deleted, so the old records can be checked after
    // the reload without touching freed memory.
    QList<QPointer<QObject>> before;
    for (QObject *object : _manager()->tileSets()->objectList()) {
        before << object;
    }
    QSignalSpy listChanged(_manager(), &ZvtMapEngineManager::tileSetsChanged);
    QVERIFY(loadTileSets(3));
    QVERIFY(listChanged.count() >= 4); // emptied, then one per set
    // Runs the event loop for a moment, so deletions left to it are done before the pointers are
    // checked.
    QTest::qWait(50);
    for (const QPointer<QObject> &object : before) {
        QVERIFY(object.isNull());
    }
}

void ZvtMapEngineManagerTest::deletingTheDefaultSetResets()
{
    // These are plain pointers, usable only until the reset replaces the list. The flags below are
    // therefore read before the event loop runs again.
    const QList<QObject *> listed = _manager()->tileSets()->objectList();
    auto *defaultSet = qobject_cast<ZvtCachedTileSet *>(listed.first());
    QVERIFY(defaultSet->defaultSet());
    _manager()->deleteTileSet(defaultSet);
    for (QObject *object : listed) {
        // Deleting the default set means resetting the whole cache, so every listed set is marked,
        // not just the one passed in.
        QVERIFY(qobject_cast<ZvtCachedTileSet *>(object)->deleting());
    }
    QTRY_COMPARE_WITH_TIMEOUT(_manager()->tileSets()->count(), 1, ZvtTest::scaledMs(30000));
    QCOMPARE(sqliteRows(_db, QStringLiteral("SELECT name FROM TileSets")), QStringList({QStringLiteral("Default Tile Set")}));
    // The default set exists again after the reset, and its record must not carry the deleting
    // mark.
    QVERIFY(!_manager()->tileSets()->value<ZvtCachedTileSet *>(0)->deleting());
}

void ZvtMapEngineManagerTest::fromQml()
{
    QQmlEngine engine;
    // Set before the component is created, because the property bindings look the name up as soon
    // as they are evaluated. The QML import supplies the type for its enum values; the object
    // itself comes from here.
    engine.rootContext()->setContextProperty(QStringLiteral("mapEngineManager"), _manager());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Zavolta.ZvtMapEngineManager 1.0
        QtObject {
            property string unique: mapEngineManager.getUniqueName()
            property int listed: mapEngineManager.tileSets.count
            property string first: mapEngineManager.tileSets.get(0).name
            property bool idle: mapEngineManager.importAction === ZvtMapEngineManager.ActionNone
            property int providers: mapEngineManager.mapProviderList.length
            property var types: mapEngineManager.mapTypeList("Bing")
            function estimate() {
                mapEngineManager.fetchElevation = false
                mapEngineManager.updateForCurrentView(8.0, 47.5, 8.5, 47.0, 10, 10, "Bing Road")
                return mapEngineManager.tileCount
            }
            function exportNothing() { return mapEngineManager.exportSets("") }
            function remember(value) {
                mapEngineManager.saveSetting("lastMapType", value)
                return mapEngineManager.loadSetting("lastMapType", "")
            }
        }
    )", QUrl());
    QScopedPointer<QObject> object(component.create());
    // create() returns null when the QML does not load, and the component's error text then
    // explains the failure.
    QVERIFY2(object, qPrintable(component.errorString()));
    // Only the default set is left from the case before, so numbering begins at 001.
    QCOMPARE(object->property("unique").toString(), QStringLiteral("Tile Set 001"));
    QCOMPARE(object->property("listed").toInt(), 1);
    QCOMPARE(object->property("first").toString(), QStringLiteral("Default Tile Set"));
    QVERIFY(object->property("idle").toBool());
    QCOMPARE(object->property("providers").toInt(), ZvtMapEngineManager::mapProviderList().size());
    QCOMPARE(object->property("types").toStringList(), ZvtMapEngineManager::mapTypeList(QStringLiteral("Bing")));

    QVariant result;
    // Functions written in QML take and return QVariant, so the result has to be received as one
    // and converted afterwards.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "estimate", Q_RETURN_ARG(QVariant, result)));
    // Elevation is switched off and both zoom limits are 10, so the estimate equals the count for
    // that single level.
    QCOMPARE(result.toULongLong(), UrlFactory::getTileCount(10, 8.0, 47.5, 8.5, 47.0, u"Bing Road").tileCount);
    QVERIFY(QMetaObject::invokeMethod(object.get(), "exportNothing", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toBool(), false);
    QVERIFY(QMetaObject::invokeMethod(object.get(), "remember", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("Google Street Map"))));
    // Replaces the value stored by settingsGroup(), so a stale read would show up as the older map
    // type.
    QCOMPARE(result.toString(), QStringLiteral("Google Street Map"));
}

int main(int argc, char *argv[])
{
    // Has to precede everything else here, since initTestCase() creates settings and a cache
    // database on disk.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    ZvtMapEngineManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtMapEngineManagerTest.moc"
