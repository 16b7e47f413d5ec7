/*
 * Checks how fact metadata is built from JSON, at three levels: a single object, an array and a
 * whole file. Single objects are covered by a table whose rows give the JSON, the warnings it must
 * cause and the attributes to compare; helpers read those attributes by name and compare them
 * strictly by type. The file tests load resource files and look at the resulting map, including
 * refused entries, defines and translations. The translation tests need the catalogue that main()
 * loads before any test runs. Created metadata belongs to a parent object on the test's stack,
 * which frees it even when a check returns early.
 */
#include "FactMetaData.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using VT = FactMetaData::ValueType_t;

namespace {

// Turns a JSON literal of this file into an object. A syntax error ends the whole run, so that a
// typing mistake in a table can't pass for input that the loader refused.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad test JSON: %s", json.constData());
    }
    return document.object();
}

// Reads the attributes a table row names.
QVariant attribute(const FactMetaData &metaData, const QString &name)
{
    // Given as int because the tables store the enumerator as an int, and sameValue() compares
    // types as well.
    if (name == QLatin1String("type")) return int(metaData.type());
    if (name == QLatin1String("name")) return metaData.name();
    if (name == QLatin1String("shortDesc")) return metaData.shortDescription();
    if (name == QLatin1String("longDesc")) return metaData.longDescription();
    if (name == QLatin1String("rawUnits")) return metaData.rawUnits();
    if (name == QLatin1String("cookedUnits")) return metaData.cookedUnits();
    if (name == QLatin1String("decimalPlaces")) return metaData.rawDecimalPlaces();
    if (name == QLatin1String("defaultValueAvailable")) return metaData.defaultValueAvailable();
    // The default is read only when there is one; otherwise an invalid QVariant stands for "none".
    if (name == QLatin1String("rawDefaultValue")) return metaData.defaultValueAvailable() ? metaData.rawDefaultValue() : QVariant();
    if (name == QLatin1String("rawIncrement")) return metaData.rawIncrement();
    if (name == QLatin1String("rawMin")) return metaData.rawMin();
    if (name == QLatin1String("rawMax")) return metaData.rawMax();
    if (name == QLatin1String("rawUserMin")) return metaData.rawUserMin();
    if (name == QLatin1String("rawUserMax")) return metaData.rawUserMax();
    if (name == QLatin1String("hasControl")) return metaData.hasControl();
    if (name == QLatin1String("zvtRebootRequired")) return metaData.zvtRebootRequired();
    if (name == QLatin1String("vehicleRebootRequired")) return metaData.vehicleRebootRequired();
    if (name == QLatin1String("volatile")) return metaData.volatileValue();
    if (name == QLatin1String("readOnly")) return metaData.readOnly();
    if (name == QLatin1String("category")) return metaData.category();
    if (name == QLatin1String("group")) return metaData.group();
    if (name == QLatin1String("enumStrings")) return metaData.enumStrings();
    if (name == QLatin1String("enumValues")) return metaData.enumValues();
    if (name == QLatin1String("bitmaskStrings")) return metaData.bitmaskStrings();
    if (name == QLatin1String("bitmaskValues")) return metaData.bitmaskValues();
    // A misspelt key in a row stops the run instead of being compared with an empty value.
    qFatal("unknown attribute %s", qPrintable(name));
    return QVariant();
}

// Strict comparison for the tables: value and type must both match, so an expected 7u does not
// accept an int 7. NaN needs its own branch since it never equals itself.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.metaType().id() == QMetaType::Double && std::isnan(expected.toDouble())) {
        return std::isnan(actual.toDouble());
    }
    if (expected.metaType().id() == QMetaType::Int && actual.metaType().id() == QMetaType::Int) {
        return actual.toInt() == expected.toInt();
    }
    // QVariant's own == converts between numeric types and would call 7 and 7u equal, hence the
    // separate check of the meta type.
    return actual == expected && actual.metaType() == expected.metaType();
}

