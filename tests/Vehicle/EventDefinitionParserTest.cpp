/*
 * Feeds JSON event definitions to a DefinitionParser and checks which enums, events and mode
 * groups it keeps, how packed argument bytes become numbers and text, and how messages are turned
 * into HTML. Most decoding tests go through OneEvent, which wraps an argument list in a minimal
 * document with a single event, and bytes(), which packs raw values into the 40-byte argument
 * block that parse() takes. An event is looked up by a 32-bit number with the component id in the
 * top 8 bits and the event's own number in the low 24. The closing test runs the larger shared
 * document through many altered copies and reads back whatever still parses.
 */
#include "BadInputRunner.h"
#include "DefinitionParser.h"
#include "ParsedEvent.h"
#include "ZvtTestSupport.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>

using namespace events::parser;
using json = nlohmann::json;

// The events definitions store: loading, argument decoding and message formatting.
class EventDefinitionParserTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, except that a slot named with _data is called
    // first to fill the table of rows for its partner.
    void versions_data();
    void versions();
    void definitions();
    void partialLoad();
    void firstDefinitionStays();
    void argumentLayout();
    void argumentStrings_data();
    void argumentStrings();
    void messages_data();
    void messages();
    void loadFile();
    void badInput();
};

namespace {

// Shared by definitions(), loadFile() and badInput(), so a change here shifts all three. Several
// entries are there to be turned down or bent: the enum with type char, event 1001 that uses it,
// component 2 without a namespace, and mode lists holding 2.5 and true. Event key 16777215 is
// 0xffffff, the largest number that fits the low 24 bits of an event id.
const char *kDefinitions = R"({
  "version": 2,
  "components": {
    "1": {
      "namespace": "px4",
      "enums": {
        "flags": {"type": "uint8_t", "is_bitfield": true, "separator": ", ",
                  "entries": {"1": {"name": "a", "description": "A"}, "4": {"name": "c", "description": "C"}}},
        "mode": {"type": "uint8_t", "description": "Modes",
                 "entries": {"0": {"name": "manual", "description": "Manual"}, "3": {"name": "auto", "description": "Auto"}}},
        "broken": {"type": "char", "entries": {"1": {"name": "x", "description": "X"}}}
      },
      "event_groups": {
        "default": {
          "events": {
            "1000": {"name": "first", "message": "Mode {1} flags {2}", "arguments": [
                       {"name": "m", "type": "mode"}, {"name": "f", "type": "px4::flags"}]},
            "1001": {"name": "uses_broken", "message": "x", "arguments": [{"name": "b", "type": "broken"}]},
            "1002": {"name": "layout", "message": "{1} {2} {3:.1m_v}", "type": "summary", "instance_arg_index": 0,
                     "description": "Details", "arguments": [
                       {"name": "a", "type": "uint8_t"}, {"name": "b", "type": "uint32_t"}, {"name": "c", "type": "float"}]}
          }
        },
        "arming_check": {"events": {"16777215": {"name": "wrapped", "message": "w"}}}
      },
      "supported_protocols": ["health", "arming"],
      "navigation_mode_groups": {"groups": {"1": [1, 2.5, true], "2": [65536]}}
    },
    "2": {"enums": {"ignored": {"type": "uint8_t"}}}
  }
})";

// Copies each value straight after the one before, without alignment gaps, as the parser expects
// to read them. Sizes are in bytes and must add up to no more than 40; the rest of the block stays
// zero. The pointers are only read during the call.
std::array<uint8_t, 40> bytes(const QList<std::pair<const void *, int>> &values)
{
    std::array<uint8_t, 40> out{};
    int offset = 0;
    for (const auto &[data, size] : values) {
        std::memcpy(out.data() + offset, data, size_t(size));
        offset += size;
    }
    return out;
}

