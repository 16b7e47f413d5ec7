/*
 * Checks how a Fact stores raw values, derives cooked values and texts from its metadata, and
 * announces changes. The test slots build their own facts on the stack, so what one slot writes
 * does not reach the next; the units option provider is process-wide, and the slot that replaces
 * it puts it back. A slot whose name ends in _data fills a table, and QtTest runs the slot of the
 * same base name once per row. Unexpected warnings fail a test, so a slot that provokes one
 * announces it with ignoreMessage just before the call.
 */
#include "Fact.h"
#include "FactMetaData.h"
#include "FactValueSliderListModel.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

using VT = FactMetaData::ValueType_t;

// Makes the enum known to Qt's meta-type system, which the VT columns of the data tables and their
// QFETCH calls rely on.
Q_DECLARE_METATYPE(FactMetaData::ValueType_t)

namespace {

// Records the fact's change signals in the order they arrive, with their argument.
class SignalRecorder : public QObject
{
public:
    // One ordered list covers five signals, so a test can check their relative order, which
    // separate QSignalSpy objects could not show. Fact and recorder live in the same thread, so
    // the lambdas run inside the emit and the lists are complete once the setter returns. Passing
    // this as context ends the connections when the recorder dies.
    explicit SignalRecorder(Fact &fact)
    {
        connect(&fact, &Fact::valueChanged, this, [this](const QVariant &v) { add("valueChanged", v); });
        connect(&fact, &Fact::rawValueChanged, this, [this](const QVariant &v) { add("rawValueChanged", v); });
        connect(&fact, &Fact::containerRawValueChanged, this,
                [this](const QVariant &v) { add("containerRawValueChanged", v); });
        connect(&fact, &Fact::vehicleUpdated, this, [this](const QVariant &v) { add("vehicleUpdated", v); });
        // This signal has no argument; the invalid QVariant is a filler that keeps both lists the
        // same length.
        connect(&fact, &Fact::enumsChanged, this, [this]() { add("enumsChanged", QVariant()); });
    }

    // names[i] and values[i] belong to the same signal. add() appends to both and clear() empties
    // both, so tests may use one index for the two lists.
    QStringList names;
    QVariantList values;

    void clear()
    {
        names.clear();
        values.clear();
    }

private:
    void add(const char *name, const QVariant &value)
    {
        names << QString::fromLatin1(name);
        values << value;
    }
};

// Expected sequence when setRawValue() or forceSetRawValue() takes a value: the cooked signal
// first, then the two raw ones. A value arriving through containerSetRawValue() gives a different
// sequence, see containerSignals().
const QStringList kUserWrite = {"valueChanged", "containerRawValueChanged", "rawValueChanged"};

} // namespace

// QtTest finds the private slots through the meta object, so a new test runs once it is declared
// here; its optional table slot must carry the same name plus _data.
class FactTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test function and each data row. The failOnWarning pattern
    // is dropped when a test function ends, so it has to be set again here; ".*" matches any
    // warning text.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void construction();
    void userWriteSignals();
    void sameValueEmitsNothing();
    void forceSetRawValue();
    void setRawValueConversion_data();
    void setRawValueConversion();
    void deferredValueChanged();
    void containerSignals();
    void writePending();
    void writeValueUsesCookedTranslator();
    void formatting_data();
    void formatting();
    void enumUnknownValue();
    void enumDoubleTolerance();
    void enumWrites();
    void bitmaskSelection_data();
    void bitmaskSelection();
    void validateAndClamp_data();
    void validateAndClamp();
    void missingMetaData();
    void attachMetaData();
    void settingsGroupConstructor();
    void defaultsAndLimits();
    void copy();
    void valueSliderModel();
};