// Expected where a fact has no increment, and for a null default on a floating-point fact.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class FactMetaDataJsonTest : public QObject
{
    Q_OBJECT

private slots:
    // Makes each unannounced warning a failure. Rows with an empty warnings list therefore also
    // check that their JSON is accepted silently.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void factObject_data();
    void factObject();
    void fileWithBadEntries();
    void fileRefused_data();
    void fileRefused();
    void defines();
    void translations();
    void ownTranslateKeys();
    void parentOfMetaData();
};

// The expected map names only the attributes that matter to a row; others go unchecked. The
// literals' types are part of the expectation: a type's own limit is an int (65535 for Uint16),
// while a number converted for an unsigned fact is unsigned (7u).
void FactMetaDataJsonTest::factObject_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QVariantMap>("expected");

    // What a refused object turns into: not null, but metadata without a name and of type Uint32.
    const QVariantMap unnamedUint32 = {{"type", int(VT::valueTypeUint32)}, {"name", QString()}};

    QTest::newRow("Uint32") << QByteArray(R"({"name":"f","type":"Uint32"})") << QStringList()
                            << QVariantMap{{"type", int(VT::valueTypeUint32)}, {"name", "f"}};
    QTest::newRow("uint32 lower case") << QByteArray(R"({"name":"f","type":"uint32"})") << QStringList()
                                       << QVariantMap{{"type", int(VT::valueTypeUint32)}};
    // Refusal drops everything, including the valid name and shortDesc.
    QTest::newRow("unknown type") << QByteArray(R"({"name":"f","type":"integer","shortDesc":"x"})")
                                  << QStringList({"^Unknown type \"integer\"$"})
                                  << QVariantMap{{"type", int(VT::valueTypeUint32)}, {"name", QString()},
                                                 {"shortDesc", QString()}};
    QTest::newRow("missing type") << QByteArray(R"({"name":"f"})")
                                  << QStringList({"^\"The following required keys are missing: type\"$"})
                                  << unnamedUint32;
    // A limit must be a JSON number, and one given as text refuses the whole object. The increment
    // is more lenient, as the next row passes it as "0.5".
    QTest::newRow("wrong key type") << QByteArray(R"({"name":"f","type":"Int32","min":"5"})")
                                    << QStringList({"^\"Incorrect value type - key:type:expected min:String:Double\"$"})
                                    << unnamedUint32;
    // "rebootRequired" sets the vehicle flag, apart from the zvt one. A volatile fact is also
    // read-only, although the JSON has no such key. The unit "norm" stays as the raw unit and is
    // shown as "%", and the unknown key "label" causes no warning.
    QTest::newRow("all plain keys")
        << QByteArray(R"({"name":"f","type":"Double","shortDesc":"Short","longDesc":"Long","units":"norm",
                          "decimalPlaces":2,"increment":"0.5","control":false,"zvtRebootRequired":true,
                          "rebootRequired":true,"volatile":true,"category":"Cat","group":"Grp","label":"ignored"})")
        << QStringList()
        << QVariantMap{{"shortDesc", "Short"}, {"longDesc", "Long"}, {"rawUnits", "norm"}, {"cookedUnits", "%"},
                       {"decimalPlaces", 2}, {"rawIncrement", 0.5}, {"hasControl", false},
                       {"zvtRebootRequired", true}, {"vehicleRebootRequired", true}, {"volatile", true},
                       {"readOnly", true}, {"category", "Cat"}, {"group", "Grp"},
                       {"defaultValueAvailable", false}};
    // Limits fall back to the range of the type, 0 to 65535 for Uint16, whereas the user maximum
    // stays an invalid QVariant. Decimal places read as -1 when none are given.
    QTest::newRow("defaults when absent")
        << QByteArray(R"({"name":"f","type":"Uint16"})") << QStringList()
        << QVariantMap{{"decimalPlaces", -1}, {"hasControl", true}, {"readOnly", false}, {"category", "Other"},
                       {"group", "Misc"}, {"rawMin", QVariant(0)}, {"rawMax", QVariant(65535)},
                       {"rawIncrement", kNaN}, {"rawUserMax", QVariant()}};

    // Defaults
    QTest::newRow("default null on double") << QByteArray(R"({"name":"f","type":"double","default":null})")
                                            << QStringList()
                                            << QVariantMap{{"defaultValueAvailable", true}, {"rawDefaultValue", kNaN}};
    // A null default means NaN, which only a floating-point type can hold, so an integer fact
    // refuses it and ends up without a default.
    QTest::newRow("default null on uint32")
        << QByteArray(R"({"name":"f","type":"uint32","default":null})")
        << QStringList({"^Invalid default value, name: \"f\" type: valueTypeUint32 value: .* error: \"Invalid number\"$"})
        << QVariantMap{{"defaultValueAvailable", false}};
    // Text that holds a number is converted to the fact's type, giving an unsigned 7.
    QTest::newRow("default text on uint8") << QByteArray(R"({"name":"f","type":"Uint8","default":"7"})")
                                           << QStringList() << QVariantMap{{"rawDefaultValue", QVariant(7u)}};
    QTest::newRow("default bool") << QByteArray(R"({"name":"f","type":"Bool","default":true})") << QStringList()
                                  << QVariantMap{{"rawDefaultValue", QVariant(true)}};
    // A default that can't be converted costs only the default; the rest of the metadata is kept,
    // as the name in the warning shows.
    QTest::newRow("default abc on double")
        << QByteArray(R"({"name":"f","type":"Double","default":"abc"})")
        << QStringList({"^Invalid default value, name: \"f\" type: valueTypeDouble value: QVariant\\(QString, \"abc\"\\) "
                        "error: \"Invalid number\"$"})
        << QVariantMap{{"defaultValueAvailable", false}};
    // The fact's own limits apply to its default.
    QTest::newRow("default below min")
        << QByteArray(R"({"name":"f","type":"Int32","default":5,"min":10})")
        << QStringList({"^Attempt to set default value which is outside min/max range$"})
        << QVariantMap{{"defaultValueAvailable", false}, {"rawMin", QVariant(10)}};
    // The counterpart of the row above: 15 lies within 10 to 20. For these two rows to differ, the
    // limits must be in place before the default is checked, since both 5 and 15 fit a bare Int32.
    QTest::newRow("default within min and max")
        << QByteArray(R"({"name":"f","type":"Int32","default":15,"min":10,"max":20})") << QStringList()
        << QVariantMap{{"rawDefaultValue", QVariant(15)}, {"rawMin", QVariant(10)}, {"rawMax", QVariant(20)}};
    // No limits are given, so the type's range applies: 256 is one more than a Uint8 can hold.
    QTest::newRow("default above type")
        << QByteArray(R"({"name":"f","type":"Uint8","default":256})")
        << QStringList({"^Attempt to set default value which is outside min/max range$"})
        << QVariantMap{{"defaultValueAvailable", false}};

    // Limits
    QTest::newRow("userMax above max")
        << QByteArray(R"({"name":"f","type":"Int32","max":20,"userMax":50})")
        << QStringList({"^Attempt to set user max above allowable value for fact: \"f\" , value attempted: QVariant\\(int, 50\\)"})
        << QVariantMap{{"rawMax", QVariant(20)}, {"rawUserMax", QVariant(20)}};
    // The limits take the fact's type, so a Float fact holds floats. A double -5.0 in the expected
    // map would fail the type check.
    QTest::newRow("userMin and userMax")
        << QByteArray(R"({"name":"f","type":"Float","min":-5,"max":5,"userMin":-1,"userMax":1})") << QStringList()
        << QVariantMap{{"rawMin", QVariant(-5.0f)}, {"rawUserMin", QVariant(-1.0f)}, {"rawUserMax", QVariant(1.0f)}};
    // A refused maximum leaves the limit of the type in force, here 255.
    QTest::newRow("max above type")
        << QByteArray(R"({"name":"f","type":"Uint8","max":300})")
        << QStringList({"^Attempt to set max above allowable value for fact: \"f\""})
        << QVariantMap{{"rawMax", QVariant(255)}};
    // -5 already fails on conversion to an unsigned number, hence "Invalid number". The 300 of the
    // row above converts and is then stopped by the range check, which is why the two warnings
    // differ.
    QTest::newRow("min not a number for the type")
        << QByteArray(R"({"name":"f","type":"Uint8","min":-5})")
        << QStringList({"^Invalid min value, name: \"f\" type: valueTypeUint8 value: QVariant\\(\\w+, -5\\) error: \"Invalid number\"$"})
        << QVariantMap{{"rawMin", QVariant(0)}};
    // The increment stays NaN, just as if the key were absent.
    QTest::newRow("increment not a number")
        << QByteArray(R"({"name":"f","type":"Double","increment":"abc"})")
        << QStringList({"^Invalid increment value, name: \"f\""}) << QVariantMap{{"rawIncrement", kNaN}};

    // Enumerations
    QTest::newRow("enum strings and values")
        << QByteArray(R"({"name":"f","type":"Uint8","enumStrings":"Off, On","enumValues":"0,1"})") << QStringList()
        << QVariantMap{{"enumStrings", QStringList({"Off", "On"})}, {"enumValues", QVariantList({0u, 1u})}};
    // Three labels can't be paired with two values, so both lists are dropped rather than cut to
    // the shorter one.
    QTest::newRow("enum count mismatch")
        << QByteArray(R"({"name":"f","type":"Uint8","enumStrings":"a,b,c","enumValues":"1,2"})")
        << QStringList({"^FactMetaData::createFromJsonObject _parseEnum for 'f' failed. Enum strings/values count "
                        "mismatch - name: 'f' strings: 'a,b,c'\\[3\\] values: '1,2'\\[2\\]$"})
        << QVariantMap{{"enumStrings", QStringList()}, {"enumValues", QVariantList()}};
    // Here the counts agree, and only the pair with the bad value goes: 300 takes its label "b"
    // with it, so that "a" still belongs to 0 and "c" to 2.
    QTest::newRow("enum value outside the type")
        << QByteArray(R"({"name":"f","type":"uint8","enumStrings":"a,b,c","enumValues":"0,300,2"})")
        << QStringList({"^FactMetaData::createFromJsonObject convertAndValidateRaw on enum value for f failed. type: "
                        "valueTypeUint8 value: QVariant\\(QString, \"300\"\\) error: \"Value must be within 0 and 255\"$"})
        << QVariantMap{{"enumStrings", QStringList({"a", "c"})}, {"enumValues", QVariantList({0u, 2u})}};
    // The array form keeps each label next to its value and yields the same two parallel lists.
    // The values are signed because the fact is Int8.
    QTest::newRow("values array")
        << QByteArray(R"({"name":"f","type":"Int8","values":[{"description":"Minus","value":-1},{"description":"Plus","value":1}]})")
        << QStringList()
        << QVariantMap{{"enumStrings", QStringList({"Minus", "Plus"})}, {"enumValues", QVariantList({-1, 1})}};
    // When both forms are present the array alone counts, and the comma-separated lists are
    // ignored without a warning.
    QTest::newRow("values win over enumStrings")
        << QByteArray(R"({"name":"f","type":"Int8","values":[{"description":"A","value":5}],"enumStrings":"x,y","enumValues":"1,2"})")
        << QStringList() << QVariantMap{{"enumStrings", QStringList({"A"})}, {"enumValues", QVariantList({5})}};
    // One bad element is enough to leave the fact without enum strings, but metadata is still
    // returned.
    QTest::newRow("values element not an object")
        << QByteArray(R"({"name":"f","type":"Int8","values":[3]})")
        << QStringList({"^FactMetaData::createFromJsonObject _parseValueDescriptionArray for 'f' failed. Value in "
                        "\"values\" array is not an object.$"})
        << QVariantMap{{"enumStrings", QStringList()}};
    // The message of the key check is embedded in the outer warning, so a change to either text
    // breaks this row.
    QTest::newRow("values element without value")
        << QByteArray(R"({"name":"f","type":"Int8","values":[{"description":"A"}]})")
        << QStringList({"^FactMetaData::createFromJsonObject _parseValueDescriptionArray for 'f' failed. Object in "
                        "\"values\" array failed validation 'The following required keys are missing: value'.$"})
        << QVariantMap{{"enumStrings", QStringList()}};
    // The shown unit stays exactly as written, and the values become doubles like the fact itself.
    QTest::newRow("units on an enumerated fact")
        << QByteArray(R"({"name":"f","type":"Double","units":"m","enumStrings":"Near,Far","enumValues":"1,100"})")
        << QStringList() << QVariantMap{{"cookedUnits", "m"}, {"enumValues", QVariantList({1.0, 100.0})}};

    // Bitmasks
    QTest::newRow("bitmask")
        << QByteArray(R"({"name":"f","type":"Uint32","bitmask":[{"description":"A","index":0},{"description":"B","index":3},{"description":"Top","index":31}]})")
        << QStringList()
        << QVariantMap{{"bitmaskStrings", QStringList({"A", "B", "Top"})},
                       {"bitmaskValues", QVariantList({1, 8, std::numeric_limits<int>::min()})}};
    // An index beyond the type's width is refused, not wrapped.
    QTest::newRow("bitmask index 33")
        << QByteArray(R"({"name":"f","type":"Uint32","bitmask":[{"description":"A","index":0},{"description":"Wrapped","index":33}]})")
        << QStringList({"^FactMetaData::createFromJsonObject bitmask index for f out of range. type: valueTypeUint32 "
                        "index: 33 bits: 32$"})
        << QVariantMap{{"bitmaskStrings", QStringList({"A"})}, {"bitmaskValues", QVariantList({1})}};
    // Index 7 gives 1 << 7 = 128, the highest bit of a Uint8. Index 8 would need a ninth bit, so
    // that entry is dropped and the one before it is kept.
    QTest::newRow("bitmask index 8 on uint8")
        << QByteArray(R"({"name":"f","type":"Uint8","bitmask":[{"description":"A","index":7},{"description":"B","index":8}]})")
        << QStringList({"^FactMetaData::createFromJsonObject bitmask index for f out of range."})
        << QVariantMap{{"bitmaskStrings", QStringList({"A"})}, {"bitmaskValues", QVariantList({128})}};
    // The only entry is refused, which leaves an empty bitmask.
    QTest::newRow("bitmask negative index")
        << QByteArray(R"({"name":"f","type":"Int32","bitmask":[{"description":"A","index":-1}]})")
        << QStringList({"^FactMetaData::createFromJsonObject bitmask index for f out of range."})
        << QVariantMap{{"bitmaskStrings", QStringList()}};
    // Bit 40 lies beyond 32 bits, so both the value and the shift that makes it must be 64 bits
    // wide.
    QTest::newRow("bitmask 64-bit")
        << QByteArray(R"({"name":"f","type":"Uint64","bitmask":[{"description":"High","index":40}]})")
        << QStringList() << QVariantMap{{"bitmaskValues", QVariantList({QVariant(qulonglong(1) << 40)})}};
    // The bitmask suppresses the enum lists. The shown unit stays "norm" here, whereas the plain
    // fact in "all plain keys" shows "%".
    QTest::newRow("bitmask wins over enumStrings")
        << QByteArray(R"({"name":"f","type":"Uint8","bitmask":[{"description":"A","index":1}],"enumStrings":"x","enumValues":"1","units":"norm"})")
        << QStringList()
        << QVariantMap{{"bitmaskStrings", QStringList({"A"})}, {"enumStrings", QStringList()}, {"cookedUnits", "norm"}};
}