// A store with one event whose arguments have the given types.
struct OneEvent
{
    // The enums and the event share component 1 and namespace ns, so argument types can name an
    // enum without a prefix. Tests look at ok before they use parse(), because a load that failed
    // leaves no event to find.
    explicit OneEvent(const json &arguments, const std::string &message = "m", const json &enums = json::object())
    {
        // nlohmann::json turns a braced list into an object only when every element is a pair that
        // starts with a string. That is why an object with a single key, such as the one holding
        // "5", needs its extra pair of braces.
        json document = {{"version", 1},
                         {"components", {{"1", {{"namespace", "ns"}, {"enums", enums},
                                                {"event_groups", {{"g", {{"events", {{"5", {{"name", "e"}, {"message", message}, {"arguments", arguments}}}}}}}}}}}}}};
        ok = parser.loadDefinitions(document);
    }
    // Component 1 sits in the top byte and event 5 below it, matching the keys in the document
    // built above. The 6 is passed as the log levels.
    std::unique_ptr<ParsedEvent> parse(const std::array<uint8_t, 40> &arguments) { return parser.parse((1u << 24) + 5, 6, arguments); }

    DefinitionParser parser;
    bool ok = false;
};

// Gives the parser's escape formatter its std::string signature by going through QString, which
// replaces the angle brackets, the ampersand and the double quote.
std::string htmlEscape(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

} // namespace

void EventDefinitionParserTest::versions_data()
{
    // Column types have to match the QFETCH types in versions() exactly, as Qt Test does not
    // convert between them.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("result");
    QTest::newRow("version 0") << QByteArray(R"({"version": 0, "components": {}})") << false;
    QTest::newRow("no version") << QByteArray(R"({"components": {}})") << false;
    QTest::newRow("text version") << QByteArray(R"({"version": "1"})") << false;
    // Components are optional: the load succeeds but leaves the store empty. The version, in
    // contrast, has to be a number and not 0.
    QTest::newRow("no components") << QByteArray(R"({"version": 1})") << true;
    QTest::newRow("not an object") << QByteArray(R"([1])") << false;
}

void EventDefinitionParserTest::versions()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, result);
    DefinitionParser parser;
    // Each row is valid JSON, so json::parse does not throw and a false result comes from the
    // checks inside loadDefinitions().
    QCOMPARE(parser.loadDefinitions(json::parse(document.constData())), result);
    // This holds for the accepted row as well, since success alone does not mean that there are
    // definitions.
    QVERIFY(!parser.hasDefinitions());
}

void EventDefinitionParserTest::definitions()
{
    DefinitionParser parser;
    QVERIFY(parser.loadDefinitions(json::parse(kDefinitions)));
    QVERIFY(parser.hasDefinitions());
    QVERIFY(parser.findEnum("px4", "mode"));
    // A name that carries its own namespace wins over the namespace passed in, so px4::flags is
    // found even from "other".
    QVERIFY(parser.findEnum("other", "px4::flags"));
    // An enum with an unsupported base type is left out without failing the whole load, which
    // returned true above.
    QVERIFY(!parser.findEnum("px4", "broken"));
    QVERIFY(!parser.findEnum("", "ignored"));

    const std::array<uint8_t, 40> none{};
    // Event 1001 has an argument of the enum that was left out. Its size is unknown, so the event
    // cannot be decoded and is not offered.
    QVERIFY(!parser.parse((1u << 24) + 1001, 0, none));
    // Without the component in the top byte the id points to component 0, which has no
    // definitions.
    QVERIFY(!parser.parse(1000, 0, none));
    // Checks the upper end of the 24-bit range: 0xffffff must not spill into the component byte.
    const auto wrapped = parser.parse((1u << 24) + 0xffffff, 0, none);
    QVERIFY(wrapped);
    QCOMPARE(wrapped->group(), std::string("arming_check"));

    const auto layout = parser.parse((1u << 24) + 1002, 0x36, none);
    QVERIFY(layout);
    QCOMPARE(layout->numArguments(), 3);
    QCOMPARE(layout->type(), std::string("summary"));
    QCOMPARE(layout->instanceArgIndex(), 0);
    QCOMPARE(layout->eventNamespace(), std::string("px4"));
    QCOMPARE(layout->name(), std::string("layout"));
    // The log levels come from the parse() call and not from the definitions, and are handed back
    // unchanged.
    QCOMPARE(layout->logLevels(), uint8_t(0x36));
    QCOMPARE(layout->description(), std::string("Details"));

    QCOMPARE(parser.supportedProtocols(1), std::set<std::string>({"health", "arming"}));
    const auto groups = parser.navigationModeGroups(1);
    QCOMPARE(groups.size(), size_t(2));
    // The list was [1, 2.5, true]: 2.5 is cut to 2, and true adds no value of its own to the set.
    QCOMPARE(groups.at(1), std::set<uint32_t>({1, 2}));
    QCOMPARE(groups.at(2), std::set<uint32_t>({65536}));
    // An unknown component gives an empty map and not an error.
    QVERIFY(parser.navigationModeGroups(7).empty());
}

