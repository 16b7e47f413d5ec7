/*
 * Checks the list of values a Fact offers to a slider: how many rows are built around the current
 * value, where that value lands, how values are rounded and which signals a rebuild sends. The
 * tests set limits, increment and decimal places on a local Fact, take the model from
 * valueSliderModel() and call resetInitialValue(). That call builds the rows and returns the row
 * of the current value, so the checks on row contents have to follow it. A later change of the
 * fact reaches the rows at the next reset.
 */
#include "Fact.h"
#include "FactMetaData.h"
#include "FactValueSliderListModel.h"

#include <QtTest/QtTest>

#include <cmath>
#include <limits>

class FactValueSliderListModelTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and data row, so a warning logged by the code
    // under test fails the test even if its comparisons hold.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void rows_data();
    void rows();
    void feetIncrementIsRounded();
    void roundingHalfAwayFromZero_data();
    void roundingHalfAwayFromZero();
    void outsideRowsAndRoles();
    void resetSignals();
    void noIncrement();
};

void FactValueSliderListModelTest::rows_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("increment");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("initialRow");
    QTest::addColumn<double>("firstValue");
    QTest::addColumn<double>("lastValue");

    // Ten steps of 1 fit between 0 and 10, which makes 11 rows with both ends counted; 5 is five
    // steps above the minimum and so sits in row 5.
    QTest::newRow("5 in 0..10") << 5.0 << 0.0 << 10.0 << 1.0 << 0 << 11 << 5 << 0.0 << 10.0;
    // At most 100 steps are listed on one side: all 50 below the value and 100 of the 950 above
    // it, so 50 + 1 + 100 = 151 rows, ending at 150.
    QTest::newRow("50 in 0..1000, capped") << 50.0 << 0.0 << 1000.0 << 1.0 << 0 << 151 << 50 << 0.0 << 150.0;
    QTest::newRow("both sides capped") << 500.0 << 0.0 << 1000.0 << 1.0 << 0 << 201 << 100 << 400.0 << 600.0;
    // The returned row is (-2 - 0) / 1 = -2, outside the model, while the rows themselves still
    // run from 0 to 10.
    QTest::newRow("below the minimum") << -2.0 << 0.0 << 10.0 << 1.0 << 0 << 11 << -2 << 0.0 << 10.0;
    QTest::newRow("half steps") << 5.0 << 4.0 << 6.0 << 0.5 << 1 << 5 << 2 << 4.0 << 6.0;
    // Rows lie whole steps away from the value, not from the minimum: 4, 5, 6, 7. A row for 3 or 8
    // would pass the limits 3.5 and 7.9.
    QTest::newRow("partial step") << 5.0 << 3.5 << 7.9 << 1.0 << 0 << 4 << 1 << 4.0 << 7.0;
}

void FactValueSliderListModelTest::rows()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, increment);
    QFETCH(int, decimals);
    QFETCH(int, count);
    QFETCH(int, initialRow);
    QFETCH(double, firstValue);
    QFETCH(double, lastValue);

    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    fact.metaData()->setRawMin(min);
    fact.metaData()->setRawMax(max);
    fact.metaData()->setRawIncrement(increment);
    fact.metaData()->setDecimalPlaces(decimals);
    fact.setRawValue(value);

    FactValueSliderListModel *model = fact.valueSliderModel();
    QCOMPARE(model->resetInitialValue(), initialRow);
    QCOMPARE(model->rowCount(), count);
    QCOMPARE(model->valueAtModelIndex(0), firstValue);
    QCOMPARE(model->valueAtModelIndex(count - 1), lastValue);
    // A value below the minimum has a negative row and so no entry to compare with.
    if (initialRow >= 0) {
        QCOMPARE(model->valueAtModelIndex(initialRow), value);
    }
    for (int row = 0; row < count; row++) {
        QCOMPARE(model->valueIndexAtModelIndex(row), row);
    }
}

void FactValueSliderListModelTest::feetIncrementIsRounded()
{
    FactMetaData::setUnitsOptionProvider([](FactMetaData::UnitsKind) { return 0u; });
    Fact fact(1, QStringLiteral("alt"), FactMetaData::valueTypeDouble);
    fact.metaData()->setRawUnits(QStringLiteral("m"));
    FactMetaData::setUnitsOptionProvider(nullptr);
    fact.metaData()->setRawMin(0.0);
    fact.metaData()->setRawMax(100.0);
    fact.metaData()->setRawIncrement(1.0);
    fact.setRawValue(3.048); // 10 ft

    FactValueSliderListModel *model = fact.valueSliderModel();
    const int row = model->resetInitialValue();
    QCOMPARE(fact.decimalPlaces(), 0);
    // 1 m is 3.28 ft, rounded to a step of 3 ft because the raw increment is whole. Three such
    // steps fit between 0 and 10 ft, so row 0 holds 10 - 3 * 3 = 1 and not the minimum.
    QCOMPARE(row, 3); // 10 ft / 3 ft
    QCOMPARE(model->valueAtModelIndex(row), 10.0);
    QCOMPARE(model->valueAtModelIndex(row + 1), 13.0);
    QCOMPARE(model->valueAtModelIndex(row - 1), 7.0);
    QCOMPARE(model->valueAtModelIndex(0), 1.0);

    // A raw increment that is no whole number keeps the cooked step as it is.
    fact.metaData()->setRawIncrement(0.5);
    fact.metaData()->setDecimalPlaces(3);
    model->resetInitialValue();
    // 0.5 m is 1.64042 ft; the next row, 11.64042, reads 11.64 at three decimals.
    QCOMPARE(model->valueAtModelIndex(model->resetInitialValue() + 1), 10.0 + 1.64);
}

