#pragma once

#include "FactMetaData.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/QQmlEngine>

class QSettings;
class SettingsFact;

// One group of settings: the metadata of ":/json/<name>.SettingsGroup.json" and the facts made from it, stored
// in the settings file under the group's settings group (empty: the top level).
//
// A concrete group derives from this class, registers itself for QML with _registerQmlType, migrates its old
// keys in its constructor (moveSettingsKey) and offers one accessor per setting, named like the setting and
// exposed as a constant Fact* property:
//     Q_PROPERTY(Fact *savePath READ savePath CONSTANT)
//     Fact *savePath() { return _settingsFact(QStringLiteral("savePath")); }
class SettingsGroup : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    SettingsGroup(const QString &name, const QString &settingsGroup, QObject *parent = nullptr);

    virtual bool visible() const { return _visible; }
    /// Emits visibleChanged also when the value is unchanged.
    virtual void setVisible(bool visible);

    QString name() const { return _name; }
    QString settingsGroup() const { return _settingsGroup; }
    /// ":/json/<name>.SettingsGroup.json"
    QString metaDataFile() const;
    const QMap<QString, FactMetaData *> &metaDataMap() const { return _nameToMetaDataMap; }

    /// Moves the value of oldKey to newKey (keys may hold group paths, "Group/key"). A value already stored
    /// under newKey is never overwritten, and oldKey then stays as it is. Letter case counts (a case-only
    /// rename is a move like any other). Returns true when a value was moved.
    static bool moveSettingsKey(QSettings &settings, const QString &oldKey, const QString &newKey);
    /// Moves every key of oldGroup, sub-groups included, into newGroup by moveSettingsKey (top-level group
    /// paths). A key whose new place already holds a value stays in oldGroup; oldGroup is removed once it is
    /// empty. Returns the number of keys moved.
    static int moveSettingsGroup(QSettings &settings, const QString &oldGroup, const QString &newGroup);

    /// A new fact for a setting of the metadata, parented to the group. A name the metadata does not hold is a
    /// defect of the program: critical log and exit code -1.
    SettingsFact *_createSettingsFact(const QString &name);

signals:
    void visibleChanged();

protected:
    /// The group's fact for name, created on the first call; created (optional) tells whether this call made it.
    SettingsFact *_settingsFact(const QString &name, bool *created = nullptr);

    /// Keeps these settings in the secret store. Call it first in the constructor, then the settings'
    /// accessors, so that a clear copy in the settings file is moved to the store at every start.
    void _markSecretSettings(const QStringList &names);

    template<typename T>
    static void _registerQmlType(const char *qmlName)
    {
        qmlRegisterUncreatableType<T>("Zavolta.SettingsManager", 1, 0, qmlName, QStringLiteral("Reference only"));
    }

    QMap<QString, FactMetaData *> _nameToMetaDataMap;

private:
    QString _name;
    QString _settingsGroup;
    bool _visible = true;
    QHash<QString, SettingsFact *> _facts;
    QStringList _secretNames;
};
