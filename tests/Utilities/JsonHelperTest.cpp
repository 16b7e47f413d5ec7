/*
 * Pins down the exact behaviour of JsonHelper: results, error texts, debug output and what happens
 * to the caller's data on failure. Most checks are table driven, with the expected error text as a
 * column, so a reworded message fails here. A message handler collects the helper's debug lines in
 * a shared list that is emptied ahead of each test function and data row. Test files are written
 * to a temporary directory, and a recording translator shows which texts were looked up. The
 * program has its own main, because the environment must be prepared before the application object
 * exists.
 */
#include "JsonHelper.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>

#include <cmath>

namespace {

// Filled by captureHandler. init() empties it, and a test that looks at it more than once has to
// clear it in between.
QStringList s_debugLines;
// The handler that was active before ours, so that captured messages are still passed on; null
// until initTestCase has run.
QtMessageHandler s_previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories are passed on but not recorded, so the line counts in the tests
    // concern the helper alone.
    if (QLatin1String(context.category) == QLatin1String("zvt.utilities.jsonhelper")) {
        s_debugLines << message;
    }
    if (s_previousHandler) {
        s_previousHandler(type, context, message);
    }
}

// Text that does not parse gives an empty object without any notice, so this suits literals that
// are known to be valid.
QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Answers from a fixed table and records every look-up.
class TableTranslator : public QTranslator
{
public:
    // Holds copies of the texts, because the pointers given to translate belong to the caller and
    // may not outlast the call.
    struct Lookup
    {
        QString context, source, disambiguation;
    };

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(n)
        lookups.append({QString::fromUtf8(context), QString::fromUtf8(sourceText), QString::fromUtf8(disambiguation)});
        // A text missing from the table gives a null string, which is how a QTranslator says that
        // it has no translation. The lookup has been recorded by then, so failed lookups can be
        // inspected as well.
        return table.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }

    // The key is the source text alone. Context and disambiguation do not influence the answer and
    // are checked through the recorded lookups.
    QHash<QString, QString> table;
    // Mutable because translate is const in QTranslator but has to record its calls.
    mutable QList<Lookup> lookups;
};

class JsonHelperTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this ahead of every test function and data row, so no test sees debug lines of
    // an earlier one.
    void init() { s_debugLines.clear(); }

    void validateKeys_data();
    void validateKeys();
    void jsonValueTypeName_data();
    void jsonValueTypeName();
    void fileTypeAndVersion_data();
    void fileTypeAndVersion();
    void fileHeaderNeedsGroundStation();
    void saveFileHeaderRoundTrip();

    void openInternalJsonFile_data();
    void openInternalJsonFile();
    void openInternalJsonFileFromResource();
    void openInternalJsonFileAddsDefaultKeys();
    void parseJsonFile();
    void parseErrorLogsSurroundingBytes();

    void loadGeoCoordinate_data();
    void loadGeoCoordinate();
    void loadGeoCoordinateByKey_data();
    void loadGeoCoordinateByKey();
    void saveGeoCoordinate();
    void coordinateArrays();

    void addDefaultTranslateKeys_data();
    void addDefaultTranslateKeys();
    void translateObject();
    void translateLeavesNonObjectArrayElements();
    void translatorObject();

private:
    QString _writeFile(const QString &name, const QByteArray &bytes);

    // Deletes the directory and the files in it when the test object is destroyed.
    QTemporaryDir _dir;
};

void JsonHelperTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    // Installed from inside the test run, when Qt Test has already set its own handler, so the
    // previous handler is Qt Test's and its reporting of messages goes on.
    s_previousHandler = qInstallMessageHandler(captureHandler);
}

// Replaces an existing file of the same name. The QFile closes on return, so the bytes are flushed
// before the caller opens the path. The path is empty when the file could not be opened.
QString JsonHelperTest::_writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(bytes);
    return path;
}