void FactTest::construction()
{
    Fact fact(1, QStringLiteral("alt"), FactMetaData::valueTypeDouble);
    QCOMPARE(fact.componentId(), 1);
    QCOMPARE(fact.name(), QStringLiteral("alt"));
    QCOMPARE(fact.type(), FactMetaData::valueTypeDouble);
    // The start value is zero even for a double fact. QVariant compares numbers by value, so this
    // line does not tell an int zero from a double zero.
    QCOMPARE(fact.rawValue(), QVariant(0));
    QVERIFY(fact.metaData());
    // Metadata made by this constructor is a child of the fact and is therefore deleted with it.
    // Metadata attached from outside is covered by attachMetaData().
    QCOMPARE(fact.metaData()->parent(), &fact);
    QCOMPARE(fact.metaData()->type(), FactMetaData::valueTypeDouble);
    QVERIFY(fact.sendValueChangedSignals());
    QVERIFY(!fact.writePending());

    // A default-constructed fact can be told from a real one by component id -1 and the empty
    // name.
    Fact placeholder;
    QCOMPARE(placeholder.componentId(), -1);
    QVERIFY(placeholder.name().isEmpty());
    QCOMPARE(placeholder.type(), FactMetaData::valueTypeInt32);
}

void FactTest::userWriteSignals()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    // With "norm" the raw value is a fraction and the cooked value a percentage: raw 0.5 is
    // announced as 50.0 by valueChanged, while the two raw signals carry 0.5.
    fact.metaData()->setRawUnits(QStringLiteral("norm"));
    SignalRecorder recorder(fact);
    fact.setRawValue(0.5);
    QCOMPARE(recorder.names, kUserWrite);
    QCOMPARE(recorder.values[0], QVariant(50.0)); // cooked
    QCOMPARE(recorder.values[1], QVariant(0.5));
    QCOMPARE(recorder.values[2], QVariant(0.5));
}

void FactTest::sameValueEmitsNothing()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeUint8);
    // Written before the recorder exists, so the change from 0 to 7 is not recorded.
    fact.setRawValue(7);
    SignalRecorder recorder(fact);
    fact.setRawValue(7);
    // The text is converted to the fact's type before it is compared, so "7" counts as the 7
    // already stored.
    fact.setRawValue(QStringLiteral("7"));
    QVERIFY(recorder.names.isEmpty());
}

void FactTest::forceSetRawValue()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeInt32);
    fact.setRawValue(3);
    SignalRecorder recorder(fact);
    // Forcing skips the comparison with the stored value: 3 over 3 still emits the full sequence.
    // It does not skip the conversion, so "abc" below emits nothing.
    fact.forceSetRawValue(3);
    QCOMPARE(recorder.names, kUserWrite);
    recorder.clear();
    fact.forceSetRawValue(QStringLiteral("abc"));
    QVERIFY(recorder.names.isEmpty());
}

// Columns are the fact's type, what is written, what the fact holds afterwards and whether
// rawValueChanged is expected.
void FactTest::setRawValueConversion_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("changed");

    QTest::newRow("uint8 12") << VT::valueTypeUint8 << QVariant("12") << QVariant(12u) << true;
    // Conversion goes through a plain unsigned int, so 300 is kept although it exceeds 8 bits.
    // Limits are the business of validate() and clamp(), not of setRawValue().
    QTest::newRow("uint8 300, no range check") << VT::valueTypeUint8 << QVariant("300") << QVariant(300u) << true;
    // A failed conversion leaves the start value alone. That is why this row and the next expect a
    // signed QVariant(0), where a successful uint8 write gives an unsigned one.
    QTest::newRow("uint8 abc") << VT::valueTypeUint8 << QVariant("abc") << QVariant(0) << false;
    QTest::newRow("uint8 -1") << VT::valueTypeUint8 << QVariant("-1") << QVariant(0) << false;
    // Near the lower end of the 64-bit range, so a detour through a 32-bit integer would fail or
    // lose the value.
    QTest::newRow("int64 big") << VT::valueTypeInt64 << QVariant("-9000000000000000000")
                               << QVariant(qlonglong(-9000000000000000000LL)) << true;
    QTest::newRow("double text") << VT::valueTypeDouble << QVariant("2.25") << QVariant(2.25) << true;
    QTest::newRow("string") << VT::valueTypeString << QVariant(12) << QVariant("12") << true;
    QTest::newRow("bool") << VT::valueTypeBool << QVariant(1) << QVariant(true) << true;
}

void FactTest::setRawValueConversion()
{
    QFETCH(VT, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);
    QFETCH(bool, changed);

    Fact fact(1, QStringLiteral("f"), type);
    QSignalSpy spy(&fact, &Fact::rawValueChanged);
    fact.setRawValue(input);
    QCOMPARE(spy.count(), changed ? 1 : 0);
    QCOMPARE(fact.rawValue(), stored);
    // QVariant treats 12 and 12u as equal, so the value check above cannot see a wrong storage
    // type; the meta type has to be compared separately.
    QCOMPARE(fact.rawValue().metaType(), stored.metaType());
}

