/*
 * Holds the no-fly-zone and height-limit options and keeps them in the application's settings
 * store. The constructor loads the members, writes the full set back and only then connects the
 * change signals. After that a setter changes its member through assignSetting, the signal fires,
 * and the connection from _connectSaving stores that one key. Turning control of no-fly zones on
 * or off also sets three dependent options, which are saved along the same path.
 */
#include "NoFlyZoneSettings.h"

#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"

#include <QtCore/QSettings>
#include <QtQml/QJSEngine>

#include <memory>

// Each name is both the key in the store and, for the bool options, the property name that _value
// reads, so the spelling must stay as it is. A new option also needs a line in _load and one in
// _connectSaving, and a float one an entry in isFloatKey and _value.
const QStringList NoFlyZoneSettings::storedKeys = {
    QStringLiteral("enabledForNoFly"),
    QStringLiteral("enabledControlForNoFly"),
    QStringLiteral("enabledWarningForNoFly"),
    QStringLiteral("enabledArmdForNoFly"),
    QStringLiteral("enabledMissionAcrosForNoFly"),
    QStringLiteral("enabledForLimitHieght"),
    QStringLiteral("enabledControlForLimitHieght"),
    QStringLiteral("enabledWarningForLimitHieght"),
    QStringLiteral("enabledMissionAcrosForLimitHieght"),
    QStringLiteral("globalMaxHeight"),
    QStringLiteral("enabledOverGlobalMaxHeightWarningInFly"),
    QStringLiteral("enabledOverGlobalMaxHeightWarningInMission"),
    QStringLiteral("opacity"),
    QStringLiteral("enableLicenseZone"),
};

namespace {

// Stores value and emits the change signal only when it differs (floats compared exactly).
template<typename T, typename Signal>
void assignSetting(NoFlyZoneSettings *settings, T &member, T value, Signal signal)
{
    // The comparison stops repeated signals and needless writes when a setter gets the value it
    // already has. A NaN differs from itself, so it would be signalled on every call.
    if (member != value) {
        member = value;
        emit(settings->*signal)();
    }
}

// These keys are stored as text with up to six significant digits. The float 0.15 is written as
// "0.15", not as the 0.150000006 that widening it to double would show.
bool isFloatKey(const QString &key)
{
    return key == QLatin1String("globalMaxHeight") || key == QLatin1String("opacity");
}

} // namespace

NoFlyZoneSettings::NoFlyZoneSettings(QObject *parent)
    : QObject(parent)
{
    // Keeps the QML engine from garbage-collecting this object when it is handed to QML.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    _load();
    // Writes defaults for keys the store did not have yet. It runs before the signals are
    // connected, and _load emits none, so start-up causes no saving key by key.
    saveSettings();
    _connectSaving();
}

// Assigns the members directly instead of calling the setters. The rule that ties warning, arming
// and crossing to control is therefore not applied here, and a stored combination comes back just
// as it was saved.
void NoFlyZoneSettings::_load()
{
    ZvtSettingsScope settings{QLatin1String(settingsGroup)};
    const auto readBool = [&settings](const char *key, bool defaultValue) {
        return settings->value(QLatin1String(key), defaultValue).toBool();
    };
    // The one switch that starts on. As control starts off, the zones are enabled by default but
    // arming is not blocked.
    _enabledForNoFly = readBool("enabledForNoFly", true);
    _enabledControlForNoFly = readBool("enabledControlForNoFly", false);
    _enabledWarningForNoFly = readBool("enabledWarningForNoFly", false);
    _enabledArmdForNoFly = readBool("enabledArmdForNoFly", false);
    _enabledMissionAcrosForNoFly = readBool("enabledMissionAcrosForNoFly", false);
    _enabledForLimitHieght = readBool("enabledForLimitHieght", false);
    _enabledControlForLimitHieght = readBool("enabledControlForLimitHieght", false);
    _enabledWarningForLimitHieght = readBool("enabledWarningForLimitHieght", false);
    _enabledMissionAcrosForLimitHieght = readBool("enabledMissionAcrosForLimitHieght", false);
    _globalMaxHeight = settings->value(QStringLiteral("globalMaxHeight"), 120).toFloat();
    _enabledOverGlobalMaxHeightWarningInFly = readBool("enabledOverGlobalMaxHeightWarningInFly", false);
    _enabledOverGlobalMaxHeightWarningInMission = readBool("enabledOverGlobalMaxHeightWarningInMission", false);
    _opacity = settings->value(QStringLiteral("opacity"), 0.15).toFloat();
    _enableLicenseZone = readBool("enableLicenseZone", false);
    settings->endGroup();
}