void JsonHelperTest::validateKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("all present") << QByteArray(R"({"name":"a","count":3,"list":[],"flag":true})") << true << QString();
    QTest::newRow("optional absent") << QByteArray(R"({"name":"a","count":3})") << true << QString();
    // Both missing keys appear in one message, in the order of the table in validateKeys and not
    // in that of the JSON text.
    QTest::newRow("missing required, listed in table order")
        << QByteArray(R"({"list":[]})") << false << QStringLiteral("The following required keys are missing: name, count");
    // The message lists the key, then the type found, then the type expected.
    QTest::newRow("wrong type names the key")
        << QByteArray(R"({"name":"a","count":"3"})") << false
        << QStringLiteral("Incorrect value type - key:type:expected count:String:Double");
    QTest::newRow("wrong optional type")
        << QByteArray(R"({"name":"a","count":3,"flag":1})") << false
        << QStringLiteral("Incorrect value type - key:type:expected flag:Double:Bool");
    // JSON has no way to write NaN, and the helper stores a NaN altitude as null, so null has to
    // pass where a number is expected.
    QTest::newRow("null accepted for a number") << QByteArray(R"({"name":"a","count":null})") << true << QString();
    QTest::newRow("object where array expected")
        << QByteArray(R"({"name":"a","count":1,"list":{}})") << false
        << QStringLiteral("Incorrect value type - key:type:expected list:Object:Array");
}

void JsonHelperTest::validateKeys()
{
    QFETCH(QByteArray, json);
    // name and count are required, list and flag are optional. An optional key may be absent, but
    // its type is checked when it is present.
    static const QList<JsonHelper::KeyValidateInfo> table = {
        {"name", QJsonValue::String, true},
        {"count", QJsonValue::Double, true},
        {"list", QJsonValue::Array, false},
        {"flag", QJsonValue::Bool, false},
    };
    QString error;
    QTEST(JsonHelper::validateKeys(QJsonDocument::fromJson(json).object(), table, error), "ok");
    // Also checked for the rows that succeed, where the text has to stay empty.
    QTEST(error, "error");
}

void JsonHelperTest::jsonValueTypeName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QStringLiteral("NULL");
    QTest::newRow("1") << 1 << QStringLiteral("Bool");
    QTest::newRow("2") << 2 << QStringLiteral("Double");
    QTest::newRow("3") << 3 << QStringLiteral("String");
    QTest::newRow("4") << 4 << QStringLiteral("Array");
    QTest::newRow("5") << 5 << QStringLiteral("Object");
    // Undefined does not follow on from Object, which is 5; Qt gives it the value 128.
    QTest::newRow("128") << 128 << QStringLiteral("Undefined");
    // 7 is not a value of the enumeration, so the fallback text with the number is expected.
    QTest::newRow("7") << 7 << QStringLiteral("Unknown type: 7");
}

void JsonHelperTest::jsonValueTypeName()
{
    QFETCH(int, type);
    // The column holds plain integers so that it can also carry a number that is not an
    // enumerator.
    QTEST(JsonHelper::jsonValueTypeName(static_cast<QJsonValue::Type>(type)), "name");
}

// The version column tells how far the check got. It stays at the preset -1 while keys, value
// types or the file type are refused, and holds the number from the file once the version range is
// being checked.
void JsonHelperTest::fileTypeAndVersion_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("error");

    QTest::newRow("good") << QByteArray(R"({"fileType":"Plan","version":2})") << true << 2 << QString();
    QTest::newRow("neither key")
        << QByteArray("{}") << false << -1 << QStringLiteral("The following required keys are missing: fileType, version");
    // JSON knows one number type, so 1.0 and 1 are the same version.
    QTest::newRow("version 1.0 is 1") << QByteArray(R"({"fileType":"Plan","version":1.0})") << true << 1 << QString();
    QTest::newRow("version as string")
        << QByteArray(R"({"fileType":"Plan","version":"1"})") << false << -1
        << QStringLiteral("Incorrect value type - key:type:expected version:String:Double");
    QTest::newRow("kind compared case-sensitively")
        << QByteArray(R"({"fileType":"plan","version":1})") << false << -1
        << QStringLiteral("Incorrect file type key expected:Plan actual:plan");
    // The version is handed out even though the file is refused, so a caller can still see which
    // version it met.
    QTest::newRow("too new") << QByteArray(R"({"fileType":"Plan","version":3})") << false << 3
                             << QStringLiteral("File version 3 is newer than current supported version 2");
    QTest::newRow("too old") << QByteArray(R"({"fileType":"Plan","version":0})") << false << 0
                             << QStringLiteral("File version 0 is no longer supported");
    // QJsonValue::toInt returns its default of 0 for a number with a fraction, so 1.5 is neither
    // cut to 1 nor rounded to 2 and the message speaks of version 0.
    QTest::newRow("fraction converts to 0") << QByteArray(R"({"fileType":"Plan","version":1.5})") << false << 0
                                            << QStringLiteral("File version 0 is no longer supported");
}

