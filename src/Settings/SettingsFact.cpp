#include "SettingsFact.h"

#include "ZvtAppServices.h"
#include "ZvtSettingsHooks.h"
#include "ZvtLogging.h"
#include "ZvtLoggingCategory.h"
#include "ZvtSecretStore.h"
#include "ZvtSettingsScope.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(SettingsFactLog, "zvt.settings.settingsfact")

std::unique_ptr<SettingsFact> SettingsFact::fromMetaDataMap(const QString &settingsGroup,
                                                            const QMap<QString, FactMetaData *> &metaDataMap,
                                                            const char *name)
{
    FactMetaData *metaData = metaDataMap.value(QString::fromLatin1(name));
    if (!metaData) {
        qCWarning(SettingsFactLog) << "Internal Error: no metadata for" << name;
        metaData = new FactMetaData(FactMetaData::valueTypeDouble, QString::fromLatin1(name),
                                    QCoreApplication::instance());
    }
    return std::make_unique<SettingsFact>(settingsGroup, metaData);
}

namespace {

// A settings object on the station's file, inside settingsGroup when it is not empty.
QSettings *openSettings(const QString &settingsGroup)
{
    QSettings *settings = ZvtAppServices::createSettings();
    if (!settingsGroup.isEmpty()) {
        settings->beginGroup(settingsGroup);
    }
    return settings;
}

} // namespace

SettingsFact::SettingsFact(QObject *parent)
    : Fact(parent)
{
}

SettingsFact::SettingsFact(const QString &settingsGroup, FactMetaData *metaData, QObject *parent)
    : Fact(0, metaData->name(), metaData->type(), parent)
    , _settingsGroup(settingsGroup)
{
    ZvtSettingsScope settings(_settingsGroup);

    _visible = ZvtSettingsHooks::instance()->adjustSettingMetaData(_settingsGroup, *metaData);
    setMetaData(metaData, false /* setDefaultFromMetaData */);

    if (metaData->defaultValueAvailable()) {
        const QVariant defaultValue = metaData->rawDefaultValue();
        QVariant value = defaultValue;
        if (_visible) {
            QVariant typedValue;
            QString errorString;
            // Values come back from the INI file as text: the conversion gives them their type again.
            (void)metaData->convertAndValidateRaw(settings->value(name(), defaultValue), true /* convertOnly */,
                                                  typedValue, errorString);
            value = typedValue;
        } else {
            // An invisible setting is always at its default, and the file is brought into line.
            settings->setValue(name(), defaultValue);
        }
        // Nobody listens yet: the value is taken without a change reaching anyone. The invalid value first
        // makes sure the typed value replaces an initial value that compares equal to it.
        const QSignalBlocker blocker(this);
        containerSetRawValue(QVariant());
        containerSetRawValue(value);
    }

    connect(this, &Fact::rawValueChanged, this, &SettingsFact::_rawValueChanged);
}

SettingsFact::SettingsFact(const SettingsFact &other, QObject *parent)
    : Fact(other, parent)
    , _settingsGroup(other._settingsGroup)
{
}

SettingsFact::~SettingsFact()
{
    if (_secret) {
        ZvtLogging::setSecretText(_redactionKey(), QString());
    }
}

QString SettingsFact::_redactionKey() const
{
    // One entry per fact: two facts of the same setting (a copy of a group, say) each keep theirs.
    return secretKey() + QLatin1Char('@') + QString::number(quintptr(this), 16);
}

void SettingsFact::_rawValueChanged(const QVariant &value)
{
    if (!_secret) {
        ZvtSettingsScope settings(_settingsGroup);
        settings->setValue(name(), value);
        return;
    }
    ZvtLogging::setSecretText(_redactionKey(), value.toString());
    if (_applyingStoredSecret) {
        return;
    }

    _secretChangedByUser = true;
    const QString secretValue = value.toString();
    const QString key = secretKey();
    const bool removing = secretValue.isEmpty();
    auto done = [this, key, removing](bool ok, const QString &errorString) {
        if (ok) {
            // A clear copy that could not be moved earlier goes once the store holds the new value.
            _removeClearCopy(QString());
            return;
        }
        qCWarning(SettingsFactLog) << "The secret store did not accept" << key << ":" << errorString;
        const QString message =
            removing ? tr("The secret \"%1\" could not be removed from the secret store (%2); the value stored before "
                          "is still there.")
                           .arg(_userName(), errorString)
                     : tr("The secret \"%1\" could not be saved in the secret store (%2). It is used until %3 closes, "
                          "but it is not stored.")
                           .arg(_userName(), errorString, QCoreApplication::applicationName());
        (void) ZvtSecretStore::instance()->tellUserOnce(QStringLiteral("refused:") + key, message);
    };
    if (secretValue.isEmpty()) {
        ZvtSecretStore::instance()->remove(key, this, done);
    } else {
        ZvtSecretStore::instance()->write(key, secretValue, this, done);
    }
}

