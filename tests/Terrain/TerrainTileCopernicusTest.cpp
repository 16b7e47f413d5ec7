/*
 * Feeds hand-written JSON replies to the two static entry points of TerrainTileCopernicus:
 * getJsonFromData, which yields the data section, and serializeFromData, which yields tile bytes.
 * Good replies are checked twice, first as raw fields at fixed offsets and then by handing the
 * bytes to TerrainTile, so writer and reader must agree on one layout. Bad replies must give an
 * empty byte array and log the message named in their table row. One of those messages is debug
 * output, so initTestCase has to enable its logging category before any other slot runs.
 */
#include "TerrainTestSupport.h"
#include "TerrainTile.h"
#include "TerrainTileCopernicus.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <cmath>

using namespace TerrainTest;

// The elevation service's replies: checking a reply, and a carpet reply turned into terrain tile bytes that the
// tile reader reads back.
class TerrainTileCopernicusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dataSection();
    void carpetOfThreeByFour();
    void writtenTileReadsBack();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

namespace {

// The three arguments are spliced in as raw JSON text, unescaped and unchecked, so a row can leave
// out a key or use a wrong type just by passing different text.
QByteArray reply(const QByteArray &carpet, const QByteArray &stats = R"({"min": -3, "max": 700, "avg": 200.25})",
                 const QByteArray &bounds = R"({"sw": [47.37, 8.54], "ne": [47.38, 8.55]})")
{
    return R"({"status": "success", "data": {"bounds": )" + bounds + R"(, "stats": )" + stats + R"(, "carpet": )" + carpet + "}}";
}

// The fractional values are there to pin down rounding. The lowest value truncates to -123,
// although the default statistics of reply() claim a minimum of -3.
const QByteArray kThreeByFour = "[[1, 2, 123.9, -0.7], [10, 11, 12, 13], [-123.9, 21, 22, 700]]";

} // namespace

// Qt Test runs this slot once before the others. With the category's debug output filtered out,
// the message that refused() expects for short rows would not arrive, and an expected message that
// never arrives fails the test.
void TerrainTileCopernicusTest::initTestCase()
{
    // The short-row message is debug output.
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.terrain.terraintilecopernicus.debug=true"));
}

void TerrainTileCopernicusTest::dataSection()
{
    const QJsonValue data = TerrainTileCopernicus::getJsonFromData(reply(kThreeByFour));
    QVERIFY(data.isObject());
    // QJsonObject returns its keys sorted, not in the order of the reply. The extra parentheses
    // keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(data.toObject().keys(), (QStringList{"bounds", "carpet", "stats"}));
}

void TerrainTileCopernicusTest::carpetOfThreeByFour()
{
    const QByteArray tile = TerrainTileCopernicus::serializeFromData(reply(kThreeByFour));
    // 56 header bytes plus 3 * 4 samples of 2 bytes each.
    QCOMPARE(tile.size(), 80);
    QCOMPARE(getDouble(tile, 0), 47.37);
    QCOMPARE(getDouble(tile, 8), 8.54);
    QCOMPARE(getDouble(tile, 16), 47.38);
    QCOMPARE(getDouble(tile, 24), 8.55);
    // The statistics are copied from the reply and not computed from the carpet: -3 is expected
    // here although a sample of -123 follows.
    QCOMPARE(getInt16(tile, 32), qint16(-3));
    QCOMPARE(getInt16(tile, 34), qint16(700));
    QCOMPARE(getDouble(tile, 40), 200.25);
    QCOMPARE(getInt16(tile, 48), qint16(3));
    QCOMPARE(getInt16(tile, 50), qint16(4));

    // Fractions are cut towards zero, not floored: 123.9 gives 123, -0.7 gives 0 and -123.9 gives
    // -123.
    const QList<qint16> expected = {1, 2, 123, 0, 10, 11, 12, 13, -123, 21, 22, 700};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(getInt16(tile, 56 + 2 * i), expected[i]);
    }
    // Row 1, column 2.
    QCOMPARE(getInt16(tile, 68), qint16(12));
}

void TerrainTileCopernicusTest::writtenTileReadsBack()
{
    // These bounds give round cells: 0.75 degrees over 3 rows and 1 degree over 4 columns are both
    // 0.25.
    const TerrainTile tile(TerrainTileCopernicus::serializeFromData(
        reply(kThreeByFour, R"({"min": -123, "max": 700, "avg": 0})", R"({"sw": [10, 20], "ne": [10.75, 21]})")));
    QVERIFY(tile.isValid());
    QCOMPARE(tile.cellSizeLat(), 0.25);
    QCOMPARE(tile.cellSizeLon(), 0.25);
    // The first carpet row is the southernmost, its first value the westernmost.
    QCOMPARE(tile.elevation(QGeoCoordinate(10.1, 20.1)), 1.0);
    // 0.9 / 0.25 = 3.6 selects column 3 of row 0, the value sent as -0.7.
    QCOMPARE(tile.elevation(QGeoCoordinate(10.1, 20.9)), 0.0);
    QCOMPARE(tile.elevation(QGeoCoordinate(10.6, 20.1)), -123.0);
    // 0.4 / 0.25 = 1.6 and 0.6 / 0.25 = 2.4 select row 1, column 2.
    QCOMPARE(tile.elevation(QGeoCoordinate(10.4, 20.6)), 12.0);
}

