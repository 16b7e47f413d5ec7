/*
 * Compares tile URLs with expected text across the catalogue of map types, and checks the settings
 * those URLs draw on. A table row carries the type name, the tile, the settings to apply and the
 * expected URL. init() first puts the settings back to their defaults, then the test body applies
 * the row's own and asks UrlFactory for the provider. MapProviderSettings is state shared by the
 * whole process, which is why that reset has to come before each row. An empty expected URL means
 * that the provider refuses the tile. Some URLs contain the language, so the run depends on the
 * locale, which initTestCase() checks.
 */
#include "MapProviderSettings.h"
#include "UrlFactory.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

// Tile URLs of the catalogue as text, the settings they read, and keeping tokens out of logs.
class MapProviderUrlTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once ahead of everything, init() before each test function and
    // each row, and cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tileUrl_data();
    void tileUrl();
    void secondaryTileUrl_data();
    void secondaryTileUrl();
    void everyMapProviderHasAUrl();
    void settingChangeTakesEffectAtNextTile();
    void settingsSeam();
    void esriTokenIsAHeader();
    void redactSecrets_data();
    void redactSecrets();

private:
    // Void and not a slot: QVERIFY2 leaves the function with a bare return, and Qt Test would run
    // a private slot as a test.
    static void applySettings(const QVariantMap &settings);
};

namespace {

// Both tokens consist of characters that need no escaping, so they appear in the URL exactly as
// set; a token that does need it has a row of its own.
const QString kTiandituToken = QStringLiteral("abc123tdt");
const QString kMapboxToken = QStringLiteral("pk.test-token_1");

// Builds the settings column. A name given twice keeps its last value, since insert() replaces. In
// the test bodies a variable of the same name, made by QFETCH, hides this function.
QVariantMap settings(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto &value : values) {
        map.insert(value.first, value.second);
    }
    return map;
}

} // namespace

// Without this a token from one row would still be set in the next, and a row that expects no URL
// for lack of a token would fail.
void MapProviderUrlTest::init()
{
    MapProviderSettings::resetAll();
}

void MapProviderUrlTest::cleanupTestCase()
{
    MapProviderSettings::resetAll();
}

void MapProviderUrlTest::applySettings(const QVariantMap &settings)
{
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // An unknown name comes back as KeyCount, so a misspelt name in a table is reported by
        // name and not stored under some other key.
        const MapProviderSettings::Key key = MapProviderSettings::keyFromSettingName(it.key());
        QVERIFY2(key != MapProviderSettings::KeyCount, qPrintable(it.key()));
        MapProviderSettings::setValue(key, it.value().toString());
    }
}