void JsonHelperTest::fileTypeAndVersion()
{
    QFETCH(QByteArray, json);
    // A value no row's file contains, so an untouched version can be told from a read one. The
    // accepted range in the call below is 1 to 2.
    int version = -1;
    QString error;
    QTEST(JsonHelper::validateFileTypeAndVersion(QJsonDocument::fromJson(json).object(), QStringLiteral("Plan"), 1, 2,
                                                 version, error),
          "ok");
    QTEST(version, "version");
    QTEST(error, "error");
}

// The groundStation key is demanded by validateFileHeader, used for a user's file, but not by
// openInternalJsonFile. The same bytes are given to both to show the difference.
void JsonHelperTest::fileHeaderNeedsGroundStation()
{
    const QByteArray json = R"({"fileType":"Plan","version":1})";
    int version = 0;
    QString error;
    QVERIFY(!JsonHelper::validateFileHeader(QJsonDocument::fromJson(json).object(), QStringLiteral("Plan"), 1, 1, version,
                                            error));
    QCOMPARE(error, QStringLiteral("The following required keys are missing: groundStation"));

    // The same content passes as a resource.
    const QString path = _writeFile(QStringLiteral("plan.json"), json);
    // Cleared so that the message printed by the check below can only come from the second call.
    error.clear();
    const QJsonObject root = JsonHelper::openInternalJsonFile(path, QStringLiteral("Plan"), 1, 1, version, error);
    QVERIFY2(!root.isEmpty(), qPrintable(error));
    QCOMPARE(version, 1);
}

void JsonHelperTest::saveFileHeaderRoundTrip()
{
    // Starts with a wrong file type and version, to show that saving replaces existing entries as
    // well as adding the missing groundStation.
    QJsonObject object{{QStringLiteral("fileType"), QStringLiteral("Old")}, {QStringLiteral("version"), 9}};
    JsonHelper::saveFileHeader(object, QStringLiteral("Plan"), 2);
    QCOMPARE(object.value(QStringLiteral("groundStation")).toString(), QStringLiteral("Zavolta"));
    QCOMPARE(object.value(QStringLiteral("fileType")).toString(), QStringLiteral("Plan"));
    QCOMPARE(object.value(QStringLiteral("version")).toInt(), 2);

    int version = 0;
    QString error;
    // What saveFileHeader writes must satisfy validateFileHeader, so the two have to be changed
    // together.
    QVERIFY(JsonHelper::validateFileHeader(object, QStringLiteral("Plan"), 1, 2, version, error));
    QCOMPARE(version, 2);
}

void JsonHelperTest::openInternalJsonFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");

    // The parser's wording and offset are taken from Qt at run time, so the expected text does not
    // depend on how this Qt phrases the error.
    QJsonParseError parseError;
    QJsonDocument::fromJson(R"({"fileType": })", &parseError);
    QTest::newRow("parse error") << QByteArray(R"({"fileType": })")
                                 << QStringLiteral("Unable to parse json file: %1 error: ") + parseError.errorString()
                                        + QStringLiteral(" offset: ") + QString::number(parseError.offset);
    QTest::newRow("root is an array") << QByteArray("[1,2]") << QStringLiteral("Root of json file is not object: %1");
    // The %1 is a placeholder for the path of the file, which is not known until the test has
    // written it.
    QTest::newRow("wrong kind") << QByteArray(R"({"fileType":"factmetadata","version":1})")
                                << QStringLiteral("Json file: '%1'. Incorrect file type key expected:FactMetaData actual:factmetadata");
    QTest::newRow("missing version") << QByteArray(R"({"fileType":"FactMetaData"})")
                                     << QStringLiteral("Json file: '%1'. The following required keys are missing: version");
}

void JsonHelperTest::openInternalJsonFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // Named after the data row, such as "parse error.json", so the rows do not share a file.
    const QString path = _writeFile(QStringLiteral("%1.json").arg(QTest::currentDataTag()), content);
    int version = 0;
    QString errorString;
    const QJsonObject root = JsonHelper::openInternalJsonFile(path, QStringLiteral("FactMetaData"), 1, 1, version, errorString);
    // An empty object is the failure result, whichever step refused the file.
    QVERIFY(root.isEmpty());
    QCOMPARE(errorString, error.arg(path));
}