void EventDefinitionParserTest::partialLoad()
{
    DefinitionParser parser;
    const char *document = R"({"version": 1, "components": {"1": {"namespace": "ns",
        "enums": {"e": {"type": "uint8_t", "entries": {"1": {"name": "x", "description": "X"}}}},
        "event_groups": {"a": {"events": {"1": {"name": "one", "message": "m"}}},
                         "b": {"events": {"2": {"name": "two"}}},
                         "c": {"events": {"3": {"name": "three", "message": "m"}}}}}}})";
    // Group b fails because event 2 has no message. nlohmann::json keeps object keys sorted, so a
    // is loaded before the failure and c is never reached. What was loaded up to then stays
    // usable, which the next two checks rely on.
    QVERIFY(!parser.loadDefinitions(json::parse(document)));
    QVERIFY(parser.parse((1u << 24) + 1, 0, {}));
    QVERIFY(!parser.parse((1u << 24) + 3, 0, {}));

    DefinitionParser entries;
    // Three more ways to fail a load: an enum entry without a description, a component key that is
    // not a plain number, and a negative event number.
    QVERIFY(!entries.loadDefinitions(json::parse(R"({"version": 1, "components": {"1": {"namespace": "ns",
        "enums": {"e": {"type": "uint8_t", "entries": {"1": {"name": "x"}}}}}}})")));
    QVERIFY(!entries.loadDefinitions(json::parse(R"({"version": 1, "components": {"x1": {"namespace": "ns"}}})")));
    QVERIFY(!entries.loadDefinitions(json::parse(R"({"version": 1, "components": {"1": {"namespace": "ns",
        "event_groups": {"a": {"events": {"-1": {"name": "n", "message": "m"}}}}}}})")));
}

void EventDefinitionParserTest::firstDefinitionStays()
{
    DefinitionParser parser;
    QVERIFY(parser.loadDefinitions(json::parse(R"({"version": 1, "components": {
        "1": {"namespace": "ns", "enums": {"e": {"type": "uint8_t", "description": "first"}},
              "event_groups": {"g": {"events": {"5": {"name": "first", "message": "m"}}}}}}})")));
    // The second document is accepted although it defines the same enum and event again. The
    // repeated entries are skipped, even with another base type or in another group, so that
    // events already decoded with the first layout keep their meaning.
    QVERIFY(parser.loadDefinitions(json::parse(R"({"version": 1, "components": {
        "1": {"namespace": "ns", "enums": {"e": {"type": "uint16_t", "description": "second"}},
              "event_groups": {"h": {"events": {"5": {"name": "second", "message": "m"}}}}}}})")));
    QCOMPARE(parser.findEnum("ns", "e")->description, std::string("first"));
    QCOMPARE(parser.parse((1u << 24) + 5, 0, {})->name(), std::string("first"));
}

