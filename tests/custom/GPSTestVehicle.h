#pragma once

// The simulated ArduPilot vehicle of the GPS tests: a parameter table with the GPS, serial-port, CAN and EKF
// parameters of either naming, and what the station wrote to it.

#include "ZvtSimVehicle.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace GPSTestVehicle {

/// One parameter of the table; extra holds the simulated vehicle's per-parameter behaviour ("dropSets", ...).
inline QJsonObject param(const QString &name, const QString &type, double value, const QJsonObject &extra = {})
{
    QJsonObject p{{"name", name}, {"type", type}, {"value", value}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        p.insert(it.key(), it.value());
    }
    return p;
}

/// The table for firmware 4.6 and later names (slotFirst) or the older ones. The antenna positions appear only
/// after the first parameter refresh, as the autopilot adds them once a receiver is configured. Values in
/// overrides replace the defaults ("NAME" → value); a name in missing is left out; behaviour adds per-parameter
/// behaviour.
inline QString table(bool slotFirst, const QMap<QString, double> &overrides = {}, const QStringList &missing = {},
                     const QMap<QString, QJsonObject> &behaviour = {})
{
    struct Row
    {
        QString name;
        QString type;
        double value;
        bool late;
    };
    QList<Row> rows;
    for (int i = 1; i <= 2; i++) {
        const QString n = QString::number(i);
        if (slotFirst) {
            rows << Row{"GPS" + n + "_TYPE", "INT8", 0, false} << Row{"GPS" + n + "_MB_TYPE", "INT8", 0, false};
            for (const char *axis : {"X", "Y", "Z"}) {
                rows << Row{"GPS" + n + "_POS_" + axis, "REAL32", 0, true}
                     << Row{"GPS" + n + "_MB_OFS_" + axis, "REAL32", 0, false};
            }
        } else {
            rows << Row{i == 1 ? QStringLiteral("GPS_TYPE") : QStringLiteral("GPS_TYPE2"), "INT8", 0, false}
                 << Row{"GPS_MB" + n + "_TYPE", "INT8", 0, false};
            for (const char *axis : {"X", "Y", "Z"}) {
                rows << Row{"GPS_POS" + n + "_" + axis, "REAL32", 0, true}
                     << Row{"GPS_MB" + n + "_OFS_" + axis, "REAL32", 0, false};
            }
        }
        rows << Row{"GPS" + n + "_CAN_OVRIDE", "INT32", 0, false};
    }
    rows << Row{"SERIAL3_PROTOCOL", "INT8", 5, false} << Row{"SERIAL4_PROTOCOL", "INT8", 5, false}
         << Row{"CAN_P1_DRIVER", "INT8", 0, false} << Row{"CAN_P2_DRIVER", "INT8", 0, false}
         << Row{"EK3_SRC1_YAW", "REAL32", 1, false} << Row{"EK3_ENABLE", "INT8", 1, false}
         << Row{"AHRS_EKF_TYPE", "INT8", 3, false} << Row{"GPS_PRIMARY", "INT8", 0, false};
    QJsonArray params;
    for (const Row &row : rows) {
        if (missing.contains(row.name)) {
            continue;
        }
        QJsonObject extra = behaviour.value(row.name);
        if (row.late && !extra.contains("listAfter")) {
            extra.insert("listAfter", 1);
        }
        params.append(param(row.name, row.type, overrides.value(row.name, row.value), extra));
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        bool known = false;
        for (const Row &row : rows) {
            known = known || row.name == it.key();
        }
        if (!known) {
            params.append(param(it.key(), "REAL32", it.value(), behaviour.value(it.key())));
        }
    }
    return QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
}

/// The PARAM_SETs the vehicle received from index from on, as "NAME=value".
inline QStringList sets(const ZvtSimVehicle &sim, int from, bool withValues = true)
{
    QStringList names;
    for (int i = from; i < sim.receivedCount(); i++) {
        const ZvtSimVehicle::Message &m = sim.received().at(i);
        if (m.name == QLatin1String("PARAM_SET")) {
            const QString name = m.text(QStringLiteral("param_id"));
            names << (withValues ? name + "=" + QString::number(m.number(QStringLiteral("param_value")), 'g', 7) : name);
        } else if (m.name == QLatin1String("PARAM_REQUEST_LIST")) {
            names << QStringLiteral("refresh");
        }
    }
    return names;
}

} // namespace GPSTestVehicle
