/*
 * Shows the sign of a float fact as a boolean and writes the sign back without touching the
 * magnitude; a shared flag keeps the two slots from calling each other.
 */
#include "FactFloatAsBool.h"

#include "FactMetaData.h"

#include <cmath>

FactFloatAsBool::FactFloatAsBool(QObject *parent, Fact *floatFact)
    : Fact(QString(), new FactMetaData(FactMetaData::valueTypeBool, QString(), parent), parent)
    , _floatFact(floatFact)
{
    // The meta data made here goes with this fact, parent or not.
    metaData()->setParent(this);
    onFloatFactChanged();
    (void)connect(this, &Fact::rawValueChanged, this, &FactFloatAsBool::onThisFactChanged);
    (void)connect(_floatFact, &Fact::rawValueChanged, this, &FactFloatAsBool::onFloatFactChanged);
}

void FactFloatAsBool::onFloatFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    // Zero counts as false, as does any negative value.
    forceSetRawValue(_floatFact->rawValue().toFloat() > 0.f);
    _ignoreChanges = false;
}

void FactFloatAsBool::onThisFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    const float magnitude = std::fabs(_floatFact->rawValue().toFloat());
    // Taking the absolute value first makes the write repeatable: false turns 0.05 into -0.05, and
    // a second false leaves it there.
    _floatFact->forceSetRawValue(rawValue().toBool() ? magnitude : -magnitude);
    _ignoreChanges = false;
}
