/*
 * Holds the NTRIP password in memory and keeps the secret store in step with it. Construction
 * starts a read of the store whose callback either takes the stored value or, when there is none,
 * moves over a password left in the settings file. A password set through the setter takes
 * precedence over whatever that read returns later.
 */
#include "NTRIPSettings.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtSecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(NTRIPSettingsLog, "mrv.plugins.networkrtk.ntripsettings")

namespace {
const QString kLegacyPasswordKey = QStringLiteral("NTRIP/ntripPassword");
}

NTRIPSettings::NTRIPSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("NTRIP"), QStringLiteral("NTRIP"), parent)
{
    _registerQmlType<NTRIPSettings>("NTRIPSettings");
    // A source-table fetch never starts by itself from a stored value.
    ntripServerConnectEnabled()->setRawValue(false);
    _loadPassword();
}

void NTRIPSettings::setNtripPassword(const QString &password)
{
    // Set before the equality test, so that even an unchanged value keeps a pending read from
    // replacing the user's choice.
    _passwordSetByUser = true;
    if (password == _password) {
        return;
    }
    _password = password;
    auto done = [](bool ok, const QString &errorString) {
        if (!ok) {
            qCWarning(NTRIPSettingsLog) << "The NTRIP password could not be stored:" << errorString;
        }
    };
    // An empty password deletes the store's entry instead of writing an empty one. A failure of
    // either call is only logged; the new value stays in use in memory.
    if (password.isEmpty()) {
        ZvtSecretStore::instance()->remove(passwordKey(), this, done);
    } else {
        ZvtSecretStore::instance()->write(passwordKey(), password, this, done);
    }
    emit ntripPasswordChanged();
}

bool NTRIPSettings::unscrambleLegacyPassword(const QString &stored, QString &password)
{
    // The strict option makes decoding fail on a stray character, which would otherwise be
    // skipped; on failure the output argument is left untouched.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return false;
    }
    QByteArray bytes = *decoded;
    // The key is the application name, so changing that name makes old entries decode to a wrong
    // password.
    const QByteArray keyBytes = QCoreApplication::applicationName().toUtf8();
    if (!keyBytes.isEmpty()) {
        // The key repeats over the data: with a 3-byte key, byte 4 is XORed with key byte 1 (4 %
        // 3).
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = char(bytes[i] ^ keyBytes[i % keyBytes.size()]);
        }
    }
    password = QString::fromUtf8(bytes);
    return true;
}

void NTRIPSettings::_loadPassword()
{
    ZvtSecretStore::instance()->read(passwordKey(), this, [this](ZvtSecretStore::ReadResult result,
                                                                  const QString &value) {
        // The signal is emitted on this path too, as on all others, so a listener waiting for the
        // read to finish isn't left hanging.
        if (_passwordSetByUser) {
            emit ntripPasswordLoaded();
            return;
        }
        if (result == ZvtSecretStore::ReadResult::Found && !value.isEmpty()) {
            if (value != _password) {
                _password = value;
                emit ntripPasswordChanged();
            }
        } else if (result == ZvtSecretStore::ReadResult::NotFound) {
            _migrateLegacyPassword();
        } else {
            qCWarning(NTRIPSettingsLog) << "The secret store could not be read for the NTRIP password";
        }
        emit ntripPasswordLoaded();
    });
}

void NTRIPSettings::_migrateLegacyPassword()
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    const QString stored = settings->value(kLegacyPasswordKey).toString();
    if (stored.isEmpty()) {
        settings->remove(kLegacyPasswordKey);
        return;
    }
    QString password;
    if (!unscrambleLegacyPassword(stored, password)) {
        // Kept where it is, so that nothing is lost.
        qCWarning(NTRIPSettingsLog) << "The NTRIP password of the settings file is not readable; it stays there";
        return;
    }
    // Usable at once, before the store has answered. The old entry is removed only after a
    // successful write, so a failed one leaves it in the settings file.
    _password = password;
    ZvtSecretStore::instance()->write(passwordKey(), password, this, [this](bool ok, const QString &errorString) {
        if (!ok) {
            qCWarning(NTRIPSettingsLog) << "The NTRIP password could not be moved to the secret store:" << errorString;
            return;
        }
        QScopedPointer<QSettings> settingsFile(ZvtAppServices::createSettings());
        settingsFile->remove(kLegacyPasswordKey);
    });
    emit ntripPasswordChanged();
}