// Runs one row: announces its warnings, builds the metadata and compares the attributes that the
// row names.
void FactMetaDataJsonTest::factObject()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, warnings);
    QFETCH(QVariantMap, expected);

    // Must come before the object is built. An announced warning that never arrives fails the row
    // too, so the list has to match exactly.
    for (const QString &warning : warnings) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    }
    QObject parent;
    FactMetaData *metaData = FactMetaData::createFromJsonObject(parse(json), {}, &parent);
    // Holds for refused JSON as well, since such input gives unnamed metadata instead of null.
    QVERIFY(metaData);
    QCOMPARE(metaData->parent(), &parent);
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        QVariant actual = attribute(*metaData, it.key());
        QVariant wanted = it.value();
        // Lists of variants are compared element by element, because comparing them whole would
        // let 1 equal 1u. String lists have another meta type and take the direct comparison
        // below.
        if (wanted.metaType().id() == QMetaType::QVariantList) {
            const QVariantList a = actual.toList();
            const QVariantList w = wanted.toList();
            // Guards the loop, which indexes both lists with the same i.
            QCOMPARE(a.count(), w.count());
            for (int i = 0; i < a.count(); i++) {
                QVERIFY2(sameValue(a[i], w[i]), qPrintable(QStringLiteral("%1[%2]: %3").arg(it.key()).arg(i).arg(
                                                    QDebug::toString(a[i]))));
            }
            continue;
        }
        QVERIFY2(sameValue(actual, wanted),
                 qPrintable(QStringLiteral("%1: %2").arg(it.key(), QDebug::toString(actual))));
    }
}

