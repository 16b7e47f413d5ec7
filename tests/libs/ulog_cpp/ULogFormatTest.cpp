/*
 * Builds fields, formats and values from short text definitions and compares them, or the error
 * they raise, with literal expected results. Calls that may throw go through failure(), which
 * turns an exception into text, so good and bad input share one table and one comparison. Offsets
 * exist only after resolveDefinition() has run with a map holding the nested formats by name, so
 * the tests parse first, then resolve, then look at offsets or read values. The reading test adds
 * a payload and a view on top of that and goes through two ways of conversion for each row.
 */
#include "Exception.h"
#include "FieldValue.h"
#include "MessageFormat.h"
#include "TypedDataView.h"

#include <QtTest/QtTest>

#include <functional>

// Field keys, message formats, offset resolution and typed reads of the ULog reader library.
class ULogFormatTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first and then runs its partner once for each
    // row.
    void key_data();
    void key();
    void format_data();
    void format();
    void nestedResolution();
    void unresolvableNesting();
    void selfNestingEnds();
    void read_data();
    void read();
};

namespace {

using namespace ulog_cpp;

// Runs f and returns the text of the exception it raised, prefixed by its kind ("parsing: ", "access: ").
QString failure(const std::function<void()> &f)
{
    // Only the two library exceptions become text. Another exception type passes through and fails
    // the test, and an empty string means that nothing was thrown.
    try {
        f();
    } catch (const ParsingException &e) {
        return QStringLiteral("parsing: ") + QString::fromStdString(e.what());
    } catch (const AccessException &e) {
        return QStringLiteral("access: ") + QString::fromStdString(e.what());
    }
    return {};
}

QByteArray bytes(std::initializer_list<int> values)
{
    // Taking int values lets the rows write bytes above 0x7F, such as 0xFE, without a narrowing
    // error in the braces.
    QByteArray out;
    for (int v : values) {
        out += char(v);
    }
    return out;
}

std::shared_ptr<MessageFormat> formatOf(const std::string &text)
{
    // The constructor does the parsing and throws on bad text, so callers that expect an error
    // wrap this call in failure(). The result is shared because the MessageFormats map holds
    // shared pointers.
    return std::make_shared<MessageFormat>(text);
}

} // namespace

void ULogFormatTest::key_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("arrayLength");
    QTest::addColumn<QString>("name");
    // When this column is not empty, key() stops after comparing the error, so the 0 and empty
    // values in those rows are only fillers.
    QTest::addColumn<QString>("error");

    // The size is that of one element, here 1, and not that of the 16-byte array.
    QTest::newRow("array") << "uint8_t[16] n" << int(BasicType::UInt8) << 1 << 16 << "n" << "";
    // Only the first blank separates type and name, so the rest, blank included, is the name. The
    // array length -1 marks a field that is no array.
    QTest::newRow("name with blank") << "float x y" << int(BasicType::Float) << 4 << -1 << "x y" << "";
    QTest::newRow("double") << "double d" << int(BasicType::Double) << 8 << -1 << "d" << "";
    QTest::newRow("bool") << "bool b" << int(BasicType::Bool) << 1 << -1 << "b" << "";
    QTest::newRow("char array") << "char[40] ver" << int(BasicType::Char) << 1 << 40 << "ver" << "";
    // The blank is required but the name after it may be empty. Compare the row without a blank,
    // which is an error.
    QTest::newRow("empty name") << "int32_t " << int(BasicType::Int32) << 4 << -1 << "" << "";
    // An unknown type name is not a parse error: it is taken as a nested format, whose size stays
    // 0 until the definition is resolved.
    QTest::newRow("nested") << "esc_report[8] esc" << int(BasicType::Nested) << 0 << 8 << "esc" << "";
    QTest::newRow("signed length") << "uint8_t[+3] n" << int(BasicType::UInt8) << 1 << 3 << "n" << "";
    QTest::newRow("case matters") << "Float f" << int(BasicType::Nested) << 0 << -1 << "f" << "";
    QTest::newRow("no blank") << "uint8_t" << 0 << 0 << 0 << "" << "parsing: Invalid key format";
    QTest::newRow("empty") << "" << 0 << 0 << 0 << "" << "parsing: Invalid key format";
    QTest::newRow("missing bracket") << "uint8_t[16 n" << 0 << 0 << 0 << "" << "parsing: Invalid key format (missing ])";
    QTest::newRow("negative length") << "uint8_t[-2] n" << 0 << 0 << 0 << "" << "parsing: Invalid key format";
    QTest::newRow("no number") << "uint8_t[x] n" << 0 << 0 << 0 << "" << "parsing: Invalid key format";
    // The length is one more than the largest 32-bit int, 2147483647, so it must be refused and
    // not wrap to a negative number.
    QTest::newRow("huge length") << "uint8_t[2147483648] n" << 0 << 0 << 0 << "" << "parsing: Invalid key format";
}

