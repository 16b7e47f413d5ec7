/*
 * Lays out slider rows around a fact's current value and computes a row's value on request,
 * storing only the counts, the step and the centre. resetInitialValue has to run first: until then
 * the model is empty, and a later change of the fact's value shows only after another call. The
 * model keeps a reference to the fact, which must outlive it.
 */
#include "FactValueSliderListModel.h"

#include "Fact.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Rounds half away from zero.
double roundHalfAway(double value)
{
    return std::trunc(value >= 0 ? value + 0.5 : value - 0.5);
}

constexpr double kMaxValuesOnEitherSide = 100.0;

// Whole rows between the initial value and a limit, capped; 0 when the step gives no answer.
int rowsTowards(double distance, double increment)
{
    // std::min returns its first argument when that is NaN, so the test below still sees it.
    const double rows = std::min(distance / increment, kMaxValuesOnEitherSide);
    if (std::isnan(rows)) {
        return 0;
    }
    // A value beyond the limit gives a negative count; the lower bound keeps the cast defined and
    // the later sum of both sides within int.
    return static_cast<int>(std::trunc(std::max(rows, -static_cast<double>(INT_MAX / 4))));
}

} // namespace

FactValueSliderListModel::FactValueSliderListModel(Fact &fact, QObject *parent)
    : QAbstractListModel(parent)
    , _fact(fact)
{
}

double FactValueSliderListModel::_valueAtPrecision(double value) const
{
    // With two decimal places 3.14159 becomes 314.159, rounds to 314 and comes back as 3.14.
    const double precision = std::pow(10.0, _fact.decimalPlaces());
    return roundHalfAway(value * precision) / precision;
}

int FactValueSliderListModel::resetInitialValue()
{
    if (_cValues > 0) {
        beginRemoveRows(QModelIndex(), 0, _cValues - 1);
        _cValues = 0;
        endRemoveRows();
    }

    _initialValue = _fact.cookedValue().toDouble();
    _initialValueAtPrecision = _valueAtPrecision(_initialValue);

    const double rawIncrement = _fact.rawIncrement();
    if (rawIncrement == roundHalfAway(rawIncrement)) {
        _increment = roundHalfAway(_fact.cookedIncrement());
    } else {
        _increment = _fact.cookedIncrement();
    }

    // A step that is zero or no number gives a single row holding the value.
    if (std::isfinite(_increment) && _increment != 0) {
        _cPrevValues = rowsTowards(_initialValue - _fact.cookedMin().toDouble(), _increment);
        _cNextValues = rowsTowards(_fact.cookedMax().toDouble() - _initialValue, _increment);
    } else {
        _cPrevValues = 0;
        _cNextValues = 0;
    }
    // With value 10, range 0 to 25 and step 5 there are 2 rows before and 3 after, so the value
    // sits at row 2 of 6.
    _initialValueIndex = _cPrevValues;

    const int count = _cPrevValues + _cNextValues + 1;
    if (count > 0) {
        beginInsertRows(QModelIndex(), 0, count - 1);
        _cValues = count;
        endInsertRows();
    }

    emit initialValueAtPrecisionChanged();
    return _initialValueIndex;
}

int FactValueSliderListModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent);
    return _cValues;
}

QVariant FactValueSliderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const int row = index.row();
    if (row < 0 || row >= _cValues) {
        return QVariant();
    }
    if (role == valueRole) {
        // The centre row starts from the exact value, the others from the rounded one: with centre
        // row 2, step 5 and value 10, row 4 gives (4 - 2) * 5 + 10 = 20.
        const double value = row == _initialValueIndex
                                 ? _initialValue
                                 : (row - _initialValueIndex) * _increment + _initialValueAtPrecision;
        return QVariant(_valueAtPrecision(value));
    }
    if (role == valueIndexRole) {
        return QVariant(row);
    }
    return QVariant();
}

QHash<int, QByteArray> FactValueSliderListModel::roleNames() const
{
    return {{valueRole, QByteArrayLiteral("value")}, {valueIndexRole, QByteArrayLiteral("valueIndex")}};
}

double FactValueSliderListModel::valueAtModelIndex(int index)
{
    // A row outside the model yields an invalid variant, which reads as 0.
    return data(createIndex(index, 0), valueRole).toDouble();
}

int FactValueSliderListModel::valueIndexAtModelIndex(int index)
{
    return data(createIndex(index, 0), valueIndexRole).toInt();
}
