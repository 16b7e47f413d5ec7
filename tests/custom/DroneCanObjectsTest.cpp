// The DroneCAN node and parameter objects and their two table models, and the node status texts.
#include "DroneCANManager.h"
#include "DroneCanFact.h"
#include "DroneCanNodeInfo.h"
#include "NodeInfoTableDataModel.h"
#include "TableDataModel.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>

// Exercises the node, parameter and table objects directly, with no vehicle or link. Slots ending
// in _data fill a table whose rows Qt Test hands one at a time to the slot of the same name
// without that ending. The objects under test are built on the stack of the case that uses them,
// so no state passes between cases and their order does not matter. Signal spies are attached
// after the setup calls, so the counts cover just the step under test.
class DroneCanObjectsTest : public QObject
{
    Q_OBJECT

private slots:
    void nodeInfo();
    void factSetValue_data();
    void factSetValue();
    void factLimits();
    void factOutsideRange_data();
    void factOutsideRange();
    void nodeAnswerShownAsItCame();
    void nodeTable();
    void parameterTable();
    void statusTexts_data();
    void statusTexts();
};

void DroneCanObjectsTest::nodeInfo()
{
    DroneCanNodeInfo node(12);
    QCOMPARE(node.nodeId(), 12);
    QCOMPARE(node.name(), QString());
    QCOMPARE(node.mode(), QStringLiteral("OFFLINE"));
    QCOMPARE(node.health(), QString());
    QCOMPARE(node.upTimeSec(), QStringLiteral("00:00:00"));
    QSignalSpy name(&node, &DroneCanNodeInfo::nameChanged);
    QSignalSpy uptime(&node, &DroneCanNodeInfo::uptimeSecChanged);
    // The first call differs from the empty name and signals; the repeat and the uptime equal to
    // the default must stay silent. A setter that emitted without comparing would give counts of 2
    // and 1 here instead of 1 and 0.
    node.setName(QStringLiteral("a"));
    node.setName(QStringLiteral("a"));
    node.setUpTimeSec(QStringLiteral("00:00:00"));
    QCOMPARE(name.count(), 1);
    QCOMPARE(uptime.count(), 0);
}