void EventDefinitionParserTest::argumentLayout()
{
    // The fields have sizes 1, 4, 4 and 2 and are read at offsets 0, 1, 5 and 9. A parser that
    // aligned the uint32_t to 4 bytes would get b and everything after it wrong.
    OneEvent event(json::parse(R"([{"name": "a", "type": "uint8_t"}, {"name": "b", "type": "uint32_t"},
                                   {"name": "c", "type": "float"}, {"name": "d", "type": "int16_t"}])"));
    QVERIFY(event.ok);
    const uint8_t a = 200;
    const uint32_t b = 0xdeadbeef;
    const float c = -12.75f;
    const int16_t d = -2;
    const auto parsed = event.parse(bytes({{&a, 1}, {&b, 4}, {&c, 4}, {&d, 2}}));
    QCOMPARE(parsed->argumentValue(0), uint64_t(200));
    QCOMPARE(parsed->argumentValue(1), uint64_t(0xdeadbeef));
    // A float is cut towards zero, so -12.75 gives -12, and negative values are sign-extended to
    // 64 bits before they are returned as unsigned.
    QCOMPARE(parsed->argumentValue(2), uint64_t(int64_t(-12)));
    QCOMPARE(parsed->argumentValue(3), uint64_t(int64_t(-2)));
    // An index outside the argument list gives 0, both past the end and below zero.
    QCOMPARE(parsed->argumentValue(4), uint64_t(0));
    QCOMPARE(parsed->argumentValue(-1), uint64_t(0));

    // Six 8-byte arguments: the sixth runs past the 40 bytes.
    json many = json::array();
    for (int i = 0; i < 6; i++) many.push_back({{"name", "x"}, {"type", "uint64_t"}});
    OneEvent overflow(many);
    std::array<uint8_t, 40> all;
    all.fill(0xff);
    const auto wide = overflow.parse(all);
    // The fifth value covers bytes 32 to 39 and is complete, so all its bits are set. The sixth
    // would start at byte 40 and reads as 0.
    QCOMPARE(wide->argumentValue(4), ~uint64_t(0));
    QCOMPARE(wide->argumentValue(5), uint64_t(0));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    OneEvent floats(json::parse(R"([{"name": "a", "type": "float"}, {"name": "b", "type": "float"}])"));
    const auto odd = floats.parse(bytes({{&nan, 4}, {&huge, 4}}));
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so the expected
    // results are fixed ones: 0 for NaN and the largest int64_t for 1e30.
    QCOMPARE(odd->argumentValue(0), uint64_t(0));
    QCOMPARE(odd->argumentValue(1), uint64_t(std::numeric_limits<int64_t>::max()));
}

void EventDefinitionParserTest::argumentStrings_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("value"); // raw little-endian bytes
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");

    // Copies the object's bytes as they lie in memory, so the type of the cast in each row sets
    // how many bytes the argument takes.
    auto raw = [](auto v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof(v)); };
    // The value 65 would print as the letter A if a uint8_t were streamed as a character. A
    // precision of -1 means that none was given.
    QTest::newRow("uint8 as a number") << QByteArray("uint8_t") << raw(uint8_t(65)) << -1 << "" << "65";
    QTest::newRow("int8 negative") << QByteArray("int8_t") << raw(int8_t(-5)) << -1 << "" << "-5";
    QTest::newRow("int64 negative") << QByteArray("int64_t") << raw(int64_t(-9000000000)) << -1 << "" << "-9000000000";
    QTest::newRow("float default") << QByteArray("float") << raw(12.345f) << -1 << "" << "12.345";
    // The ending _v of a unit is not shown, so m_v prints as m.
    QTest::newRow("float precision and m_v") << QByteArray("float") << raw(12.345f) << 1 << "m_v" << "12.3 m";
    QTest::newRow("float precision 0 with unit") << QByteArray("float") << raw(2.6f) << 0 << "V" << "3 V";
    QTest::newRow("float huge precision is bounded") << QByteArray("float") << raw(1.5f) << 1000000 << ""
                                                     << "1.500000000000000000000000000000";
    // A unit is given here, but an enum value prints as its description alone.
    QTest::newRow("enum entry") << QByteArray("mode") << raw(uint8_t(3)) << -1 << "m" << "Auto";
    QTest::newRow("enum unknown") << QByteArray("mode") << raw(uint8_t(9)) << -1 << "" << "(unknown: 9)";
    // The value 7 has the bits 1, 2 and 4. Bit 2 has no entry, and its place shows the whole value
    // 7 and not the bit.
    QTest::newRow("bitfield") << QByteArray("flags") << raw(uint8_t(7)) << -1 << "" << "A, (unknown: 7), C";
    QTest::newRow("bitfield zero") << QByteArray("flags") << raw(uint8_t(0)) << -1 << "" << "";
}

