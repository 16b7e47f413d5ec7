/*
 * Gives C++ code and QML one object through which to reach the application-wide settings, each as
 * a Fact fetched by name with _settingsFact(). Those properties are CONSTANT because the pointer
 * stays the same while the value inside the Fact changes, so an observer watches the Fact and not
 * this object. The directories work differently: their getters return plain strings derived from
 * the save directory, and one shared signal announces that they may have changed. A language
 * change has its own slot and signals. The static members need no instance, so they can be used
 * before the settings groups are built.
 */
#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QVariant>

// The settings of the application as a whole (stored at the top level of the settings file), with the save
// directory and its sub-directories, the file extensions, the language menu and the map service tokens
// (kept in the secret store).
class AppSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *offlineEditingFirmwareClass READ offlineEditingFirmwareClass CONSTANT)
    Q_PROPERTY(Fact *offlineEditingVehicleClass READ offlineEditingVehicleClass CONSTANT)
    Q_PROPERTY(Fact *offlineEditingCruiseSpeed READ offlineEditingCruiseSpeed CONSTANT)
    Q_PROPERTY(Fact *offlineEditingHoverSpeed READ offlineEditingHoverSpeed CONSTANT)
    Q_PROPERTY(Fact *offlineEditingAscentSpeed READ offlineEditingAscentSpeed CONSTANT)
    Q_PROPERTY(Fact *offlineEditingDescentSpeed READ offlineEditingDescentSpeed CONSTANT)
    Q_PROPERTY(Fact *batteryPercentRemainingAnnounce READ batteryPercentRemainingAnnounce CONSTANT)
    Q_PROPERTY(Fact *defaultMissionItemAltitude READ defaultMissionItemAltitude CONSTANT)
    Q_PROPERTY(Fact *audioMuted READ audioMuted CONSTANT)
    Q_PROPERTY(Fact *virtualJoystick READ virtualJoystick CONSTANT)
    Q_PROPERTY(Fact *virtualJoystickAutoCenterThrottle READ virtualJoystickAutoCenterThrottle CONSTANT)
    Q_PROPERTY(Fact *virtualJoystickLeftHandedMode READ virtualJoystickLeftHandedMode CONSTANT)
    Q_PROPERTY(Fact *gstDebugLevel READ gstDebugLevel CONSTANT)
    Q_PROPERTY(Fact *useChecklist READ useChecklist CONSTANT)
    Q_PROPERTY(Fact *enforceChecklist READ enforceChecklist CONSTANT)
    Q_PROPERTY(Fact *enableMultiVehiclePanel READ enableMultiVehiclePanel CONSTANT)
    Q_PROPERTY(Fact *appFontPointSize READ appFontPointSize CONSTANT)
    Q_PROPERTY(Fact *indoorPalette READ indoorPalette CONSTANT)
    Q_PROPERTY(Fact *savePath READ savePath CONSTANT)
    Q_PROPERTY(Fact *androidSaveToSDCard READ androidSaveToSDCard CONSTANT)
    Q_PROPERTY(Fact *tiandituToken READ tiandituToken CONSTANT)
    Q_PROPERTY(Fact *mapboxToken READ mapboxToken CONSTANT)
    Q_PROPERTY(Fact *mapboxAccount READ mapboxAccount CONSTANT)
    Q_PROPERTY(Fact *mapboxStyle READ mapboxStyle CONSTANT)
    Q_PROPERTY(Fact *esriToken READ esriToken CONSTANT)
    Q_PROPERTY(Fact *customURL READ customURL CONSTANT)
    Q_PROPERTY(Fact *vworldToken READ vworldToken CONSTANT)
    Q_PROPERTY(Fact *linzToken READ linzToken CONSTANT)
    Q_PROPERTY(Fact *followTarget READ followTarget CONSTANT)
    Q_PROPERTY(Fact *qLocaleLanguage READ qLocaleLanguage CONSTANT)
    Q_PROPERTY(Fact *disableAllPersistence READ disableAllPersistence CONSTANT)
    Q_PROPERTY(Fact *firstRunPromptIdsShown READ firstRunPromptIdsShown CONSTANT)
    Q_PROPERTY(Fact *log2File READ log2File CONSTANT)
    Q_PROPERTY(Fact *log2FileLevel READ log2FileLevel CONSTANT)
    Q_PROPERTY(Fact *shortcutToolBarVehicleLongpressUAVSettings READ shortcutToolBarVehicleLongpressUAVSettings CONSTANT)
    Q_PROPERTY(Fact *shortcutFlyViewWaypointsDoubleTapPlanView READ shortcutFlyViewWaypointsDoubleTapPlanView CONSTANT)
    Q_PROPERTY(Fact *shortcutFlyViewMapTripleTapAnalyze READ shortcutFlyViewMapTripleTapAnalyze CONSTANT)
    Q_PROPERTY(Fact *shortcutFlyViewMapDoubleTapParameters READ shortcutFlyViewMapDoubleTapParameters CONSTANT)

    Q_PROPERTY(QString missionSavePath READ missionSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString parameterSavePath READ parameterSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString telemetrySavePath READ telemetrySavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString logSavePath READ logSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString videoSavePath READ videoSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString photoSavePath READ photoSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString crashSavePath READ crashSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString mavlinkActionsSavePath READ mavlinkActionsSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString consoleSavePath READ consoleSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(QString scriptsSavePath READ scriptsSavePath NOTIFY savePathsChanged)
    Q_PROPERTY(bool isChinese READ isChinese NOTIFY isChineseChanged)

    Q_PROPERTY(QString planFileExtension MEMBER _planFileExtension CONSTANT)
    Q_PROPERTY(QString missionFileExtension MEMBER _missionFileExtension CONSTANT)
    Q_PROPERTY(QString waypointsFileExtension MEMBER _waypointsFileExtension CONSTANT)
    Q_PROPERTY(QString parameterFileExtension MEMBER _parameterFileExtension CONSTANT)
    Q_PROPERTY(QString telemetryFileExtension MEMBER _telemetryFileExtension CONSTANT)
    Q_PROPERTY(QString kmlFileExtension MEMBER _kmlFileExtension CONSTANT)
    Q_PROPERTY(QString shpFileExtension MEMBER _shpFileExtension CONSTANT)
    Q_PROPERTY(QString logFileExtension MEMBER _logFileExtension CONSTANT)
    Q_PROPERTY(QString tilesetFileExtension MEMBER _tilesetFileExtension CONSTANT)

public:
    // explicit keeps a bare QObject pointer from being converted to a settings object by accident;
    // the parent may be left out.
    explicit AppSettings(QObject *parent = nullptr);

    // The string must repeat the setting's name exactly: the compiler does not check it, so a
    // misspelt name still builds and shows up only at run time. A new setting needs both this
    // getter and its Q_PROPERTY line, or QML cannot see it. _settingsFact() yields a SettingsFact
    // pointer, returned here as its base Fact; that conversion needs the full class, which is why
    // SettingsFact.h is included and a forward declaration would not do.
    Fact *offlineEditingFirmwareClass() { return _settingsFact(QStringLiteral("offlineEditingFirmwareClass")); }
    Fact *offlineEditingVehicleClass() { return _settingsFact(QStringLiteral("offlineEditingVehicleClass")); }
    Fact *offlineEditingCruiseSpeed() { return _settingsFact(QStringLiteral("offlineEditingCruiseSpeed")); }
    Fact *offlineEditingHoverSpeed() { return _settingsFact(QStringLiteral("offlineEditingHoverSpeed")); }
    Fact *offlineEditingAscentSpeed() { return _settingsFact(QStringLiteral("offlineEditingAscentSpeed")); }
    Fact *offlineEditingDescentSpeed() { return _settingsFact(QStringLiteral("offlineEditingDescentSpeed")); }
    Fact *batteryPercentRemainingAnnounce() { return _settingsFact(QStringLiteral("batteryPercentRemainingAnnounce")); }
    Fact *defaultMissionItemAltitude() { return _settingsFact(QStringLiteral("defaultMissionItemAltitude")); }
    Fact *audioMuted() { return _settingsFact(QStringLiteral("audioMuted")); }
    Fact *virtualJoystick() { return _settingsFact(QStringLiteral("virtualJoystick")); }
    Fact *virtualJoystickAutoCenterThrottle() { return _settingsFact(QStringLiteral("virtualJoystickAutoCenterThrottle")); }
    Fact *virtualJoystickLeftHandedMode() { return _settingsFact(QStringLiteral("virtualJoystickLeftHandedMode")); }
    Fact *gstDebugLevel() { return _settingsFact(QStringLiteral("gstDebugLevel")); }
    Fact *useChecklist() { return _settingsFact(QStringLiteral("useChecklist")); }
    Fact *enforceChecklist() { return _settingsFact(QStringLiteral("enforceChecklist")); }
    Fact *enableMultiVehiclePanel() { return _settingsFact(QStringLiteral("enableMultiVehiclePanel")); }
    Fact *appFontPointSize() { return _settingsFact(QStringLiteral("appFontPointSize")); }
    // Defined out of line, as are savePath() and qLocaleLanguage(), so do not take these three for
    // plain lookups by name like their neighbours.
    Fact *indoorPalette();
    Fact *savePath();
    Fact *androidSaveToSDCard() { return _settingsFact(QStringLiteral("androidSaveToSDCard")); }
    // Nothing in this getter marks the value as a token: it reads like any other setting. Where
    // the value is kept is decided elsewhere, so adding another token takes more than copying this
    // line.
    Fact *tiandituToken() { return _settingsFact(QStringLiteral("tiandituToken")); }
    Fact *mapboxToken() { return _settingsFact(QStringLiteral("mapboxToken")); }
    Fact *mapboxAccount() { return _settingsFact(QStringLiteral("mapboxAccount")); }
    Fact *mapboxStyle() { return _settingsFact(QStringLiteral("mapboxStyle")); }
    Fact *esriToken() { return _settingsFact(QStringLiteral("esriToken")); }
    Fact *customURL() { return _settingsFact(QStringLiteral("customURL")); }
    Fact *vworldToken() { return _settingsFact(QStringLiteral("vworldToken")); }
    Fact *linzToken() { return _settingsFact(QStringLiteral("linzToken")); }
    Fact *followTarget() { return _settingsFact(QStringLiteral("followTarget")); }
    Fact *qLocaleLanguage();
    Fact *disableAllPersistence() { return _settingsFact(QStringLiteral("disableAllPersistence")); }
    // One fact stands for the whole collection of shown prompts, so its value is a single
    // QVariant. Go through firstRunPromptIdsFromVariant() and firstRunPromptIdsToVariant() instead
    // of relying on how the ids are packed in it.
    Fact *firstRunPromptIdsShown() { return _settingsFact(QStringLiteral("firstRunPromptIdsShown")); }
    Fact *log2File() { return _settingsFact(QStringLiteral("log2File")); }
    Fact *log2FileLevel() { return _settingsFact(QStringLiteral("log2FileLevel")); }
    Fact *shortcutToolBarVehicleLongpressUAVSettings() { return _settingsFact(QStringLiteral("shortcutToolBarVehicleLongpressUAVSettings")); }
    Fact *shortcutFlyViewWaypointsDoubleTapPlanView() { return _settingsFact(QStringLiteral("shortcutFlyViewWaypointsDoubleTapPlanView")); }
    Fact *shortcutFlyViewMapTripleTapAnalyze() { return _settingsFact(QStringLiteral("shortcutFlyViewMapTripleTapAnalyze")); }
    Fact *shortcutFlyViewMapDoubleTapParameters() { return _settingsFact(QStringLiteral("shortcutFlyViewMapDoubleTapParameters")); }

    // The path is worked out on each call and not kept here, so a caller that stores the result
    // has to ask again after savePathsChanged(). The literal is the name of the directory on disk:
    // changing "Missions" to another word would make the application look in a new place and leave
    // the user's existing files behind. A new sub-directory belongs in saveSubDirectories() as
    // well, since that list drives their creation.
    QString missionSavePath() { return _savePathDirectory(QStringLiteral("Missions")); }
    QString parameterSavePath() { return _savePathDirectory(QStringLiteral("Parameters")); }
    QString telemetrySavePath() { return _savePathDirectory(QStringLiteral("Telemetry")); }
    QString logSavePath() { return _savePathDirectory(QStringLiteral("Logs")); }
    QString videoSavePath() { return _savePathDirectory(QStringLiteral("Video")); }
    QString photoSavePath() { return _savePathDirectory(QStringLiteral("Photo")); }
    // The directory name does not always follow from the getter's name: crashSavePath() uses
    // "CrashLogs" and consoleSavePath() uses "ConsoleLogs", both apart from the "Logs" of
    // logSavePath().
    QString crashSavePath() { return _savePathDirectory(QStringLiteral("CrashLogs")); }
    QString mavlinkActionsSavePath() { return _savePathDirectory(QStringLiteral("MavlinkActions")); }
    QString consoleSavePath() { return _savePathDirectory(QStringLiteral("ConsoleLogs")); }
    QString scriptsSavePath() { return _savePathDirectory(QStringLiteral("Scripts")); }

    // A property of its own with a notify signal, so QML bindings can follow a change of language
    // without comparing language numbers themselves.
    bool isChinese();

    // Q_INVOKABLE lets QML call this directly. It takes one id per call, so QML does not have to
    // handle the packed list held by firstRunPromptIdsShown.
    Q_INVOKABLE void firstRunPromptIdsMarkIdAsShown(int id);

    // Static, because the conversion depends on its argument alone: code that holds just the
    // stored value can unpack it without an AppSettings object.
    static QList<int> firstRunPromptIdsFromVariant(const QVariant &value);
    // Counterpart of firstRunPromptIdsFromVariant(). The two must agree on the format: a change in
    // one needs the same change in the other, and values already stored by users still have to be
    // readable.
    static QVariant firstRunPromptIdsToVariant(const QList<int> &ids);

    /// The language stored in the settings file, read before the settings groups exist.
    static QLocale::Language storedLanguage();

    /// documents directory / organisation / application.
    static QString defaultSavePath();

    /// Sub-directories of the save directory, in the order they are created.
    static const QStringList &saveSubDirectories();

signals:
    // Notify signal of all ten directory properties. They share one root, so a single emission
    // makes QML read every path again; a property for a further sub-directory should name this
    // signal too, or its bindings would keep the old path.
    void savePathsChanged();
    // Notifies the isChinese property only; the loading of translations hangs on the separate
    // signal below.
    void isChineseChanged();
    /// The user chose another language: the application loads its translations.
    void languageSettingChanged();

private slots:
    // Takes no argument, yet can be connected to a signal that carries the new value, such as
    // Fact::rawValueChanged: Qt drops the arguments a slot does not declare. The slot therefore
    // has to read the current path itself.
    void _checkSavePathDirectories();
    // Gets no value either, so the language has to be read from the settings and not from the
    // signal.
    void _qLocaleLanguageChanged();

private:
    void _migrateOldKeys();
    // Common route of the ten directory getters, which differ only in the name they pass. A change
    // to how paths are built therefore reaches all of them at once.
    QString _savePathDirectory(const QString &name);

    // File extensions, without the dot.
    const QString _planFileExtension = QStringLiteral("plan");
    // Exposed with MEMBER and no getter, so the Q_PROPERTY line refers to this variable by name
    // and both must be renamed together. The members are const and the properties CONSTANT: QML
    // can read them but not write them. Code that builds a file name adds the dot itself, as in
    // "survey" + "." + "mission" for "survey.mission".
    const QString _missionFileExtension = QStringLiteral("mission");
    const QString _waypointsFileExtension = QStringLiteral("waypoints");
    const QString _parameterFileExtension = QStringLiteral("params");
    const QString _telemetryFileExtension = QStringLiteral("tlog");
    const QString _kmlFileExtension = QStringLiteral("kml");
    const QString _shpFileExtension = QStringLiteral("shp");
    // Distinct from the telemetry extension above: a file filter built from "ulg" does not match
    // "tlog" files, so a dialog that offers both needs both members.
    const QString _logFileExtension = QStringLiteral("ulg");
    const QString _tilesetFileExtension = QStringLiteral("zvttiledb");
};
