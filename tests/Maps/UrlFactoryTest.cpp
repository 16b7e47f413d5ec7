/*
 * Pins down what UrlFactory gives for its 46 map providers: their fixed order and properties, the
 * look-ups by type and by map id, and the text keys under which tiles are stored. Functions ending
 * in _data fill the rows, and the function of the same name runs once for each row. Warnings are
 * part of what is tested: an expected one is announced before the call, and where silence is
 * required any warning fails the case. The hash cases work in both directions, from a type to its
 * tile hash and from the hash back to the type.
 */
#include "AMapProvider.h"
#include "BingMapProvider.h"
#include "CopernicusElevationProvider.h"
#include "CustomURLMapProvider.h"
#include "CyberJapanMapProvider.h"
#include "EniroMapProvider.h"
#include "EsriMapProvider.h"
#include "GoogleMapProvider.h"
#include "LINZBasemapMapProvider.h"
#include "MapQuestMapProvider.h"
#include "MapboxMapProvider.h"
#include "OpenStreetMapProvider.h"
#include "StatkartMapProvider.h"
#include "SvalbardMapProvider.h"
#include "TencentMapProvider.h"
#include "TianDiTuProvider.h"
#include "UrlFactory.h"
#include "VWorldMapProvider.h"
#include "ZvtTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <typeinfo>

// The provider registry: the catalogue in its stored order, the look-ups and the tile hashes.
class UrlFactoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogue_data();
    void catalogue();
    void listIsCompleteAndOrdered();
    void lookupByType_data();
    void lookupByType();
    void lookupByMapId_data();
    void lookupByMapId();
    void lookupMinusOneIsSilent();
    void typeAndIdConversions();
    void tileHashFormat_data();
    void tileHashFormat();
    void tileHashOfType();
    void tileHashIsStable();
    void tileHashSameInOtherProcesses();
    void negativeKeyRoundTrips();
    void typeFromTileHashFindsEveryProvider();
    void longNegativeKeyIsFoundAgain();
    void typeFromTileHashUnknown_data();
    void typeFromTileHashUnknown();
    void rectifiedTileHash_data();
    void rectifiedTileHash();
    void rectifiedTileHashUnknownId();
    void averageSizeForType_data();
    void averageSizeForType();
    void isElevation_data();
    void isElevation();
    void providerTypes();
    void unknownTypeTileMaths();
};