void JsonHelperTest::openInternalJsonFileFromResource()
{
    int version = 0;
    QString error;
    QJsonObject root = JsonHelper::openInternalJsonFile(QStringLiteral(":/json/Test.FactMetaData.json"),
                                                        QStringLiteral("FactMetaData"), 1, 1, version, error);
    QVERIFY2(!root.isEmpty(), qPrintable(error));
    QCOMPARE(root.value(QStringLiteral("facts")).toArray().size(), 2);

    root = JsonHelper::openInternalJsonFile(QStringLiteral(":/json/Missing.json"), QStringLiteral("FactMetaData"), 1, 1,
                                            version, error);
    QVERIFY(root.isEmpty());
    // The rest of the message is the system's own reason and may vary, so just the beginning is
    // compared.
    QVERIFY2(error.startsWith(QStringLiteral("Unable to open file: ':/json/Missing.json', error: ")), qPrintable(error));
}

void JsonHelperTest::openInternalJsonFileAddsDefaultKeys()
{
    const QString path = _writeFile(QStringLiteral("facts.json"),
                                    R"({"fileType":"FactMetaData","version":1,"facts":[{"name":"a"}]})");
    int version = 0;
    QString error;
    const QJsonObject root = JsonHelper::openInternalJsonFile(path, QStringLiteral("FactMetaData"), 1, 1, version, error);
    QVERIFY2(!root.isEmpty(), qPrintable(error));
    // The file names no translateKeys, so opening it must have added the defaults of its file
    // type. They match the list expected in addDefaultTranslateKeys_data.
    QCOMPARE(root.value(QStringLiteral("translateKeys")).toString(), QStringLiteral("default,shortDesc,longDesc,enumStrings"));
    QCOMPARE(root.value(QStringLiteral("_arrayIDKeys")).toString(), QStringLiteral("name"));
}

void JsonHelperTest::parseJsonFile()
{
    QJsonDocument doc;
    QString error;
    const QString good = _writeFile(QStringLiteral("good.json"), R"({"a":[1,2,3]})");
    QVERIFY(JsonHelper::parseJsonFile(good, doc, error));
    QCOMPARE(doc.object().value(QStringLiteral("a")).toArray().size(), 3);

    const QString missing = _dir.filePath(QStringLiteral("none.json"));
    QVERIFY(!JsonHelper::parseJsonFile(missing, doc, error));
    // Compared up to the path, because the text behind it comes from the system.
    QVERIFY2(error.startsWith(QStringLiteral("File open failed: file:error %1 ").arg(missing)), qPrintable(error));

    const QByteArray badBytes = R"({"a":[1,2,})";
    const QString bad = _writeFile(QStringLiteral("bad.json"), badBytes);
    QVERIFY(!JsonHelper::parseJsonFile(bad, doc, error));
    QJsonParseError parseError;
    // The same bytes go straight to Qt's parser to obtain the expected text.
    QJsonDocument::fromJson(badBytes, &parseError);
    QCOMPARE(error, parseError.errorString()); // the parser's own text, without offset
}

void JsonHelperTest::parseErrorLogsSurroundingBytes()
{
    // The helper logs the bytes around an error at debug level, so the category has to be switched
    // on for this check.
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.utilities.jsonhelper.debug=true"));
    // 50 bytes with the error at byte 30: the whole document is logged.
    QByteArray bytes = R"({"key":"0123456789012345678", x "tail--------"})";
    // Padded with blanks to 50 bytes, short enough for the whole document to fit in the logged
    // extract.
    bytes = bytes.leftJustified(50, ' ');
    QCOMPARE(bytes.size(), 50);
    QJsonDocument doc;
    QString error;
    QVERIFY(!JsonHelper::parseJsonBytes(bytes, doc, error));
    // The rule is global, so it is removed before the checks below, which leave the function when
    // they fail.
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(s_debugLines.size(), 1);
    QVERIFY(s_debugLines.first().startsWith(QStringLiteral("Json read error")));
    QVERIFY2(s_debugLines.first().contains(QString::fromLatin1(bytes)), qPrintable(s_debugLines.first()));

    // Far into a longer document: from 100 bytes before the error, at most 200 bytes.
    QByteArray longDoc = "[" + QByteArray(298, ' ') + "x" + QByteArray(100, ' ') + "]";
    QJsonParseError parseError;
    // The expected extract is built from the offset Qt reports and not from a counted position,
    // since parsers may point at the stray character or just past it.
    QJsonDocument::fromJson(longDoc, &parseError);
    // The first half left one line in the list, which would spoil the count below.
    s_debugLines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.utilities.jsonhelper.debug=true"));
    QVERIFY(!JsonHelper::parseJsonBytes(longDoc, doc, error));
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(s_debugLines.size(), 1);
    // The stray character is at index 299 of 401 bytes, so a window from 100 bytes before the
    // error with a length of 200 lies within the document and neither end is cut.
    QCOMPARE(s_debugLines.first(), QStringLiteral("Json read error ") + QString::fromLatin1(longDoc.mid(parseError.offset - 100, 200)));

    // Debug off: nothing is logged.
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.utilities.jsonhelper.debug=false"));
    // Emptied again, so that the final check cannot be upset by the line from the long document.
    s_debugLines.clear();
    QVERIFY(!JsonHelper::parseJsonBytes(bytes, doc, error));
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(s_debugLines.isEmpty());
}