// One bad entry must not cost the good ones. The element that is no object is skipped, while the
// three refused objects each become unnamed metadata and so compete for the empty key.
void FactMetaDataJsonTest::fileWithBadEntries()
{
    QTest::ignoreMessage(QtWarningMsg, "Unknown type \"integer\"");
    QTest::ignoreMessage(QtWarningMsg, "JsonValue is not an object");
    QTest::ignoreMessage(QtWarningMsg, "Duplicate fact name: \"good1\"");
    QTest::ignoreMessage(QtWarningMsg, "Unknown type \"long\"");
    // The object with type "integer" takes the empty key first. The one with type "long" and the
    // one with the text limit then both collide with it, which is why this warning is expected
    // twice.
    QTest::ignoreMessage(QtWarningMsg, "Duplicate fact name: \"\"");
    QTest::ignoreMessage(QtWarningMsg, "\"Incorrect value type - key:type:expected min:String:Double\"");
    QTest::ignoreMessage(QtWarningMsg, "Duplicate fact name: \"\"");

    QObject parent;
    const QMap<QString, FactMetaData *> map =
        FactMetaData::createMapFromJsonFile(QStringLiteral(":/unittest/GoodAndBad.FactMetaData.json"), &parent);
    // QMap sorts its keys, so the empty name comes first whatever the order in the file.
    QCOMPARE(map.keys(), QStringList({"", "good1", "good2"}));
    FactMetaData *good1 = map.value(QStringLiteral("good1"));
    // The first entry wins when a name is repeated; the later "good1" is discarded.
    QCOMPARE(good1->shortDescription(), QStringLiteral("first"));
    QCOMPARE(good1->type(), FactMetaData::valueTypeUint8);
    QCOMPARE(good1->rawMin(), QVariant(1u));
    QCOMPARE(good1->rawMax(), QVariant(10u));
    QCOMPARE(good1->rawDefaultValue(), QVariant(3u));
    FactMetaData *good2 = map.value(QStringLiteral("good2"));
    QCOMPARE(good2->type(), FactMetaData::valueTypeDouble);
    QCOMPARE(good2->rawIncrement(), 0.5);
    QCOMPARE(good2->cookedUnits(), QStringLiteral("m/s"));
    QCOMPARE(map.value(QString())->type(), FactMetaData::valueTypeUint32);
    // The discarded duplicates are gone; the three kept objects are the parent's only children.
    QCOMPARE(parent.findChildren<FactMetaData *>().count(), 3);
}

