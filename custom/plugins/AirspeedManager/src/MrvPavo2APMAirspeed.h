#pragma once

#include "MrvPavoAPMAirspeed.h"

// The second Pavo model: the same parameters as the first.
class MrvPavo2APMAirspeed : public MrvPavoAPMAirspeed
{
    Q_OBJECT

public:
    using MrvPavoAPMAirspeed::MrvPavoAPMAirspeed;

    QString name() const override { return QStringLiteral("Pavo2"); }
    QString image() const override { return imagePath(QStringLiteral("Pavo-2.png")); }
};
