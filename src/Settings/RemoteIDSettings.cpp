/*
 * Keeps remote identification values within their limits in two ways. validateText reports a text
 * that is too long before it is stored, and _enforceLimits corrects whatever a fact holds, when
 * the fact is first requested and after each change. Both take text limits from maxLength, so the
 * message and the cut agree.
 */
#include "RemoteIDSettings.h"

#include "ZvtLoggingCategory.h"

#include <cmath>

ZVT_LOGGING_CATEGORY(RemoteIDSettingsLog, "zvt.settings.remoteidsettings")

RemoteIDSettings::RemoteIDSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("RemoteID"), QStringLiteral("RemoteID"), parent)
{
    _registerQmlType<RemoteIDSettings>("RemoteIDSettings");
}

// The names must match those used by the getters; an unknown one gives 0, which callers treat as
// no limit.
int RemoteIDSettings::maxLength(const QString &name)
{
    if (name == QLatin1String("operatorID")) {
        return kOperatorIDMaxLength;
    }
    if (name == QLatin1String("basicID")) {
        return kBasicIDMaxLength;
    }
    if (name == QLatin1String("selfIDFree") || name == QLatin1String("selfIDEmergency") ||
        name == QLatin1String("selfIDExtended")) {
        return kSelfIDMaxLength;
    }
    return 0;
}

// Changes nothing and only returns a message. Eleven "é" for "operatorID" are 22 bytes, over the
// limit of 20, and are refused although they are only 11 characters.
QString RemoteIDSettings::validateText(const QString &name, const QString &text) const
{
    const int limit = maxLength(name);
    // The messages carry bytes: the limit counts the UTF-8 encoding.
    if (limit > 0 && text.toUtf8().size() > limit) {
        return tr("Too long: at most %1 characters (a character outside ASCII counts as two or more).").arg(limit);
    }
    return QString();
}

SettingsFact *RemoteIDSettings::_limitedFact(const QString &name)
{
    bool created = false;
    SettingsFact *fact = _settingsFact(name, &created);
    // Connecting only on creation gives each fact a single handler, however often its getter is
    // called. The check before it covers the value loaded from the settings.
    if (created) {
        _enforceLimits(fact);
        connect(fact, &Fact::rawValueChanged, this, [this, fact]() { _enforceLimits(fact); });
    }
    return fact;
}

void RemoteIDSettings::_enforceLimits(SettingsFact *fact)
{
    const QVariant value = fact->rawValue();
    if (fact->type() == FactMetaData::valueTypeString) {
        const int limit = maxLength(fact->name());
        QString text = value.toString();
        if (limit <= 0 || text.toUtf8().size() <= limit) {
            return;
        }
        // Cut at a character boundary so that no character is split.
        while (text.toUtf8().size() > limit) {
            // A character outside the basic plane takes two UTF-16 units. With a limit of 20, 18
            // ASCII letters and one emoji are 22 bytes: the first chop leaves half the emoji, the
            // second removes it, and 18 bytes remain.
            text.chop(1);
            if (!text.isEmpty() && text.back().isHighSurrogate()) {
                text.chop(1);
            }
        }
        qCWarning(RemoteIDSettingsLog) << fact->name() << "longer than" << limit << "bytes, cut to" << text;
        // If this fires rawValueChanged, the nested call finds a text that fits and returns, so
        // the correction ends there.
        fact->setRawValue(text);
        return;
    }

    const double number = value.toDouble();
    const double min = fact->rawMin().toDouble();
    const double max = fact->rawMax().toDouble();
    double limited = number;
    // NaN compares false with both limits and would slip through the range tests, so it is caught
    // first and becomes 0.
    if (std::isnan(number)) {
        limited = 0.0;
    } else if (number < min) {
        limited = min;
    } else if (number > max) {
        limited = max;
    }
    if (limited != number || std::isnan(number)) {
        qCWarning(RemoteIDSettingsLog) << fact->name() << value << "outside" << min << "to" << max << "now" << limited;
        fact->setRawValue(limited);
    }
}
