/*
 * Keeps a boolean fact and one bit of an integer fact equal in both directions; each direction has
 * a slot, and a shared flag stops one from triggering the other.
 */
#include "FactBitset.h"

#include "FactMetaData.h"

FactBitset::FactBitset(QObject *parent, Fact *integerFact, int bitIndex)
    : Fact(QString(), new FactMetaData(FactMetaData::valueTypeBool, QString(), parent), parent)
    , _integerFact(integerFact)
    , _bitIndex(bitIndex & 31)
{
    // The meta data made here goes with this fact, parent or not.
    metaData()->setParent(this);
    // Both initial writes come before the connections, so building the fact never writes to the
    // integer fact.
    forceSetRawValue(false);
    onIntegerFactChanged();
    (void)connect(this, &Fact::rawValueChanged, this, &FactBitset::onThisFactChanged);
    (void)connect(_integerFact, &Fact::rawValueChanged, this, &FactBitset::onIntegerFactChanged);
}

void FactBitset::onIntegerFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    const int value = _integerFact->rawValue().toInt();
    // With the value 5 (binary 101), bit 2 gives true and bit 1 gives false.
    setRawValue(bool((value >> _bitIndex) & 1));
    _ignoreChanges = false;
}

void FactBitset::onThisFactChanged()
{
    if (_ignoreChanges) {
        return;
    }
    _ignoreChanges = true;
    const uint value = _integerFact->rawValue().toUInt();
    const uint mask = 1u << _bitIndex;
    // Only the one bit changes: from 5, setting bit 1 gives 7 and clearing bit 0 gives 4.
    _integerFact->forceSetRawValue(rawValue().toBool() ? (value | mask) : (value & ~mask));
    _ignoreChanges = false;
}
