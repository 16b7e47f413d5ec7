#pragma once

#include "PluginsBase.h"

#include <QtCore/QString>

// The password lock of the parameter page: a salted SHA-256 hash of the user's password in the settings file,
// whether the lock is on, and whether it asks on every opening of the page during this run.
class ParamsAuth : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(bool authEnabled READ authEnabled WRITE setAuthEnabled NOTIFY authEnabledChanged)
    Q_PROPERTY(bool authEveryTime READ authEveryTime WRITE setAuthEveryTime NOTIFY authEveryTimeChanged)
    Q_PROPERTY(bool isSetupPwd READ isSetupPwd WRITE setIsSetupPwd NOTIFY isSetupPwdChanged)
    /// Reads the stored hash; a write takes the plain password and stores its hash.
    Q_PROPERTY(QString password READ password WRITE setPassword)

public:
    explicit ParamsAuth(QObject *parent = nullptr);
    ~ParamsAuth() override;

    QString pluginName() const override { return QStringLiteral("ParamsAuth"); }
    QString displayName() const override { return QStringLiteral("Params Auth"); }
    QString description() const override { return QStringLiteral("提供参数编辑器密码验证功能"); }
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    bool authEnabled() const { return _authEnabled; }
    void setAuthEnabled(bool enabled);
    bool authEveryTime() const { return _authEveryTime; }
    void setAuthEveryTime(bool everyTime);
    bool isSetupPwd() const { return _isSetupPwd; }
    void setIsSetupPwd(bool isSetup);
    QString password() const;
    /// Stores the hash of the plain password with a fresh salt; an empty password stores empty text, no salt.
    void setPassword(const QString &password);

    /// True when pwd matches the stored hash: then the hash is stored again with a fresh salt, and the lock's
    /// switches take authEnable (stored) and everyTime. False changes nothing.
    Q_INVOKABLE bool verify(const QString &pwd, bool authEnable, bool everyTime);

    /// SHA-256 over the UTF-8 bytes of the password followed by the salt, as lowercase hexadecimal; empty text
    /// for an empty password.
    static QString hashPassword(const QString &password, const QString &salt);
    /// 16 bytes of the system's secure random source as 32 lowercase hexadecimal characters.
    static QString newSalt();
    /// The salt of hashes stored before salts were stored with them (a setting of the build).
    static QString legacySalt();

    static constexpr const char *settingsGroup = "Mrv_PARAMS_AUTH";
    static constexpr const char *passwordKey = "PARAMS_PWD";
    static constexpr const char *saltKey = "PARAMS_PWD_SALT";
    static constexpr const char *enableKey = "ENABLE";
    static constexpr const char *isSetupKey = "IsSetupPwd";

signals:
    void authEnabledChanged();
    void authEveryTimeChanged();
    void isSetupPwdChanged();

private:
    /// Stores value under key in this plug-in's settings group.
    static void _writeValue(const char *key, const QVariant &value);

    bool _authEnabled = true;
    bool _authEveryTime = true;
    bool _isSetupPwd = false;
};