void DroneCanObjectsTest::factSetValue_data()
{
    // Values are streamed into a row in the order of these columns, and their types must match the
    // ones fetched in factSetValue(). There is no column for valueUpdated, because its count is 1
    // for every row.
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("changes");

    // Held as qint64 on purpose: the type of the stored value is checked too, so a plain int 5
    // would not do as the expected result.
    const QVariant five = QVariant::fromValue<qint64>(5);
    QTest::newRow("integer 5, \"12\"") << five << QVariant("12") << false << true << QVariant::fromValue<qint64>(12) << 1;
    QTest::newRow("integer 5, \"5\": no change") << five << QVariant("5") << false << true << five << 0;
    // Force makes an equal value count as a change: 5 over 5 gives one valueChanged, against none
    // in the row above. The written int is still stored as qint64.
    QTest::newRow("integer, forced equal value") << five << QVariant(5) << true << true << five << 1;
    // 3000000000 is above the 32-bit maximum of 2147483647, so a conversion by way of int would
    // lose it.
    QTest::newRow("integer keeps 64 bits") << five << QVariant("3000000000") << false << true
                                           << QVariant::fromValue<qint64>(3000000000LL) << 1;
    // The lowest qint64 is still accepted. The expected value comes from numeric_limits because
    // C++ reads the literal without its minus sign, and 9223372036854775808 does not fit a signed
    // 64-bit integer.
    QTest::newRow("integer, -9223372036854775808") << five << QVariant("-9223372036854775808") << false << true
                                                   << QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()) << 1;
    // One more than the largest qint64, 9223372036854775807. It has to be refused, not wrapped
    // round to a negative number.
    QTest::newRow("integer refuses 2^63") << five << QVariant("9223372036854775808") << false << false << five << 0;
    // A plain cast to qint64 would turn this value into -1, so the range must be checked before
    // converting.
    QTest::newRow("integer refuses unsigned max") << five << QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max())
                                                  << false << false << five << 0;
    // A double this large has no qint64 counterpart, and converting it anyway is undefined in C++,
    // so the check must come before the cast.
    QTest::newRow("integer refuses 1e30") << five << QVariant(1e30) << false << false << five << 0;
    QTest::newRow("integer refuses text") << five << QVariant("abc") << false << false << five << 0;
    // QVariant(1) holds an int, yet the result is expected as qint64: integers of either width are
    // stored in the wide type.
    QTest::newRow("32-bit integer held") << QVariant(1) << QVariant("0") << false << true << QVariant::fromValue<qint64>(0) << 1;
    // The held type decides, not the look of the text: "7" stays a float here and becomes 7.0f.
    QTest::newRow("float, \"7\"") << QVariant::fromValue<float>(2.5f) << QVariant("7") << false << true
                                  << QVariant::fromValue<float>(7.0f) << 1;
    QTest::newRow("double, \"0.25\"") << QVariant(1.0) << QVariant("0.25") << false << true << QVariant(0.25) << 1;
    // Text that is no number of the type is refused, never stored as 0.
    const QVariant rate = QVariant::fromValue<float>(2.5f);
    // The list covers a decimal comma, an exponent without digits, a trailing letter, empty text,
    // and two words that name floating-point values but are no usable parameter value.
    for (const char *typo : {"2,5", "1e", "0.5x", "", "nan", "inf"}) {
        QTest::addRow("float refuses \"%s\"", typo) << rate << QVariant(QString::fromLatin1(typo)) << false << false << rate << 0;
        QTest::addRow("double refuses \"%s\"", typo) << QVariant(1.0) << QVariant(QString::fromLatin1(typo)) << false << false
                                                     << QVariant(1.0) << 0;
    }
    // The fraction is not cut off to 2; the whole text is refused.
    QTest::newRow("integer refuses \"2.5\"") << five << QVariant("2.5") << false << false << five << 0;
    // Blanks around the number and an exponent are accepted: " 1e3 " is stored as 1000.0.
    QTest::newRow("double, \" 1e3 \"") << QVariant(1.0) << QVariant(" 1e3 ") << false << true << QVariant(1000.0) << 1;
    QTest::newRow("bool, true") << QVariant(false) << QVariant(true) << false << true << QVariant(true) << 1;
    QTest::newRow("bool, \"TRUE\"") << QVariant(false) << QVariant("TRUE") << false << true << QVariant(true) << 1;
    QTest::newRow("bool, \"0\"") << QVariant(true) << QVariant("0") << false << true << QVariant(false) << 1;
    // QVariant's own conversion turns text other than "0", "false" and the empty string into true,
    // so "yes" and "flase" would both pass as true without a stricter check.
    QTest::newRow("bool refuses \"yes\"") << QVariant(false) << QVariant("yes") << false << false << QVariant(false) << 0;
    QTest::newRow("bool refuses \"false \" typo \"flase\"") << QVariant(true) << QVariant("flase") << false << false
                                                                << QVariant(true) << 0;
    QTest::newRow("string, 12") << QVariant("x") << QVariant(12) << false << true << QVariant("12") << 1;
    // A fact without a value has no type to convert to, so the text is kept as text and "7" does
    // not become a number.
    QTest::newRow("invalid, \"7\" kept as text") << QVariant() << QVariant("7") << false << true << QVariant("7") << 1;
}