void UrlFactoryTest::catalogue_data()
{
    QTest::addColumn<int>("mapId");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("averageSize");
    QTest::addColumn<QString>("imageFormat");
    QTest::addColumn<int>("primaryGcj02");
    QTest::addColumn<int>("secondaryGcj02");
    QTest::addColumn<bool>("hybrid");

// Type names from typeid differ between compilers, but the row and catalogue() take theirs from
// the same build, so the strings can be compared. The type also names the row and goes through
// QStringLiteral, so it has to be a string literal.
#define ROW(id, cls, type, style, size, format, p, s, hybrid) \
    QTest::newRow(type) << id << QByteArray(typeid(cls).name()) << QStringLiteral(type) << style << size \
                        << QStringLiteral(format) << p << s << hybrid

    // The two Gcj02 columns can differ, as here with 0 and 1. One of them is enough for
    // usesGcj02(), and rectifiedTileHash() expects the hybrid suffix for this provider.
    ROW(1, GoogleHybridMapProvider, "Google Hybrid", 5, 56887, "png", 0, 1, true);
    ROW(2, GoogleStreetMapProvider, "Google Street Map", 1, 4913, "png", 1, 0, false);
    ROW(3, GoogleSatelliteMapProvider, "Google Satellite", 2, 56887, "jpg", 0, 0, false);
    ROW(4, GoogleTerrainMapProvider, "Google Terrain", 4, 19391, "png", 1, 0, false);
    ROW(5, GoogleLabelsMapProvider, "Google Labels", 100, 13652, "png", 1, 0, false);
    // Style 5 and the hybrid flag are separate: this row and Mapbox Hybrid have the style without
    // the flag, while the Google, TianDiTu, AMap and Tencent hybrids have both.
    ROW(6, BingHybridMapProvider, "Bing Hybrid", 5, 19597, "jpg", 0, 0, false);
    ROW(7, BingRoadMapProvider, "Bing Road", 1, 1297, "png", 0, 0, false);
    ROW(8, BingSatelliteMapProvider, "Bing Satellite", 2, 19597, "jpg", 0, 0, false);
    ROW(9, TianDiTuHybridProvider, "TianDiTu Hybrid", 5, 19597, "jpg", 0, 0, true);
    ROW(10, TianDiTuSatelliteProvider, "TianDiTu Satellite", 2, 19597, "jpg", 0, 0, false);
    ROW(11, TianDiTuRoadProvider, "TianDiTu Labels", 1, 1297, "png", 0, 0, false);
    ROW(12, AMapHybridMapProvider, "AMap Hybrid", 5, 30000, "jpg", 1, 1, true);
    ROW(13, AMapStreetMapProvider, "AMap Street Map", 1, 4096, "png", 1, 1, false);
    ROW(14, AMapSatelliteMapProvider, "AMap Satellite", 2, 30000, "jpg", 1, 1, false);
    ROW(15, TencentHybridMapProvider, "Tencent Hybrid", 5, 17000, "jpg", 1, 1, true);
    ROW(16, TencentStreetMapProvider, "Tencent Street Map", 1, 5200, "jpg", 1, 1, false);
    ROW(17, TencentSatelliteMapProvider, "Tencent Satellite", 2, 17000, "jpg", 1, 1, false);
    ROW(18, StatkartTopoMapProvider, "Statkart Topo", 1, 13652, "png", 0, 0, false);
    ROW(19, StatkartBaseMapProvider, "Statkart Basemap", 1, 13652, "png", 0, 0, false);
    ROW(20, SvalbardMapProvider, "Svalbard Topo", 1, 13652, "png", 0, 0, false);
    ROW(21, EniroMapProvider, "Eniro Topo", 1, 13652, "png", 0, 0, false);
    // The three Esri rows and CustomURL Custom expect an empty image format, so a caller of
    // imageFormat() has to be ready for one.
    ROW(22, EsriWorldStreetMapProvider, "Esri World Street", 1, 13652, "", 0, 0, false);
    ROW(23, EsriWorldSatelliteMapProvider, "Esri World Satellite", 2, 13652, "", 0, 0, false);
    ROW(24, EsriTerrainMapProvider, "Esri Terrain", 4, 13652, "", 0, 0, false);
    ROW(25, MapboxHybridMapProvider, "Mapbox Hybrid", 5, 15739, "jpg", 0, 0, false);
    ROW(26, MapboxStreetMapProvider, "Mapbox Streets", 1, 5648, "jpg", 0, 0, false);
    ROW(27, MapboxLightMapProvider, "Mapbox Light", 100, 13652, "jpg", 0, 0, false);
    ROW(28, MapboxDarkMapProvider, "Mapbox Dark", 100, 13652, "jpg", 0, 0, false);
    ROW(29, MapboxSatelliteMapProvider, "Mapbox Satellite", 2, 15739, "jpg", 0, 0, false);
    ROW(30, MapboxStreetsBasicMapProvider, "Mapbox StreetsBasic", 1, 13652, "jpg", 0, 0, false);
    ROW(31, MapboxOutdoorsMapProvider, "Mapbox Outdoors", 100, 13652, "jpg", 0, 0, false);
    ROW(32, MapboxBrightMapProvider, "Mapbox Bright", 100, 13652, "jpg", 0, 0, false);
    ROW(33, MapboxCustomMapProvider, "Mapbox Custom", 100, 13652, "jpg", 0, 0, false);
    ROW(34, MapQuestMapMapProvider, "MapQuest Map", 1, 13652, "jpg", 0, 0, false);
    ROW(35, MapQuestSatMapProvider, "MapQuest Sat", 2, 13652, "jpg", 0, 0, false);
    ROW(36, VWorldStreetMapProvider, "VWorld Street Map", 1, 13652, "png", 0, 0, false);
    // Spelled "jpeg" here where the other JPEG rows have "jpg". The comparison is by text, so one
    // can't stand for the other.
    ROW(37, VWorldSatMapProvider, "VWorld Satellite Map", 2, 13652, "jpeg", 0, 0, false);
    ROW(38, JapanStdMapProvider, "Japan-GSI Contour", 1, 13652, "png", 0, 0, false);
    ROW(39, JapanSeamlessMapProvider, "Japan-GSI Seamless", 1, 13652, "jpg", 0, 0, false);
    ROW(40, JapanAnaglyphMapProvider, "Japan-GSI Anaglyph", 1, 13652, "png", 0, 0, false);
    ROW(41, JapanSlopeMapProvider, "Japan-GSI Slope", 1, 13652, "png", 0, 0, false);
    ROW(42, JapanReliefMapProvider, "Japan-GSI Relief", 1, 13652, "png", 0, 0, false);
    ROW(43, LINZBasemapMapProvider, "LINZ Basemap", 2, 13652, "png", 0, 0, false);
    ROW(44, OpenStreetMapProvider, "Street Map", 1, 13652, "png", 0, 0, false);
    ROW(45, CustomURLMapProvider, "CustomURL Custom", 100, 13652, "", 0, 0, false);
    ROW(46, CopernicusElevationProvider, "Copernicus", 4, 2786, "bin", 0, 0, false);
#undef ROW
}