void ULogFormatTest::key()
{
    QFETCH(QString, key);
    QFETCH(QString, error);
    std::unique_ptr<Field> field;
    // When the constructor throws, field stays null, which is why the test returns below before
    // using it.
    QCOMPARE(failure([&]() { field = std::make_unique<Field>(key.toStdString()); }), error);
    if (!error.isEmpty()) {
        return;
    }
    QTEST(int(field->type().type), "type");
    QTEST(field->type().size, "size");
    QTEST(field->arrayLength(), "arrayLength");
    QTEST(QString::fromStdString(field->name()), "name");
    // Parsing alone gives no offset, even for a basic type whose size is already known.
    QCOMPARE(field->offsetInMessage(), -1);
    QVERIFY(!field->definitionResolved());
}

void ULogFormatTest::format_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("fields");  // name@offset after resolution
    QTest::addColumn<QString>("error");

    QTest::newRow("two fields") << "a:uint64_t timestamp;float x;" << "a" << QStringList {"timestamp@0", "x@8"} << "";
    QTest::newRow("no fields") << "a:" << "a" << QStringList {} << "";
    // Fields are packed without padding: x takes bytes 0 to 2, y starts at the odd offset 3, z at
    // 3 + 2 = 5, and w at 5 + 2 * 8 = 21.
    QTest::newRow("arrays") << "b:uint8_t[3] x;int16_t y;double[2] z;bool w;" << "b"
                            << QStringList {"x@0", "y@3", "z@5", "w@21"} << "";
    // Both fields keep their place in the layout although they share a name, so the second starts
    // after the one byte of the first.
    QTest::newRow("duplicate names") << "c:uint8_t v;uint16_t v;" << "c" << QStringList {"v@0", "v@1"} << "";
    // Each field must be closed by a semicolon, the last one too.
    QTest::newRow("last without ;") << "a:uint64_t t;float x" << "" << QStringList {} << "parsing: Invalid message format (no ;)";
    QTest::newRow("no colon") << "a uint64_t t;" << "" << QStringList {} << "parsing: Invalid message format (no :)";
    // The error of a bad field key comes through unchanged from the parsing of the format.
    QTest::newRow("bad key") << "a:uint64_t;" << "" << QStringList {} << "parsing: Invalid key format";
}

void ULogFormatTest::format()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    std::shared_ptr<MessageFormat> format;
    QCOMPARE(failure([&]() { format = formatOf(text.toStdString()); }), error);
    if (!error.isEmpty()) {
        return;
    }
    QTEST(QString::fromStdString(format->name()), "name");
    // Resolution looks up nested types in this map by format name. These rows use basic types
    // only, so the format itself is entry enough.
    MessageFormats formats {{format->name(), format}};
    QCOMPARE(failure([&]() { format->resolveDefinition(formats); }), QString());
    QStringList fields;
    for (const auto &field : format->fields()) {
        fields << QStringLiteral("%1@%2").arg(QString::fromStdString(field->name())).arg(field->offsetInMessage());
    }
    QTEST(fields, "fields");
    // Of all rows, only "duplicate names" meets this condition, which is why the literal name v
    // can be used below.
    if (format->fields().size() == 2 && format->fields()[0]->name() == format->fields()[1]->name()) {
        // The map keeps the first of two fields of one name.
        QCOMPARE(format->field("v"), format->fields()[0]);
        QCOMPARE(format->fieldMap().size(), size_t(1));
    }
}

