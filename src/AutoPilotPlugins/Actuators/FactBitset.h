#pragma once

#include "Fact.h"

// A boolean fact mirroring one bit of an integer fact; writing it writes the integer fact.
class FactBitset : public Fact
{
    Q_OBJECT

public:
    FactBitset(QObject *parent, Fact *integerFact, int bitIndex);

private slots:
    void onIntegerFactChanged();
    void onThisFactChanged();

private:
    Fact *_integerFact = nullptr;
    int _bitIndex = 0;
    bool _ignoreChanges = false;
};