void MapProviderUrlTest::tileUrl_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("url");

    const QVariantMap none;
    const QVariantMap tdt = settings({{"tiandituToken", kTiandituToken}});
    const QVariantMap mapbox = settings({{"mapboxToken", kMapboxToken}});
    const QVariantMap vworld = settings({{"vworldToken", "vw1"}});

    // Google: server (x + 2y) mod 4, "Galileo" cut to (3x + y) mod 8, "&s=" after x for 10000 <= y < 100000.
    QTest::newRow("Google Street 5,7,4") << "Google Street Map" << 5 << 7 << 4 << none
                                         << "http://mt3.google.com/vt/lyrs=m&hl=en-US&x=5&y=7&z=4&s=Galile&scale=1";
    // 2 + 2 * 12345 = 24692 divides by 4, so server mt0; 3 * 2 + 12345 = 12351 leaves 7 after
    // division by 8, so the whole word Galileo. In the 5,7,4 row above, 19 mod 4 is 3 and 22 mod 8
    // is 6, so mt3 and Galile.
    QTest::newRow("Google Street y 12345") << "Google Street Map" << 2 << 12345 << 15 << none
                                           << "http://mt0.google.com/vt/lyrs=m&hl=en-US&x=2&s=&y=12345&z=15&s=Galileo&scale=1";
    QTest::newRow("Google Hybrid 0,0,0") << "Google Hybrid" << 0 << 0 << 0 << none
                                         << "http://mt0.google.com/vt/lyrs=s&hl=en-US&x=0&y=0&z=0&s=&scale=1";
    // The rows for y 9999, 10000, 99999 and 100000 stand on both sides of both limits: the extra
    // empty s item is there at 10000 and 99999 and at neither outer neighbour.
    QTest::newRow("Google Satellite y 9999") << "Google Satellite" << 0 << 9999 << 17 << none
                                             << "http://mt2.google.com/vt/lyrs=s&hl=en-US&x=0&y=9999&z=17&s=Galileo&scale=1";
    QTest::newRow("Google Satellite y 10000") << "Google Satellite" << 0 << 10000 << 17 << none
                                              << "http://mt0.google.com/vt/lyrs=s&hl=en-US&x=0&s=&y=10000&z=17&s=&scale=1";
    QTest::newRow("Google Satellite y 99999") << "Google Satellite" << 0 << 99999 << 17 << none
                                              << "http://mt2.google.com/vt/lyrs=s&hl=en-US&x=0&s=&y=99999&z=17&s=Galileo&scale=1";
    QTest::newRow("Google Satellite y 100000") << "Google Satellite" << 0 << 100000 << 17 << none
                                               << "http://mt0.google.com/vt/lyrs=s&hl=en-US&x=0&y=100000&z=17&s=&scale=1";
    QTest::newRow("Google Terrain") << "Google Terrain" << 1 << 1 << 2 << none
                                    << "http://mt3.google.com/vt/v=t,r&hl=en-US&x=1&y=1&z=2&s=Gali&scale=1";
    QTest::newRow("Google Labels") << "Google Labels" << 3 << 0 << 5 << none
                                   << "http://mt3.google.com/vt/lyrs=h&hl=en-US&x=3&y=0&z=5&s=G&scale=1";

    // Bing: quadkey, server (x + 2y) mod 4.
    QTest::newRow("Bing Road 3,5,3") << "Bing Road" << 3 << 5 << 3 << none
                                     << "http://ecn.t1.tiles.virtualearth.net/tiles/r213.png?g=2981&mkt=en-US";
    QTest::newRow("Bing Hybrid") << "Bing Hybrid" << 0 << 0 << 1 << none
                                 << "http://ecn.t0.tiles.virtualearth.net/tiles/h0.jpg?g=2981&mkt=en-US";
    // One base-4 digit per zoom level, highest bit first, each being the bit of x plus twice the
    // bit of y: 7 is 111 and 2 is 010, which gives 1, 3, 1.
    QTest::newRow("Bing Satellite 7,2,3") << "Bing Satellite" << 7 << 2 << 3 << none
                                          << "http://ecn.t3.tiles.virtualearth.net/tiles/a131.jpg?g=2981&mkt=en-US";
    // At zoom 0 there are no digits, so the file name is just the letter a.
    QTest::newRow("Bing zoom 0") << "Bing Satellite" << 0 << 0 << 0 << none
                                 << "http://ecn.t0.tiles.virtualearth.net/tiles/a.jpg?g=2981&mkt=en-US";

    // TianDiTu: server (x + 2y) mod 8; no tile without a token.
    QTest::newRow("TianDiTu Hybrid") << "TianDiTu Hybrid" << 1 << 2 << 3 << tdt
                                     << "https://t5.tianditu.gov.cn/DataServer?tk=abc123tdt&T=img_w&x=1&y=2&l=3";
    QTest::newRow("TianDiTu Satellite") << "TianDiTu Satellite" << 6 << 1 << 4 << tdt
                                        << "https://t0.tianditu.gov.cn/DataServer?tk=abc123tdt&T=img_w&x=6&y=1&l=4";
    QTest::newRow("TianDiTu Labels") << "TianDiTu Labels" << 3 << 3 << 5 << tdt
                                     << "https://t1.tianditu.gov.cn/DataServer?tk=abc123tdt&T=cia_w&x=3&y=3&l=5";
    // The same tile has a URL in the first TianDiTu row, so the missing token alone makes the
    // difference here.
    QTest::newRow("TianDiTu Hybrid no token") << "TianDiTu Hybrid" << 1 << 2 << 3 << none << "";
    QTest::newRow("TianDiTu Satellite no token") << "TianDiTu Satellite" << 1 << 2 << 3 << none << "";
    QTest::newRow("TianDiTu Labels no token") << "TianDiTu Labels" << 1 << 2 << 3 << none << "";
    // A token is one query value: its own "&", "#" or "%3" neither add items nor take later fills.
    QTest::newRow("TianDiTu odd token") << "TianDiTu Labels" << 3 << 3 << 5
                                        << settings({{"tiandituToken", "a&b#%3"}})
                                        << "https://t1.tianditu.gov.cn/DataServer?tk=a%26b%23%253&T=cia_w&x=3&y=3&l=5";

    // AMap: servers 1 to 4.
    QTest::newRow("AMap Street") << "AMap Street Map" << 1 << 2 << 3 << none
                                 << "https://wprd02.is.autonavi.com/appmaptile?lang=zh_cn&size=1&scale=1&style=8&x=1&y=2&z=3";
    QTest::newRow("AMap Satellite") << "AMap Satellite" << 3 << 0 << 2 << none
                                    << "https://webst04.is.autonavi.com/appmaptile?style=6&x=3&y=0&z=2";
    QTest::newRow("AMap Hybrid") << "AMap Hybrid" << 0 << 0 << 1 << none
                                 << "https://webst01.is.autonavi.com/appmaptile?style=6&x=0&y=0&z=1";

    // Tencent: rows from the south, range checks.
    QTest::newRow("Tencent Satellite 0,0,2") << "Tencent Satellite" << 0 << 0 << 2 << none
                                             << "https://p2.map.gtimg.com/sateTiles/2/0/0/0_3.jpg";
    // The row from the south is 2^6 - 1 - 3 = 60. Both numbers divided by 16 name the folders: 40
    // / 16 = 2 and 60 / 16 = 3, rounded down. The server is chosen with the flipped row too: (40 +
    // 2 * 60) mod 4 = 0.
    QTest::newRow("Tencent Satellite 40,3,6") << "Tencent Satellite" << 40 << 3 << 6 << none
                                              << "https://p0.map.gtimg.com/sateTiles/6/2/3/40_60.jpg";
    QTest::newRow("Tencent Satellite zoom 0") << "Tencent Satellite" << 0 << 0 << 0 << none
                                              << "https://p0.map.gtimg.com/sateTiles/0/0/0/0_0.jpg";
    // At zoom 2 columns and rows run from 0 to 3, so x 4 is refused, and so is the negative y
    // below.
    QTest::newRow("Tencent Satellite x beyond") << "Tencent Satellite" << 4 << 0 << 2 << none << "";
    QTest::newRow("Tencent Satellite y negative") << "Tencent Satellite" << 0 << -1 << 2 << none << "";
    QTest::newRow("Tencent Satellite zoom 24") << "Tencent Satellite" << 0 << 0 << 24 << none << "";
    QTest::newRow("Tencent Street 0,0,2") << "Tencent Street Map" << 0 << 0 << 2 << none << "";
    QTest::newRow("Tencent Street 20,5,5") << "Tencent Street Map" << 20 << 5 << 5 << none
                                           << "https://rt0.map.gtimg.com/realtimerender?z=5&x=20&y=26&type=vector&style=0";
    QTest::newRow("Tencent Street zoom 24") << "Tencent Street Map" << 0 << 0 << 24 << none << "";
    QTest::newRow("Tencent Hybrid") << "Tencent Hybrid" << 5 << 1 << 3 << none
                                    << "https://p1.map.gtimg.com/sateTiles/3/0/0/5_6.jpg";

    // Statkart, Svalbard: zoom, y, x.
    QTest::newRow("Statkart Topo") << "Statkart Topo" << 3 << 4 << 5 << none
                                   << "https://cache.kartverket.no/v1/wmts/1.0.0/topo/default/webmercator/5/4/3";
    QTest::newRow("Statkart Basemap") << "Statkart Basemap" << 3 << 4 << 5 << none
                                      << "https://cache.kartverket.no/v1/wmts/1.0.0/topo/default/webmercator/5/4/3";
    QTest::newRow("Svalbard") << "Svalbard Topo" << 3 << 4 << 5 << none
                              << "https://geodata.npolar.no/arcgis/rest/services/Basisdata/NP_Basiskart_Svalbard_WMTS_3857/"
                                 "MapServer/WMTS/tile/1.0.0/Basisdata_NP_Basiskart_Svalbard_WMTS_3857/default/default028mm/5/4/3";

    // Eniro: rows from the south.
    QTest::newRow("Eniro 0,0,1") << "Eniro Topo" << 0 << 0 << 1 << none
                                 << "http://map.eniro.com/geowebcache/service/tms1.0.0/map/1/0/1.png";
    // Zoom 4 has 16 rows, so row 2 from the north is 15 - 2 = 13 from the south.
    QTest::newRow("Eniro 5,2,4") << "Eniro Topo" << 5 << 2 << 4 << none
                                 << "http://map.eniro.com/geowebcache/service/tms1.0.0/map/4/5/13.png";

    // Esri: layer, zoom, y, x; the token is not in the URL.
    const QVariantMap esri = settings({{"esriToken", "esri-secret"}});
    // The token is set for this row and must still be absent from the text; getToken() delivers
    // it, as esriTokenIsAHeader() checks.
    QTest::newRow("Esri World Street") << "Esri World Street" << 3 << 4 << 5 << esri
                                       << "http://services.arcgisonline.com/ArcGIS/rest/services/World_Street_Map/MapServer/tile/5/4/3";
    QTest::newRow("Esri World Satellite") << "Esri World Satellite" << 3 << 4 << 5 << none
                                          << "http://services.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/5/4/3";
    QTest::newRow("Esri Terrain") << "Esri Terrain" << 3 << 4 << 5 << none
                                  << "http://services.arcgisonline.com/ArcGIS/rest/services/World_Terrain_Base/MapServer/tile/5/4/3";

    // Mapbox: no tile without a token.
    const QStringList mapboxTypes = {"Mapbox Hybrid",   "Mapbox Streets",      "Mapbox Light",    "Mapbox Dark",
                                     "Mapbox Satellite", "Mapbox StreetsBasic", "Mapbox Outdoors", "Mapbox Bright"};
    // Paired with mapboxTypes by position: entry i here is the style of type i there, so an
    // insertion in one list needs the same place in the other.
    const QStringList mapboxStyles = {"satellite-streets-v10", "streets-v10", "light-v9",     "dark-v9",
                                      "satellite-v9",          "basic-v9",    "outdoors-v10", "bright-v9"};
    // Each type gets two rows, one with the token and one without, so the refusal is tested for
    // each of them as well.
    for (qsizetype i = 0; i < mapboxTypes.size(); ++i) {
        QTest::newRow(qPrintable(mapboxTypes.at(i))) << mapboxTypes.at(i) << 1 << 2 << 3 << mapbox
                                                     << QStringLiteral("https://api.mapbox.com/styles/v1/mapbox/%1/tiles/3/1/2"
                                                                       "?access_token=pk.test-token_1")
                                                            .arg(mapboxStyles.at(i));
        QTest::newRow(qPrintable(mapboxTypes.at(i) + " no token")) << mapboxTypes.at(i) << 1 << 2 << 3 << none << "";
    }
    QTest::newRow("Mapbox Custom") << "Mapbox Custom" << 1 << 2 << 3
                                   << settings({{"mapboxToken", kMapboxToken}, {"mapboxAccount", "acct"}, {"mapboxStyle", "stl"}})
                                   << "https://api.mapbox.com/styles/v1/acct/stl/tiles/256/3/1/2?access_token=pk.test-token_1";
    QTest::newRow("Mapbox Custom no token") << "Mapbox Custom" << 1 << 2 << 3
                                            << settings({{"mapboxAccount", "acct"}, {"mapboxStyle", "stl"}}) << "";
    // The slash in the account is escaped to %2F, so the account stays one path segment and does
    // not shift the style and tile numbers after it.
    QTest::newRow("Mapbox Custom account with slash") << "Mapbox Custom" << 1 << 2 << 3
                                                      << settings({{"mapboxToken", kMapboxToken}, {"mapboxAccount", "a/b"}, {"mapboxStyle", "stl"}})
                                                      << "https://api.mapbox.com/styles/v1/a%2Fb/stl/tiles/256/3/1/2?access_token=pk.test-token_1";

    // MapQuest.
    QTest::newRow("MapQuest Map") << "MapQuest Map" << 1 << 2 << 3 << none << "http://otile1.mqcdn.com/tiles/1.0.0/map/3/1/2.jpg";
    QTest::newRow("MapQuest Sat") << "MapQuest Sat" << 2 << 3 << 4 << none << "http://otile0.mqcdn.com/tiles/1.0.0/sat/4/2/3.jpg";

    // VWorld: zoom 5 to 19 within its band; the token is inserted even when empty.
    QTest::newRow("VWorld Street 53,22,6") << "VWorld Street Map" << 53 << 22 << 6 << vworld
                                           << "http://api.vworld.kr/req/wmts/1.0.0/vw1/Base/6/22/53.png";
    // At zoom 6 columns 53 and 54 and rows 22 to 25 are covered; the refused zoom 6 rows that
    // follow sit one step outside on each side.
    QTest::newRow("VWorld Satellite 54,25,6") << "VWorld Satellite Map" << 54 << 25 << 6 << vworld
                                              << "http://api.vworld.kr/req/wmts/1.0.0/vw1/Satellite/6/25/54.jpeg";
    QTest::newRow("VWorld x 55 at zoom 6") << "VWorld Street Map" << 55 << 22 << 6 << vworld << "";
    QTest::newRow("VWorld x 52 at zoom 6") << "VWorld Street Map" << 52 << 22 << 6 << vworld << "";
    QTest::newRow("VWorld y 26 at zoom 6") << "VWorld Street Map" << 53 << 26 << 6 << vworld << "";
    QTest::newRow("VWorld y 21 at zoom 6") << "VWorld Street Map" << 53 << 21 << 6 << vworld << "";
    QTest::newRow("VWorld zoom 5 x 26") << "VWorld Street Map" << 26 << 11 << 5 << vworld << "";
    QTest::newRow("VWorld zoom 5 x 24") << "VWorld Street Map" << 24 << 11 << 5 << vworld << "";
    // Twice the zoom 19 corner in both directions, so the place is inside the area and the zoom
    // alone causes the refusal.
    QTest::newRow("VWorld zoom 20") << "VWorld Street Map" << 868352 << 360448 << 20 << vworld << "";
    // 53 * 2^13 = 434176 and 22 * 2^13 = 180224: the near corner of zoom 6 carried down thirteen
    // levels.
    QTest::newRow("VWorld zoom 19 corner") << "VWorld Street Map" << 434176 << 180224 << 19 << vworld
                                           << "http://api.vworld.kr/req/wmts/1.0.0/vw1/Base/19/180224/434176.png";
    // The far corner does not follow by the same scaling: the last column under 54 would be 55 *
    // 2^13 - 1 = 450559, yet 450585 is covered. The limits of one level therefore cannot be worked
    // out from another.
    QTest::newRow("VWorld zoom 19 far corner") << "VWorld Street Map" << 450585 << 213017 << 19 << vworld
                                               << "http://api.vworld.kr/req/wmts/1.0.0/vw1/Base/19/213017/450585.png";
    QTest::newRow("VWorld zoom 19 beyond") << "VWorld Street Map" << 450586 << 213017 << 19 << vworld << "";
    // Unlike TianDiTu and Mapbox, a missing token does not give an empty URL but leaves an empty
    // path segment, hence the two slashes.
    QTest::newRow("VWorld empty token") << "VWorld Street Map" << 53 << 22 << 6 << none
                                        << "http://api.vworld.kr/req/wmts/1.0.0//Base/6/22/53.png";

    // Japan-GSI.
    QTest::newRow("Japan Contour") << "Japan-GSI Contour" << 1 << 2 << 3 << none << "https://cyberjapandata.gsi.go.jp/xyz/std/3/1/2.png";
    QTest::newRow("Japan Seamless") << "Japan-GSI Seamless" << 1 << 2 << 3 << none
                                    << "https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/3/1/2.jpg";
    QTest::newRow("Japan Anaglyph") << "Japan-GSI Anaglyph" << 1 << 2 << 3 << none
                                    << "https://cyberjapandata.gsi.go.jp/xyz/anaglyphmap_color/3/1/2.png";
    QTest::newRow("Japan Slope") << "Japan-GSI Slope" << 1 << 2 << 3 << none << "https://cyberjapandata.gsi.go.jp/xyz/slopemap/3/1/2.png";
    QTest::newRow("Japan Relief") << "Japan-GSI Relief" << 1 << 2 << 3 << none << "https://cyberjapandata.gsi.go.jp/xyz/relief/3/1/2.png";

    // LINZ: the built-in key unless the user gave another.
    QTest::newRow("LINZ built-in key") << "LINZ Basemap" << 1 << 2 << 3 << none
                                       << "https://basemaps.linz.govt.nz/v1/tiles/aerial/EPSG:3857/3/1/2.png?api=m4tq2zp9hrw7bx3nks6jf8ygvca";
    QTest::newRow("LINZ user key") << "LINZ Basemap" << 1 << 2 << 3 << settings({{"linzToken", "mykey42"}})
                                   << "https://basemaps.linz.govt.nz/v1/tiles/aerial/EPSG:3857/3/1/2.png?api=mykey42";

    QTest::newRow("OpenStreetMap") << "Street Map" << 1 << 2 << 3 << none << "http://tile.openstreetmap.org/3/1/2.png";

    // Custom URL: {x}, {y}, {z} and {zoom}, case-sensitive.
    QTest::newRow("Custom z") << "CustomURL Custom" << 1 << 2 << 3
                              << settings({{"customURL", "https://tiles.example.com/{z}/{x}/{y}.png"}})
                              << "https://tiles.example.com/3/1/2.png";
    // A placeholder may occur more than once, and both spellings of the zoom are filled in the
    // same text.
    QTest::newRow("Custom zoom twice") << "CustomURL Custom" << 11 << 22 << 7
                                       << settings({{"customURL", "http://h/{zoom}/{x}/{y}?z={zoom}&zz={z}"}})
                                       << "http://h/7/11/22?z=7&zz=7";
    QTest::newRow("Custom upper case kept") << "CustomURL Custom" << 1 << 2 << 3
                                            << settings({{"customURL", "http://h/{Z}/{X}/{y}"}}) << "http://h/{Z}/{X}/2";
    QTest::newRow("Custom empty") << "CustomURL Custom" << 1 << 2 << 3 << none << "";

    // Copernicus: the cell's south, west, north, east in shortest round-trip form; the zoom is ignored.
    QTest::newRow("Copernicus Zurich") << "Copernicus" << 18854 << 13737 << 1 << none
                                       << "https://elevation.zavolta.org/api/v1/carpet?points="
                                          "47.370000000000005,8.539999999999992,47.379999999999995,8.550000000000011";
    // Compared as text, so the digits matter: 18854 cells of 0.01 degrees from -180 give a west
    // edge of 8.54, which comes out as 8.539999999999992 in double arithmetic. Reordering the sums
    // in the provider can change the last digits and with them the URL.
    QTest::newRow("Copernicus zoom ignored") << "Copernicus" << 18854 << 13737 << 17 << none
                                             << "https://elevation.zavolta.org/api/v1/carpet?points="
                                                "47.370000000000005,8.539999999999992,47.379999999999995,8.550000000000011";
    QTest::newRow("Copernicus origin") << "Copernicus" << 0 << 0 << 1 << none
                                       << "https://elevation.zavolta.org/api/v1/carpet?points=-90,-180,-89.99,-179.99";
}