// With sending switched off, valueChanged is held back and remembered while rawValueChanged still
// goes out. Several held-back changes merge into one signal that carries the latest value.
void FactTest::deferredValueChanged()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    QSignalSpy sendSpy(&fact, &Fact::sendValueChangedSignalsChanged);
    fact.setSendValueChangedSignals(false);
    // Repeating the current setting is no change, so the spy below counts one signal for two
    // calls.
    fact.setSendValueChangedSignals(false);
    QCOMPARE(sendSpy.count(), 1);
    QCOMPARE(sendSpy.at(0).at(0).toBool(), false);

    SignalRecorder recorder(fact);
    fact.setRawValue(1.0);
    fact.setRawValue(2.0);
    // Container writes are held back too. The three writes give three raw signals and one pending
    // cooked signal, which later reports 3.0.
    fact.containerSetRawValue(3.0);
    QCOMPARE(recorder.names.count(QStringLiteral("valueChanged")), 0);
    QCOMPARE(recorder.names.count(QStringLiteral("rawValueChanged")), 3);
    QVERIFY(fact.deferredValueChangeSignal());

    recorder.clear();
    fact.sendDeferredValueChangedSignal();
    QCOMPARE(recorder.names, QStringList({"valueChanged"}));
    QCOMPARE(recorder.values[0], QVariant(3.0));
    // The first send cleared the pending mark, so a second one has nothing to emit and the count
    // stays at 1.
    fact.sendDeferredValueChangedSignal();
    QCOMPARE(recorder.names.count(), 1);
}

void FactTest::containerSignals()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeInt32);
    SignalRecorder recorder(fact);
    fact.containerSetRawValue(5);
    // Compared with a user write, containerRawValueChanged is absent and vehicleUpdated closes the
    // sequence. Listeners can tell by this from which side a value came.
    QCOMPARE(recorder.names, QStringList({"valueChanged", "rawValueChanged", "vehicleUpdated"}));
    QCOMPARE(recorder.values[2], QVariant(5));

    recorder.clear();
    // An unchanged value still emits vehicleUpdated, so a listener learns that a value arrived
    // even when it equals the stored one.
    fact.containerSetRawValue(5);
    QCOMPARE(recorder.names, QStringList({"vehicleUpdated"}));

    // A container value is stored as it arrives, without conversion or range check.
    fact.containerSetRawValue(QStringLiteral("text"));
    QCOMPARE(fact.rawValue(), QVariant(QStringLiteral("text")));
}

// A user write raises the pending mark, and it falls when the container delivers the value the
// fact currently wants. The steps depend on each other, so their order matters.
void FactTest::writePending()
{
    Fact fact(1, QStringLiteral("PARAM"), FactMetaData::valueTypeInt32);
    // Set before the first write, so that the write runs with the reboot flag on; init() would
    // turn a warning from it into a failure.
    fact.metaData()->setVehicleRebootRequired(true);
    fact.setRawValue(4);
    QVERIFY(fact.writePending());
    fact.containerSetRawValue(9); // a different value leaves the mark
    QVERIFY(fact.writePending());
    // The fact holds 9 by now, so writing 4 again is a real change and not a repeat that would be
    // ignored.
    fact.setRawValue(4);
    fact.containerSetRawValue(4); // the echo of the written value clears it
    QVERIFY(!fact.writePending());
    fact.containerSetRawValue(4);
    QVERIFY(!fact.writePending());
}