void JsonHelperTest::loadGeoCoordinate_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("altitudeRequired");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");

    // In the altitude column NaN means that no altitude is expected. In the rows that fail, the
    // three number columns are fillers that the test does not reach.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QJsonValue null(QJsonValue::Null);
    QTest::newRow("two values") << QJsonValue(QJsonArray{47.5, 8.25}) << false << true << QString() << 47.5 << 8.25 << nan;
    QTest::newRow("three values") << QJsonValue(QJsonArray{47.5, 8.25, 410.0}) << true << true << QString() << 47.5 << 8.25
                                  << 410.0;
    QTest::newRow("altitude required, two given")
        << QJsonValue(QJsonArray{47.5, 8.25}) << true << false << QStringLiteral("Coordinate array must contain 3 values")
        << 0.0 << 0.0 << nan;
    // The number of values must match exactly: a surplus altitude is refused and not dropped.
    QTest::newRow("no altitude wanted, three given")
        << QJsonValue(QJsonArray{47.5, 8.25, 1.0}) << false << false
        << QStringLiteral("Coordinate array must contain 2 values") << 0.0 << 0.0 << nan;
    // Null is tolerated for the altitude alone; the rows below show that latitude and longitude
    // refuse it.
    QTest::newRow("null altitude is NaN") << QJsonValue(QJsonArray{47.5, 8.25, null}) << true << true << QString() << 47.5
                                          << 8.25 << nan;
    // The 3 in the message is the number of QJsonValue::String, the type that was found.
    QTest::newRow("string element")
        << QJsonValue(QJsonArray{47.5, QStringLiteral("8")}) << false << false
        << QStringLiteral("Coordinate array may only contain double values, found: 3") << 0.0 << 0.0 << nan;
    QTest::newRow("not an array") << QJsonValue(QJsonObject{}) << false << false
                                  << QStringLiteral("value for coordinate is not array") << 0.0 << 0.0 << nan;
    QTest::newRow("null latitude") << QJsonValue(QJsonArray{null, 8.25}) << false << false
                                   << QStringLiteral("Coordinate value for latitude is null or not a number") << 0.0 << 0.0
                                   << nan;
    QTest::newRow("null longitude") << QJsonValue(QJsonArray{47.5, null, 3.0}) << true << false
                                    << QStringLiteral("Coordinate value for longitude is null or not a number") << 0.0
                                    << 0.0 << nan;
    // A QJsonValue in memory can hold NaN although JSON text cannot express it, and it is refused
    // with the same message as null.
    QTest::newRow("NaN latitude") << QJsonValue(QJsonArray{nan, 8.25}) << false << false
                                  << QStringLiteral("Coordinate value for latitude is null or not a number") << 0.0 << 0.0
                                  << nan;
}

void JsonHelperTest::loadGeoCoordinate()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, altitudeRequired);
    QFETCH(bool, ok);

    // Three distinct numbers, so that a coordinate filled in part before the failure would be
    // noticed.
    const QGeoCoordinate before(1.0, 2.0, 3.0);
    QGeoCoordinate coordinate = before;
    QString error;
    QCOMPARE(JsonHelper::loadGeoCoordinate(value, altitudeRequired, coordinate, error), ok);
    QTEST(error, "error");
    if (!ok) {
        QCOMPARE(coordinate, before); // untouched on failure
        return;
    }
    QTEST(coordinate.latitude(), "latitude");
    QTEST(coordinate.longitude(), "longitude");
    QFETCH(double, altitude);
    // A NaN in the table stands for an altitude that must be unset, so it is tested with isnan
    // instead of being compared as a number.
    if (std::isnan(altitude)) {
        QVERIFY(std::isnan(coordinate.altitude()));
    } else {
        QCOMPARE(coordinate.altitude(), altitude);
    }
}