// Each row fails at a different check: file version, file type, opening the file and the required
// facts key. The warnings are plain text, not patterns.
void FactMetaDataJsonTest::fileRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");

    QTest::newRow("version 2") << ":/unittest/Version2.FactMetaData.json"
                               << "Internal Error: \"Json file: ':/unittest/Version2.FactMetaData.json'. File version 2 "
                                  "is newer than current supported version 1\"";
    QTest::newRow("wrong file type") << ":/unittest/WrongFileType.json"
                                     << "Internal Error: \"Json file: ':/unittest/WrongFileType.json'. Incorrect file "
                                        "type key expected:FactMetaData actual:MavCmdInfo\"";
    // Ends right before the system's own error text, which differs between platforms.
    QTest::newRow("missing file") << ":/unittest/Missing.json"
                                  << "Internal Error: \"Unable to open file: ':/unittest/Missing.json', error: ";
    QTest::newRow("no facts") << ":/unittest/NoFacts.FactMetaData.json"
                              << "Json document incorrect format: \"The following required keys are missing: "
                                 "Zvt.MetaData.Facts\"";
}

void FactMetaDataJsonTest::fileRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);
    // Escaped because the texts contain dots and other pattern characters. Only the start is
    // anchored, so whatever follows the given text is accepted; the "missing file" row relies on
    // that.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    QObject parent;
    QVERIFY(FactMetaData::createMapFromJsonFile(file, &parent).isEmpty());
    // A refused file must leave nothing behind on the parent, not even half-built metadata.
    QVERIFY(parent.children().isEmpty());
}