void FactTest::writeValueUsesCookedTranslator()
{
    FactMetaData::setUnitsOptionProvider([](FactMetaData::UnitsKind) { return 0u; }); // feet, celsius, ...
    Fact fact(1, QStringLiteral("alt"), FactMetaData::valueTypeDouble);
    fact.metaData()->setRawUnits(QStringLiteral("m"));
    // The provider can go back to the default at once: the unit choice was made inside
    // setRawUnits(), and the fact keeps feet. Leaving it set would carry feet over into later
    // slots.
    FactMetaData::setUnitsOptionProvider(nullptr);
    QCOMPARE(fact.cookedUnits(), QStringLiteral("ft"));

    // writeValue() takes a cooked value: 10 ft * 0.3048 = 3.048 m raw. The checks allow a tiny
    // error because the way back divides by the same factor.
    fact.writeValue(10.0);
    QVERIFY(std::fabs(fact.rawValue().toDouble() - 3.048) < 1e-12);
    QVERIFY(std::fabs(fact.cookedValue().toDouble() - 10.0) < 1e-12);
    QCOMPARE(fact.property("value").toDouble(), fact.cookedValue().toDouble());

    Fact angle(1, QStringLiteral("yaw"), FactMetaData::valueTypeInt16);
    angle.metaData()->setRawUnits(QStringLiteral("centi-degrees"));
    // 12.345 deg is 1234.5 centi-degrees and is rounded to the whole number 1235, so reading back
    // gives 12.35 rather than the number written.
    angle.setProperty("value", 12.345);
    QCOMPARE(angle.rawValue(), QVariant(1235));
    QCOMPARE(angle.cookedValue(), QVariant(12.35));
}

// A decimals value of -1 means no setting; floating-point rows then show three places, as in
// "2.500".
void FactTest::formatting_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("double NaN") << VT::valueTypeDouble << QVariant(nan) << -1 << "--.--";
    QTest::newRow("float NaN") << VT::valueTypeFloat << QVariant(std::numeric_limits<float>::quiet_NaN()) << -1
                               << "--.--";
    QTest::newRow("double 2 decimals") << VT::valueTypeDouble << QVariant(3.14159) << 2 << "3.14";
    QTest::newRow("double default 3") << VT::valueTypeDouble << QVariant(2.5) << -1 << "2.500";
    QTest::newRow("float 1 decimal") << VT::valueTypeFloat << QVariant(1.26f) << 1 << "1.3";
    // 3661 s = 1 h + 1 min + 1 s. The next rows show that a fraction is cut off, not rounded up,
    // and that whole days are dropped: 90000 - 86400 = 3600 s, one hour.
    QTest::newRow("elapsed 3661") << VT::valueTypeElapsedTimeInSeconds << QVariant(3661.0) << -1 << "01:01:01";
    QTest::newRow("elapsed 3661.9") << VT::valueTypeElapsedTimeInSeconds << QVariant(3661.9) << -1 << "01:01:01";
    QTest::newRow("elapsed wraps") << VT::valueTypeElapsedTimeInSeconds << QVariant(90000.0) << -1 << "01:00:00";
    QTest::newRow("elapsed NaN") << VT::valueTypeElapsedTimeInSeconds << QVariant(nan) << -1 << "--:--:--";
    QTest::newRow("bool true") << VT::valueTypeBool << QVariant(true) << -1 << "true";
    QTest::newRow("bool false") << VT::valueTypeBool << QVariant(false) << -1 << "false";
    QTest::newRow("uint32") << VT::valueTypeUint32 << QVariant(12u) << -1 << "12";
    // The largest 64-bit value has no exact double, so this text is right only if the number is
    // formatted as an integer.
    QTest::newRow("uint64 max") << VT::valueTypeUint64 << QVariant(std::numeric_limits<qulonglong>::max()) << -1
                                << "18446744073709551615";
    QTest::newRow("string") << VT::valueTypeString << QVariant("hello") << -1 << "hello";
}

void FactTest::formatting()
{
    QFETCH(VT, type);
    QFETCH(QVariant, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);

    Fact fact(1, QStringLiteral("f"), type);
    fact.metaData()->setDecimalPlaces(decimals);
    // The container path keeps the raw value in the row's own type. No units are set, so cooked
    // and raw text must be the same.
    fact.containerSetRawValue(raw);
    QCOMPARE(fact.cookedValueString(), text);
    QCOMPARE(fact.property("valueString").toString(), text);
    QCOMPARE(fact.rawValueString(), text);
}

