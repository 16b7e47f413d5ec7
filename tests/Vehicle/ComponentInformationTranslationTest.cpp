/*
 * Checks ComponentInformationTranslation from its small static calls up to a full download.
 * Data-driven slots feed rows of JSON and TS bytes to those calls, and two further slots go
 * through a ZvtCachedFileDownload and wait for the downloadComplete signal. Helpers in the unnamed
 * namespaces build TS text, rules and nested objects, and kMetadata with kGerman is the matching
 * pair several tests share. Input files live in one temporary directory for the life of the test
 * object, while translated output is expected in the shared temp directory. The last slot runs
 * mutated files through translateJsonFile, where a refusal is as acceptable as a translation.
 */
#include "BadInputRunner.h"
#include "ComponentInformationTranslation.h"
#include "ZvtCachedFileDownload.h"
#include "ZvtMessageLog.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Translation of component metadata: the TS reader, the walk of the "translation" rules, the summary lookup,
// and the whole download-and-translate path with plain and xz-compressed TS files.
class ComponentInformationTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs these slots by name: translationUrl_data() fills the rows and translationUrl()
    // then runs once per row. Renaming one of a pair without the other leaves the test without its
    // rows, so its QFETCH calls fail.
    void translationUrl_data();
    void translationUrl();
    void readTsFile_data();
    void readTsFile();
    void translateValue_data();
    void translateValue();
    void ruleWalkBounds_data();
    void ruleWalkBounds();
    void translateJsonFile();
    void downloadAndTranslate_data();
    void downloadAndTranslate();
    void downloadFailures();
    void badInput_data();
    void badInput();

private:
    QString _write(const QString &name, const QByteArray &bytes);

    // Shared by all the tests, so a file written by one is still there for the next, and the
    // download tests also keep their http-cache folder in it. The directory is removed when the
    // test object is destroyed.
    QTemporaryDir _dir;
};

namespace {

using Table = ComponentInformationTranslation::TranslationTable;

// Builds one context per pair, with the key as the context name and the text as its single
// translation. Nothing is escaped, so keys and texts must not hold XML characters such as < or &.
// The source text is a constant x, because the table is keyed by context name and not by source.
QByteArray ts(const QList<std::pair<const char *, const char *>> &contexts)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de_DE\">\n";
    for (const auto &[key, text] : contexts) {
        out += QByteArray("<context>\n  <name>") + key + "</name>\n  <message>\n    <source>x</source>\n    <translation>" +
               text + "</translation>\n  </message>\n</context>\n";
    }
    return out + "</TS>\n";
}

// Text that does not parse gives an empty object and no error, so the literals passed in must be
// valid JSON for a row to test what it says.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The rule names each list element by its "name" member. P1's longDesc and the unit "s" have no
// entry in kGerman, so a translated copy has to carry them over unchanged.
const char *kMetadata = R"({
  "version": 1,
  "translation": {
    "items": {"parameters": {"list": {"key": "name", "translate": ["shortDesc", "longDesc"], "translate-global": ["units"]}}}
  },
  "parameters": [
    {"name": "P1", "shortDesc": "First", "longDesc": "The first", "units": "m"},
    {"name": "P2", "shortDesc": "Second", "units": "s"}
  ]
})";

// Keys are the path of the value in the document, with the list element's name in place of its
// index: the shortDesc of P1 is found under /parameters/P1/shortDesc. Global entries leave the
// path out and are keyed by member name and original text, so "m" under units is found as
// $globals/units/m wherever it occurs.
const QList<std::pair<const char *, const char *>> kGerman = {
    {"/parameters/P1/shortDesc", "Erster"}, {"/parameters/P2/shortDesc", "Zweiter"}, {"$globals/units/m", "Meter"}};

} // namespace

// Qt Test runs this before the other slots and skips them if it fails. Inputs go into _dir and
// translated output into the shared temp directory, so neither may be missing.
void ComponentInformationTranslationTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    QVERIFY(!sharedTempDirPath().isEmpty());
}

// Returns the full path, or an empty string when writing fails. Callers pass the result straight
// on, so a failed write shows up as a failed check later. Several tests reuse names such as
// summary.json and count on getting the new content.
QString ComponentInformationTranslationTest::_write(const QString &name, const QByteArray &bytes)
{
    const QString path = _dir.filePath(name);
    return ZvtTest::BadInputRunner::writeFile(path, bytes) ? path : QString();
}

