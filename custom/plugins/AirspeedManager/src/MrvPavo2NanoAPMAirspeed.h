#pragma once

#include "MrvPavoAPMAirspeed.h"

// The small second Pavo model: the same parameters as the first.
class MrvPavo2NanoAPMAirspeed : public MrvPavoAPMAirspeed
{
    Q_OBJECT

public:
    using MrvPavoAPMAirspeed::MrvPavoAPMAirspeed;

    QString name() const override { return QStringLiteral("Pavo 2 NANO"); }
    QString image() const override { return imagePath(QStringLiteral("Pavo-2-Nano.png")); }
};