// Reading enumIndex() can change the fact: a value missing from the list is appended as "Unknown:
// 7", and enumsChanged is emitted from within the getter.
void FactTest::enumUnknownValue()
{
    Fact fact(1, QStringLiteral("MODE"), FactMetaData::valueTypeUint8);
    fact.setEnumInfo({QStringLiteral("Zero"), QStringLiteral("One"), QStringLiteral("Two")},
                     {QVariant(0u), QVariant(1u), QVariant(2u)});
    fact.containerSetRawValue(QVariant(1u));
    QCOMPARE(fact.enumIndex(), 1);
    QCOMPARE(fact.enumStringValue(), QStringLiteral("One"));
    QCOMPARE(fact.enumOrValueString(), QStringLiteral("One"));

    SignalRecorder recorder(fact);
    fact.containerSetRawValue(QVariant(7u));
    // Drops the signals of the write itself, so what is recorded next comes from the read.
    recorder.clear();
    // The list had entries 0 to 2, so the appended one gets index 3.
    QCOMPARE(fact.enumIndex(), 3);
    QCOMPARE(recorder.names, QStringList({"enumsChanged"}));
    QCOMPARE(fact.enumStrings().last(), QStringLiteral("Unknown: 7"));
    QCOMPARE(fact.enumValues().last(), QVariant(7u));
    QCOMPARE(fact.enumStringValue(), QStringLiteral("Unknown: 7"));
    // The added entry is found from now on.
    recorder.clear();
    QCOMPARE(fact.enumIndex(), 3);
    QVERIFY(recorder.names.isEmpty());

    // Without any enum entries nothing is appended: the index is -1, the label is empty, and
    // enumOrValueString() falls back to the value's text.
    Fact plain(1, QStringLiteral("plain"), FactMetaData::valueTypeUint8);
    QCOMPARE(plain.enumIndex(), -1);
    QCOMPARE(plain.enumStringValue(), QString());
    QCOMPARE(plain.enumOrValueString(), QStringLiteral("0"));
}

void FactTest::enumDoubleTolerance()
{
    Fact fact(1, QStringLiteral("RATE"), FactMetaData::valueTypeDouble);
    fact.setEnumInfo({QStringLiteral("Slow"), QStringLiteral("Fast")}, {QVariant(0.1), QVariant(0.5)});
    // Differs from 0.1 by about 1e-7 and still matches the first entry. The later 0.100002 is
    // about 2e-6 away, matches nothing, and is appended behind the two entries at index 2.
    fact.containerSetRawValue(0.1000001);
    QCOMPARE(fact.enumIndex(), 0);
    fact.containerSetRawValue(0.100002);
    QCOMPARE(fact.enumIndex(), 2);
}

// Label and index are two ways to choose an entry, and both store its raw value. An unknown label
// is ignored silently, while an index out of range warns; in both cases the old value stays.
void FactTest::enumWrites()
{
    Fact fact(1, QStringLiteral("MODE"), FactMetaData::valueTypeUint8);
    fact.setEnumInfo({QStringLiteral("Off"), QStringLiteral("On")}, {QVariant(0u), QVariant(1u)});
    fact.setEnumStringValue(QStringLiteral("On"));
    QCOMPARE(fact.rawValue(), QVariant(1u));
    fact.setEnumStringValue(QStringLiteral("on")); // case-sensitive: nothing
    QCOMPARE(fact.rawValue(), QVariant(1u));
    fact.setEnumIndex(0);
    QCOMPARE(fact.rawValue(), QVariant(0u));
    // Must come before the call that warns. The test also fails if the announced message does not
    // arrive.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Enum index out of range")));
    fact.setEnumIndex(5);
    QCOMPARE(fact.rawValue(), QVariant(0u));
    fact.setProperty("enumIndex", 1);
    QCOMPARE(fact.rawValue(), QVariant(1u));
}