// Covers defines, named texts that facts can refer to instead of repeating long lists, first
// through a file and then through the map itself.
void FactMetaDataJsonTest::defines()
{
    QObject parent;
    const QMap<QString, FactMetaData *> map =
        FactMetaData::createMapFromJsonFile(QStringLiteral(":/unittest/Defines.FactMetaData.json"), &parent);
    QCOMPARE(map.count(), 5);

    const QStringList rates = {"Disabled", "Unchanged", "1 Hz", "2 Hz", "3 Hz", "4 Hz", "5 Hz", "10 Hz", "25 Hz", "50 Hz"};
    const QVariantList rateValues = {0, -1, 1, 2, 3, 4, 5, 10, 25, 50};
    // Both facts must give the same lists, with labels and values in matching positions:
    // "Disabled" is 0, "Unchanged" is -1 and "50 Hz" is 50.
    for (const char *name : {"streamRateRaw", "streamRatePosition"}) {
        FactMetaData *metaData = map.value(QString::fromLatin1(name));
        QCOMPARE(metaData->enumStrings(), rates);
        QCOMPARE(metaData->enumValues(), rateValues);
    }
    // A reference that names no define is the literal text.
    QCOMPARE(map.value(QStringLiteral("literal"))->enumStrings(), QStringList({"Zvt.MetaData.Defines.Missing"}));
    // A define that is no text reads as the empty text.
    QCOMPARE(map.value(QStringLiteral("notText"))->enumStrings(), QStringList());
    // A reference inside a longer text is not looked up.
    QCOMPARE(map.value(QStringLiteral("partOfText"))->enumStrings(),
             QStringList({"x", "Zvt.MetaData.Defines.StreamRateEnumStrings"}));

    // The map's keys carry the full prefix, so "A" is stored as "Zvt.MetaData.Defines.A" and a
    // reference can be looked up as written.
    FactMetaData::DefineMap_t defineMap;
    FactMetaData::loadDefineMap(parse(R"({"A":"1,2","B":7})"), defineMap);
    QCOMPARE(defineMap.value(QStringLiteral("Zvt.MetaData.Defines.A")), QStringLiteral("1,2"));
    QCOMPARE(defineMap.value(QStringLiteral("Zvt.MetaData.Defines.B")), QString());
    // Needed besides the check of B: value() also returns an empty text for a missing key, and
    // only the count shows that B was stored.
    QCOMPARE(defineMap.count(), 2);
}