// Replies that are odd but still make a valid tile. The first carpet row sets the column count for
// the whole grid.
void TerrainTileCopernicusTest::accepted_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<int>("minElevation");
    QTest::addColumn<int>("maxElevation");

    QTest::newRow("longer rows are cut") << reply("[[1, 2], [3, 4, 5, 6]]") << 2 << 2 << QList<qint16>{1, 2, 3, 4} << -3 << 700;
    QTest::newRow("empty carpet") << reply("[]") << 0 << 0 << QList<qint16>{} << -3 << 700;
    // Two rows of zero columns: the 7 in the second row is cut like any other surplus value, which
    // leaves a bare 56-byte header.
    QTest::newRow("empty first row") << reply("[[], [7]]") << 2 << 0 << QList<qint16>{} << -3 << 700;
    // A statistic that is not a whole number becomes 0 instead of being truncated, unlike a carpet
    // value: 12.5 gives 0, not 12.
    QTest::newRow("min not whole") << reply("[[5]]", R"({"min": 12.5, "max": 20, "avg": 15})") << 1 << 1
                                   << QList<qint16>{5} << 0 << 20;
    QTest::newRow("statistics as null") << reply("[[5]]", R"({"min": null, "max": null, "avg": null})") << 1 << 1
                                        << QList<qint16>{5} << 0 << 0;
    // Values that fit an int but not 16 bits wrap: 70000 - 65536 = 4464, and likewise -4464 for
    // the negative one.
    QTest::newRow("low 16 bits") << reply("[[70000, -70000]]", R"({"min": -70000, "max": 70000, "avg": 0})") << 1 << 2
                                 << QList<qint16>{4464, -4464} << -4464 << 4464;
    // Values beyond the range of int become 0 instead of wrapping.
    QTest::newRow("huge value") << reply("[[1e300, -1e300]]") << 1 << 2 << QList<qint16>{0, 0} << -3 << 700;
}

void TerrainTileCopernicusTest::accepted()
{
    QFETCH(QByteArray, input);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QList<qint16>, samples);

    // The pattern matches any non-empty text, so one warning from either the conversion or the
    // TerrainTile constructor below fails the row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QByteArray tile = TerrainTileCopernicus::serializeFromData(input);
    QCOMPARE(tile.size(), 56 + 2 * rows * columns);
    QCOMPARE(getInt16(tile, 48), qint16(rows));
    QCOMPARE(getInt16(tile, 50), qint16(columns));
    // QTEST compares with the named column of the current row, which is why these two columns are
    // not fetched above.
    QTEST(int(getInt16(tile, 32)), "minElevation");
    QTEST(int(getInt16(tile, 34)), "maxElevation");
    for (int i = 0; i < samples.size(); ++i) {
        QCOMPARE(getInt16(tile, 56 + 2 * i), samples[i]);
    }
    const TerrainTile read(tile);
    QVERIFY(read.isValid());
}