void ULogFormatTest::nestedResolution()
{
    // One inner takes 4 + 2 = 6 bytes. In outer, items starts at 8 after the timestamp, one at 8 +
    // 2 * 6 = 20, after at 20 + 6 = 26, and the total is 26 + 4 = 30.
    auto inner = formatOf("inner:uint8_t[4] a;uint16_t b;");
    auto outer = formatOf("outer:uint64_t timestamp;inner[2] items;inner one;float after;");
    MessageFormats formats {{"inner", inner}, {"outer", outer}};
    QCOMPARE(failure([&]() { outer->resolveDefinition(formats); }), QString());
    QCOMPARE(outer->field("items")->type().size, 6);
    QCOMPARE(outer->field("items")->offsetInMessage(), 8);
    QCOMPARE(outer->field("one")->offsetInMessage(), 20);
    QCOMPARE(outer->field("after")->offsetInMessage(), 26);
    QCOMPARE(outer->sizeBytes(), int64_t(30));
    // Resolving outer has resolved the nested format as well, although resolveDefinition() was not
    // called on inner here.
    QCOMPARE(inner->field("b")->offsetInMessage(), 4);
}

void ULogFormatTest::unresolvableNesting()
{
    // Fields are resolved in order and the exception stops at m: timestamp, before it, stays
    // resolved, and after never gets its turn.
    auto outer = formatOf("outer:uint64_t timestamp;missing m;float after;");
    MessageFormats formats {{"outer", outer}};
    QCOMPARE(failure([&]() { outer->resolveDefinition(formats); }), QStringLiteral("parsing: Message format not found: missing"));
    QVERIFY(outer->field("timestamp")->definitionResolved());
    QVERIFY(!outer->field("after")->definitionResolved());
}

void ULogFormatTest::selfNestingEnds()
{
    // Formats a and b contain each other and s contains itself, so following the nesting blindly
    // would recurse without end. The test asks only that resolution returns without an error and
    // marks the nested fields resolved; it checks no sizes or offsets, as such a layout has no
    // finite size.
    auto a = formatOf("a:uint8_t x;b child;");
    auto b = formatOf("b:a parent;uint16_t y;");
    auto self = formatOf("s:uint8_t x;s me;");
    MessageFormats formats {{"a", a}, {"b", b}, {"s", self}};
    QCOMPARE(failure([&]() { a->resolveDefinition(formats); }), QString());
    QCOMPARE(failure([&]() { self->resolveDefinition(formats); }), QString());
    QVERIFY(a->field("child")->definitionResolved());
    QVERIFY(self->field("me")->definitionResolved());
}