// Depends on the German catalogue loaded in main(); without it the source texts would come back.
void FactMetaDataJsonTest::translations()
{
    QObject parent;
    const QMap<QString, FactMetaData *> map =
        FactMetaData::createMapFromJsonFile(QStringLiteral(":/unittest/Translated.FactMetaData.json"), &parent);
    FactMetaData *mode = map.value(QStringLiteral("mode"));
    QVERIFY(mode);
    QCOMPARE(mode->shortDescription(), QStringLiteral("Flugmodus"));
    QCOMPARE(mode->longDescription(), QStringLiteral("Modus nach dem Start"));
    // The translated labels use the commas of their language; the values are never translated.
    QCOMPARE(mode->enumStrings(), QStringList({QString::fromUtf8("低"), QString::fromUtf8("中"), QString::fromUtf8("高")}));
    QCOMPARE(mode->enumValues(), QVariantList({0u, 1u, 2u}));

    FactMetaData *label = map.value(QStringLiteral("label"));
    // The default of a text fact is translated like its descriptions.
    QCOMPARE(label->rawDefaultValue(), QVariant(QStringLiteral("Hallo")));
    QCOMPARE(label->category(), QStringLiteral("Flight mode")); // not a translated key
    // Names are the keys of the map and must stay the same in every language.
    QCOMPARE(label->name(), QStringLiteral("label"));
}

