/*
 * Holds one proposed parameter change and decides whether it is worth writing. The selection
 * follows the comparison of old and new value whenever a new value is set, and can be overridden
 * through setChecked until the next proposal.
 */
#include "ModifyFact.h"

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    // The numeric comparison needs both conversions to succeed; otherwise, as with text or an
    // invalid value, the variants themselves are compared. The double 3.3 and the float 3.3 differ
    // as doubles (the float is about 3.29999995) but count as equal once both are narrowed.
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber) {
        // A float proposal against the vehicle's float value: equal when they are the same single-precision value.
        return x == y || float(x) == float(y);
    }
    return a == b;
}

} // namespace

ModifyFact::ModifyFact(QObject *parent)
    : QObject(parent)
{
}

ModifyFact::ModifyFact(const QString &param, const QString &name, const QVariant &oldValue, const QVariant &newValue,
                       QObject *parent)
    : QObject(parent)
    , _param(param)
    , _name(name)
    , _oldValue(oldValue)
    , _newValue(newValue)
{
    _checked = differs();
}

void ModifyFact::setParam(const QString &param)
{
    if (param != _param) {
        _param = param;
        emit paramChanged();
    }
}

void ModifyFact::setName(const QString &name)
{
    if (name != _name) {
        _name = name;
        emit nameChanged();
    }
}

void ModifyFact::setOldValue(const QVariant &oldValue)
{
    if (oldValue != _oldValue) {
        _oldValue = oldValue;
        emit oldValueChanged();
    }
}

void ModifyFact::setNewValue(const QVariant &newValue)
{
    if (newValue != _newValue) {
        _newValue = newValue;
        emit newValueChanged();
    }
    // Runs even when the value is unchanged, so proposing the same value again restores a
    // selection that was altered by hand.
    setChecked(differs());
}

void ModifyFact::setChecked(bool checked)
{
    if (checked != _checked) {
        _checked = checked;
        emit checkedChanged();
    }
}

bool ModifyFact::differs() const
{
    return !sameValue(_newValue, _oldValue);
}