void UrlFactoryTest::catalogue()
{
    QFETCH(int, mapId);
    QFETCH(QByteArray, className);
    QFETCH(QString, type);
    QFETCH(int, style);
    QFETCH(int, averageSize);
    QFETCH(QString, imageFormat);
    QFETCH(int, primaryGcj02);
    QFETCH(int, secondaryGcj02);
    QFETCH(bool, hybrid);

    const QList<SharedMapProvider> &list = UrlFactory::mapProviderList();
    // Map ids start at 1 and list positions at 0, so id 46 is at index 45. The size is checked
    // first because at() must not be called past the end.
    QVERIFY(mapId <= list.size());
    const SharedMapProvider provider = list.at(mapId - 1);
    // typeid on the dereferenced pointer gives the class of the object itself, not the base class,
    // so a wrong subclass that happens to return the right values is still noticed.
    QCOMPARE(QByteArray(typeid(*provider).name()), className);
    QCOMPARE(provider->mapId(), mapId);
    QCOMPARE(provider->providerType(), type);
    QCOMPARE(static_cast<int>(provider->mapStyle()), style);
    QCOMPARE(provider->averageSize(), averageSize);
    QCOMPARE(provider->imageFormat(), imageFormat);
    QCOMPARE(provider->primaryGcj02(), primaryGcj02);
    QCOMPARE(provider->secondaryGcj02(), secondaryGcj02);
    // Worked out from the two columns: 0 and 1 for Google Hybrid give true, 0 and 0 for Google
    // Satellite give false.
    QCOMPARE(provider->usesGcj02(), (primaryGcj02 == 1) || (secondaryGcj02 == 1));
    QCOMPARE(provider->isHybridProvider(), hybrid);
    QCOMPARE(provider->isBingProvider(), type.startsWith(QLatin1String("Bing ")));
    QCOMPARE(provider->isElevationProvider(), type == QLatin1String("Copernicus"));
    // The Esri family and the custom URL send no referrer; every other service names its site.
    const bool noReferrer = type.startsWith(QLatin1String("Esri ")) || (type == QLatin1String("CustomURL Custom"));
    QCOMPARE(provider->referrer().isEmpty(), noReferrer);
    // The tests run with an en_US locale.
    QCOMPARE(provider->language(), QStringLiteral("en-US"));
}

void UrlFactoryTest::listIsCompleteAndOrdered()
{
    const QList<SharedMapProvider> &list = UrlFactory::mapProviderList();
    QCOMPARE(list.size(), 46);
    QSet<QString> types;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i)->mapId(), int(i + 1));
        types.insert(list.at(i)->providerType());
    }
    // A set drops duplicates, so 46 entries prove that no two providers share a type. Two that did
    // could not be told apart by a look-up or by a tile hash.
    QCOMPARE(types.size(), 46);
    // The same objects every time: the list is built once.
    QCOMPARE(UrlFactory::mapProviderList().first().get(), list.first().get());
}