void EventDefinitionParserTest::argumentStrings()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, value);
    QFETCH(int, precision);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    const json enums = json::parse(R"({
        "flags": {"type": "uint8_t", "is_bitfield": true, "separator": ", ",
                  "entries": {"1": {"name": "a", "description": "A"}, "4": {"name": "c", "description": "C"}}},
        "mode": {"type": "uint8_t", "entries": {"3": {"name": "auto", "description": "Auto"}}}})");
    OneEvent event(json::array({{{"name", "x"}, {"type", type.toStdString()}}}), "m", enums);
    QVERIFY(event.ok);
    // The value starts at offset 0, so only its own length matters and the bytes behind it stay
    // zero.
    const auto parsed = event.parse(bytes({{value.constData(), int(value.size())}}));
    QCOMPARE(QString::fromStdString(parsed->argumentValueString(0, precision, unit.toStdString())), expected);
}

void EventDefinitionParserTest::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("param and escaped <") << QByteArray("Check <param>SYS_AUTOSTART</param> \\<now")
                                         << "dev" << "Check <a href=\"param://SYS_AUTOSTART\">SYS_AUTOSTART</a> &lt;now";
    QTest::newRow("link with href") << QByteArray("See <a href=\"https://x.org/a\">the docs</a>.") << "dev"
                                    << "See <a href=\"https://x.org/a\">the docs</a>.";
    // Without an href the content serves as both the target and the visible text.
    QTest::newRow("link without href") << QByteArray("<a>https://x.org</a>") << "dev" << "<a href=\"https://x.org\">https://x.org</a>";
    QTest::newRow("profiles under dev") << QByteArray("<profile name=\"dev\">D</profile><profile name=\"!dev\">N</profile>")
                                        << "dev" << "D";
    QTest::newRow("profiles under normal") << QByteArray("<profile name=\"dev\">D</profile><profile name=\"!dev\">N</profile>")
                                           << "normal" << "N";
    // Content that is kept goes through the same steps as the rest: the lone < is escaped and the
    // placeholder filled in. messages() widens {1} in this row, hence 12.3 m.
    QTest::newRow("profile content is processed") << QByteArray("<profile>x<y {1}</profile>") << "dev" << "x&lt;y 12.3 m";
    // An unknown tag is removed along with what it encloses, while a tag that is never closed, as
    // in the next row, is kept as escaped text.
    QTest::newRow("unknown tag disappears") << QByteArray("a<b>bold</b>c") << "dev" << "ac";
    QTest::newRow("unclosed tag is text") << QByteArray("1 < 2 & <b>") << "dev" << "1 &lt; 2 &amp; &lt;b&gt;";
    // Placeholders count from 1. {0} and {3} lie outside the two arguments and {1 has no closing
    // brace, so they stay as written.
    QTest::newRow("placeholders") << QByteArray("{1:.1} {1:.1m_v} {1m_v} {0} {3} {1") << "dev"
                                  << "12.3 12.3 m 12.345 m {0} {3} {1";
    // The float closest to 12.345 lies slightly above it, so two decimals round up to 12.35.
    QTest::newRow("hex argument number") << QByteArray("{0x1:.2}") << "dev" << "12.35";
    QTest::newRow("integer argument") << QByteArray("<{2}>") << "dev" << "&lt;7&gt;";
    QTest::newRow("trimmed") << QByteArray("\n\t Text \r\n") << "dev" << "Text";
}