// Checks a row in two forms: as text from buildTileURL() and as a QUrl from UrlFactory, which is
// given only the type name. The settings must be applied before either call, because they are read
// while the URL is built.
void MapProviderUrlTest::tileUrl()
{
    QFETCH(QString, type);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, url);

    applySettings(settings);
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    QVERIFY(provider);
    QCOMPARE(provider->buildTileURL(x, y, zoom), url);
    QCOMPARE(UrlFactory::getTileURL(type, x, y, zoom), QUrl(url, QUrl::TolerantMode));
    // A refused tile has to be empty in both forms, so that a caller holding only the QUrl can
    // tell.
    QCOMPARE(UrlFactory::getTileURL(type, x, y, zoom).isEmpty(), url.isEmpty());
}

// Covers the second layer of types whose picture is made from two tiles; an empty URL says there
// is no such layer.
void MapProviderUrlTest::secondaryTileUrl_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("url");

    const QVariantMap none;
    const QVariantMap tdt = settings({{"tiandituToken", kTiandituToken}});

    // The server and the cut word are those of the Google Street row for the same tile; lyrs=h
    // selects the layer that Google Labels uses.
    QTest::newRow("Google Hybrid labels") << "Google Hybrid" << 5 << 7 << 4 << none
                                          << "http://mt3.google.com/vt/lyrs=h&hl=en-US&x=5&y=7&z=4&s=Galile&scale=1";
    QTest::newRow("TianDiTu Hybrid labels") << "TianDiTu Hybrid" << 1 << 2 << 3 << tdt
                                            << "https://t5.tianditu.gov.cn/DataServer?tk=abc123tdt&T=cia_w&x=1&y=2&l=3";
    QTest::newRow("TianDiTu Hybrid no token") << "TianDiTu Hybrid" << 1 << 2 << 3 << none << "";
    QTest::newRow("AMap Hybrid labels") << "AMap Hybrid" << 0 << 0 << 1 << none
                                        << "https://webst01.is.autonavi.com/appmaptile?lang=zh_cn&size=1&style=8&x=0&y=0&z=1";
    // The row is flipped here as well, 2^3 - 1 - 1 = 6, and the server is (5 + 2 * 6) mod 4 = 1.
    QTest::newRow("Tencent Hybrid labels") << "Tencent Hybrid" << 5 << 1 << 3 << none
                                           << "https://rt1.map.gtimg.com/tile?z=3&x=5&y=6&type=vector&styleid=2&scene=0&version=347";
    QTest::newRow("Tencent Hybrid labels zoom 2") << "Tencent Hybrid" << 0 << 0 << 2 << none << "";
    QTest::newRow("Bing Hybrid has none") << "Bing Hybrid" << 1 << 2 << 3 << none << "";
    // The token is set so that the empty result cannot be put down to a missing one.
    QTest::newRow("Mapbox Hybrid has none") << "Mapbox Hybrid" << 1 << 2 << 3 << settings({{"mapboxToken", kMapboxToken}}) << "";
    QTest::newRow("Street Map has none") << "Street Map" << 1 << 2 << 3 << none << "";
}