void UrlFactoryTest::lookupByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("mapId");

    QTest::newRow("first") << "Google Hybrid" << 1;
    QTest::newRow("Bing Road") << "Bing Road" << 7;
    QTest::newRow("Street Map") << "Street Map" << 44;
    QTest::newRow("Copernicus") << "Copernicus" << 46;
    // From here on the look-up has to fail, because the match is exact in case, blanks and length.
    // The id -1 marks such rows.
    QTest::newRow("lower case") << "street map" << -1;
    QTest::newRow("trailing blank") << "Street Map " << -1;
    QTest::newRow("service only") << "Google" << -1;
    QTest::newRow("empty") << "" << -1;
}

void UrlFactoryTest::lookupByType()
{
    QFETCH(QString, type);
    QFETCH(int, mapId);

    if (mapId < 0) {
        // Has to be announced before the call. Qt Test also fails the case if the announced
        // warning never comes, so this checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    }
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    if (mapId < 0) {
        QVERIFY(!provider);
        return;
    }
    QVERIFY(provider);
    QCOMPARE(provider->mapId(), mapId);
    QCOMPARE(provider->providerType(), type);
}

void UrlFactoryTest::lookupByMapId_data()
{
    QTest::addColumn<int>("mapId");
    QTest::addColumn<QString>("type");

    QTest::newRow("1") << 1 << "Google Hybrid";
    QTest::newRow("44") << 44 << "Street Map";
    QTest::newRow("46") << 46 << "Copernicus";
    // The nearest ids outside 1 to 46, and one negative. -1 is not among them because it gives no
    // warning; lookupMinusOneIsSilent() covers it.
    QTest::newRow("0") << 0 << "";
    QTest::newRow("47") << 47 << "";
    QTest::newRow("-2") << -2 << "";
}

void UrlFactoryTest::lookupByMapId()
{
    QFETCH(int, mapId);
    QFETCH(QString, type);

    if (type.isEmpty()) {
        // The $ ties the id to the end of the message, so the warning has to name this id and not
        // merely begin with its digits.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from id: %1$").arg(mapId)));
    }
    const SharedMapProvider provider = UrlFactory::getMapProviderFromQtMapId(mapId);
    // A null QString equals an empty one, so a missing provider matches the rows with an empty
    // type.
    QCOMPARE(provider ? provider->providerType() : QString(), type);
    if (provider) {
        QCOMPARE(provider->mapId(), mapId);
    }
}

void UrlFactoryTest::lookupMinusOneIsSilent()
{
    // Makes any warning in the rest of this case a failure, so callers can rely on passing -1
    // without filling the log.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(!UrlFactory::getMapProviderFromQtMapId(-1));
    QVERIFY(UrlFactory::getProviderTypeFromQtMapId(-1).isNull());
    QVERIFY(!UrlFactory::isElevation(-1));
}

void UrlFactoryTest::typeAndIdConversions()
{
    QCOMPARE(UrlFactory::getProviderTypeFromQtMapId(7), QStringLiteral("Bing Road"));
    QCOMPARE(UrlFactory::getQtMapIdFromProviderType(u"Bing Road"), 7);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("map id not found: 99$")));
    const QString none = UrlFactory::getProviderTypeFromQtMapId(99);
    // An unknown id gives a string that is empty but not null, whereas -1 gives a null one.
    // isEmpty() is true for both, so it takes isNull() to tell them apart.
    QVERIFY(none.isEmpty());
    QVERIFY(!none.isNull());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    QCOMPARE(UrlFactory::getQtMapIdFromProviderType(u"Nowhere Map"), -1);
}

void UrlFactoryTest::tileHashFormat_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("hash");

    // Ten characters of key, eight of x, eight of y and three of zoom, padded with zeros:
    // 0123456789, 00000005, 00000007 and 004, which makes 29.
    QTest::newRow("example") << 123456789 << 5 << 7 << 4 << "01234567890000000500000007004";
    // The minus sign takes one of the ten places of the key and leaves nine for digits.
    QTest::newRow("negative key") << -42 << 5 << 7 << 4 << "-000000042" "00000005" "00000007" "004";
    QTest::newRow("largest") << 2147483647 << 99999999 << 99999999 << 999 << "2147483647" "99999999" "99999999" "999";
    QTest::newRow("zeros") << 0 << 0 << 0 << 0 << "00000000000000000000000000000";
}

