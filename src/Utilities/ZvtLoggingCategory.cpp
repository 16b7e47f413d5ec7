/*
 * Keeps the list of logging category names and turns stored switches and command line items into
 * Qt filter rules. Names arrive during static initialisation through ZVT_LOGGING_CATEGORY;
 * setFilterRulesFromSettings later builds the rules, remembers which categories were switched on
 * by name and installs the text. The message handler queries that set through isCategorySwitchedOn
 * on any thread, so it has its own read-write lock.
 */
#include "ZvtLoggingCategory.h"

#include "ZvtAppServices.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(ZvtLoggingCategoryLog, "zvt.utilities.zvtloggingcategory")

namespace {

// Categories switched on together by "VideoAllLog".
constexpr const char *kVideoCategories[] = {
    "zvt.videomanager.videomanager",
    "zvt.videomanager.subtitlewriter",
    "zvt.videomanager.videoreceiver.gstreamer",
    "zvt.videomanager.videoreceiver.gstreamer.gstvideoreceiver",
    "zvt.videomanager.videoreceiver.qtmultimedia.qtmultimediareceiver",
    "zvt.videomanager.videoreceiver.qtmultimedia.uvcreceiver",
};
constexpr const char *kGstreamerApiCategory = "zvt.videomanager.videoreceiver.gstreamer.api";

QString debugRule(const QString &category)
{
    return QStringLiteral("%1.debug=true\n").arg(category);
}

} // namespace

ZvtLoggingCategoryRegister *ZvtLoggingCategoryRegister::instance()
{
    // Created by the first registration, so the initialisation order of the source files does not
    // matter.
    static ZvtLoggingCategoryRegister s_register;
    return &s_register;
}

QStringList ZvtLoggingCategoryRegister::registeredCategories()
{
    _registeredCategories.sort(Qt::CaseSensitive);
    return _registeredCategories;
}

void ZvtLoggingCategoryRegister::setCategoryLoggingOn(const QString &category, bool enable)
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(filterRulesSettingsGroup));
    settings->setValue(category, enable);
}

bool ZvtLoggingCategoryRegister::categoryLoggingOn(const QString &category) const
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(filterRulesSettingsGroup));
    return settings->value(category, false).toBool();
}

QString ZvtLoggingCategoryRegister::buildFilterRules(const QString &commandLineLoggingOptions, QSet<QString> *switchedOn)
{
    // When several rules match, Qt applies the last one, so the general "off" rules have to come
    // before the individual "on" rules.
    QString rules = QStringLiteral("*Log.debug=false\n") + QStringLiteral("zvt.*.debug=false\n");
    bool videoAll = false;

    for (const QString &category : std::as_const(_registeredCategories)) {
        if (categoryLoggingOn(category)) {
            rules += debugRule(category);
            if (switchedOn) {
                switchedOn->insert(category);
            }
            if (category == QLatin1String(videoAllLogCategory)) {
                videoAll = true;
            }
        }
    }

    if (!commandLineLoggingOptions.isEmpty()) {
        const QStringList items = commandLineLoggingOptions.split(QLatin1Char(','));
        // "full" counts only as the first item. It enables debug output for every category ending
        // in "Log", but is not itself put into switchedOn; items after it are.
        const bool full = items.first() == QLatin1String("full");
        if (full) {
            rules += QStringLiteral("*Log.debug=true\n");
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString &item = items.at(i);
            rules += debugRule(item);
            if (full && i == 0) {
                continue;
            }
            if (switchedOn && !item.isEmpty()) {
                switchedOn->insert(item);
            }
            if (!full && item == QLatin1String(videoAllLogCategory)) {
                videoAll = true;
            }
        }
    }

    if (videoAll) {
        for (const char *category : kVideoCategories) {
            rules += debugRule(QString::fromLatin1(category));
            if (switchedOn) {
                switchedOn->insert(QString::fromLatin1(category));
            }
        }
    }

    rules += debugRule(QString::fromLatin1(kGstreamerApiCategory));
    // Without a type suffix the rule turns off every message type of this category that can be
    // disabled, not just debug.
    rules += QStringLiteral("qt.qml.connections=false");
    return rules;
}

void ZvtLoggingCategoryRegister::setFilterRulesFromSettings(const QString &commandLineLoggingOptions)
{
    QSet<QString> switchedOn;
    const QString rules = buildFilterRules(commandLineLoggingOptions, &switchedOn);
    {
        // The lock must be released before the debug line below: that message can reach
        // isCategorySwitchedOn on this same thread, which would wait forever for the read lock.
        // The set is replaced before the rules are installed, so messages they newly enable
        // already pass the level check.
        QWriteLocker locker(&_switchedOnLock);
        _switchedOn = switchedOn;
    }
    qCDebug(ZvtLoggingCategoryLog) << "Filter rules" << rules;
    QLoggingCategory::setFilterRules(rules);
}

bool ZvtLoggingCategoryRegister::isCategorySwitchedOn(const char *category) const
{
    if (!category) {
        return false;
    }
    QReadLocker locker(&_switchedOnLock);
    // Exact names only, no wildcards. The empty check saves converting the name for each message
    // when nothing is switched on.
    return !_switchedOn.isEmpty() && _switchedOn.contains(QLatin1String(category));
}