QVariant NoFlyZoneSettings::_value(const QString &key) const
{
    if (key == QLatin1String("globalMaxHeight")) {
        return QVariant::fromValue(_globalMaxHeight);
    }
    if (key == QLatin1String("opacity")) {
        return QVariant::fromValue(_opacity);
    }
    // property() returns an invalid QVariant for a name that is not a property, so the key has to
    // match exactly.
    return property(key.toLatin1().constData());
}

void NoFlyZoneSettings::saveSettings()
{
    ZvtSettingsScope settings{QLatin1String(settingsGroup)};
    for (const QString &key : storedKeys) {
        const QVariant value = _value(key);
        // Must format floats the same way as onSettingsChanged, or a key's text would depend on
        // which of the two wrote it last.
        settings->setValue(key, isFloatKey(key) ? QVariant(QString::number(value.toFloat(), 'g', 6)) : value);
    }
}

void NoFlyZoneSettings::onSettingsChanged(const QString &key, const QVariant &value)
{
    // A settings object of its own for each change: its destructor, at the end of this method,
    // writes out what is still unsaved.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(settingsGroup));
    settings->setValue(key, isFloatKey(key) ? QVariant(QString::number(value.toFloat(), 'g', 6)) : value);
    settings->endGroup();
}

void NoFlyZoneSettings::_connectSaving()
{
    // Every stored property saves its key when it changes.
    const auto saveOnChange = [this](auto signal, const char *key) {
        (void)connect(this, signal, this, [this, key]() { onSettingsChanged(QLatin1String(key), _value(QLatin1String(key))); });
    };
    // The lambda keeps only the key pointer, so the key must be a string literal or live as long
    // as this object. The value is looked up by key, not taken from the signal, so a signal paired
    // with the wrong key would save the wrong option.
    saveOnChange(&NoFlyZoneSettings::enabledForNoFlyChanged, "enabledForNoFly");
    saveOnChange(&NoFlyZoneSettings::enabledControlForNoFlyChanged, "enabledControlForNoFly");
    saveOnChange(&NoFlyZoneSettings::enabledWarningForNoFlyChanged, "enabledWarningForNoFly");
    saveOnChange(&NoFlyZoneSettings::enabledArmdForNoFlyChanged, "enabledArmdForNoFly");
    saveOnChange(&NoFlyZoneSettings::enabledMissionAcrosForNoFlyChanged, "enabledMissionAcrosForNoFly");
    saveOnChange(&NoFlyZoneSettings::enabledForLimitHieghtChanged, "enabledForLimitHieght");
    saveOnChange(&NoFlyZoneSettings::enabledControlForLimitHieghtChanged, "enabledControlForLimitHieght");
    saveOnChange(&NoFlyZoneSettings::enabledWarningForLimitHieghtChanged, "enabledWarningForLimitHieght");
    saveOnChange(&NoFlyZoneSettings::enabledMissionAcrosForLimitHieghtChanged, "enabledMissionAcrosForLimitHieght");
    saveOnChange(&NoFlyZoneSettings::globalMaxHeightChanged, "globalMaxHeight");
    saveOnChange(&NoFlyZoneSettings::enabledOverGlobalMaxHeightWarningInFlyChanged, "enabledOverGlobalMaxHeightWarningInFly");
    saveOnChange(&NoFlyZoneSettings::enabledOverGlobalMaxHeightWarningInMissionChanged,
                 "enabledOverGlobalMaxHeightWarningInMission");
    saveOnChange(&NoFlyZoneSettings::opacityChanged, "opacity");
    saveOnChange(&NoFlyZoneSettings::enableLicenseZoneChanged, "enableLicenseZone");

    // Enforcing no-fly zones warns, forbids arming and forbids crossing; showing them only allows both again.
    (void)connect(this, &NoFlyZoneSettings::enabledControlForNoFlyChanged, this, [this]() {
        // Qt runs slots in the order they were connected, so control itself is saved before these
        // three. Control going from false to true gives warning true, arming false and crossing
        // false; going back gives the opposite. Each option can still be changed on its own
        // afterwards, until control changes again.
        setEnabledWarningForNoFly(_enabledControlForNoFly);
        setEnabledArmdForNoFly(!_enabledControlForNoFly);
        setEnabledMissionAcrosForNoFly(!_enabledControlForNoFly);
    });
}