void FactTest::bitmaskSelection_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QVariantList>("bits");
    QTest::addColumn<QStringList>("selected");

    // The labels built in bitmaskSelection() number the list positions: 5 = 1 + 4 selects
    // positions 0 and 2. With no bit set, the result is one placeholder text and not an empty
    // list.
    const QVariantList bits = {QVariant(1), QVariant(2), QVariant(4)};
    QTest::newRow("5") << VT::valueTypeUint32 << QVariant(5u) << bits << QStringList({"b0", "b2"});
    QTest::newRow("0") << VT::valueTypeUint32 << QVariant(0u) << bits << QStringList({"Not value selected"});
    QTest::newRow("7") << VT::valueTypeInt32 << QVariant(7) << bits << QStringList({"b0", "b1", "b2"});
    // Only the sign bit is set, so the value and its mask are negative; testing the masked result
    // for being greater than zero would miss it. The label is b1 because bit 31 is the second list
    // entry.
    QTest::newRow("int32 bit 31") << VT::valueTypeInt32 << QVariant(std::numeric_limits<int>::min())
                                  << QVariantList({QVariant(1), QVariant(std::numeric_limits<int>::min())})
                                  << QStringList({"b1"});
    // Bit 63 needs unsigned 64-bit arithmetic; cut down to 32 bits, both value and mask would
    // become 0.
    QTest::newRow("uint64 bit 63") << VT::valueTypeUint64 << QVariant(qulonglong(1) << 63)
                                   << QVariantList({QVariant(qulonglong(1)), QVariant(qulonglong(1) << 63)})
                                   << QStringList({"b1"});
}

void FactTest::bitmaskSelection()
{
    QFETCH(VT, type);
    QFETCH(QVariant, raw);
    QFETCH(QVariantList, bits);
    QFETCH(QStringList, selected);

    Fact fact(1, QStringLiteral("MASK"), type);
    QStringList labels;
    for (int i = 0; i < bits.count(); i++) {
        labels << QStringLiteral("b%1").arg(i);
    }
    fact.metaData()->setBitmaskInfo(labels, bits);
    fact.containerSetRawValue(raw);
    QCOMPARE(fact.selectedBitmaskStrings(), selected);
    QCOMPARE(fact.property("bitmaskStrings").toStringList(), labels);
}

void FactTest::validateAndClamp_data()
{
    QTest::addColumn<VT>("type");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("convertOnly");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVariant>("clamped");

    QTest::newRow("int inside") << VT::valueTypeInt32 << "" << "5" << false << "" << QVariant(5);
    QTest::newRow("int above") << VT::valueTypeInt32 << "" << "25" << false << "Value must be within -10 and 20"
                               << QVariant(20);
    // convertOnly makes validate() skip the range check. clamp() has no such switch and still
    // limits 25 to 20.
    QTest::newRow("int above convert only") << VT::valueTypeInt32 << "" << "25" << true << "" << QVariant(20);
    // Text that is no number cannot be clamped, so clamp() returns the value the fact already
    // holds, the 3 set in the test.
    QTest::newRow("int abc") << VT::valueTypeInt32 << "" << "abc" << false << "Invalid number" << QVariant(3);
    // Input, limits in the message and clamped result are all cooked: the raw limits -10 and 20
    // become -1000 and 2000 percent.
    QTest::newRow("double norm") << VT::valueTypeDouble << "norm" << "2500" << false
                                 << "Value must be within -1000 and 2000" << QVariant(2000.0);
    QTest::newRow("float below") << VT::valueTypeFloat << "" << "-10.5" << false
                                 << "Value must be within -10 and 20" << QVariant(-10.0f);
    // A bool accepts arbitrary text; "anything" converts to true, and there is no range to check.
    QTest::newRow("bool") << VT::valueTypeBool << "" << "anything" << false << "" << QVariant(true);
}

void FactTest::validateAndClamp()
{
    QFETCH(VT, type);
    QFETCH(QString, units);
    QFETCH(QString, input);
    QFETCH(bool, convertOnly);
    QFETCH(QString, error);
    QFETCH(QVariant, clamped);

    Fact fact(1, QStringLiteral("f"), type);
    fact.metaData()->setRawUnits(units);
    if (type != VT::valueTypeBool) {
        fact.metaData()->setRawMin(-10);
        fact.metaData()->setRawMax(20);
    }
    // Gives the "abc" row a current value that differs from both limits and from zero.
    fact.containerSetRawValue(3);
    QCOMPARE(fact.validate(input, convertOnly), error);
    QCOMPARE(fact.clamp(input), clamped);
}

