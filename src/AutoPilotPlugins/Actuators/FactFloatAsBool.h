#pragma once

#include "Fact.h"

// A boolean fact that is true while a float fact is positive; writing it flips the float fact's sign.
class FactFloatAsBool : public Fact
{
    Q_OBJECT

public:
    FactFloatAsBool(QObject *parent, Fact *floatFact);

private slots:
    void onFloatFactChanged();
    void onThisFactChanged();

private:
    Fact *_floatFact = nullptr;
    bool _ignoreChanges = false;
};