void DroneCanObjectsTest::factSetValue()
{
    QFETCH(QVariant, current);
    QFETCH(QVariant, written);
    QFETCH(bool, force);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    QFETCH(int, changes);
    DroneCanFact fact(3, QStringLiteral("P"));
    QCOMPARE(fact.valueStr(), QString());
    // An invalid current value is not written, which leaves the fact as constructed and tests the
    // very first value it takes.
    if (current.isValid()) {
        fact.setValue(current);
    }
    // Attached after the starting value is set; otherwise its signals would be added to the counts
    // below.
    QSignalSpy changed(&fact, &DroneCanFact::valueChanged);
    QSignalSpy updated(&fact, &DroneCanFact::valueUpdated);
    QCOMPARE(fact.setValue(written, force), accepted);
    QCOMPARE(fact.value(), stored);
    // QVariant compares numbers across types, so int 5 equals qint64 5. The type needs a check of
    // its own.
    QCOMPARE(fact.value().typeId(), stored.typeId());
    QCOMPARE(changed.count(), changes);
    // A write reports valueUpdated once whatever its outcome, refused and unchanged values
    // included, while valueChanged follows the row's count.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(fact.valueStr(), stored.toString());
}

void DroneCanObjectsTest::factLimits()
{
    DroneCanFact fact(3, QStringLiteral("P"));
    QSignalSpy min(&fact, &DroneCanFact::minChanged);
    fact.setMin(QVariant::fromValue<qint64>(-4));
    fact.setMin(QVariant::fromValue<qint64>(-4));
    // The second, equal minimum gives no signal. The maximum and default are still unset here and
    // read as empty text, not as 0.
    QCOMPARE(min.count(), 1);
    QCOMPARE(fact.minStr(), QStringLiteral("-4"));
    QCOMPARE(fact.maxStr(), QString());
    QCOMPARE(fact.defaultValueStr(), QString());
    // Single-precision numbers read as they were written, not as their doubles' digits.
    fact.setMin(QVariant::fromValue<float>(0.1f));
    // As a double this value would print as 3.4028234663852886e+38, and 0.1f as
    // 0.10000000149011612. The expected texts are the shortest ones that lead back to the same
    // single.
    fact.setMax(QVariant::fromValue<float>(std::numeric_limits<float>::max()));
    fact.setDefaultValue(QVariant::fromValue<float>(-2.5f));
    fact.setValueFromNode(QVariant::fromValue<float>(1e-7f));
    QCOMPARE(fact.minStr(), QStringLiteral("0.1"));
    QCOMPARE(fact.maxStr(), QStringLiteral("3.4028235e+38"));
    QCOMPARE(fact.defaultValueStr(), QStringLiteral("-2.5"));
    QCOMPARE(fact.valueStr(), QStringLiteral("1e-07"));
}