// Without metadata the accessors warn and return a neutral fallback instead of failing hard: an
// error text, an invalid value, -1, three decimals, NaN or an empty list. One ignoreMessage covers
// one message, hence the repetition.
void FactTest::missingMetaData()
{
    Fact source(1, QStringLiteral("orphan"), FactMetaData::valueTypeInt32);
    Fact fact(source, nullptr); // a copied fact has no metadata until one is attached
    QVERIFY(!fact.metaData());

    // This pattern spans the whole message, so it also checks that the fact's name is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing \"orphan\"$")));
    QCOMPARE(fact.validate(QStringLiteral("1"), false), QStringLiteral("Internal error: Meta data pointer missing"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing")));
    QVERIFY(!fact.clamp(QStringLiteral("1")).isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing")));
    QCOMPARE(fact.enumIndex(), -1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing")));
    QCOMPARE(fact.decimalPlaces(), 3);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing")));
    QVERIFY(std::isnan(fact.cookedIncrement()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing")));
    QCOMPARE(fact.selectedBitmaskStrings(), QStringList());

    // A write needs the metadata for its conversion; without it the write is dropped with a
    // warning and no signal.
    QSignalSpy spy(&fact, &Fact::rawValueChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Meta data pointer missing")));
    fact.setRawValue(4);
    QCOMPARE(spy.count(), 0);
}

void FactTest::attachMetaData()
{
    // Declared before the facts that point to it, so it is destroyed after them.
    FactMetaData metaData(FactMetaData::valueTypeDouble, QStringLiteral("alt"));
    metaData.setRawDefaultValue(12.5);

    Fact fact(1, QStringLiteral("alt"), FactMetaData::valueTypeDouble);
    SignalRecorder recorder(fact);
    // With true the default is written like a user value, which gives the usual three signals; the
    // fourth, valueChanged, comes from the attachment itself, since new metadata can change the
    // cooked value.
    fact.setMetaData(&metaData, true);
    QCOMPARE(fact.rawValue(), QVariant(12.5));
    QCOMPARE(recorder.names, QStringList({"valueChanged", "containerRawValueChanged", "rawValueChanged",
                                          "valueChanged"}));

    Fact second(1, QStringLiteral("alt"), FactMetaData::valueTypeDouble);
    SignalRecorder secondRecorder(second);
    // With false the value stays 0 and just the attachment is announced. The default is still
    // known, so 0 is compared with 12.5 and found different.
    second.setMetaData(&metaData, false);
    QCOMPARE(second.rawValue(), QVariant(0));
    QCOMPARE(secondRecorder.names, QStringList({"valueChanged"}));
    QVERIFY(second.defaultValueAvailable());
    QVERIFY(!second.valueEqualsDefault());
    QVERIFY(fact.valueEqualsDefault());
}

void FactTest::settingsGroupConstructor()
{
    FactMetaData metaData(FactMetaData::valueTypeUint32, QStringLiteral("speedUnits"));
    metaData.setRawDefaultValue(2u);
    // Name, type and start value come from the metadata, which is used in place and not copied.
    // The component id is 0 here, not the -1 of a default-constructed fact.
    Fact fact(QStringLiteral("Units"), &metaData);
    QCOMPARE(fact.name(), QStringLiteral("speedUnits"));
    QCOMPARE(fact.componentId(), 0);
    QCOMPARE(fact.type(), FactMetaData::valueTypeUint32);
    QCOMPARE(fact.metaData(), &metaData);
    QCOMPARE(fact.rawValue(), QVariant(2u));

    FactMetaData noDefault(FactMetaData::valueTypeString, QStringLiteral("name"));
    Fact empty(QString(), &noDefault);
    // With no default to take over, the value starts at zero even for a string fact.
    QCOMPARE(empty.rawValue(), QVariant(0));
}

void FactTest::defaultsAndLimits()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    QVERIFY(fact.maxIsDefaultForType());
    QVERIFY(fact.minIsDefaultForType());
    // Asking for a default that was never set warns and gives 0.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Attempt to access unavailable default")));
    QCOMPARE(fact.cookedDefaultValue(), QVariant(0));

    // From here on the limits, default and increment are set as raw fractions and read back as
    // percentages: 0.25 becomes 25.0, the user maximum 0.8 becomes 80.0 and the step 0.01 becomes
    // 1.0.
    fact.metaData()->setRawUnits(QStringLiteral("norm"));
    fact.metaData()->setRawMin(0.0);
    fact.metaData()->setRawMax(1.0);
    fact.metaData()->setRawUserMax(0.8);
    fact.metaData()->setRawDefaultValue(0.25);
    fact.metaData()->setDecimalPlaces(1);
    fact.metaData()->setRawIncrement(0.01);
    QVERIFY(!fact.maxIsDefaultForType());
    QCOMPARE(fact.cookedDefaultValue(), QVariant(25.0));
    QCOMPARE(fact.cookedDefaultValueString(), QStringLiteral("25.0"));
    QCOMPARE(fact.rawDefaultValue(), QVariant(0.25));
    QCOMPARE(fact.cookedMax(), QVariant(100.0));
    QCOMPARE(fact.cookedMaxString(), QStringLiteral("100.0"));
    QCOMPARE(fact.cookedMinString(), QStringLiteral("0.0"));
    QCOMPARE(fact.cookedUserMax(), QVariant(80.0));
    QCOMPARE(fact.cookedUserMaxString(), QStringLiteral("80.0"));
    // The user minimum was never set and is reported as an invalid QVariant, not as a zero or as
    // the normal minimum.
    QVERIFY(!fact.cookedUserMin().isValid());
    QCOMPARE(fact.cookedIncrement(), 1.0);
    QCOMPARE(fact.rawIncrement(), 0.01);
    QCOMPARE(fact.cookedUnits(), QStringLiteral("%"));
    // The raw value is still 0 here. This text ignores the single decimal place set above.
    QCOMPARE(fact.rawValueStringMaxPrecision(), QStringLiteral("0.000000000000000000"));
    fact.setRawValue(0.25);
    QVERIFY(fact.valueEqualsDefault());
    QCOMPARE(fact.property("valueString").toString(), QStringLiteral("25.0"));
}

void FactTest::copy()
{
    Fact source(3, QStringLiteral("src"), FactMetaData::valueTypeFloat);
    source.metaData()->setShortDescription(QStringLiteral("Source"));
    source.setRawValue(1.5f);
    source.setSendValueChangedSignals(false);

    // Declared before the copy on purpose: the copy is destroyed first and leaves its parent's
    // child list. In the reverse order the parent would try to delete an object on the stack.
    QObject parent;
    // The copy takes over name, component id, value, type and the signal setting, but neither
    // metadata nor parent.
    Fact copied(source, &parent);
    QCOMPARE(copied.parent(), &parent);
    QCOMPARE(copied.name(), QStringLiteral("src"));
    QCOMPARE(copied.componentId(), 3);
    QCOMPARE(copied.rawValue(), QVariant(1.5f));
    QCOMPARE(copied.type(), FactMetaData::valueTypeFloat);
    QVERIFY(!copied.sendValueChangedSignals());
    QVERIFY(!copied.metaData());

    // Assignment copies the metadata into the metadata the target already has.
    Fact target(9, QStringLiteral("target"), FactMetaData::valueTypeInt8);
    // Kept to prove that assignment fills the existing metadata object and does not swap the
    // pointer, so others holding the pointer stay valid.
    FactMetaData *targetMetaData = target.metaData();
    target = source;
    QCOMPARE(target.metaData(), targetMetaData);
    QCOMPARE(target.metaData()->shortDescription(), QStringLiteral("Source"));
    QCOMPARE(target.metaData()->type(), FactMetaData::valueTypeFloat);
    QCOMPARE(target.name(), QStringLiteral("src"));

    // When the source has none, the target has none either.
    Fact other(1, QStringLiteral("other"), FactMetaData::valueTypeInt8);
    other = copied;
    QVERIFY(!other.metaData());
}

void FactTest::valueSliderModel()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    FactValueSliderListModel *model = fact.valueSliderModel();
    QVERIFY(model);
    // Repeated calls return the same model, so callers may keep the pointer while the fact lives.
    QCOMPARE(fact.valueSliderModel(), model);
    QCOMPARE(model->rowCount(), 0);
    // A QPointer turns null when its object is deleted. After the inner block it shows that the
    // model was destroyed together with its fact.
    QPointer<FactValueSliderListModel> guard(model);
    {
        Fact shortLived(1, QStringLiteral("g"), FactMetaData::valueTypeDouble);
        guard = shortLived.valueSliderModel();
    }
    QVERIFY(guard.isNull());
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FactTest)
#include "FactTest.moc"