void ComponentInformationTranslationTest::translationUrl_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warning");
    QTest::newRow("found") << QByteArray(R"({"de_DE": {"url": "https://example.com/de.ts.xz", "other": 1}})")
                           << "https://example.com/de.ts.xz" << "";
    QTest::newRow("locale missing") << QByteArray(R"({"fr_FR": {"url": "x"}})") << "" << "Locale de_DE not found in json";
    // An entry that exists but is empty is reported as not found, whereas the next row has a
    // non-empty entry whose url is a number and gets the message about a missing url.
    QTest::newRow("empty entry") << QByteArray(R"({"de_DE": {}})") << "" << "not found in json";
    QTest::newRow("no url") << QByteArray(R"({"de_DE": {"url": 5}})") << "" << "Locale de_DE: no url set";
    QTest::newRow("not json") << QByteArray("{") << "" << "Metadata translation summary json file open failed:";
}

void ComponentInformationTranslationTest::translationUrl()
{
    QFETCH(QByteArray, summary);
    QFETCH(QString, url);
    QFETCH(QString, warning);
    const QString path = _write(QStringLiteral("summary.json"), summary);
    ZvtTest::MessageLog log;
    // Each failing row returns an empty url, so only the logged warning tells the causes apart.
    QCOMPARE(ComponentInformationTranslation::translationUrlForLocale(path, QStringLiteral("de_DE")), url);
    // A successful lookup has to be silent: the list of warnings must be empty, not just lack a
    // certain text.
    if (warning.isEmpty()) {
        QCOMPARE(log.warnings(), QStringList());
    } else {
        QVERIFY2(!ZvtTest::matching(log.warnings(), warning).isEmpty(), qPrintable(log.warnings().join('\n')));
    }
}

void ComponentInformationTranslationTest::readTsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("probeText");

    QTest::newRow("plain") << ts(kGerman) << QStringList({"$globals/units/m", "/parameters/P1/shortDesc", "/parameters/P2/shortDesc"})
                           << "/parameters/P1/shortDesc" << "Erster";
    // A context with an empty translation gives no table entry at all, so the original text stays
    // in the document instead of being replaced by nothing.
    QTest::newRow("empty translations give nothing") << ts({{"/a", ""}, {"/b", ""}}) << QStringList() << "" << "";
    QTest::newRow("later context replaces") << ts({{"/a", "one"}, {"/a", "two"}}) << QStringList({"/a"}) << "/a" << "two";
    // Within one message the last translation element decides. /a ends on an empty one and is
    // dropped although "x" came first, while /b ends on "y" and is kept.
    QTest::newRow("last translation counts, even empty")
        << QByteArray("<TS><context><name>/a</name><message><translation>x</translation><translation></translation></message></context>"
                      "<context><name>/b</name><message><translation></translation><translation>y</translation></message></context></TS>")
        << QStringList({"/b"}) << "/b" << "y";
    // Only a name directly under context sets the key. Here the name sits inside the message, so
    // the context has no key and its translation is dropped.
    QTest::newRow("name inside a message is no key")
        << QByteArray("<TS><context><message><name>/m</name><translation>x</translation></message></context></TS>")
        << QStringList() << "" << "";
    QTest::newRow("outside TS ignored")
        << QByteArray("<root><context><name>/a</name><message><translation>x</translation></message></context></root>")
        << QStringList() << "" << "";

    QList<std::pair<const char *, const char *>> ten;
    // The pairs in ten hold raw pointers into these byte arrays, so the list has to stay alive and
    // unchanged until ts(ten) has copied the text.
    static const QList<QByteArray> keys = [] {
        QList<QByteArray> list;
        for (int i = 0; i < 10; i++) list.append("/k" + QByteArray::number(i));
        return list;
    }();
    for (const QByteArray &key : keys) {
        ten.append(std::make_pair(key.constData(), "text"));
    }
    QByteArray whole = ts(ten);
    // Finds where the context of /k9 opens. That tag starts 18 bytes before the key, and stepping
    // back 40 bytes lands within the closing tags of the previous context, so the next "<context>"
    // found is the tenth one.
    const qsizetype tenth = whole.indexOf("<context>", whole.indexOf("/k9") - 40);
    QStringList nine;
    for (int i = 0; i < 9; i++) nine.append(QStringLiteral("/k%1").arg(i));
    // Thirty bytes into the tenth context is just after its closing name tag, before any message.
    // The reader must keep the nine complete contexts, /k0 to /k8, even though the XML then breaks
    // off.
    QTest::newRow("cut in the tenth context") << whole.left(tenth + 30) << nine << "/k8" << "text";
}

