#pragma once

#include "FactMetaData.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>

namespace ZvtTest {

/// Equal numbers, allowing for the float rounding of limits read from text.
inline bool sameNumber(const QVariant &expected, const QVariant &actual)
{
    const double a = expected.toDouble();
    const double b = actual.toDouble();
    return a == b || std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b));
}

// For the bad-input tests of metadata readers: checks that an entry a reader filed under key holds together,
// and uses it the way a fact and its editors do. Returns what is wrong, empty when nothing is.
inline QString checkFactMetaData(const QString &key, const FactMetaData *metaData, const QObject *parent)
{
    if (!metaData) return QStringLiteral("a null fact under '%1'").arg(key);
    if (metaData->parent() != parent) return QStringLiteral("fact '%1' has another parent").arg(key);
    if (metaData->name() != key) return QStringLiteral("fact '%1' is filed under '%2'").arg(metaData->name(), key);
    if (metaData->enumStrings().size() != metaData->enumValues().size()) {
        return QStringLiteral("fact '%1' has %2 enum strings for %3 values")
            .arg(key).arg(metaData->enumStrings().size()).arg(metaData->enumValues().size());
    }
    if (metaData->bitmaskStrings().size() != metaData->bitmaskValues().size()) {
        return QStringLiteral("fact '%1' has %2 bitmask strings for %3 values")
            .arg(key).arg(metaData->bitmaskStrings().size()).arg(metaData->bitmaskValues().size());
    }

    const QVariant defaultValue = metaData->defaultValueAvailable() ? metaData->rawDefaultValue() : QVariant(0);
    QVariant typed;
    QString error;
    const bool converted = metaData->convertAndValidateRaw(defaultValue, false, typed, error);
    if (!converted && error.isEmpty()) return QStringLiteral("fact '%1': a value refused without an error text").arg(key);
    (void)metaData->cookedMin();
    (void)metaData->cookedMax();
    (void)metaData->cookedUserMin();
    (void)metaData->cookedUserMax();
    (void)metaData->cookedIncrement();
    (void)metaData->decimalPlaces();
    (void)metaData->clampValue(QVariant(1e300), typed);
    for (const QVariant &value : metaData->enumValues()) {
        (void)metaData->convertAndValidateRaw(value, false, typed, error);
    }
    return {};
}

} // namespace ZvtTest