void JsonHelperTest::loadGeoCoordinateByKey_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("present") << QByteArray(R"({"coordinate":[1.5,2.5,3]})") << true << QString();
    // A missing key is reported in the wording of the key check, without the prefix that the two
    // rows below expect.
    QTest::newRow("missing") << QByteArray(R"({"other":1})") << false
                             << QStringLiteral("The following required keys are missing: coordinate");
    // The key is put in front of the message from reading the value, so the user can find the
    // faulty entry.
    QTest::newRow("wrong type") << QByteArray(R"({"coordinate":"1,2,3"})") << false
                                << QStringLiteral("Key 'coordinate': value for coordinate is not array");
    QTest::newRow("null latitude") << QByteArray(R"({"coordinate":[null,2.5,3]})") << false
                                   << QStringLiteral("Key 'coordinate': Coordinate value for latitude is null or not a number");
}

// Covers what the overload with a key adds, that is the presence of the key and the message
// prefix. The numbers themselves are checked in loadGeoCoordinate.
void JsonHelperTest::loadGeoCoordinateByKey()
{
    QFETCH(QByteArray, json);
    QGeoCoordinate coordinate;
    QString error;
    QTEST(JsonHelper::loadGeoCoordinate(QJsonDocument::fromJson(json).object(), QStringLiteral("coordinate"), true,
                                        coordinate, error),
          "ok");
    QTEST(error, "error");
}

void JsonHelperTest::saveGeoCoordinate()
{
    QJsonValue value;
    JsonHelper::saveGeoCoordinate(QGeoCoordinate(47.5, 8.25, 410.0), true, value);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces for
    // further macro arguments.
    QCOMPARE(value.toArray(), (QJsonArray{47.5, 8.25, 410.0}));
    // The same value is used again: saving replaces the earlier array, which leaves two numbers
    // and not five.
    JsonHelper::saveGeoCoordinate(QGeoCoordinate(47.5, 8.25, 410.0), false, value);
    QCOMPARE(value.toArray(), (QJsonArray{47.5, 8.25}));

    // A NaN altitude is stored as null and reads back as NaN.
    JsonHelper::saveGeoCoordinate(QGeoCoordinate(47.5, 8.25), true, value);
    // Written out as text because it is there that NaN turns into null; the array in memory would
    // not prove what ends up in a file.
    const QByteArray text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QCOMPARE(text, QByteArray("[47.5,8.25,null]"));
    QGeoCoordinate read;
    QString error;
    QVERIFY(JsonHelper::loadGeoCoordinate(QJsonDocument::fromJson(text).array(), true, read, error));
    QVERIFY(std::isnan(read.altitude()));
}

void JsonHelperTest::coordinateArrays()
{
    const QList<QGeoCoordinate> points = {QGeoCoordinate(1, 2, 3), QGeoCoordinate(-4.5, 5.5, 6), QGeoCoordinate(7, 8, 9)};
    QJsonValue value;
    JsonHelper::saveGeoCoordinateArray(points, true, value);
    QCOMPARE(value.toArray().size(), 3);

    QList<QGeoCoordinate> read;
    QString error;
    QVERIFY(JsonHelper::loadGeoCoordinateArray(value, true, read, error));
    QCOMPARE(read, points);

    // Not an array: the list is untouched.
    QVariantList varPoints{QVariant::fromValue(QGeoCoordinate(1, 1))};
    QVERIFY(!JsonHelper::loadGeoCoordinateArray(QJsonValue(5), false, varPoints, error));
    QCOMPARE(error, QStringLiteral("value for coordinate array is not array"));
    // Still the one point from the start, so the type is checked before the list is emptied.
    QCOMPARE(varPoints.size(), 1);

    // The first bad element stops the walk and keeps what was read before it.
    const QJsonArray broken{QJsonArray{1, 2}, QJsonArray{3, 4}, QJsonArray{5}, QJsonArray{7, 8}};
    QVERIFY(!JsonHelper::loadGeoCoordinateArray(broken, false, varPoints, error));
    QCOMPARE(error, QStringLiteral("Coordinate array must contain 2 values"));
    // The third element has a single number, so the first two points are read and the fourth is
    // not reached. The size is 2 and not 3, which shows that the point held before was cleared.
    QCOMPARE(varPoints.size(), 2);

    // The coordinate list form changes the caller's list only on success.
    read = points;
    QVERIFY(!JsonHelper::loadGeoCoordinateArray(broken, false, read, error));
    // The overload for QList<QGeoCoordinate> differs from the QVariantList one here: after a
    // failure the caller still has the three old points, with nothing read in part.
    QCOMPARE(read, points);
}