void MapProviderUrlTest::secondaryTileUrl()
{
    QFETCH(QString, type);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, url);

    applySettings(settings);
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    QVERIFY(provider);
    QCOMPARE(provider->getSecondaryTileURL(x, y, zoom), QUrl(url, QUrl::TolerantMode));
}

// A type added to the catalogue is tested here without a row of its own. LINZ needs no entry in
// the settings because it has a built-in key, and Esri none because its token is not part of the
// URL.
void MapProviderUrlTest::everyMapProviderHasAUrl()
{
    // With every setting filled, each provider answers a tile inside its coverage with a valid URL.
    applySettings(settings({{"tiandituToken", kTiandituToken},
                            {"mapboxToken", kMapboxToken},
                            {"mapboxAccount", "acct"},
                            {"mapboxStyle", "stl"},
                            {"vworldToken", "vw1"},
                            {"customURL", "https://tiles.example.com/{z}/{x}/{y}.png"}}));
    for (const SharedMapProvider &provider : UrlFactory::mapProviderList()) {
        const bool vworld = provider->providerType().startsWith(QLatin1String("VWorld"));
        // VWorld covers only its own area and would refuse 3,4 at zoom 5, so it gets 53,22 at zoom
        // 6, a tile that tileUrl_data() also uses.
        const QUrl url = provider->getTileURL(vworld ? 53 : 3, vworld ? 22 : 4, vworld ? 6 : 5);
        QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(provider->providerType()));
        QVERIFY2(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"),
                 qPrintable(provider->providerType()));
    }
}