void ComponentInformationTranslationTest::readTsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QFETCH(QString, probe);
    QFETCH(QString, probeText);
    const Table table = ComponentInformationTranslation::readTsFile(bytes);
    // Both lists are sorted before they are compared, so the check does not depend on the order in
    // which the table returns its keys.
    QStringList found = table.keys();
    found.sort();
    keys.sort();
    QCOMPARE(found, keys);
    if (!probe.isEmpty()) {
        QCOMPARE(table.value(probe), probeText);
    }
}

// The expected documents depend on the fixed table in translateValue(), so a new row may also need
// a new entry there. A value without an entry keeps its text, as "c" does for P3 in the first row.
void ComponentInformationTranslationTest::translateValue_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("list by key")
        << QByteArray(R"({"items": {"parameters": {"list": {"key": "name", "translate": ["shortDesc"]}}}})")
        << QByteArray(R"({"parameters": [{"name": "P1", "shortDesc": "a"}, {"name": "P3", "shortDesc": "c"}]})")
        << QByteArray(R"({"parameters": [{"name": "P1", "shortDesc": "T-P1"}, {"name": "P3", "shortDesc": "c"}]})");
    // The second element has no "name", so its index takes the place of the name in the path:
    // /parameters/1/shortDesc gives T-1.
    QTest::newRow("element without key member is named by index")
        << QByteArray(R"({"items": {"parameters": {"list": {"key": "name", "translate": ["shortDesc"]}}}})")
        << QByteArray(R"({"parameters": [{"name": "P1", "shortDesc": "a"}, {"shortDesc": "b"}]})")
        << QByteArray(R"({"parameters": [{"name": "P1", "shortDesc": "T-P1"}, {"shortDesc": "T-1"}]})");
    // The member count stays 3 although the table has an entry for /group/count. Inside an array
    // the path alone decides: index 0 has no entry and stays "x", while index 2 becomes "L2" even
    // though it held the number 7.
    QTest::newRow("a number is left alone, arrays by index")
        << QByteArray(R"({"items": {"group": {"translate": ["count", "labels"]}}})")
        << QByteArray(R"({"group": {"count": 3, "labels": ["x", "y", 7]}})")
        << QByteArray(R"({"group": {"count": 3, "labels": ["x", "L1", "L2"]}})");
    // "*" applies the rule to each member of the document. In the array, the number 4 is looked up
    // as an empty text, which gives the key $globals/units/ and so "Leer", while "s" has no entry
    // and stays.
    QTest::newRow("global string and array")
        << QByteArray(R"({"items": {"*": {"translate-global": ["units"]}}})")
        << QByteArray(R"({"a": {"units": "m"}, "b": {"units": ["m", 4, "s"]}})")
        << QByteArray(R"({"a": {"units": "Meter"}, "b": {"units": ["Meter", "Leer", "s"]}})");
    QTest::newRow("reference applies a definition at the same path")
        << QByteArray(R"({"$defs": {"common": {"translate": ["shortDesc"]}}, "items": {"group": {"$ref": "#/$defs/common"}}})")
        << QByteArray(R"({"group": {"shortDesc": "a"}})") << QByteArray(R"({"group": {"shortDesc": "T-group"}})");
    // A reference at the top level stands in for "items": the definition it names maps member
    // names straight to rules, without an "items" level of its own.
    QTest::newRow("top-level reference is a member rule set")
        << QByteArray(R"({"$defs": {"top": {"group": {"translate": ["shortDesc"]}}}, "$ref": "#/$defs/top"})")
        << QByteArray(R"({"group": {"shortDesc": "a"}})") << QByteArray(R"({"group": {"shortDesc": "T-group"}})");
    // Rules that do not fit the kind of value still decide the kind of the result. An object under
    // a "list" rule is lost and becomes [], and in the next row an array under an "items" rule
    // becomes {}.
    QTest::newRow("list over a non-array gives an empty array")
        << QByteArray(R"({"items": {"parameters": {"list": {"translate": ["x"]}}}})")
        << QByteArray(R"({"parameters": {"x": "y"}})") << QByteArray(R"({"parameters": []})");
    QTest::newRow("items over a non-object gives an empty object")
        << QByteArray(R"({"items": {"group": {"items": {"x": {}}}}})")
        << QByteArray(R"({"group": [1, 2]})") << QByteArray(R"({"group": {}})");
}

void ComponentInformationTranslationTest::translateValue()
{
    QFETCH(QByteArray, rules);
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, expected);
    const Table table = {{"/parameters/P1/shortDesc", "T-P1"}, {"/parameters/1/shortDesc", "T-1"},
                         {"/group/labels/1", "L1"},           {"/group/labels/2", "L2"},
                         {"/group/count", "not used"},         {"$globals/units/m", "Meter"},
                         {"$globals/units/", "Leer"},          {"/group/shortDesc", "T-group"}};
    const QJsonObject result = ComponentInformationTranslation::translateDocument(object(rules.constData()), table,
                                                                                   object(document.constData()));
    // QJsonObject keeps its members sorted by key, so the compact text is equal whenever the
    // content is, whatever order the row was written in. A mismatch also prints as readable JSON.
    QCOMPARE(QJsonDocument(result).toJson(QJsonDocument::Compact),
             QJsonDocument(object(expected.constData())).toJson(QJsonDocument::Compact));
}