void EventDefinitionParserTest::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, profile);
    QFETCH(QString, expected);
    // Argument 1 is a float of value 12.345 shown as {1} with the unit m_v in the profile row.
    const std::string text = message.toStdString();
    std::string withUnit = text;
    const std::string marker = "{1}</profile>";
    // Only the row that ends a profile in {1} matches. The 3 is the length of {1}, so the closing
    // tag stays in place.
    if (const size_t at = withUnit.find(marker); at != std::string::npos) {
        withUnit.replace(at, 3, "{1:.1m_v}");
    }
    OneEvent event(json::parse(R"([{"name": "a", "type": "float"}, {"name": "b", "type": "uint8_t"}])"), withUnit);
    QVERIFY(event.ok);
    Formatters formatters;
    formatters.escape = htmlEscape;
    formatters.param = [](const std::string &name) { return "<a href=\"param://" + name + "\">" + name + "</a>"; };
    formatters.url = [](const std::string &content, const std::string &link) { return "<a href=\"" + link + "\">" + content + "</a>"; };
    // Formatters and profile are set after the definitions were loaded and still take effect, so
    // the text is not fixed at load time.
    event.parser.setFormatters(formatters);
    event.parser.setProfile(profile.toStdString());
    // A profile name that is not known leaves the current one in place, which the comparison below
    // confirms.
    event.parser.setProfile("other");
    QCOMPARE(event.parser.config().profile, profile.toStdString());
    const float value = 12.345f;
    const uint8_t second = 7;
    const auto parsed = event.parse(bytes({{&value, 4}, {&second, 1}}));
    QCOMPARE(QString::fromStdString(parsed->message()), expected);
}

void EventDefinitionParserTest::loadFile()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("events.json");
    const QString bad = dir.filePath("bad.json");
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kDefinitions);
    // Closing writes out the buffered data, so the parser reads the complete file.
    file.close();
    QFile broken(bad);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"version\": 1, ");
    broken.close();

    DefinitionParser parser;
    QVERIFY(parser.loadDefinitionsFile(good));
    QVERIFY(!parser.loadDefinitionsFile(bad));
    QVERIFY(!parser.loadDefinitionsFile(dir.filePath("missing.json")));
    // Neither the cut-off file nor the missing one clears what the good file brought in.
    QVERIFY(parser.hasDefinitions());
}

void EventDefinitionParserTest::badInput()
{
    const QByteArray seed(kDefinitions);
    ZvtTest::BadInputRunner runner(QStringLiteral("eventdefinitions"));
    const QString path = runner.filePath(QStringLiteral("input.json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 2000, 0x45564e54u);
    std::array<uint8_t, 40> arguments;
    // Since 37 is odd, the 40 bytes all differ modulo 256 (index 7 gives 259, stored as 3), so a
    // read at a wrong offset gives a different value.
    for (size_t i = 0; i < arguments.size(); i++) arguments[i] = uint8_t(i * 37);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        // A new parser for each input keeps definitions from an earlier one from hiding the effect
        // of this one.
        DefinitionParser parser;
        const bool accepted = parser.loadDefinitionsFile(path);
        QString problem;
        // Events are tried even if the load was refused, because a failed load can leave the part
        // before the error in the store.
        for (uint32_t sub : {1000u, 1001u, 1002u, 0xffffffu}) {
            if (const auto event = parser.parse((1u << 24) + sub, 0, arguments)) {
                (void)event->message();
                (void)event->description();
                // Runs one step past both ends of the argument list, so the range checks are used
                // for each event too.
                for (int a = -1; a <= event->numArguments(); a++) {
                    (void)event->argumentValueString(a, 3, "m");
                }
            }
        }
        (void)parser.navigationModeGroups(1);
        const QString failure = runner.end(accepted, problem);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

// The parser and the temporary files need no GUI, so a core application is enough. The result of
// qExec becomes the exit status, which is 0 only if all tests passed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    EventDefinitionParserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EventDefinitionParserTest.moc"