void UrlFactoryTest::tileHashFormat()
{
    QFETCH(int, key);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QString, hash);
    QCOMPARE(UrlFactory::formatTileHash(key, x, y, zoom), hash);
}

void UrlFactoryTest::tileHashOfType()
{
    const int key = UrlFactory::hashFromProviderType(u"Bing Road");
    QCOMPARE(UrlFactory::getTileHash(u"Bing Road", 3, 5, 3), UrlFactory::formatTileHash(key, 3, 5, 3));
    QCOMPARE(UrlFactory::getTileHash(u"Bing Road", 3, 5, 3).size(), 29);
    // Any string hashes, found or not, and without a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(UrlFactory::getTileHash(u"No Such Map", 1, 2, 3),
             UrlFactory::formatTileHash(UrlFactory::hashFromProviderType(u"No Such Map"), 1, 2, 3));
}

void UrlFactoryTest::tileHashIsStable()
{
    // Stored tiles are found again under these keys in later runs: the key must not change.
    QCOMPARE(UrlFactory::hashFromProviderType(u"Google Hybrid"), static_cast<int>(static_cast<quint32>(12013354135953432866ull >> 1)));
    QCOMPARE(UrlFactory::hashFromProviderType(u"Google Hybrid"), UrlFactory::hashFromProviderType(QStringLiteral("Google Hybrid")));
}

void UrlFactoryTest::tileHashSameInOtherProcesses()
{
    QString expected;
    for (const QString &type : UrlFactory::getProviderTypes()) {
        // One line per provider: type, key, hash by type and hash by map id, with tabs between.
        // The printer program has to write the same layout, because its output is compared as one
        // text.
        expected += QStringLiteral("%1\t%2\t%3\t%4\n")
                        .arg(type)
                        .arg(UrlFactory::hashFromProviderType(type))
                        .arg(UrlFactory::getTileHash(type, 1234, 5678, 12),
                             UrlFactory::getTileHash(UrlFactory::getQtMapIdFromProviderType(type), 1234, 5678, 12));
    }
    // Neither the per-process hash seed nor the processor's hashing instructions may change a stored key.
    const QList<QStringList> environments = {
        {},
        {QStringLiteral("QT_HASH_SEED=0")},
        {QStringLiteral("QT_NO_CPU_FEATURE=aes sse4.2 avx2 avx512f")},
    };
    for (const QStringList &environment : environments) {
        QProcess printer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, so that a seed set for this run doesn't reach the child. Without the
        // variable Qt picks a random seed for each process, which is what the empty entry tests.
        env.remove(QStringLiteral("QT_HASH_SEED"));
        for (const QString &entry : environment) {
            // Splits at the first equals sign: "QT_HASH_SEED=0" becomes the name QT_HASH_SEED and
            // the value 0.
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        }
        printer.setProcessEnvironment(env);
        printer.start(ZvtTest::inBuildTree(QStringLiteral(ZVT_TILE_HASH_PRINTER)), QStringList());
        // Also false when the program could not be started, in which case errorString() gives the
        // reason.
        QVERIFY2(printer.waitForFinished(60000), qPrintable(printer.errorString()));
        QCOMPARE(printer.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(printer.readAllStandardOutput()), expected);
    }
}

void UrlFactoryTest::negativeKeyRoundTrips()
{
    // "Google Hybrid" has a negative key of nine digits: the minus sign is the hash's first character.
    const int key = UrlFactory::hashFromProviderType(u"Google Hybrid");
    // Keeps this case to a key that fits in ten characters; longer ones are left to
    // longNegativeKeyIsFoundAgain().
    QVERIFY(key < 0 && key >= -999999999);
    const QString hash = UrlFactory::getTileHash(u"Google Hybrid", 3, 4, 5);
    // For the key -180572015 this builds -180572015, 00000003, 00000004 and 005 in one string.
    // arg() pads the digits to nine, and the sign in front makes ten.
    QCOMPARE(hash, QStringLiteral("-%1").arg(-key, 9, 10, QLatin1Char('0')) + QStringLiteral("00000003" "00000004" "005"));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(UrlFactory::typeFromTileHash(hash), QStringLiteral("Google Hybrid"));
    // Map id 1 is the same provider, but the hash made from it ends in _gcj02hybrid, and that must
    // not disturb the search.
    QCOMPARE(UrlFactory::typeFromTileHash(UrlFactory::getTileHash(1, 3, 4, 5)), QStringLiteral("Google Hybrid"));
}

