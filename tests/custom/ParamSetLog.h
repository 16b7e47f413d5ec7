#pragma once

// The parameter writes the simulated vehicle received, as the tests of the set-up plug-ins read them.

#include "ZvtSimVehicle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtNumeric>

namespace ParamSetLog {

/// The names of the PARAM_SETs the vehicle received from index from on, in order.
inline QStringList names(const ZvtSimVehicle &sim, int from)
{
    QStringList found;
    for (int i = from; i < sim.receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = sim.received().at(i);
        if (m.name == QLatin1String("PARAM_SET")) {
            found << m.text(QStringLiteral("param_id"));
        }
    }
    return found;
}

/// The value of the last PARAM_SET of this name; NaN when there was none.
inline double lastValue(const ZvtSimVehicle &sim, const QString &name)
{
    double value = qQNaN();
    for (const ZvtSimVehicle::Message &m : sim.received(QStringLiteral("PARAM_SET"))) {
        if (m.text(QStringLiteral("param_id")) == name) {
            value = m.number(QStringLiteral("param_value"));
        }
    }
    return value;
}

} // namespace ParamSetLog
