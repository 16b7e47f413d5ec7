/*
 * Gives damaged versions of valid JSON to the JSON helper and checks that a read either fails with
 * a reason or yields something consistent with the file. A data row supplies the seed bytes, and
 * BadInputRunner calls one of two readers with the path of a file to read. A reader returns an
 * empty text when the helper behaved properly, even if it refused the file, and otherwise a
 * description of what went wrong. Its accepted flag separately reports whether the file got
 * through the first step.
 */
#include "BadInputRunner.h"
#include "JsonHelper.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTranslator>
#include <QtTest/QtTest>

#include <cmath>

// Damaged copies of small JSON files through the JSON helper: opening and checking a versioned resource file,
// translating it, and reading a user's file with its header and coordinates. Each read ends in an error text or
// in a sane result, within a bound.
class JsonBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void internalFile_data();
    void internalFile();
    void userFile_data();
    void userFile();
};

namespace {

// Answers every look-up, so that every translatable text is replaced.
class EchoTranslator : public QTranslator
{
public:
    // The added bar makes the answer differ from the source and keeps it from being empty, even
    // for an empty source text, so an empty answer cannot be mistaken for a missing translation.
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(context)
        Q_UNUSED(n)
        return QString::fromUtf8(sourceText) + QLatin1Char('|') + QString::fromUtf8(disambiguation);
    }
    // A QTranslator with no catalogue loaded reports itself as empty; this one answers from code
    // and must count as filled.
    bool isEmpty() const override { return false; }
};

// Passes the checks of readUserFile as it stands. It holds a null altitude, numbers in several
// notations, array elements that are no objects and a disambiguation prefix without its closing
// mark, so that damage can strike close to those cases.
const QByteArray kPlanFile = R"({
    "groundStation": "Zavolta",
    "fileType": "Plan",
    "version": 2,
    "translateKeys": "label,description",
    "label": "#loc.disambiguation#mode#Hold",
    "coordinate": [47.5, 8.25, 410.0],
    "points": [[47.1, 8.2, 10.5], [47.2, 8.3, null], [-33.9, 151.2, 0]],
    "items": [{"label": "Speed", "values": [1, 2.5e3, -7]}, {"description": "#loc.disambiguation#nohash"}, 3, null]
})";

// Has a top level entry of definitions that an enumStrings text refers to, next to nested arrays
// and objects, so damage can also hit the reference or its target.
const QByteArray kFactMetaDataFile = R"({
    "fileType": "FactMetaData",
    "version": 1,
    "Zvt.MetaData.Defines": {"mode": "Auto,Manual"},
    "Zvt.MetaData.Facts": [
        {"name": "altitude", "shortDesc": "Altitude", "type": "double", "units": "m", "min": -100, "max": 1e4,
         "decimalPlaces": 1, "default": 50.5},
        {"name": "mode", "type": "uint8", "enumStrings": "#loc.disambiguation#x#Zvt.MetaData.Defines.mode", "enumValues": "0,1"},
        {"name": "flags", "type": "uint16", "bitmask": [{"description": "First", "index": 0}, {"description": "Last", "index": 15}]}
    ]
})";

// A resource that cannot be opened gives empty bytes, which internalFile rejects before it starts
// the runner.
QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A coordinate read from value must hold its numbers (an invalid one when they are out of range).
QString checkCoordinate(const QGeoCoordinate &coordinate, const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    const double latitude = array.at(0).toDouble();
    const double longitude = array.at(1).toDouble();
    if (std::isnan(latitude) || std::isnan(longitude) || array.at(0).isNull() || array.at(1).isNull()) {
        return QStringLiteral("a coordinate without latitude or longitude was read");
    }
    const bool inRange = std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0;
    // Numbers out of range are not a read error: [95, 8, 0] may be read, but the coordinate must
    // then report itself as invalid.
    if (coordinate.isValid() != inRange) {
        return QStringLiteral("coordinate %1 read from %2, %3").arg(coordinate.toString()).arg(latitude).arg(longitude);
    }
    // Compared exactly, because the numbers are meant to be carried over without any arithmetic.
    if (inRange && (coordinate.latitude() != latitude || coordinate.longitude() != longitude)) {
        return QStringLiteral("coordinate %1 read from %2, %3").arg(coordinate.toString()).arg(latitude).arg(longitude);
    }
    return {};
}

// Holds the helper to one rule: an error text is present exactly when the call failed. An empty
// return means the rule was kept.
QString checkResult(const char *what, bool ok, const QString &error)
{
    if (ok && !error.isEmpty()) return QStringLiteral("%1 succeeded with the error text '%2'").arg(what, error);
    if (!ok && error.isEmpty()) return QStringLiteral("%1 failed without an error text").arg(what);
    return {};
}