void UrlFactoryTest::typeFromTileHashFindsEveryProvider()
{
    for (const QString &type : UrlFactory::getProviderTypes()) {
        const QString hash = UrlFactory::getTileHash(type, 1234, 5678, 12);
        // Fails if two types share a key or if the key can't be read back out of the hash; either
        // would put stored tiles down to the wrong provider or to none.
        QCOMPARE(UrlFactory::typeFromTileHash(hash), type);
        QCOMPARE(UrlFactory::providerTypeFromHash(UrlFactory::hashFromProviderType(type)), type);
    }
}

void UrlFactoryTest::longNegativeKeyIsFoundAgain()
{
    // A key below -999999999 is written with 11 characters; its tiles must still be found by type.
    int longKeys = 0;
    for (const QString &type : UrlFactory::getProviderTypes()) {
        const int key = UrlFactory::hashFromProviderType(type);
        const QString hash = UrlFactory::getTileHash(type, 1, 2, 3);
        // Eleven characters of key and 19 for x, y and zoom make 30. The fields behind the key
        // then start one place later, so a key cut at ten characters would lose its last digit.
        QCOMPARE(hash.size(), key < -999999999 ? 30 : 29);
        if (key < -999999999) {
            ++longKeys;
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
            QCOMPARE(UrlFactory::typeFromTileHash(hash), type);
            // Made from the map id, the text can be longer still: AMap Hybrid has 30 characters
            // plus the twelve of _gcj02hybrid.
            QCOMPARE(UrlFactory::typeFromTileHash(UrlFactory::getTileHash(UrlFactory::getQtMapIdFromProviderType(type), 1, 2, 3)), type);
        }
    }
    // "AMap Hybrid" is one of them.
    QVERIFY(UrlFactory::hashFromProviderType(u"AMap Hybrid") < -999999999);
    // Without such a key the branch in the loop would not run at all and the case would prove
    // nothing.
    QVERIFY(longKeys >= 1);
}

void UrlFactoryTest::typeFromTileHashUnknown_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<int>("key");

    // Text that isn't a number is reported as key 0, and so is an empty hash. The last two rows
    // begin with 0000000007 and -000000007, well-formed keys 7 and -7 that belong to no provider.
    QTest::newRow("not a number") << "abcdefghij0000000100000002003" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("unknown key") << "00000000070000000100000002003" << 7;
    QTest::newRow("unknown negative key") << "-0000000070000000100000002003" << -7;
}

void UrlFactoryTest::typeFromTileHashUnknown()
{
    QFETCH(QString, hash);
    QFETCH(int, key);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from hash: %1$").arg(key)));
    QCOMPARE(UrlFactory::typeFromTileHash(hash), QString());
}

void UrlFactoryTest::rectifiedTileHash_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("suffix");

    // The suffix follows from the catalogue: none without a Gcj02 column of 1, otherwise _gcj02,
    // with "hybrid" added when the hybrid flag is set. TianDiTu Hybrid has the flag but 0 in both
    // columns, so it gets no suffix.
    QTest::newRow("AMap Hybrid") << "AMap Hybrid" << "_gcj02hybrid";
    QTest::newRow("AMap Street Map") << "AMap Street Map" << "_gcj02";
    QTest::newRow("Google Street Map") << "Google Street Map" << "_gcj02";
    QTest::newRow("Tencent Street Map") << "Tencent Street Map" << "_gcj02";
    QTest::newRow("Tencent Hybrid") << "Tencent Hybrid" << "_gcj02hybrid";
    QTest::newRow("Google Hybrid overlay only") << "Google Hybrid" << "_gcj02hybrid";
    QTest::newRow("Google Satellite") << "Google Satellite" << "";
    QTest::newRow("Bing Road") << "Bing Road" << "";
    QTest::newRow("TianDiTu Hybrid") << "TianDiTu Hybrid" << "";
    QTest::newRow("Copernicus") << "Copernicus" << "";
}

