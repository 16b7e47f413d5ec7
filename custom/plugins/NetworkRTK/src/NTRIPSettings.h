#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The NTRIP client's settings: caster address and user, mount point, time limits, reference coordinate and
// capture. The password is kept in the secret store, never in the settings file; it arrives after construction.
class NTRIPSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *ntripServerAutoConnect READ ntripServerAutoConnect CONSTANT)
    Q_PROPERTY(Fact *ntripServerWithSecure READ ntripServerWithSecure CONSTANT)
    Q_PROPERTY(Fact *ntripServerConnectEnabled READ ntripServerConnectEnabled CONSTANT)
    Q_PROPERTY(Fact *ntripServerHostAddress READ ntripServerHostAddress CONSTANT)
    Q_PROPERTY(Fact *ntripServerPort READ ntripServerPort CONSTANT)
    Q_PROPERTY(Fact *ntripUsername READ ntripUsername CONSTANT)
    Q_PROPERTY(Fact *ntripMountpoint READ ntripMountpoint CONSTANT)
    Q_PROPERTY(Fact *ntripWhitelist READ ntripWhitelist CONSTANT)
    Q_PROPERTY(Fact *ntripUseDeviceGPS READ ntripUseDeviceGPS CONSTANT)
    Q_PROPERTY(Fact *ntripReadTimeout READ ntripReadTimeout CONSTANT)
    Q_PROPERTY(Fact *ntripConnectTimeout READ ntripConnectTimeout CONSTANT)
    Q_PROPERTY(Fact *ntripNMEAUpdateInterval READ ntripNMEAUpdateInterval CONSTANT)
    Q_PROPERTY(Fact *ntripSaveAsFile READ ntripSaveAsFile CONSTANT)
    Q_PROPERTY(Fact *ntripFixedMountPoint READ ntripFixedMountPoint CONSTANT)
    Q_PROPERTY(Fact *ntripIsCurrentSettings READ ntripIsCurrentSettings CONSTANT)
    Q_PROPERTY(QString ntripPassword READ ntripPassword WRITE setNtripPassword NOTIFY ntripPasswordChanged)

public:
    explicit NTRIPSettings(QObject *parent = nullptr);

    Fact *ntripServerAutoConnect() { return _settingsFact(QStringLiteral("ntripServerAutoConnect")); }
    Fact *ntripServerWithSecure() { return _settingsFact(QStringLiteral("ntripServerWithSecure")); }
    Fact *ntripServerConnectEnabled() { return _settingsFact(QStringLiteral("ntripServerConnectEnabled")); }
    Fact *ntripServerHostAddress() { return _settingsFact(QStringLiteral("ntripServerHostAddress")); }
    Fact *ntripServerPort() { return _settingsFact(QStringLiteral("ntripServerPort")); }
    Fact *ntripUsername() { return _settingsFact(QStringLiteral("ntripUsername")); }
    Fact *ntripMountpoint() { return _settingsFact(QStringLiteral("ntripMountpoint")); }
    Fact *ntripWhitelist() { return _settingsFact(QStringLiteral("ntripWhitelist")); }
    Fact *ntripUseDeviceGPS() { return _settingsFact(QStringLiteral("ntripUseDeviceGPS")); }
    Fact *ntripReadTimeout() { return _settingsFact(QStringLiteral("ntripReadTimeout")); }
    Fact *ntripConnectTimeout() { return _settingsFact(QStringLiteral("ntripConnectTimeout")); }
    Fact *ntripNMEAUpdateInterval() { return _settingsFact(QStringLiteral("ntripNMEAUpdateInterval")); }
    Fact *ntripSaveAsFile() { return _settingsFact(QStringLiteral("ntripSaveAsFile")); }
    Fact *ntripFixedMountPoint() { return _settingsFact(QStringLiteral("ntripFixedMountPoint")); }
    Fact *ntripIsCurrentSettings() { return _settingsFact(QStringLiteral("ntripIsCurrentSettings")); }

    QString ntripPassword() const { return _password; }
    void setNtripPassword(const QString &password);

    /// The secret store's key of the password.
    static QString passwordKey() { return QStringLiteral("NTRIP/ntripPassword"); }
    /// Reads a password of the old scrambled settings-file form; false when it is not Base64.
    static bool unscrambleLegacyPassword(const QString &stored, QString &password);

signals:
    void ntripPasswordChanged();
    /// The password has been read from the secret store (or found missing).
    void ntripPasswordLoaded();

private:
    void _loadPassword();
    void _migrateLegacyPassword();

    QString _password;
    bool _passwordSetByUser = false;
};
