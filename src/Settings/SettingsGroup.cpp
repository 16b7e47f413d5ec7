/*
 * Builds the facts of one settings group from its JSON metadata and moves stored values to new
 * keys. The constructor loads the metadata map; _settingsFact makes a fact from the entry of that
 * name on the first request and returns the same one from _facts afterwards. _secretNames is
 * consulted only while a fact is being made, so a name marked later has no effect on a fact that
 * exists. The static move functions work on the settings object passed in and use no group state.
 */
#include "SettingsGroup.h"

#include "SettingsFact.h"
#include "ZvtSettingsHooks.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>

#include <cstdlib>

ZVT_LOGGING_CATEGORY(SettingsGroupLog, "zvt.settings.settingsgroup")

SettingsGroup::SettingsGroup(const QString &name, const QString &settingsGroup, QObject *parent)
    : QObject(parent)
    , _name(name)
    , _settingsGroup(settingsGroup)
{
    _visible = ZvtSettingsHooks::instance()->overrideSettingsGroupVisibility(_name);
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    _nameToMetaDataMap = FactMetaData::createMapFromJsonFile(metaDataFile(), this);
}

void SettingsGroup::setVisible(bool visible)
{
    _visible = visible;
    emit visibleChanged();
}

QString SettingsGroup::metaDataFile() const
{
    return QStringLiteral(":/json/%1.SettingsGroup.json").arg(_name);
}

SettingsFact *SettingsGroup::_createSettingsFact(const QString &name)
{
    FactMetaData *metaData = _nameToMetaDataMap.value(name, nullptr);
    if (!metaData) {
        qCCritical(SettingsGroupLog).noquote() << "Fact name" << name << "not found in" << metaDataFile();
        std::exit(-1);
    }
    auto *fact = new SettingsFact(_settingsGroup, metaData, this);
    if (_secretNames.contains(name)) {
        fact->makeSecret();
    }
    return fact;
}

SettingsFact *SettingsGroup::_settingsFact(const QString &name, bool *created)
{
    // This refers to the slot inside the hash: a new name gets a null entry, which the assignment
    // below fills. Making a fact must not insert into _facts, since a rehash would leave the
    // reference dangling.
    SettingsFact *&fact = _facts[name];
    const bool make = fact == nullptr;
    if (make) {
        fact = _createSettingsFact(name);
    }
    if (created) {
        *created = make;
    }
    return fact;
}

void SettingsGroup::_markSecretSettings(const QStringList &names)
{
    for (const QString &name : names) {
        if (!_secretNames.contains(name)) {
            _secretNames.append(name);
        }
    }
}

bool SettingsGroup::moveSettingsKey(QSettings &settings, const QString &oldKey, const QString &newKey)
{
    if (oldKey == newKey || !settings.contains(oldKey) || settings.contains(newKey)) {
        return false;
    }
    settings.setValue(newKey, settings.value(oldKey));
    settings.remove(oldKey);
    qCDebug(SettingsGroupLog) << "Moved setting" << oldKey << "to" << newKey;
    return true;
}

int SettingsGroup::moveSettingsGroup(QSettings &settings, const QString &oldGroup, const QString &newGroup)
{
    // childGroups() lists direct children only, so oldGroup is matched as a single name.
    if (oldGroup == newGroup || !settings.childGroups().contains(oldGroup)) {
        return 0;
    }
    settings.beginGroup(oldGroup);
    // The keys are relative to oldGroup: "Old/sub/x" is listed as "sub/x" and moves to
    // "New/sub/x". The list is taken before the moves change the settings.
    const QStringList keys = settings.allKeys();
    settings.endGroup();

    int moved = 0;
    for (const QString &key : keys) {
        if (moveSettingsKey(settings, oldGroup + QLatin1Char('/') + key, newGroup + QLatin1Char('/') + key)) {
            moved++;
        } else {
            qCWarning(SettingsGroupLog) << "Kept" << oldGroup + QLatin1Char('/') + key
                                        << "in place: a value is already stored under" << newGroup;
        }
    }
    settings.beginGroup(oldGroup);
    const bool empty = settings.allKeys().isEmpty();
    settings.endGroup();
    // If one of three keys is already taken in newGroup, two move, the old group stays with the
    // third, and 2 is returned.
    if (empty) {
        settings.remove(oldGroup);
    }
    return moved;
}