namespace {

// An object nested `depth` levels deep with `breadth` members "c0".. at each level and "x": "a" in every object.
QJsonObject nestedObject(int breadth, int depth)
{
    QJsonObject object{{"x", "a"}};
    if (depth > 0) {
        // The child is built once per level and inserted breadth times, which keeps building cheap
        // while a walk still meets every copy. Breadth 6 and depth 4 give 1 + 6 + 36 + 216 + 1296
        // = 1555 objects.
        const QJsonObject child = nestedObject(breadth, depth - 1);
        for (int i = 0; i < breadth; i++) {
            object.insert(QStringLiteral("c%1").arg(i), child);
        }
    }
    return object;
}

// Definitions d0..d(count-1), each translating "x", walking the members "c0".. with the next one and applying the
// next one to the same value.
QJsonObject definitionChain(int count, int breadth)
{
    QJsonObject defs;
    for (int i = 0; i < count; i++) {
        // The modulo closes the chain into a loop: with count 8, d7 refers back to d0, and with
        // count 1, d0 refers to itself.
        const QString next = QStringLiteral("#/$defs/d%1").arg((i + 1) % count);
        QJsonObject members;
        for (int c = 0; c < breadth; c++) {
            members.insert(QStringLiteral("c%1").arg(c), QJsonObject{{"$ref", next}});
        }
        // Each definition leads on in two ways, down into the members and sideways to the next
        // definition for the same value. At a single path the walk can therefore reach all the
        // definitions of the chain.
        defs.insert(QStringLiteral("d%1").arg(i), QJsonObject{{"translate", QJsonArray{"x"}}, {"items", members}, {"$ref", next}});
    }
    return defs;
}

} // namespace

void ComponentInformationTranslationTest::ruleWalkBounds_data()
{
    QTest::addColumn<QJsonObject>("rules");
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<bool>("translated");

    // The walk goes from a to b and back to a, where it has to stop. The translate rule is in b,
    // so "x" is translated only if the reference is followed before the loop is cut.
    QTest::newRow("reference loop applies each definition once")
        << object(R"({"$defs": {"a": {"$ref": "#/$defs/b"}, "b": {"$ref": "#/$defs/a", "translate": ["x"]}},
                      "items": {"group": {"$ref": "#/$defs/a"}}})")
        << object(R"({"group": {"x": "a"}})") << true;
    QTest::newRow("self-referencing member walk")
        << QJsonObject{{"$defs", definitionChain(1, 6)}, {"items", QJsonObject{{"group", QJsonObject{{"$ref", "#/$defs/d0"}}}}}}
        << QJsonObject{{"group", nestedObject(6, 4)}} << true;
    // Applying each definition just once per path is not enough here: 8 definitions over 37449
    // objects make 299592 applications, and the row expects the walk to give up.
    QTest::newRow("definition chain over a wide tree")
        << QJsonObject{{"$defs", definitionChain(8, 8)}, {"items", QJsonObject{{"group", QJsonObject{{"$ref", "#/$defs/d0"}}}}}}
        << QJsonObject{{"group", nestedObject(8, 5)}} << false;
    QJsonArray longList;
    // The <= makes the list one element longer than the bound. The elements are numbers that the
    // rule cannot translate, so it is their count alone that uses up the steps.
    for (int i = 0; i <= ComponentInformationTranslation::kMaxRuleSteps; i++) {
        longList.append(i);
    }
    // The "group" member has a matching table entry, so getting the document back unchanged also
    // means that no half-translated result is returned.
    QTest::newRow("list longer than the step bound")
        << object(R"({"items": {"group": {"translate": ["x"]}, "list": {"list": {"translate": ["x"]}}}})")
        << QJsonObject{{"group", QJsonObject{{"x", "a"}}}, {"list", longList}} << false;
}

