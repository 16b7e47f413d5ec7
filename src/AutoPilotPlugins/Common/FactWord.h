#pragma once

#include "Fact.h"

// A 32-bit parameter as the bit pattern it holds, whether the vehicle declares it signed or unsigned.
namespace FactWord {

inline quint32 read(const Fact *fact)
{
    if (!fact) {
        return 0;
    }
    const QVariant value = fact->rawValue();
    return fact->type() == FactMetaData::valueTypeInt32 ? quint32(value.toInt()) : quint32(value.toUInt());
}

inline void write(Fact *fact, quint32 word)
{
    if (!fact) {
        return;
    }
    if (fact->type() == FactMetaData::valueTypeInt32) {
        fact->setRawValue(qint32(word));
    } else {
        fact->setRawValue(word);
    }
}

} // namespace FactWord