void DroneCanObjectsTest::factOutsideRange_data()
{
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QVariant>("min"); // invalid: the node gave none
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason"); // the refusal's reason, empty for a value taken

    const QVariant rate = QVariant::fromValue<float>(2.5f);
    const QVariant none;
    const QString single = QStringLiteral("%1 is beyond the range of a single-precision number.");
    // Beyond single precision, the node's real would be infinity.
    for (const char *text : {"1e39", "-1e39", "3.5e38", "-3.5e38", "3.4028236e38"}) {
        // The last text lies just past the limit. Values up to about 3.40282357e38 round down to
        // the largest single, so 3.4028235e38 fits, while 3.4028236e38 would round to infinity.
        const QString typed = QString::fromLatin1(text);
        QTest::addRow("float refuses %s", text) << rate << none << none << QVariant(typed) << false << single.arg(typed);
        // A fact that holds a double is bound to the single-precision range as well, because the
        // value has to fit the node's real.
        QTest::addRow("double refuses %s", text) << QVariant(1.0) << none << none << QVariant(typed) << false << single.arg(typed);
    }
    // A value written as a number has no typed text to quote, so the reason spells the number
    // itself, as "1e+39".
    QTest::newRow("float refuses 1e39 as a number") << rate << none << none << QVariant(1e39) << false << single.arg("1e+39");
    QTest::newRow("float takes 3.4e38") << rate << none << none << QVariant("3.4e38") << true << QString();
    QTest::newRow("float takes -3.4e38") << rate << none << none << QVariant("-3.4e38") << true << QString();
    // The largest single, as it is written: it rounds to that single.
    QTest::newRow("float takes 3.4028235e38") << rate << none << none << QVariant("3.4028235e38") << true << QString();
    // As a double, 3.4028235e38 is slightly larger than the largest single, so comparing the two
    // as doubles would refuse it. The value must be rounded to single first.
    QTest::newRow("double takes 3.4028235e38") << QVariant(1.0) << none << none << QVariant("3.4028235e38") << true << QString();
    QTest::newRow("float refuses text") << rate << none << none << QVariant("2,5") << false << QStringLiteral("\"2,5\" is not a number.");
    // The node's own bounds.
    const QVariant low = QVariant::fromValue<float>(0.0f);
    const QVariant high = QVariant::fromValue<float>(10.0f);
    const QString outside = QStringLiteral("%1 is outside the node's range, 0 to 10.");
    QTest::newRow("float under the node's minimum") << rate << low << high << QVariant("-0.5") << false << outside.arg("-0.5");
    QTest::newRow("float over the node's maximum") << rate << low << high << QVariant("10.5") << false << outside.arg("10.5");
    // Both bounds are inclusive: 10 and 0 are taken, 10.5 and -0.5 are not.
    QTest::newRow("float at the node's maximum") << rate << low << high << QVariant("10") << true << QString();
    QTest::newRow("float at the node's minimum") << rate << low << high << QVariant("0") << true << QString();
    // With one bound missing, the reason names the bound that was crossed instead of a range.
    QTest::newRow("float with a minimum only") << rate << low << none << QVariant("-1") << false
                                               << QStringLiteral("-1 is below the node's minimum, 0.");
    QTest::newRow("float with a maximum only") << rate << none << high << QVariant("1000") << false
                                               << QStringLiteral("1000 is above the node's maximum, 10.");
    // The minimum is 10 and the maximum 0, so no value could satisfy both. Such a pair is ignored
    // and 1000 is taken.
    QTest::newRow("float, a pair with no range bounds nothing") << rate << high << low << QVariant("1000") << true << QString();
    // Bounds in single precision, typed as they are shown: compared as singles.
    const QVariant tenth = QVariant::fromValue<float>(0.1f);
    const QVariant most = QVariant::fromValue<float>(std::numeric_limits<float>::max());
    // As doubles, the typed 0.1 is below the bound 0.1f, which is about 0.1000000015, and the
    // minimum shown to the user would be refused when typed back.
    QTest::newRow("float at a minimum of 0.1") << rate << tenth << high << QVariant("0.1") << true << QString();
    QTest::newRow("float under a minimum of 0.1") << rate << tenth << high << QVariant("0.09") << false
                                                  << QStringLiteral("0.09 is outside the node's range, 0.1 to 10.");
    // Starts from 0.05 instead of 2.5, since the starting value goes through the same range check
    // and must lie within 0 to 0.1.
    QTest::newRow("float at a maximum of 0.1") << QVariant::fromValue<float>(0.05f) << low << tenth << QVariant("0.1") << true << QString();
    QTest::newRow("float at the largest single as maximum") << rate << low << most << QVariant("3.4028235e38") << true << QString();
    const QVariant five = QVariant::fromValue<qint64>(5);
    const QVariant one = QVariant::fromValue<qint64>(1);
    const QVariant nine = QVariant::fromValue<qint64>(9);
    QTest::newRow("integer over the node's maximum") << five << one << nine << QVariant("10") << false
                                                     << QStringLiteral("10 is outside the node's range, 1 to 9.");
    QTest::newRow("integer under the node's minimum") << five << one << nine << QVariant("0") << false
                                                      << QStringLiteral("0 is outside the node's range, 1 to 9.");
    QTest::newRow("integer inside") << five << one << nine << QVariant("9") << true << QString();
    // 2.5 lies between 1 and 9, so the refusal comes from the type and its reason speaks of a
    // whole number, not of the range.
    QTest::newRow("integer refuses a fraction") << five << one << nine << QVariant("2.5") << false
                                                << QStringLiteral("\"2.5\" is not a whole number.");
    QTest::newRow("bool refuses a word") << QVariant(true) << none << none << QVariant("yes") << false
                                         << QStringLiteral("\"yes\" is not true, false, 1 or 0.");
}