// Rules that loop are applied once per definition and path; rules that need more work than the bound fail the
// whole translation with one message and leave the document as it was.
void ComponentInformationTranslationTest::ruleWalkBounds()
{
    QFETCH(QJsonObject, rules);
    QFETCH(QJsonObject, document);
    QFETCH(bool, translated);

    QString error;
    const QJsonObject result = ComponentInformationTranslation::translateDocument(rules, {{"/group/x", "X"}, {"/group/c1/c2/x", "Y"}},
                                                                                   document, &error);
    const QJsonObject group = result.value("group").toObject();
    if (translated) {
        QCOMPARE(error, QString());
        QCOMPARE(group.value("x").toString(), QStringLiteral("X"));
        if (group.contains("c1")) {
            // Only /group/c1/c2/x is in the table. The mirrored path c2/c1 holds an identical
            // object and must keep "a", which shows that loop detection and lookup go by path and
            // not by content. Rows whose group has no c1 skip this.
            QCOMPARE(group.value("c1").toObject().value("c2").toObject().value("x").toString(), QStringLiteral("Y"));
            QCOMPARE(group.value("c2").toObject().value("c1").toObject().value("x").toString(), QStringLiteral("a"));
        }
    } else {
        QVERIFY(error.contains("metadata left untranslated"));
        QCOMPARE(result, document);

        // Through the file path: one warning and no translated copy.
        QJsonObject withRules = document;
        // translateDocument() takes the rules as a separate argument, but translateJsonFile()
        // reads them from the "translation" member, so they are put into the document before it is
        // written.
        withRules.insert("translation", rules);
        const QString json = _write(QStringLiteral("bounded.json"), QJsonDocument(withRules).toJson(QJsonDocument::Compact));
        const QString tsFile = _write(QStringLiteral("bounded.ts"), ts({{"/group/x", "X"}}));
        ZvtTest::MessageLog log;
        QCOMPARE(ComponentInformationTranslation::translateJsonFile(json, tsFile), QString());
        QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("left untranslated")).size(), 1);
        QCOMPARE(log.warnings().size(), 1);
    }
}

void ComponentInformationTranslationTest::translateJsonFile()
{
    const QString json = _write(QStringLiteral("metadata.json"), kMetadata);
    const QString tsFile = _write(QStringLiteral("de.ts"), ts(kGerman));
    const QString output = ComponentInformationTranslation::translateJsonFile(json, tsFile);
    QCOMPARE(output, QDir(sharedTempDirPath()).filePath(QStringLiteral("zvt_translated_metadata.json")));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The rules stay in the translated copy; only the texts they point to are replaced.
    QVERIFY(root.contains("translation"));
    const QJsonArray parameters = root.value("parameters").toArray();
    QCOMPARE(parameters.at(0).toObject().value("shortDesc").toString(), QStringLiteral("Erster"));
    QCOMPARE(parameters.at(0).toObject().value("longDesc").toString(), QStringLiteral("The first"));
    QCOMPARE(parameters.at(0).toObject().value("units").toString(), QStringLiteral("Meter"));
    QCOMPARE(parameters.at(1).toObject().value("shortDesc").toString(), QStringLiteral("Zweiter"));
    QCOMPARE(parameters.at(1).toObject().value("units").toString(), QStringLiteral("s"));

    // Created after the successful translation, so it covers just the three refused calls below.
    // Each returns an empty path and must log its own warning exactly once.
    ZvtTest::MessageLog log;
    QCOMPARE(ComponentInformationTranslation::translateJsonFile(json, _write(QStringLiteral("empty.ts"), ts({{"/a", ""}}))), QString());
    QCOMPARE(ComponentInformationTranslation::translateJsonFile(_write(QStringLiteral("plain.json"), "{\"version\": 1}"), tsFile), QString());
    QCOMPARE(ComponentInformationTranslation::translateJsonFile(json, _dir.filePath(QStringLiteral("missing.ts"))), QString());
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("No translations found in TS file")).size(), 1);
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("json file does not contain 'translation' object")).size(), 1);
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("Failed opening TS file")).size(), 1);
}

