#pragma once

#include "Fact.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

// A Fact persisted under its name in the settings file (inside its settings group; empty means the top level).
// Its value is read once when it is created and written on every raw-value change. A secret setting keeps its
// value in the secret store instead (see makeSecret).
class SettingsFact : public Fact
{
    Q_OBJECT

    Q_PROPERTY(bool visible READ visible CONSTANT)
    Q_PROPERTY(bool secret READ secret CONSTANT)

public:
    explicit SettingsFact(QObject *parent = nullptr);
    SettingsFact(const QString &settingsGroup, FactMetaData *metaData, QObject *parent = nullptr);
    SettingsFact(const SettingsFact &other, QObject *parent = nullptr);
    ~SettingsFact() override;

    /// A setting of the group described by the named entry of a metadata map. Only a broken resource lacks the
    /// entry: the fact then gets bare metadata and a warning, and its owner stays usable.
    static std::unique_ptr<SettingsFact> fromMetaDataMap(const QString &settingsGroup,
                                                         const QMap<QString, FactMetaData *> &metaDataMap,
                                                         const char *name);

    QString settingsGroup() const { return _settingsGroup; }
    bool visible() const { return _visible; }
    /// Only the owning group uses it, right after creating the fact; no signal.
    void setVisible(bool visible) { _visible = visible; }

    /// True for a setting whose value lives in the secret store; its editors show it masked.
    bool secret() const { return _secret; }
    /// Moves the setting into the secret store: loads the stored secret, moves a clear copy found in the
    /// settings file there (removing it from the file once the store accepted it) and from now on writes
    /// changes to the store only. Called by the owning group right after creating the fact.
    void makeSecret();
    /// The secret store's key of this setting.
    QString secretKey() const;
    /// False while the stored secret of a secret setting is still being loaded.
    bool secretLoaded() const { return _secretLoaded; }

signals:
    void secretLoadedChanged();

public slots:
    void _rawValueChanged(const QVariant &value);

private:
    void _applyStoredSecret(const QString &value);
    void _removeClearCopy(const QString &clearValue);
    void _setSecretLoaded();
    /// The setting as the user knows it: its short description, else its name.
    QString _userName() const;
    /// Tells the user once that the secret's clear copy stays in the settings file.
    void _tellKeptInSettingsFile(const QString &reason);
    /// The key under which the console log is told this fact's secret value.
    QString _redactionKey() const;

    QString _settingsGroup;
    bool _visible = true;
    bool _secret = false;
    bool _secretLoaded = true;
    bool _applyingStoredSecret = false;
    bool _secretChangedByUser = false;
};
