/*
 * Keeps a set of switches and two floats as Qt properties, so that QML can bind to them and C++
 * can use the same getters and setters. Each getter but one returns a plain member, so reading
 * never touches the settings file. Each writable property has its own change signal, which is what
 * keeps a binding up to date. The signals carry no value, so a listener asks the getter for the
 * new one. The defaults stand in the member initialisers and hold until a stored value or a setter
 * replaces them.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

// The user's no-fly-zone switches, the global height limit, the zones' opacity and the authorised-area switch,
// kept in the settings file's group "NoFlyZone" (one key per property, written on every change).
class NoFlyZoneSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabledForNoFly READ enabledForNoFly WRITE setEnabledForNoFly NOTIFY enabledForNoFlyChanged)
    Q_PROPERTY(bool enabledControlForNoFly READ enabledControlForNoFly WRITE setEnabledControlForNoFly NOTIFY enabledControlForNoFlyChanged)
    Q_PROPERTY(bool enabledWarningForNoFly READ enabledWarningForNoFly WRITE setEnabledWarningForNoFly NOTIFY enabledWarningForNoFlyChanged)
    Q_PROPERTY(bool enabledArmdForNoFly READ enabledArmdForNoFly WRITE setEnabledArmdForNoFly NOTIFY enabledArmdForNoFlyChanged)
    Q_PROPERTY(bool enabledMissionAcrosForNoFly READ enabledMissionAcrosForNoFly WRITE setEnabledMissionAcrosForNoFly NOTIFY enabledMissionAcrosForNoFlyChanged)
    Q_PROPERTY(bool supportLimitHieght READ supportLimitHieght CONSTANT)
    Q_PROPERTY(bool enabledForLimitHieght READ enabledForLimitHieght WRITE setEnabledForLimitHieght NOTIFY enabledForLimitHieghtChanged)
    Q_PROPERTY(bool enabledControlForLimitHieght READ enabledControlForLimitHieght WRITE setEnabledControlForLimitHieght NOTIFY enabledControlForLimitHieghtChanged)
    Q_PROPERTY(bool enabledWarningForLimitHieght READ enabledWarningForLimitHieght WRITE setEnabledWarningForLimitHieght NOTIFY enabledWarningForLimitHieghtChanged)
    Q_PROPERTY(bool enabledMissionAcrosForLimitHieght READ enabledMissionAcrosForLimitHieght WRITE setEnabledMissionAcrosForLimitHieght NOTIFY enabledMissionAcrosForLimitHieghtChanged)
    Q_PROPERTY(float globalMaxHeight READ globalMaxHeight WRITE setGlobalMaxHeight NOTIFY globalMaxHeightChanged)
    Q_PROPERTY(bool enabledOverGlobalMaxHeightWarningInFly READ enabledOverGlobalMaxHeightWarningInFly WRITE setEnabledOverGlobalMaxHeightWarningInFly NOTIFY enabledOverGlobalMaxHeightWarningInFlyChanged)
    Q_PROPERTY(bool enabledOverGlobalMaxHeightWarningInMission READ enabledOverGlobalMaxHeightWarningInMission WRITE setEnabledOverGlobalMaxHeightWarningInMission NOTIFY enabledOverGlobalMaxHeightWarningInMissionChanged)
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(bool enableLicenseZone READ enableLicenseZone WRITE setEnableLicenseZone NOTIFY enableLicenseZoneChanged)
    Q_PROPERTY(bool visibleLicenseZoneSettings READ visibleLicenseZoneSettings WRITE setVisibleLicenseZoneSettings NOTIFY visibleLicenseZoneSettingsChanged)

public:
    // Part of the stored format: under another group name, the values that users have saved before
    // would no longer be found.
    static constexpr const char *settingsGroup = "NoFlyZone";
    // Initialises _globalMaxHeight, so the limit reads 120 until something else is set.
    static constexpr float defaultGlobalMaxHeight = 120.0f;
    static constexpr float defaultOpacity = 0.15f;
    /// The stored keys, in the order they are read and written.
    static const QStringList storedKeys;

    // A parent given here deletes this object along with itself; without one, the creator has to
    // delete it.
    explicit NoFlyZoneSettings(QObject *parent = nullptr);

    bool enabledForNoFly() const { return _enabledForNoFly; }
    // Returns its own switch alone and does not look at enabledForNoFly: with that one off and
    // this one on, it still answers true. Code that needs both conditions has to read both; the
    // same holds for the three getters that follow.
    bool enabledControlForNoFly() const { return _enabledControlForNoFly; }
    bool enabledWarningForNoFly() const { return _enabledWarningForNoFly; }
    bool enabledArmdForNoFly() const { return _enabledArmdForNoFly; }
    bool enabledMissionAcrosForNoFly() const { return _enabledMissionAcrosForNoFly; }
    // A fixed answer, which is why the property is declared CONSTANT and has no change signal. If
    // it ever came to depend on state, it would need a NOTIFY signal, or QML bindings would keep
    // the first value they read.
    bool supportLimitHieght() const { return false; }
    // The four height-limit switches return what they hold, whatever supportLimitHieght() answers.
    bool enabledForLimitHieght() const { return _enabledForLimitHieght; }
    bool enabledControlForLimitHieght() const { return _enabledControlForLimitHieght; }
    bool enabledWarningForLimitHieght() const { return _enabledWarningForLimitHieght; }
    bool enabledMissionAcrosForLimitHieght() const { return _enabledMissionAcrosForLimitHieght; }
    float globalMaxHeight() const { return _globalMaxHeight; }
    bool enabledOverGlobalMaxHeightWarningInFly() const { return _enabledOverGlobalMaxHeightWarningInFly; }
    bool enabledOverGlobalMaxHeightWarningInMission() const { return _enabledOverGlobalMaxHeightWarningInMission; }
    // A float reaches QML as a double, so the default 0.15f arrives there as about 0.150000006;
    // compare it with a tolerance, not for equality. The stored text has six significant digits,
    // so 0.15 is written as "0.15", while 0.1234567 would come back as 0.123457.
    float opacity() const { return _opacity; }
    bool enableLicenseZone() const { return _enableLicenseZone; }
    bool visibleLicenseZoneSettings() const { return _visibleLicenseZoneSettings; }

    // The setters are the WRITE accessors of the properties, so an assignment in QML and a call
    // from C++ take the same path.
    void setEnabledForNoFly(bool value);
    void setEnabledControlForNoFly(bool value);
    void setEnabledWarningForNoFly(bool value);
    void setEnabledArmdForNoFly(bool value);
    void setEnabledMissionAcrosForNoFly(bool value);
    void setEnabledForLimitHieght(bool value);
    void setEnabledControlForLimitHieght(bool value);
    void setEnabledWarningForLimitHieght(bool value);
    void setEnabledMissionAcrosForLimitHieght(bool value);
    void setGlobalMaxHeight(float value);
    void setEnabledOverGlobalMaxHeightWarningInFly(bool value);
    void setEnabledOverGlobalMaxHeightWarningInMission(bool value);
    void setOpacity(float value);
    void setEnableLicenseZone(bool value);
    void setVisibleLicenseZoneSettings(bool value);

    /// Writes all fourteen stored keys.
    Q_INVOKABLE void saveSettings();
    /// Writes one key: the two floats as their text ('g', 6 digits), the rest as they are.
    Q_INVOKABLE void onSettingsChanged(const QString &key, const QVariant &value);

signals:
    // The names have to match the NOTIFY entries above, or the meta-object compiler rejects the
    // class. As no value is passed, the member must hold its new value before the signal goes out,
    // or a listener calling the getter would read the old one.
    void enabledForNoFlyChanged();
    void enabledControlForNoFlyChanged();
    void enabledWarningForNoFlyChanged();
    void enabledArmdForNoFlyChanged();
    void enabledMissionAcrosForNoFlyChanged();
    void enabledForLimitHieghtChanged();
    void enabledControlForLimitHieghtChanged();
    void enabledWarningForLimitHieghtChanged();
    void enabledMissionAcrosForLimitHieghtChanged();
    void globalMaxHeightChanged();
    void enabledOverGlobalMaxHeightWarningInFlyChanged();
    void enabledOverGlobalMaxHeightWarningInMissionChanged();
    void opacityChanged();
    void enableLicenseZoneChanged();
    void visibleLicenseZoneSettingsChanged();

private:
    void _load();
    void _connectSaving();
    QVariant _value(const QString &key) const;

    // The one switch that starts on; the other switches start off, so a fresh object has the
    // no-fly zones enabled without control, warning, arming or mission switches.
    bool _enabledForNoFly = true;
    bool _enabledControlForNoFly = false;
    bool _enabledWarningForNoFly = false;
    bool _enabledArmdForNoFly = false;
    bool _enabledMissionAcrosForNoFly = false;
    bool _enabledForLimitHieght = false;
    bool _enabledControlForLimitHieght = false;
    bool _enabledWarningForLimitHieght = false;
    bool _enabledMissionAcrosForLimitHieght = false;
    float _globalMaxHeight = defaultGlobalMaxHeight;
    bool _enabledOverGlobalMaxHeightWarningInFly = false;
    bool _enabledOverGlobalMaxHeightWarningInMission = false;
    float _opacity = defaultOpacity;
    bool _enableLicenseZone = false;
    bool _visibleLicenseZoneSettings = false;
};