void FactValueSliderListModelTest::roundingHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    // 0.25 is exact in binary, so this is a true tie; rounding half to even would give 0.2.
    QTest::newRow("0.25") << 0.25 << 0.3;
    QTest::newRow("-0.25") << -0.25 << -0.3;
    QTest::newRow("0.24") << 0.24 << 0.2;
}

void FactValueSliderListModelTest::roundingHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(double, shown);
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    fact.metaData()->setRawMin(-1.0);
    fact.metaData()->setRawMax(1.0);
    fact.metaData()->setRawIncrement(0.1);
    fact.metaData()->setDecimalPlaces(1);
    fact.setRawValue(value);
    FactValueSliderListModel *model = fact.valueSliderModel();
    const int row = model->resetInitialValue();
    QCOMPARE(model->valueAtModelIndex(row), shown);
    QCOMPARE(model->initialValueAtPrecision(), shown);
    // Reading by name goes through the meta-object, so this also fails if the property loses its
    // declaration.
    QCOMPARE(model->property("initialValueAtPrecision").toDouble(), shown);
}

void FactValueSliderListModelTest::outsideRowsAndRoles()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    fact.metaData()->setRawMin(0.0);
    fact.metaData()->setRawMax(10.0);
    fact.metaData()->setRawIncrement(1.0);
    fact.setRawValue(5.0);
    FactValueSliderListModel *model = fact.valueSliderModel();
    QCOMPARE(model->rowCount(), 0); // empty until built
    QCOMPARE(model->valueAtModelIndex(0), 0.0);
    model->resetInitialValue();
    // The rows run from 0 to 10, so 11 is the first one past the end. Such a row reads as 0, the
    // same as the real row 0, so a caller cannot tell them apart by the value.
    QCOMPARE(model->valueAtModelIndex(11), 0.0);
    QCOMPARE(model->valueIndexAtModelIndex(11), 0);
    QCOMPARE(model->valueAtModelIndex(-1), 0.0);
    QVERIFY(!model->data(model->index(3), Qt::DisplayRole).isValid());
    QCOMPARE(model->data(model->index(3), FactValueSliderListModel::valueRole), QVariant(3.0));
    QCOMPARE(model->data(model->index(3), FactValueSliderListModel::valueIndexRole), QVariant(3));
    const QHash<int, QByteArray> roles = model->roleNames();
    // 256 is Qt::UserRole, the first number free for a model's own roles.
    QCOMPARE(roles.value(256), QByteArray("value"));
    QCOMPARE(roles.value(257), QByteArray("valueIndex"));
    QCOMPARE(roles.count(), 2);
}

void FactValueSliderListModelTest::resetSignals()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    fact.metaData()->setRawMin(0.0);
    fact.metaData()->setRawMax(4.0);
    fact.metaData()->setRawIncrement(1.0);
    fact.setRawValue(2.0);
    FactValueSliderListModel *model = fact.valueSliderModel();
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy precision(model, &FactValueSliderListModel::initialValueAtPrecisionChanged);

    model->resetInitialValue();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(inserted.count(), 1);
    // rowsInserted carries parent, first and last row, so arguments 1 and 2 give the range 0 to 4.
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 4);
    QCOMPARE(precision.count(), 1);

    // A later change of the fact does not touch the rows until the next reset.
    fact.setRawValue(3.0);
    QCOMPARE(model->valueAtModelIndex(2), 2.0);
    QCOMPARE(model->resetInitialValue(), 3);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(2).toInt(), 4);
    QCOMPARE(precision.count(), 2);
}

void FactValueSliderListModelTest::noIncrement()
{
    Fact fact(1, QStringLiteral("f"), FactMetaData::valueTypeDouble);
    fact.setRawValue(7.0);
    FactValueSliderListModel *model = fact.valueSliderModel();
    // With no increment set, the list is a single row that holds the value itself.
    QCOMPARE(model->resetInitialValue(), 0);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->valueAtModelIndex(0), 7.0);
}

QTEST_GUILESS_MAIN(FactValueSliderListModelTest)
#include "FactValueSliderListModelTest.moc"