// A file can bring its own list of keys to translate, which replaces the usual one instead of
// adding to it. The result is the reverse of translations(): the category is translated and the
// short description is not.
void FactMetaDataJsonTest::ownTranslateKeys()
{
    QObject parent;
    const QMap<QString, FactMetaData *> map =
        FactMetaData::createMapFromJsonFile(QStringLiteral(":/unittest/OwnKeys.FactMetaData.json"), &parent);
    FactMetaData *label = map.value(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->category(), QStringLiteral("Flugmodus"));
    QCOMPARE(label->shortDescription(), QStringLiteral("Flight mode"));
}

// Calls the array level directly with no defines, and checks that each object is owned by the
// given parent and not by the map, which holds plain pointers.
void FactMetaDataJsonTest::parentOfMetaData()
{
    QObject parent;
    const QMap<QString, FactMetaData *> map = FactMetaData::createMapFromJsonArray(
        parse(R"({"a":[{"name":"x","type":"Uint8"},{"name":"y","type":"Uint8"}]})").value("a").toArray(), {}, &parent);
    QCOMPARE(map.keys(), QStringList({"x", "y"}));
    for (FactMetaData *metaData : map) {
        QCOMPARE(metaData->parent(), &parent);
    }
}

// Written out instead of using a QTest macro, because the tests need this application class and
// its JSON translator.
int main(int argc, char *argv[])
{
    // Set before the application is constructed, so that a standard path requested during its
    // start already points to the test location and not to the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    // The JSON texts of the resources are translated with the application's JSON translator.
    if (!app.jsonTranslator()->load(QStringLiteral(":/unittest/i18n/factmetadata_test_de.qm"))) {
        // Ends the run at once, since otherwise the translation tests would fail with misleading
        // differences in text.
        qFatal("test translation catalogue missing");
    }
    FactMetaDataJsonTest test;
    // The result becomes the exit code, which is how a test runner learns of failures.
    return QTest::qExec(&test, argc, argv);
}

#include "FactMetaDataJsonTest.moc"