// The keys column is the returned list, while the two columns after it are the entries in the
// object afterwards, where an empty text also stands for an absent entry.
void JsonHelperTest::addDefaultTranslateKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("translateKeys");
    QTest::addColumn<QString>("arrayIDKeys");

    QTest::newRow("FactMetaData defaults")
        << QByteArray(R"({"fileType":"FactMetaData"})")
        << QStringList{QStringLiteral("default"), QStringLiteral("shortDesc"), QStringLiteral("longDesc"), QStringLiteral("enumStrings")}
        << QStringLiteral("default,shortDesc,longDesc,enumStrings") << QStringLiteral("name");
    // A list given by the file wins over the defaults, and empty parts are kept: "label,,x" gives
    // three keys, the second one empty.
    QTest::newRow("FactMetaData own list")
        << QByteArray(R"({"fileType":"FactMetaData","translateKeys":"label,,x"})")
        << QStringList{QStringLiteral("label"), QString(), QStringLiteral("x")} << QStringLiteral("label,,x")
        << QStringLiteral("name");
    // The two entries are handled separately: the translate keys are filled in, while the id list
    // of the file stays as it is.
    QTest::newRow("MavCmdInfo defaults")
        << QByteArray(R"({"fileType":"MavCmdInfo","_arrayIDKeys":"id"})")
        << QStringList{QStringLiteral("label"), QStringLiteral("enumStrings"), QStringLiteral("friendlyName"),
                       QStringLiteral("description"), QStringLiteral("category")}
        << QStringLiteral("label,enumStrings,friendlyName,description,category") << QStringLiteral("id");
    // A file type without defaults gets a list with one empty string, not an empty list, and its
    // own translateKeys entry is neither used nor changed.
    QTest::newRow("other kind ignores its list")
        << QByteArray(R"({"fileType":"Plan","translateKeys":"label"})") << QStringList{QString()}
        << QStringLiteral("label") << QString();
    QTest::newRow("kind in lower case is another kind")
        << QByteArray(R"({"fileType":"factmetadata"})") << QStringList{QString()} << QString() << QString();
    QTest::newRow("no kind") << QByteArray("{}") << QStringList{QString()} << QString() << QString();
}

void JsonHelperTest::addDefaultTranslateKeys()
{
    QFETCH(QByteArray, json);
    QJsonObject object = QJsonDocument::fromJson(json).object();
    // The call changes the object as well as returning the keys, so the two checks below have to
    // come after it.
    QTEST(JsonHelper::addDefaultTranslateKeys(object), "keys");
    QTEST(object.value(QStringLiteral("translateKeys")).toString(), "translateKeys");
    QTEST(object.value(QStringLiteral("_arrayIDKeys")).toString(), "arrayIDKeys");
}