void DroneCanObjectsTest::factOutsideRange()
{
    QFETCH(QVariant, current);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QVariant, written);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    DroneCanFact fact(3, QStringLiteral("P"));
    // The bounds go in before the starting value, so a row's current value must itself be within
    // them; if it were refused, the comparisons below would have nothing to compare with. An
    // invalid variant stands for a missing bound.
    fact.setMin(min);
    fact.setMax(max);
    fact.setValue(current);
    QSignalSpy changed(&fact, &DroneCanFact::valueChanged);
    QSignalSpy updated(&fact, &DroneCanFact::valueUpdated);
    QCOMPARE(fact.setValue(written), accepted);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    // Works in both directions because the accepted rows write something other than the current
    // value: taken means different, refused means untouched.
    QCOMPARE(fact.value() == current, !accepted);
    // Catches a value that was accepted and then became infinite when narrowed to single
    // precision.
    QVERIFY(std::isfinite(fact.value().toDouble()));
    QCOMPARE(fact.refusal(), reason);
    // A value taken afterwards clears the reason.
    QVERIFY(fact.setValue(fact.value()));
    QCOMPARE(fact.refusal(), QString());
}

void DroneCanObjectsTest::nodeAnswerShownAsItCame()
{
    // What the node answers is shown even where a typed value would be refused (outside its own bounds).
    DroneCanFact fact(3, QStringLiteral("P"));
    fact.setMin(QVariant::fromValue<qint64>(1));
    fact.setMax(QVariant::fromValue<qint64>(9));
    fact.setValueFromNode(QVariant::fromValue<qint64>(5));
    QSignalSpy changed(&fact, &DroneCanFact::valueChanged);
    // 12 is above the maximum of 9 and is stored all the same, with one valueChanged. The typed 13
    // below is refused by the same bounds and leaves the 12 in place.
    fact.setValueFromNode(QVariant::fromValue<qint64>(12));
    QCOMPARE(fact.value(), QVariant::fromValue<qint64>(12));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!fact.setValue(QVariant("13")));
    QCOMPARE(fact.value(), QVariant::fromValue<qint64>(12));
}

void DroneCanObjectsTest::nodeTable()
{
    NodeInfoTableDataModel model;
    QCOMPARE(model.rowCount(), 0);
    // The column count depends on the content: 0 while the table is empty, and 7 as soon as it has
    // a node.
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{Qt::DisplayRole, "display"}}));
    DroneCanNodeInfo node(42);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.appendNode(&node);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 7);
    // A cell has no children, so asking for the rows below a valid index must give 0, not the size
    // of the table.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.data(model.index(0, 0)), QVariant(42));
    QCOMPARE(model.data(model.index(0, 2)), QVariant(QStringLiteral("OFFLINE")));
    QCOMPARE(model.data(model.index(0, 6)), QVariant(QString()));
    // Column 7 is one past the last. The answer is an empty string and not an invalid variant, and
    // the same holds for the edit role below.
    QCOMPARE(model.data(model.index(0, 7)), QVariant(QString()));
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole), QVariant(QString()));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The model follows the node's signals: the hardware version is shown in column 6 and gives
    // one dataChanged, while the checksum has no column and gives none.
    node.setHardwareVersion(QStringLiteral("3.4"));
    node.setSoftwareImageCRC(QStringLiteral("AB")); // not shown
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().column(), 6);
    QCOMPARE(model.data(model.index(0, 6)), QVariant(QStringLiteral("3.4")));

    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(layout.count(), 2);
    // After clear() the model must no longer listen to the node, so the count stays at 1. The node
    // lives on this stack and is still in use, so clear() must not delete it either.
    node.setName(QStringLiteral("gone"));
    QCOMPARE(changed.count(), 1);
}