void UrlFactoryTest::rectifiedTileHash()
{
    QFETCH(QString, type);
    QFETCH(QString, suffix);
    const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
    // The overload that takes a type leaves the suffix off, so for some providers the two
    // overloads give different keys for the same tile. Code that stores with one and searches with
    // the other would not find the tile.
    QCOMPARE(UrlFactory::getTileHash(mapId, 11, 22, 9), UrlFactory::getTileHash(type, 11, 22, 9) + suffix);
}

void UrlFactoryTest::rectifiedTileHashUnknownId()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from id: 0$")));
    // Without a provider there is no type to hash, so the result is empty. The overload that takes
    // a type differs here: it hashes any text.
    QCOMPARE(UrlFactory::getTileHash(0, 1, 2, 3), QString());
}

void UrlFactoryTest::averageSizeForType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");

    QTest::newRow("Copernicus") << "Copernicus" << 2786;
    QTest::newRow("Google Hybrid") << "Google Hybrid" << 56887;
    QTest::newRow("Bing Road") << "Bing Road" << 1297;
    // An unknown type falls back to 13652, the figure that many catalogue rows carry as well.
    QTest::newRow("unknown") << "Nowhere Map" << 13652;
}

void UrlFactoryTest::averageSizeForType()
{
    QFETCH(QString, type);
    QFETCH(int, size);
    if (!UrlFactory::getProviderTypes().contains(type)) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    }
    QCOMPARE(UrlFactory::averageSizeForType(type), size);
}

void UrlFactoryTest::isElevation_data()
{
    QTest::addColumn<int>("mapId");
    QTest::addColumn<bool>("elevation");
    QTest::addColumn<bool>("warns");

    QTest::newRow("Copernicus") << 46 << true << false;
    QTest::newRow("Google Hybrid") << 1 << false << false;
    QTest::newRow("Street Map") << 44 << false << false;
    QTest::newRow("unknown") << 99 << false << true;
}

void UrlFactoryTest::isElevation()
{
    QFETCH(int, mapId);
    QFETCH(bool, elevation);
    QFETCH(bool, warns);
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("provider not found from id:")));
    }
    QCOMPARE(UrlFactory::isElevation(mapId), elevation);
}

void UrlFactoryTest::providerTypes()
{
    const QStringList types = UrlFactory::getProviderTypes();
    QCOMPARE(types.size(), 46);
    QCOMPARE(types.first(), QStringLiteral("Google Hybrid"));
    // Index 43 is map id 44, as the names come in the order of the ids.
    QCOMPARE(types.at(43), QStringLiteral("Street Map"));
    QCOMPARE(types.last(), QStringLiteral("Copernicus"));
    QCOMPARE(UrlFactory::getElevationProviderTypes(), QStringList{QStringLiteral("Copernicus")});
}

void UrlFactoryTest::unknownTypeTileMaths()
{
    // One announcement covers one warning, so it is repeated before each call. If a call stayed
    // silent, its announcement would be left over and fail the case.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    QCOMPARE(UrlFactory::long2tileX(u"Nowhere Map", 10.0, 5), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    QCOMPARE(UrlFactory::lat2tileY(u"Nowhere Map", 10.0, 5), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    QCOMPARE(UrlFactory::getTileURL(u"Nowhere Map", 1, 2, 3), QUrl());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type not found:")));
    QCOMPARE(UrlFactory::getTileCount(5, 0.0, 10.0, 10.0, 0.0, u"Nowhere Map"), ZvtTileSet());
}

// Qt Test calls this before the other slots, wherever it is defined, and skips them if it fails. A
// wrong locale thus gives one clear message instead of 46 failed language checks in catalogue().
void UrlFactoryTest::initTestCase()
{
    // Providers take the language of the locale the process starts in; ctest starts these tests in en_US.
    QVERIFY2(UrlFactory::mapProviderList().first()->language() == QLatin1String("en-US"),
             "run with LC_ALL=en_US.UTF-8 (as ctest does)");
}

// Builds a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(UrlFactoryTest)
#include "UrlFactoryTest.moc"
