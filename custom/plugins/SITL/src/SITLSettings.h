/*
 * Gives QML and C++ one accessor per stored choice, each handing out a Fact that the settings
 * group base class supplies by name. The properties are CONSTANT and have no notify signal, so an
 * accessor must return the same pointer for the object's whole life; a changed value has to show
 * through the Fact itself.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

// The simulator creation page's choices, and where simulator sets come from: the servers and the digest of
// the manifest the user trusts.
class SITLSettings : public SettingsGroup
{
    Q_OBJECT
    Q_PROPERTY(Fact *type READ type CONSTANT)
    Q_PROPERTY(Fact *structure READ structure CONSTANT)
    Q_PROPERTY(Fact *count READ count CONSTANT)
    Q_PROPERTY(Fact *id READ id CONSTANT)
    Q_PROPERTY(Fact *lng READ lng CONSTANT)
    Q_PROPERTY(Fact *lat READ lat CONSTANT)
    Q_PROPERTY(Fact *autoFindId READ autoFindId CONSTANT)
    Q_PROPERTY(Fact *buildsServer READ buildsServer CONSTANT)
    Q_PROPERTY(Fact *paramsServer READ paramsServer CONSTANT)
    Q_PROPERTY(Fact *manifestDigest READ manifestDigest CONSTANT)

public:
    explicit SITLSettings(QObject *parent = nullptr);

    // The text passed here is the lookup key, so it must keep matching the name the settings group
    // knows.
    Fact *type() { return _settingsFact(QStringLiteral("type")); }
    Fact *structure() { return _settingsFact(QStringLiteral("structure")); }
    Fact *count() { return _settingsFact(QStringLiteral("count")); }
    Fact *id() { return _settingsFact(QStringLiteral("id")); }
    Fact *lng() { return _settingsFact(QStringLiteral("lng")); }
    Fact *lat() { return _settingsFact(QStringLiteral("lat")); }
    Fact *autoFindId() { return _settingsFact(QStringLiteral("autoFindId")); }
    Fact *buildsServer() { return _settingsFact(QStringLiteral("buildsServer")); }
    Fact *paramsServer() { return _settingsFact(QStringLiteral("paramsServer")); }
    Fact *manifestDigest() { return _settingsFact(QStringLiteral("manifestDigest")); }
};