void MapProviderUrlTest::settingChangeTakesEffectAtNextTile()
{
    // One provider object is kept throughout, so a token remembered from an earlier call would
    // show up in the later checks.
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(u"Mapbox Streets");
    QVERIFY(provider);
    QCOMPARE(provider->buildTileURL(1, 2, 3), QString());
    MapProviderSettings::setValue(MapProviderSettings::MapboxToken, QStringLiteral("first"));
    QVERIFY(provider->buildTileURL(1, 2, 3).endsWith(QLatin1String("access_token=first")));
    MapProviderSettings::setValue(MapProviderSettings::MapboxToken, QStringLiteral("second"));
    QVERIFY(provider->buildTileURL(1, 2, 3).endsWith(QLatin1String("access_token=second")));
    MapProviderSettings::setValue(MapProviderSettings::MapboxToken, QString());
    QCOMPARE(provider->buildTileURL(1, 2, 3), QString());
}

void MapProviderUrlTest::settingsSeam()
{
    QCOMPARE(MapProviderSettings::value(MapProviderSettings::LinzToken), QStringLiteral("m4tq2zp9hrw7bx3nks6jf8ygvca"));
    QCOMPARE(MapProviderSettings::defaultValue(MapProviderSettings::LinzToken), MapProviderSettings::value(MapProviderSettings::LinzToken));
    // An empty value set on purpose is kept and does not bring back the default; it takes
    // resetValue() to do that.
    MapProviderSettings::setValue(MapProviderSettings::LinzToken, QString());
    QCOMPARE(MapProviderSettings::value(MapProviderSettings::LinzToken), QString());
    MapProviderSettings::resetValue(MapProviderSettings::LinzToken);
    QCOMPARE(MapProviderSettings::value(MapProviderSettings::LinzToken), QStringLiteral("m4tq2zp9hrw7bx3nks6jf8ygvca"));

    // Both lists follow the order of the Key enumeration. A new key needs an entry at the same
    // place in each, or at(i) runs past the end.
    const QStringList names = {"tiandituToken", "mapboxToken", "mapboxAccount", "mapboxStyle",
                               "esriToken",     "customURL",   "vworldToken",   "linzToken"};
    const QList<bool> secret = {true, true, false, false, true, false, true, true};
    for (int i = 0; i < MapProviderSettings::KeyCount; ++i) {
        const auto key = static_cast<MapProviderSettings::Key>(i);
        QCOMPARE(MapProviderSettings::settingName(key), names.at(i));
        QCOMPARE(MapProviderSettings::keyFromSettingName(names.at(i)), key);
        QCOMPARE(MapProviderSettings::isSecret(key), secret.at(i));
        if (key != MapProviderSettings::LinzToken) {
            QCOMPARE(MapProviderSettings::defaultValue(key), QString());
        }
    }
    // Names are matched with their case: a capital T makes the name unknown, which is answered
    // with KeyCount.
    QCOMPARE(MapProviderSettings::keyFromSettingName(QStringLiteral("TiandituToken")), MapProviderSettings::KeyCount);
}