// Like the setters below, does nothing when the value is unchanged; otherwise the signal also
// saves the key.
void NoFlyZoneSettings::setEnabledForNoFly(bool value) { assignSetting(this, _enabledForNoFly, value, &NoFlyZoneSettings::enabledForNoFlyChanged); }
// A change here also overwrites the warning, arming and crossing options through the connection
// made in _connectSaving.
void NoFlyZoneSettings::setEnabledControlForNoFly(bool value) { assignSetting(this, _enabledControlForNoFly, value, &NoFlyZoneSettings::enabledControlForNoFlyChanged); }
void NoFlyZoneSettings::setEnabledWarningForNoFly(bool value) { assignSetting(this, _enabledWarningForNoFly, value, &NoFlyZoneSettings::enabledWarningForNoFlyChanged); }
// True permits arming: NoFlyZoneRemoteParamManager then does not count the settings as forbidding
// it, even with control on.
void NoFlyZoneSettings::setEnabledArmdForNoFly(bool value) { assignSetting(this, _enabledArmdForNoFly, value, &NoFlyZoneSettings::enabledArmdForNoFlyChanged); }
void NoFlyZoneSettings::setEnabledMissionAcrosForNoFly(bool value) { assignSetting(this, _enabledMissionAcrosForNoFly, value, &NoFlyZoneSettings::enabledMissionAcrosForNoFlyChanged); }
void NoFlyZoneSettings::setEnabledForLimitHieght(bool value) { assignSetting(this, _enabledForLimitHieght, value, &NoFlyZoneSettings::enabledForLimitHieghtChanged); }
void NoFlyZoneSettings::setEnabledControlForLimitHieght(bool value) { assignSetting(this, _enabledControlForLimitHieght, value, &NoFlyZoneSettings::enabledControlForLimitHieghtChanged); }
void NoFlyZoneSettings::setEnabledWarningForLimitHieght(bool value) { assignSetting(this, _enabledWarningForLimitHieght, value, &NoFlyZoneSettings::enabledWarningForLimitHieghtChanged); }
void NoFlyZoneSettings::setEnabledMissionAcrosForLimitHieght(bool value) { assignSetting(this, _enabledMissionAcrosForLimitHieght, value, &NoFlyZoneSettings::enabledMissionAcrosForLimitHieghtChanged); }
// The exact comparison is finer than the stored text: going from 120 to 120.0001 emits the signal,
// yet "120" is what gets stored.
void NoFlyZoneSettings::setGlobalMaxHeight(float value) { assignSetting(this, _globalMaxHeight, value, &NoFlyZoneSettings::globalMaxHeightChanged); }
void NoFlyZoneSettings::setEnabledOverGlobalMaxHeightWarningInFly(bool value) { assignSetting(this, _enabledOverGlobalMaxHeightWarningInFly, value, &NoFlyZoneSettings::enabledOverGlobalMaxHeightWarningInFlyChanged); }
void NoFlyZoneSettings::setEnabledOverGlobalMaxHeightWarningInMission(bool value) { assignSetting(this, _enabledOverGlobalMaxHeightWarningInMission, value, &NoFlyZoneSettings::enabledOverGlobalMaxHeightWarningInMissionChanged); }
void NoFlyZoneSettings::setOpacity(float value) { assignSetting(this, _opacity, value, &NoFlyZoneSettings::opacityChanged); }
void NoFlyZoneSettings::setEnableLicenseZone(bool value) { assignSetting(this, _enableLicenseZone, value, &NoFlyZoneSettings::enableLicenseZoneChanged); }
// Not among storedKeys and without a saving connection, so this value lasts only as long as the
// object.
void NoFlyZoneSettings::setVisibleLicenseZoneSettings(bool value) { assignSetting(this, _visibleLicenseZoneSettings, value, &NoFlyZoneSettings::visibleLicenseZoneSettingsChanged); }