void JsonHelperTest::translateObject()
{
    TableTranslator translator;
    translator.table.insert(QStringLiteral("Hold"), QStringLiteral("Halten"));
    translator.table.insert(QStringLiteral("Speed"), QStringLiteral("Geschwindigkeit"));

    // The prefix form is "#loc.disambiguation#", the disambiguation, "#" and the text, so the
    // first label means "Hold" with the disambiguation "mode". The last entry lacks the second
    // mark.
    const QJsonObject source = parseObject(R"({
        "label": "#loc.disambiguation#mode#Hold",
        "other": "Speed",
        "nested": {"label": "Speed", "count": 3},
        "list": [{"label": "Speed"}, {"label": "Unknown"}],
        "plain": "#loc.disambiguation#nohash"
    })");
    const QJsonObject result =
        JsonHelper::translateObject(source, QStringLiteral("Test.json"), {QStringLiteral("label"), QStringLiteral("plain")}, &translator);

    // The translation replaces the entire value, prefix included.
    QCOMPARE(result.value(QStringLiteral("label")).toString(), QStringLiteral("Halten"));
    QCOMPARE(result.value(QStringLiteral("other")).toString(), QStringLiteral("Speed")); // not a translate key
    // Nested objects and the objects in arrays are translated by the same keys as the top level.
    QCOMPARE(result.value(QStringLiteral("nested")).toObject().value(QStringLiteral("label")).toString(),
             QStringLiteral("Geschwindigkeit"));
    QCOMPARE(result.value(QStringLiteral("nested")).toObject().value(QStringLiteral("count")).toInt(), 3);
    const QJsonArray list = result.value(QStringLiteral("list")).toArray();
    QCOMPARE(list.at(0).toObject().value(QStringLiteral("label")).toString(), QStringLiteral("Geschwindigkeit"));
    // No translation: the stored value is left exactly as it was.
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("label")).toString(), QStringLiteral("Unknown"));
    // With no translation found, even the prefix stays in the value.
    QCOMPARE(result.value(QStringLiteral("plain")).toString(), QStringLiteral("#loc.disambiguation#nohash"));

    // The checks on "Hold" sit inside a condition, so without this flag they would be skipped
    // unnoticed if that text were not looked up at all.
    bool sawHold = false;
    for (const auto &lookup : std::as_const(translator.lookups)) {
        // The file name given to translateObject serves as the translation context for each
        // lookup, nested ones included.
        QCOMPARE(lookup.context, QStringLiteral("Test.json"));
        if (lookup.source == QLatin1String("Hold")) {
            QCOMPARE(lookup.disambiguation, QStringLiteral("mode"));
            sawHold = true;
        }
        if (lookup.source == QLatin1String("nohash")) {
            // Without a closing mark there is no disambiguation to split off, so if the rest is
            // looked up it must be looked up without one.
            QCOMPARE(lookup.disambiguation, QString());
        }
    }
    QVERIFY(sawHold);

    // Through the application's JSON translator, which holds no catalogue here: nothing changes.
    QCOMPARE(JsonHelper::translateObject(source, QStringLiteral("Test.json"), {QStringLiteral("label")}), source);
}

void JsonHelperTest::translateLeavesNonObjectArrayElements()
{
    TableTranslator translator;
    translator.table.insert(QStringLiteral("Speed"), QStringLiteral("Geschwindigkeit"));
    // enumStrings is a translate key, yet the "Speed" directly in the array must stay: array
    // elements are not looked up as texts, and just the objects among them are searched for keys.
    const QJsonObject source = parseObject(R"({"enumStrings": ["Speed", 3, null, [1], {"enumStrings": "Speed"}]})");
    const QJsonObject result =
        JsonHelper::translateObject(source, QStringLiteral("Test.json"), {QStringLiteral("enumStrings")}, &translator);
    const QJsonArray list = result.value(QStringLiteral("enumStrings")).toArray();
    // The elements that are not translated have to keep their number and position, as the checks
    // below go by index.
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(0), QJsonValue(QStringLiteral("Speed")));
    QCOMPARE(list.at(1), QJsonValue(3));
    QVERIFY(list.at(2).isNull());
    QCOMPARE(list.at(3), QJsonValue(QJsonArray{1}));
    QCOMPARE(list.at(4).toObject().value(QStringLiteral("enumStrings")).toString(), QStringLiteral("Geschwindigkeit"));
}

void JsonHelperTest::translatorObject()
{
    QTranslator *first = JsonHelper::translator();
    QVERIFY(first);
    // Repeated calls give the same object, so a catalogue loaded into it would reach later users
    // as well.
    QCOMPARE(JsonHelper::translator(), first);
    // The tests load no catalogue, and the last check of translateObject relies on this.
    QVERIFY(first->isEmpty());
}

// Written out instead of using a Qt Test main macro, because the environment has to be changed
// before the application object is constructed and might read it.
int main(int argc, char *argv[])
{
    // A home of its own: the settings file stays inside it.
    QTemporaryDir home;
    // The directory is declared first and so destroyed last, after the test and the application
    // have finished with it.
    qputenv("HOME", QFile::encodeName(home.path()));
    // If set, this variable would take precedence over HOME when Qt looks for the configuration
    // directory.
    qunsetenv("XDG_CONFIG_HOME");
    // Makes QStandardPaths return separate test locations, a second barrier between the test and
    // the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    JsonHelperTest test;
    // qExec returns zero when no test failed, so the exit code carries the result of the run.
    return QTest::qExec(&test, argc, argv);
}

#include "JsonHelperTest.moc"