void MapProviderUrlTest::esriTokenIsAHeader()
{
    // A letter outside ASCII shows the encoding: UTF-8 makes it the two bytes C3 A9, where Latin-1
    // would give the single byte E9.
    MapProviderSettings::setValue(MapProviderSettings::EsriToken, QStringLiteral("esri-\u00e9"));
    for (const SharedMapProvider &provider : UrlFactory::mapProviderList()) {
        const bool esri = provider->providerType().startsWith(QLatin1String("Esri "));
        // Types of other services must return no token, or the Esri one could travel to them.
        QCOMPARE(provider->getToken(), esri ? QByteArray("esri-\xc3\xa9") : QByteArray());
        QVERIFY(!provider->buildTileURL(3, 4, 5).contains(QLatin1String("esri-")));
    }
}

// secret is the token as it stands in the URL, not as the user typed it: a&b c is looked for as
// a%26b%20c, so the redaction has to know the escaped form as well.
void MapProviderUrlTest::redactSecrets_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("secret");

    QTest::newRow("TianDiTu") << "TianDiTu Satellite" << 1 << 2 << 3 << settings({{"tiandituToken", "tdtSecret9"}}) << "tdtSecret9";
    QTest::newRow("TianDiTu odd token") << "TianDiTu Satellite" << 1 << 2 << 3 << settings({{"tiandituToken", "a&b c"}}) << "a%26b%20c";
    QTest::newRow("Mapbox") << "Mapbox Streets" << 1 << 2 << 3 << settings({{"mapboxToken", "pk.mbSecret"}}) << "pk.mbSecret";
    QTest::newRow("Mapbox Custom") << "Mapbox Custom" << 1 << 2 << 3
                                   << settings({{"mapboxToken", "pk.mbSecret"}, {"mapboxAccount", "acct"}}) << "pk.mbSecret";
    // Here the token is a path segment, so there is no query name in front to find it by.
    QTest::newRow("VWorld in path") << "VWorld Street Map" << 53 << 22 << 6 << settings({{"vworldToken", "vwSecret7"}}) << "vwSecret7";
    QTest::newRow("LINZ built-in") << "LINZ Basemap" << 1 << 2 << 3 << QVariantMap() << "m4tq2zp9hrw7bx3nks6jf8ygvca";
    QTest::newRow("LINZ user") << "LINZ Basemap" << 1 << 2 << 3 << settings({{"linzToken", "linzSecret"}}) << "linzSecret";
}