void ULogFormatTest::read_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("element");   // -1: the whole field
    QTest::addColumn<QString>("target"); // double, uint64, native string
    QTest::addColumn<QString>("expected");

    // Little-endian pairs: 05 00 is 5, FE FF is -2 and 07 00 is 7.
    const QByteArray int16s = bytes({0x05, 0x00, 0xFE, 0xFF, 0x07, 0x00});
    // Reading a whole array as a single number gives its first element.
    QTest::newRow("int16 array as double") << "m:int16_t[3] v;" << int16s << "v" << -1 << "double" << "5";
    QTest::newRow("int16 element") << "m:int16_t[3] v;" << int16s << "v" << 1 << "double" << "-2";
    // Valid indexes are 0 to 2, so 3 is the first one past the end.
    QTest::newRow("index out of bounds") << "m:int16_t[3] v;" << int16s << "v" << 3 << "double" << "access: Index out of bounds";
    QTest::newRow("element of non-array") << "m:int16_t v;" << int16s << "v" << 0 << "double" << "access: Cannot access field of non-array type";
    // The value is widened with its sign, so -1 becomes 2^64 - 1 and not 255.
    QTest::newRow("int8 -1 as uint64") << "m:int8_t v;" << bytes({0xFF}) << "v" << -1 << "uint64" << "18446744073709551615";
    QTest::newRow("uint8 as double") << "m:uint8_t v;" << bytes({0xFF}) << "v" << -1 << "double" << "255";
    // The byte 0xC8 reads as 200, not as -56: char counts as unsigned here, whatever the
    // platform's own char does.
    QTest::newRow("char as double") << "m:char v;" << bytes({0xC8}) << "v" << -1 << "double" << "200";
    // A byte other than 0 and 1 still reads as 1.
    QTest::newRow("bool") << "m:bool v;" << bytes({0x07}) << "v" << -1 << "double" << "1";
    QTest::newRow("float") << "m:float v;" << QByteArray::fromHex("0000c03f") << "v" << -1 << "double" << "1.5";
    // The double starts at offset 1, so the reader can't rely on alignment.
    QTest::newRow("double unaligned") << "m:uint8_t p;double v;" << QByteArray::fromHex("00000000000000f03f")
                                      << "v" << -1 << "double" << "1";
    // The bytes are the float 1.875, which is cut to 1 and not rounded to 2.
    QTest::newRow("float to uint64 truncates") << "m:float v;" << QByteArray::fromHex("0000f03f") << "v" << -1 << "uint64" << "1";
    QTest::newRow("empty array") << "m:float[0] v;" << QByteArray() << "v" << -1 << "double" << "access: Cannot convert empty vector to non-vector type";
    QTest::newRow("char array to number") << "m:char[4] v;" << QByteArray("abcd") << "v" << -1 << "double" << "access: Assign strings and non-string types";
    // The explicit length 8 keeps the zero bytes in the payload. The text ends at the first of
    // them.
    QTest::newRow("string short") << "m:char[8] v;" << QByteArray("abc\0\0\0\0\0", 8) << "v" << -1 << "native" << "abc";
    // All 8 bytes are text with no terminating zero, so the declared length has to end the string.
    QTest::newRow("string full") << "m:char[8] v;" << QByteArray("abcdefgh") << "v" << -1 << "native" << "abcdefgh";
    QTest::newRow("string too short") << "m:char[8] v;" << QByteArray("abc") << "v" << -1 << "native" << "access: Decoding fault, memory too short";
    // v lies at bytes 8 to 11, but the payload ends after 10.
    QTest::newRow("payload too short") << "m:uint64_t t;float v;" << QByteArray(10, 0) << "v" << -1 << "double" << "access: Unexpected data type size";
    QTest::newRow("array too short") << "m:uint32_t[4] v;" << QByteArray(15, 0) << "v" << -1 << "double" << "access: Unexpected data type size";
    // The array would need 2147483647 * 8 = 17179869176 bytes, more than 32 bits can hold. The
    // size check must still see that 16 bytes are too few.
    QTest::newRow("huge array") << "m:double[2147483647] v;" << QByteArray(16, 0) << "v" << -1 << "double" << "access: Unexpected data type size";
    // The format n is registered by read(), so resolution succeeds and the error comes only from
    // the conversion.
    QTest::newRow("nested as basic") << "m:n v;" << QByteArray(4, 0) << "v" << -1 << "double" << "access: Can't get nested field as basic type. Field v";
    QTest::newRow("missing field") << "m:uint8_t v;" << QByteArray(1, 0) << "w" << -1 << "double" << "access: Field not found: w";
    QTest::newRow("duplicate reads first") << "m:uint8_t v;uint16_t v;" << bytes({9, 1, 0}) << "v" << -1 << "double" << "9";
}

void ULogFormatTest::read()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    QFETCH(QString, field);
    QFETCH(int, element);
    QFETCH(QString, target);
    QFETCH(QString, expected);

    auto messageFormat = formatOf(format.toStdString());
    MessageFormats formats {{"m", messageFormat}, {"n", formatOf("n:uint32_t x;")}};
    // Runs outside failure() because each row's format is expected to resolve. The errors in the
    // table come from access to the values.
    messageFormat->resolveDefinition(formats);
    DataMessage data;
    // The message only points into payload, which therefore has to stay alive and unchanged while
    // view is in use.
    data.data = reinterpret_cast<const uint8_t *>(payload.constData());
    data.size = size_t(payload.size());
    TypedDataView view(data, *messageFormat);
    // as<T>() and the readers' scalarAs<T>() give the same value or the same error.
    for (const bool scalar : {false, true}) {
        QString result;
        const QString error = failure([&]() {
            // Lookup, element access and conversion all sit inside the guarded call, since the
            // rows expect errors from each of these steps.
            FieldValue value = view.value(field.toStdString());
            if (element >= 0) {
                value = value.element(element);
            }
            if (target == QLatin1String("double")) {
                // 17 significant digits tell any two different doubles apart, so a small
                // conversion error would show in the text.
                result = QString::number(scalar ? value.scalarAs<double>() : value.as<double>(), 'g', 17);
            } else if (target == QLatin1String("uint64")) {
                result = QString::number(scalar ? value.scalarAs<uint64_t>() : value.as<uint64_t>());
            } else {
                result = QString::fromStdString(std::get<std::string>(value.native()));
            }
        });
        // A row states either a value or an error text in the same column, so whichever came out
        // is compared.
        QCOMPARE(error.isEmpty() ? result : error, expected);
    }
}

QTEST_GUILESS_MAIN(ULogFormatTest)
#include "ULogFormatTest.moc"