void ComponentInformationTranslationTest::downloadAndTranslate_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QByteArray>("tsBytes");
    // Holds the start of the expected error message; an empty string means the translation has to
    // succeed.
    QTest::addColumn<QString>("error");
    QTest::newRow("plain") << false << ts(kGerman) << "";
    QTest::newRow("xz") << true << ts(kGerman) << "";
    QTest::newRow("no translations") << false << ts({{"/a", ""}}) << "Failed to translate json file";
    QTest::newRow("xz that is not xz") << true << QByteArray("not compressed") << "Inflate of compressed json failed, ";
}

void ComponentInformationTranslationTest::downloadAndTranslate()
{
    QFETCH(bool, compressed);
    QFETCH(QByteArray, tsBytes);
    QFETCH(QString, error);

    // The row's tag is part of the name, so each row has its own url although all rows share one
    // cache directory. A repeated url could be answered with the file of an earlier row.
    QString tsPath = _write(QStringLiteral("remote-%1.ts").arg(QTest::currentDataTag()).replace(' ', '_'), tsBytes);
    if (compressed) {
        if (QTest::currentDataTag() == QLatin1String("xz")) {
            // Needs the xz program on the machine. It replaces the file with one ending in .xz,
            // and -f lets it overwrite an existing one. The other compressed row only renames
            // plain bytes, so that inflating them fails.
            QCOMPARE(ZvtTest::runProgram(QStringLiteral("xz"), {QStringLiteral("-z"), QStringLiteral("-f"), tsPath}), 0);
        } else {
            QVERIFY(QFile::rename(tsPath, tsPath + QStringLiteral(".xz")));
        }
        tsPath += QStringLiteral(".xz");
    }
    // The entry is stored under the system locale of the machine running the test, so the lookup
    // finds it anywhere, even though the texts are German. The url is a plain local path, so no
    // network is needed.
    const QString summary = _write(QStringLiteral("summary.json"),
                                   QJsonDocument(QJsonObject{{QLocale::system().name(), QJsonObject{{"url", tsPath}}}}).toJson());
    const QString json = _write(QStringLiteral("metadata.json"), kMetadata);

    // Declared before the translation that is given its address, so it is destroyed after it.
    ZvtCachedFileDownload download(_dir.filePath(QStringLiteral("http-cache")));
    ComponentInformationTranslation translation(nullptr, &download);
    // The spy has to be connected before the start, or a signal sent during the call would be
    // missed.
    QSignalSpy spy(&translation, &ComponentInformationTranslation::downloadComplete);
    QVERIFY(translation.downloadAndTranslate(summary, json, 259200));
    // wait() only notices signals that arrive after it is called. If the signal already came
    // during downloadAndTranslate(), wait() times out and returns false, and the count then
    // decides.
    QVERIFY(spy.wait(ZvtTest::scaledMs(20000)) || spy.count() == 1);
    QCOMPARE(spy.count(), 1);
    const QString translated = spy.at(0).at(0).toString();
    const QString errorMsg = spy.at(0).at(1).toString();
    if (error.isEmpty()) {
        QCOMPARE(errorMsg, QString());
        QFile file(translated);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Erster"));
    } else {
        QVERIFY2(errorMsg.startsWith(error), qPrintable(errorMsg));
        QCOMPARE(translated, QString());
    }
    if (compressed && error.isEmpty()) {
        QVERIFY(QFile::exists(QDir(sharedTempDirPath()).filePath(QStringLiteral("zvt_translation_file_decompressed.ts"))));
    }
    // The url names the source file itself, so cleaning up after the download or the decompression
    // must not delete it.
    QVERIFY(QFile::exists(tsPath));
}