// The file as the program reads its own JSON resources: header checked, default keys added, texts translated.
QString readInternalFile(const QString &path, const QString &fileType, bool &accepted)
{
    int version = -1;
    QString error;
    const QJsonObject root = JsonHelper::openInternalJsonFile(path, fileType, 1, 1, version, error);
    // openInternalJsonFile has no success flag; an empty object is its sign of failure.
    accepted = !root.isEmpty();
    QString problem = checkResult("openInternalJsonFile", accepted, error);
    // A proper refusal leaves here too, with an empty text and accepted still false.
    if (!problem.isEmpty() || !accepted) return problem;
    // The call above allowed versions 1 to 1, so any other number means that the range check was
    // passed wrongly.
    if (version != 1) return QStringLiteral("version %1 accepted").arg(version);
    if (root.value(QLatin1String(JsonHelper::jsonFileTypeKey)).toString() != fileType) return QStringLiteral("another file type accepted");

    // addDefaultTranslateKeys adds entries to the object it is given, so it works on a copy, and
    // the translated object is compared with that extended copy.
    QJsonObject copy = root;
    const QStringList keys = JsonHelper::addDefaultTranslateKeys(copy);
    EchoTranslator translator;
    const QJsonObject translated = JsonHelper::translateObject(copy, QStringLiteral("input.json"), keys, &translator);
    // Translation may replace values but not add, drop or rename keys. QJsonObject returns its
    // keys sorted, so the two lists can be compared directly.
    if (translated.keys() != copy.keys()) return QStringLiteral("translation changed the keys");
    return {};
}

// Here accepted only says that the bytes parsed as JSON. A refused header or coordinate still
// counts as accepted input, since such a refusal is a correct outcome.
QString readUserFile(const QString &path, bool &accepted)
{
    QJsonDocument doc;
    QString error;
    accepted = JsonHelper::parseJsonFile(path, doc, error);
    QString problem = checkResult("parseJsonFile", accepted, error);
    if (!problem.isEmpty() || !accepted) return problem;
    // When the root is an array this is an empty object, and the calls below then have to report
    // missing keys.
    const QJsonObject root = doc.object();

    int version = -1;
    // Cleared ahead of each further call, because checkResult takes any text after a success as a
    // fault, and a refused step may have left one.
    error.clear();
    const bool headerOk = JsonHelper::validateFileHeader(root, QStringLiteral("Plan"), 1, 2, version, error);
    problem = checkResult("validateFileHeader", headerOk, error);
    // A header that was refused with a reason does not end the reading, so damage in the header
    // does not hide the coordinate checks.
    if (!problem.isEmpty()) return problem;
    if (headerOk && (version < 1 || version > 2)) return QStringLiteral("version %1 accepted").arg(version);

    const QGeoCoordinate untouched(1.0, 2.0, 3.0);
    QGeoCoordinate coordinate = untouched;
    error.clear();
    const bool coordinateOk = JsonHelper::loadGeoCoordinate(root, QStringLiteral("coordinate"), true, coordinate, error);
    problem = checkResult("loadGeoCoordinate", coordinateOk, error);
    if (!problem.isEmpty()) return problem;
    if (coordinateOk) {
        problem = checkCoordinate(coordinate, root.value(QStringLiteral("coordinate")));
        if (!problem.isEmpty()) return problem;
    } else if (coordinate != untouched) {
        return QStringLiteral("a failed coordinate read changed the coordinate");
    }

    // Holding one point in advance shows both kinds of change after a failure: a cleared list and
    // a list with points added.
    const QList<QGeoCoordinate> before = {untouched};
    QList<QGeoCoordinate> points = before;
    error.clear();
    const QJsonValue pointsValue = root.value(QStringLiteral("points"));
    const bool pointsOk = JsonHelper::loadGeoCoordinateArray(pointsValue, true, points, error);
    problem = checkResult("loadGeoCoordinateArray", pointsOk, error);
    if (!problem.isEmpty()) return problem;
    if (!pointsOk) {
        return points == before ? QString() : QStringLiteral("a failed coordinate array read changed the list");
    }
    // Success means one point per array element. Equal sizes also make the index below valid for
    // both lists.
    if (points.size() != pointsValue.toArray().size()) return QStringLiteral("%1 points read").arg(points.size());
    for (qsizetype i = 0; i < points.size(); i++) {
        problem = checkCoordinate(points[i], pointsValue.toArray().at(i));
        if (!problem.isEmpty()) return problem;
    }
    return {};
}

} // namespace

void JsonBadInputTest::internalFile_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<int>("count");
    // Fixed numbers in the rows, so a row hands the runner the same seed on each run.
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("fact metadata resource") << resource(QStringLiteral(":/json/Test.FactMetaData.json"))
                                            << "FactMetaData" << 1000 << 0x4a534e01u;
    QTest::newRow("fact metadata with defines") << kFactMetaDataFile << "FactMetaData" << 1000 << 0x4a534e02u;
}

void JsonBadInputTest::internalFile()
{
    QFETCH(QByteArray, seed);
    QFETCH(QString, fileType);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);
    // Without this a missing resource would leave the runner with nothing to damage.
    QVERIFY(!seed.isEmpty());

    // The seed in hexadecimal, such as json-internal-4a534e01, gives the two rows different runner
    // names.
    ZvtTest::BadInputRunner runner(QStringLiteral("json-internal-%1").arg(randomSeed, 0, 16));
    // The lambda captures fileType by reference, which holds because the runner's result is
    // awaited here and fileType outlives the call.
    const QString failure = runner.runFileMutations(QStringLiteral("input.json"), seed, count, randomSeed, [&](const QString &path, bool &accepted) {
        return readInternalFile(path, fileType, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void JsonBadInputTest::userFile_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("plan") << kPlanFile << 1500 << 0x4a534e03u;
}

void JsonBadInputTest::userFile()
{
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(uint, randomSeed);

    ZvtTest::BadInputRunner runner(QStringLiteral("json-user"));
    const QString failure = runner.runFileMutations(QStringLiteral("input.json"), seed, count, randomSeed, [](const QString &path, bool &accepted) {
        return readUserFile(path, accepted);
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(JsonBadInputTest)
#include "JsonBadInputTest.moc"