void DroneCanObjectsTest::parameterTable()
{
    TableDataModel model;
    QCOMPARE(model.columnCount(), 0);
    DroneCanFact a(3, QStringLiteral("A"));
    DroneCanFact b(3, QStringLiteral("B"));
    a.setValue(QVariant::fromValue<qint64>(1));
    model.appendFact(&a);
    model.appendFact(&b);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    // Column 0 holds the row's number, not the node: both facts belong to node 3, and the second
    // row reads 1.
    QCOMPARE(model.data(model.index(1, 0)), QVariant(1));
    QCOMPARE(model.data(model.index(1, 1)), QVariant(QStringLiteral("B")));
    QCOMPARE(model.data(model.index(1, 2)), QVariant(QString())); // invalid value
    QCOMPARE(model.data(model.index(0, 2)), QVariant::fromValue<qint64>(1));
    QCOMPARE(model.data(model.index(0, 3)), QVariant(QString()));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    b.setValue(QStringLiteral("x"));
    // The minimum has no column, so of these two writes the value alone reaches the table, as one
    // dataChanged for row 1, column 2.
    b.setMin(QVariant(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().column(), 2);
}

void DroneCanObjectsTest::statusTexts_data()
{
    QTest::addColumn<uint>("uptime");
    QTest::addColumn<QString>("uptimeText");
    // One code is fed to both the mode and the health function, so a row checks two independent
    // mappings. Code 3, for example, is SOFTWARE_UPDATE as a mode and CRITICAL as a health.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("health");
    // 3725 = 1 * 3600 + 2 * 60 + 5, with each part padded to two digits.
    QTest::newRow("3725 s, operational, ok") << 3725u << "01:02:05" << 0 << "OPERATIONAL" << "OK";
    // 400000 = 111 * 3600 + 6 * 60 + 40. Hours neither roll over into days nor stop at two digits;
    // the last row shows the same with 24:00:00.
    QTest::newRow("400000 s") << 400000u << "111:06:40" << 1 << "INITIALIZATION" << "WARNING";
    QTest::newRow("0 s") << 0u << "00:00:00" << 2 << "MAINTENANCE" << "ERROR";
    QTest::newRow("code 3") << 59u << "00:00:59" << 3 << "SOFTWARE_UPDATE" << "CRITICAL";
    // Mode 7 has a text of its own, while health 7 falls through to UNKNOWN. Code 5 is unknown to
    // both.
    QTest::newRow("code 7") << 60u << "00:01:00" << 7 << "OFFLINE" << "UNKNOWN";
    QTest::newRow("code 5") << 86400u << "24:00:00" << 5 << "UNKNOWN" << "UNKNOWN";
}

void DroneCanObjectsTest::statusTexts()
{
    QFETCH(uint, uptime);
    QFETCH(QString, uptimeText);
    QFETCH(int, code);
    QFETCH(QString, mode);
    QFETCH(QString, health);
    // These are static functions, so no manager has to be created to check the texts.
    QCOMPARE(DroneCANManager::uptimeText(uptime), uptimeText);
    QCOMPARE(DroneCANManager::modeText(uint8_t(code)), mode);
    QCOMPARE(DroneCANManager::healthText(uint8_t(code)), health);
}

// A main without a GUI application is enough, as the objects and models here need no window.
QTEST_GUILESS_MAIN(DroneCanObjectsTest)

#include "DroneCanObjectsTest.moc"