// The message column holds a fragment of the expected log line. dataSectionOk is false where
// getJsonFromData already refuses the reply, and true where the fault lies deeper and only
// serializeFromData finds it.
void TerrainTileCopernicusTest::refused_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("dataSectionOk");

    // The data section is complete here, so the status alone causes the refusal.
    QTest::newRow("status error") << QByteArray(R"({"status": "error", "data": {"bounds": {}, "stats": {}, "carpet": []}})")
                                  << "Invalid terrain tile." << false;
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << "Terrain tile json doc parse error" << false;
    QTest::newRow("array root") << QByteArray("[1, 2]") << "Terrain tile json doc is no object" << false;
    QTest::newRow("no data") << QByteArray(R"({"status": "success"})")
                             << "Error in reading json: The following required keys are missing: data" << false;
    QTest::newRow("status not a string") << QByteArray(R"({"status": 1, "data": {}})")
                                         << "Error in reading json: Incorrect value type" << false;
    QTest::newRow("no carpet") << QByteArray(R"({"status": "success", "data": {"bounds": {}, "stats": {}}})")
                               << "required keys are missing: carpet" << false;
    QTest::newRow("carpet not an array")
        << QByteArray(R"({"status": "success", "data": {"bounds": {}, "stats": {}, "carpet": 5}})") << "Incorrect value type" << false;
    QTest::newRow("no north-east") << reply("[[1]]", R"({"min": 0, "max": 1, "avg": 0})", R"({"sw": [1, 2]})")
                                   << "required keys are missing: ne" << true;
    QTest::newRow("one-element south-west") << reply("[[1]]", R"({"min": 0, "max": 1, "avg": 0})", R"({"sw": [1], "ne": [2, 3]})")
                                            << "Incomplete bounding location" << true;
    // A numeric string is not converted: "1" is refused as a latitude.
    QTest::newRow("corner not a number") << reply("[[1]]", R"({"min": 0, "max": 1, "avg": 0})", R"({"sw": ["1", 2], "ne": [2, 3]})")
                                         << "Bounding location is not a number" << true;
    QTest::newRow("corner null") << reply("[[1]]", R"({"min": 0, "max": 1, "avg": 0})", R"({"sw": [1, 2], "ne": [2, null]})")
                                 << "Bounding location is not a number" << true;
    QTest::newRow("no avg") << reply("[[1]]", R"({"min": 0, "max": 1})") << "required keys are missing: avg" << true;
    QTest::newRow("min a string") << reply("[[1]]", R"({"min": "0", "max": 1, "avg": 0})") << "Incorrect value type" << true;
    QTest::newRow("short second row") << reply("[[1, 2, 3, 4], [5, 6, 7], [8, 9, 10, 11]]")
                                      << "Expected row array of 4 , instead got 3" << true;
    // An entry that is no array counts as a row of length 0, hence "got 0".
    QTest::newRow("row not an array") << reply("[[1, 2], 3]") << "Expected row array of 2 , instead got 0" << true;
    QTest::newRow("height a string") << reply(R"([[1, 2], [3, "4"]])") << "Carpet value is not a number: row 1 column 1" << true;
    QTest::newRow("height null") << reply("[[1, null], [3, 4]]") << "Carpet value is not a number: row 0 column 1" << true;
    QTest::newRow("height a bool") << reply("[[true]]") << "Carpet value is not a number: row 0 column 0" << true;
    QTest::newRow("height an array") << reply("[[[1]]]") << "Carpet value is not a number: row 0 column 0" << true;

    // A long first row over many empty ones: a few hundred kilobytes of reply must not size a grid of gigabytes.
    const QByteArray longRow = "[" + QByteArray("0,").repeated(30000) + "0]";
    // 30000 rows of 30001 columns would need about 1.8 GB of samples. The empty rows are also too
    // short, so expecting this message requires the size check to come before the row length
    // check.
    QTest::newRow("long first row over empty rows")
        << reply("[" + longRow + QByteArray(",[]").repeated(29999) + "]") << "Carpet too large for a terrain tile: 30000 by 30001"
        << true;
    // Every row full, but more heights than one tile holds.
    const QByteArray row = "[" + QByteArray("1,").repeated(1024) + "1]";
    // 1024 full rows of 1025 heights make 1049600 samples, with no short row to blame.
    QTest::newRow("more heights than a tile holds")
        << reply("[" + row + QByteArray(",").append(row).repeated(1023) + "]") << "Carpet too large for a terrain tile: 1024 by 1025"
        << true;
    // Rows are all checked before the grid is made.
    QTest::newRow("short last row") << reply("[[1, 2], [3, 4], [5]]") << "Expected row array of 2 , instead got 1" << true;
}

// Runs each bad reply through getJsonFromData and then through serializeFromData, and expects the
// logged message from every call that refuses it.
void TerrainTileCopernicusTest::refused()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QFETCH(bool, dataSectionOk);

    const QRegularExpression pattern(QRegularExpression::escape(message));
    // Only the row length message is debug output; the others are warnings. The type has to match
    // as well as the text, or the expectation stays unmet.
    const QtMsgType type = message.startsWith(QLatin1String("Expected row")) ? QtDebugMsg : QtWarningMsg;
    if (!dataSectionOk) {
        // One ignoreMessage covers a single message, so the expectation is registered here and
        // once more for the serializeFromData call.
        QTest::ignoreMessage(type, pattern);
        QVERIFY(TerrainTileCopernicus::getJsonFromData(input).isNull());
    } else {
        QVERIFY(TerrainTileCopernicus::getJsonFromData(input).isObject());
    }
    QTest::ignoreMessage(type, pattern);
    if (type == QtWarningMsg) {
        // One line names the first problem; nothing else warns.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*") + QRegularExpression::escape(message) + QStringLiteral(")")));
    }
    QCOMPARE(TerrainTileCopernicus::serializeFromData(input), QByteArray());
}

// The tests need no GUI, so a plain core application is enough. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TerrainTileCopernicusTest)
#include "TerrainTileCopernicusTest.moc"