void MapProviderUrlTest::redactSecrets()
{
    QFETCH(QString, type);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, zoom);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, secret);

    applySettings(settings);
    const SharedMapProvider provider = UrlFactory::getMapProviderFromProviderType(type);
    QVERIFY(provider);
    const QString url = provider->buildTileURL(x, y, zoom);
    // Makes sure there is something to hide; without it the check on the logged text would pass
    // for a URL that never held the token.
    QVERIFY2(url.contains(secret), qPrintable(url));

    const QString logged = MapProviderSettings::redactSecrets(QStringLiteral("tile request failed: ") + url);
    QVERIFY2(!logged.contains(secret), qPrintable(logged));
    QVERIFY(logged.contains(QLatin1String("<redacted>")));
    QVERIFY(logged.startsWith(QLatin1String("tile request failed: ")));

    // After the user replaced the token, a URL built with the old one still has its query value hidden.
    MapProviderSettings::resetAll();
    // With the settings reset, a user's old token can only be recognised by the query names tk,
    // api and access_token. The VWorld row has none of them and is passed over.
    if (url.contains(QLatin1String("tk=")) || url.contains(QLatin1String("api=")) || url.contains(QLatin1String("access_token="))) {
        QVERIFY(!MapProviderSettings::redactSecrets(url).contains(secret));
    }
}

// A failure here makes Qt Test skip the test functions, so a wrong locale gives one readable hint.
// Otherwise the Google and Bing rows would fail one by one, as their expected text contains en-US.
void MapProviderUrlTest::initTestCase()
{
    // Providers take the language of the locale the process starts in; ctest starts these tests in en_US.
    QVERIFY2(UrlFactory::mapProviderList().first()->language() == QLatin1String("en-US"),
             "run with LC_ALL=en_US.UTF-8 (as ctest does)");
}

QTEST_GUILESS_MAIN(MapProviderUrlTest)
#include "MapProviderUrlTest.moc"