void ComponentInformationTranslationTest::downloadFailures()
{
    const QString summary = _write(QStringLiteral("summary-other.json"), R"({"xx_YY": {"url": "/nowhere.ts"}})");
    ZvtCachedFileDownload download(_dir.filePath(QStringLiteral("http-cache")));
    ComponentInformationTranslation translation(nullptr, &download);
    QSignalSpy spy(&translation, &ComponentInformationTranslation::downloadComplete);
    // The summary has no entry for the system locale, so the call refuses at once and returns
    // false. It also writes m.json, which the second call below relies on.
    QVERIFY(!translation.downloadAndTranslate(summary, _write(QStringLiteral("m.json"), kMetadata), 259200));

    // A missing remote file: the download's own error.
    const QString missing = _write(QStringLiteral("summary-missing.json"),
                                   QJsonDocument(QJsonObject{{QLocale::system().name(),
                                                              QJsonObject{{"url", _dir.filePath("nowhere.ts")}}}}).toJson());
    // A missing file may be refused at once or reported later through the signal, and both are
    // accepted. If the start succeeds, exactly one signal must arrive, with an error text and an
    // empty path.
    if (translation.downloadAndTranslate(missing, _dir.filePath(QStringLiteral("m.json")), 259200)) {
        QVERIFY(spy.wait(ZvtTest::scaledMs(20000)) || spy.count() == 1);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!spy.at(0).at(1).toString().isEmpty());
        QCOMPARE(spy.at(0).at(0).toString(), QString());
    }
    // The spy covers both calls, so this also holds when the second one is refused at once and the
    // block above is skipped.
    QCOMPARE(spy.count() <= 1, true);
}

void ComponentInformationTranslationTest::badInput_data()
{
    QTest::addColumn<bool>("mutateTs");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("TS file") << true << 0x54530001u;
    QTest::newRow("metadata and rules") << false << 0x54530002u;
}

// Mutates one of the two input files and keeps the other intact, so that damage to the TS text and
// damage to the JSON are tried separately.
void ComponentInformationTranslationTest::badInput()
{
    QFETCH(bool, mutateTs);
    QFETCH(uint, randomSeed);
    const QByteArray tsSeed = ts(kGerman);
    // The seed is chosen for the harder rules: definition p refers to itself, "*" has both a
    // "list" and an "items" rule although they expect different kinds of value, and P2's shortDesc
    // is an array instead of a string.
    const QByteArray rules = R"({"version": 1, "translation": {"$defs": {"p": {"translate": ["shortDesc"], "$ref": "#/$defs/p"}},
        "items": {"*": {"list": {"key": "name", "$ref": "#/$defs/p", "translate-global": ["units"]}, "items": {"*": {"$ref": "#/$defs/p"}}}}},
        "parameters": [{"name": "P1", "shortDesc": "First", "units": "m"}, {"name": "P2", "shortDesc": ["a", "b"]}]})";
    const QByteArray seed = mutateTs ? tsSeed : rules;

    ZvtTest::BadInputRunner runner(QStringLiteral("translation-%1").arg(mutateTs ? "ts" : "json"));
    const QString tsPath = runner.filePath(QStringLiteral("input.ts"));
    const QString jsonPath = runner.filePath(QStringLiteral("input.json"));
    // Writes the intact partner file once; the loop below then overwrites only the mutated one.
    QVERIFY(ZvtTest::BadInputRunner::writeFile(mutateTs ? jsonPath : tsPath, mutateTs ? rules : tsSeed));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 1500, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(mutateTs ? tsPath : jsonPath, inputs[i]));
        const QString output = ComponentInformationTranslation::translateJsonFile(jsonPath, tsPath);
        QString problem;
        // An empty path means the input was refused, which is fine. Only when a file was produced
        // does it have to open and parse as JSON.
        if (!output.isEmpty()) {
            QFile file(output);
            if (!file.open(QIODevice::ReadOnly) || QJsonDocument::fromJson(file.readAll()).isNull()) {
                problem = QStringLiteral("the translated file is no JSON");
            }
        }
        const QString failure = runner.end(!output.isEmpty(), problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

int main(int argc, char *argv[])
{
    // Points the standard paths at separate test locations, so the run does not touch the user's
    // own files. It comes first so that no path is looked up before the switch.
    QStandardPaths::setTestModeEnabled(true);
    // The waits in the download tests run an event loop, which needs an application object that
    // exists for the whole run.
    QCoreApplication app(argc, argv);
    ComponentInformationTranslationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ComponentInformationTranslationTest.moc"