void SettingsFact::_tellKeptInSettingsFile(const QString &reason)
{
    (void) ZvtSecretStore::instance()->tellUserOnce(
        QStringLiteral("unmoved:") + secretKey(),
        tr("The secret \"%1\" could not be moved into the secret store (%2). It stays in the settings file %3.")
            .arg(_userName(), reason, QDir::toNativeSeparators(ZvtAppServices::settingsFilePath())));
}

QString SettingsFact::_userName() const
{
    const QString description = shortDescription();
    return description.isEmpty() ? name() : description;
}

QString SettingsFact::secretKey() const
{
    return _settingsGroup.isEmpty() ? name() : _settingsGroup + QLatin1Char('/') + name();
}

void SettingsFact::makeSecret()
{
    if (_secret) {
        return;
    }
    _secret = true;
    _secretLoaded = false;
    _secretChangedByUser = false;

    // The console log never shows the current value, whoever logs it (kept up to date by _rawValueChanged).
    ZvtLogging::setSecretText(_redactionKey(), rawValue().toString());

    QString clearValue;
    bool hasClearCopy = false;
    {
        const ZvtSettingsScope settings(_settingsGroup);
        hasClearCopy = settings->contains(name());
        clearValue = settings->value(name()).toString();
    }

    const QString key = secretKey();
    ZvtSecretStore::instance()->read(key, this, [this, key, hasClearCopy, clearValue](ZvtSecretStore::ReadResult result,
                                                                                    const QString &storedValue) {
        if (_secretChangedByUser) {
            // A value set while loading wins; its write removes the clear copy.
            _setSecretLoaded();
            return;
        }
        if (result == ZvtSecretStore::ReadResult::Failed) {
            qCWarning(SettingsFactLog) << "The secret store could not be read for" << key
                                       << (hasClearCopy ? "; the settings file keeps its copy" : "");
            if (hasClearCopy && !clearValue.isEmpty()) {
                _tellKeptInSettingsFile(tr("it could not be read"));
            }
            _setSecretLoaded();
            return;
        }
        if (result == ZvtSecretStore::ReadResult::Found && !storedValue.isEmpty()) {
            // The store's value is never overwritten by a copy found in the file.
            _applyStoredSecret(storedValue);
            if (hasClearCopy) {
                if (!clearValue.isEmpty() && clearValue != storedValue) {
                    qCWarning(SettingsFactLog) << "A different clear copy of" << key
                                               << "was found in the settings file; the secret store's value is kept";
                }
                _removeClearCopy(clearValue);
            }
            _setSecretLoaded();
            return;
        }
        if (!hasClearCopy) {
            _setSecretLoaded();
            return;
        }
        if (clearValue.isEmpty()) {
            _removeClearCopy(clearValue);
            _setSecretLoaded();
            return;
        }
        // Move the clear copy into the store; it leaves the file only once the store accepted it.
        ZvtSecretStore::instance()->write(key, clearValue, this, [this, key, clearValue](bool ok, const QString &errorString) {
            if (ok) {
                qCInfo(SettingsFactLog) << "Moved" << key << "from the settings file to the secret store";
                _removeClearCopy(clearValue);
            } else {
                qCWarning(SettingsFactLog) << "The secret store did not accept" << key << ":" << errorString
                                           << "; the settings file keeps its copy";
                _tellKeptInSettingsFile(errorString);
            }
            _setSecretLoaded();
        });
    });
}

void SettingsFact::_applyStoredSecret(const QString &value)
{
    _applyingStoredSecret = true;
    setRawValue(value);
    _applyingStoredSecret = false;
}

void SettingsFact::_removeClearCopy(const QString &clearValue)
{
    QScopedPointer<QSettings> settings(openSettings(_settingsGroup));
    if (!settings->contains(name())) {
        return;
    }
    // Only the copy that was moved is removed; an empty clearValue removes whatever is there.
    if (!clearValue.isEmpty() && settings->value(name()).toString() != clearValue) {
        return;
    }
    settings->remove(name());
}

void SettingsFact::_setSecretLoaded()
{
    if (!_secretLoaded) {
        _secretLoaded = true;
        emit secretLoadedChanged();
    }
}
