/*
 * Keeps a password lock in one settings group: the hash, its salt, the on switch and the set-up
 * flag. The constructor fills in missing keys and loads the switches, and the setters write later
 * changes back. verify() is the way in: it hashes the entered text with the stored salt, compares
 * the results and, on a match, renews the hash and takes over the caller's switches.
 */
#include "ParamsAuth.h"

#include "ZvtSettingsScope.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>

#include <array>

ZVT_LOGGING_CATEGORY(ParamsAuthLog, "gcs.plugins.paramsauth")

#ifndef MRV_PARAMS_AUTH_LEGACY_SALT
#define MRV_PARAMS_AUTH_LEGACY_SALT "Kq7_PwdLock_Pepper_1984z"
#endif

ParamsAuth::ParamsAuth(QObject *parent)
    : PluginsBase(parent)
{
    qCDebug(ParamsAuthLog).noquote()
        << (enabled() ? QStringLiteral("ParamsAuth plugin is enabled") : QStringLiteral("ParamsAuth plugin is disabled"));
    bool enable = true;
    bool isSetup = false;
    {
        const ZvtSettingsScope settings{QLatin1String(settingsGroup)};
        // On the first run this stores an empty password and an enabled lock; keys already present
        // stay as they are. The set-up flag is not created here, and a missing one reads as false.
        if (!settings->contains(QLatin1String(passwordKey))) {
            settings->setValue(QLatin1String(passwordKey), QString());
        }
        if (!settings->contains(QLatin1String(enableKey))) {
            settings->setValue(QLatin1String(enableKey), true);
        }
        enable = settings->value(QLatin1String(enableKey), true).toBool();
        isSetup = settings->value(QLatin1String(isSetupKey), false).toBool();
    }
    // The values were copied out so that the settings scope above has ended by now: a setter that
    // sees a change opens its own through _writeValue().
    setIsSetupPwd(isSetup);
    setAuthEnabled(enable);
}

ParamsAuth::~ParamsAuth()
{
    qCDebug(ParamsAuthLog) << "ParamsAuth plugin cleaned up";
}

bool ParamsAuth::initialize()
{
    // A disabled plug-in still reports success, so being switched off does not count as a failed
    // start.
    if (!enabled()) {
        qCDebug(ParamsAuthLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    qCDebug(ParamsAuthLog) << "ParamsAuth plugin initialized successfully";
    return true;
}

void ParamsAuth::cleanup()
{
    qCDebug(ParamsAuthLog) << "ParamsAuth plugin cleaned up";
}

bool ParamsAuth::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                  const QString &typeName)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    const QString name = typeName.isEmpty() ? pluginName() : typeName;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, name)) {
        return false;
    }
    qCDebug(ParamsAuthLog) << "Registered ParamsAuth singleton in module:" << module << "with name:" << name;
    return true;
}

void ParamsAuth::_writeValue(const char *key, const QVariant &value)
{
    const ZvtSettingsScope settings{QLatin1String(settingsGroup)};
    settings->setValue(QLatin1String(key), value);
}

void ParamsAuth::setAuthEnabled(bool enabled)
{
    if (_authEnabled == enabled) {
        return;
    }
    _authEnabled = enabled;
    _writeValue(enableKey, enabled);
    emit authEnabledChanged();
}

// Nothing is written here, so the next run begins with the member's initial true again.
void ParamsAuth::setAuthEveryTime(bool everyTime)
{
    if (_authEveryTime == everyTime) {
        return;
    }
    _authEveryTime = everyTime;
    emit authEveryTimeChanged();
}

void ParamsAuth::setIsSetupPwd(bool isSetup)
{
    if (_isSetupPwd == isSetup) {
        return;
    }
    _isSetupPwd = isSetup;
    _writeValue(isSetupKey, isSetup);
    emit isSetupPwdChanged();
}

// Assigning this result back to the property would make the hash's own text the new password.
QString ParamsAuth::password() const
{
    const ZvtSettingsScope settings{QLatin1String(settingsGroup)};
    return settings->value(QLatin1String(passwordKey)).toString();
}

void ParamsAuth::setPassword(const QString &password)
{
    const ZvtSettingsScope settings{QLatin1String(settingsGroup)};
    if (password.isEmpty()) {
        settings->setValue(QLatin1String(passwordKey), QString());
        // The salt goes with the password it belonged to; hashPassword() ignores the salt for
        // empty text, so verify() needs none.
        settings->remove(QLatin1String(saltKey));
        return;
    }
    const QString salt = newSalt();
    // Hash and salt have to be replaced together, as verify() can only repeat the hash with the
    // very salt that made it.
    settings->setValue(QLatin1String(passwordKey), hashPassword(password, salt));
    settings->setValue(QLatin1String(saltKey), salt);
}

bool ParamsAuth::verify(const QString &pwd, bool authEnable, bool everyTime)
{
    QString stored;
    QString salt;
    {
        const ZvtSettingsScope settings{QLatin1String(settingsGroup)};
        stored = settings->value(QLatin1String(passwordKey)).toString();
        // A hash without a salt key is checked with the legacy salt. The first successful check
        // stores it anew with its own salt, so the fallback is not needed for it again.
        salt = settings->contains(QLatin1String(saltKey)) ? settings->value(QLatin1String(saltKey)).toString()
                                                           : legacySalt();
    }
    // While no password is stored, only empty text matches, because its hash is empty text too.
    if (hashPassword(pwd, salt) != stored) {
        return false;
    }
    setPassword(pwd);
    setAuthEnabled(authEnable);
    setAuthEveryTime(everyTime);
    return true;
}

QString ParamsAuth::hashPassword(const QString &password, const QString &salt)
{
    if (password.isEmpty()) {
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The order of password and salt is part of the stored format; swapping them would make
    // existing hashes fail.
    hash.addData(password.toUtf8());
    hash.addData(salt.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QString ParamsAuth::newSalt()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex());
}

QString ParamsAuth::legacySalt()
{
    return QStringLiteral(MRV_PARAMS_AUTH_LEGACY_SALT);
}
