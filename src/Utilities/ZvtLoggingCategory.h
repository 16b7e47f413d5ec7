#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSet>
#include <QtCore/QStringList>

// Declares a logging category in a source file and registers its name before main runs:
//   ZVT_LOGGING_CATEGORY(LinkManagerLog, "zvt.comms.linkmanager")
// Headers that share a category use Q_DECLARE_LOGGING_CATEGORY(name).
#define ZVT_LOGGING_CATEGORY(name, categoryName) \
    static const ZvtLoggingCategory name##Registration(categoryName); \
    Q_LOGGING_CATEGORY(name, categoryName)

// Collects the names of every logging category and turns the user's switches into filter rules.
class ZvtLoggingCategoryRegister : public QObject
{
    Q_OBJECT

public:
    static ZvtLoggingCategoryRegister *instance();

    void registerCategory(const char *category) { _registeredCategories << QString::fromLatin1(category); }

    /// Sorted list of every registered category name.
    Q_INVOKABLE QStringList registeredCategories();

    /// Stores the switch in the settings group "LoggingFilters"; takes effect at the next setFilterRulesFromSettings.
    Q_INVOKABLE void setCategoryLoggingOn(const QString &category, bool enable);
    Q_INVOKABLE bool categoryLoggingOn(const QString &category) const;

    /// Builds the filter rules from "LoggingFilters" and the --logging items and installs them.
    void setFilterRulesFromSettings(const QString &commandLineLoggingOptions);
    /// The rules text that setFilterRulesFromSettings installs.
    QString buildFilterRules(const QString &commandLineLoggingOptions, QSet<QString> *switchedOn = nullptr);

    /// True for a category the user switched on by name (settings or --logging) in the rules in force.
    /// Safe from any thread; the message handler lets such categories through whatever the level.
    bool isCategorySwitchedOn(const char *category) const;

    static constexpr const char *filterRulesSettingsGroup = "LoggingFilters";
    static constexpr const char *videoAllLogCategory = "VideoAllLog";

private:
    ZvtLoggingCategoryRegister() = default;

    QStringList _registeredCategories;

    mutable QReadWriteLock _switchedOnLock;
    QSet<QString> _switchedOn;
};

// File-scope object whose construction registers one category name.
class ZvtLoggingCategory
{
public:
    explicit ZvtLoggingCategory(const char *category)
    {
        ZvtLoggingCategoryRegister::instance()->registerCategory(category);
    }
};
