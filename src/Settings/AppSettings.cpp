/*
 * Sets up the application-wide settings: it migrates old keys, makes sure a save path and its
 * subfolders exist, and offers the menu languages. The constructor's order matters, as migration
 * comes before the settings are read and the save path is filled in before its changes are
 * watched. Language choices are stored as QLocale language codes, with 0 for the system language.
 * The stored language can also be read straight from the settings file. The list of first-run
 * prompts already shown is kept as comma-separated text.
 */
#include "AppSettings.h"

#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

ZVT_LOGGING_CATEGORY(AppSettingsLog, "zvt.settings.appsettings")

namespace {

// The code is cast to QLocale::Language, so it must be a value of that enum; the name is UTF-8
// text.
struct Language
{
    int code;
    const char *name;
};

// The language table: locale language code and the name shown in the menu.
const Language kLanguages[] = {
    {0, "System"},
    {25, "Azerbaijani (Azerbaijani)"},
    {45, "български (Bulgarian)"},
    {58, "中文 (Chinese)"},
    {72, "Nederlands (Dutch)"},
    {75, "English"},
    {84, "Suomi (Finnish)"},
    {85, "Français (French)"},
    {94, "Deutsche (German)"},
    {96, "Ελληνικά (Greek)"},
    {103, "עברית (Hebrew)"},
    {119, "Italiano (Italian)"},
    {120, "日本語 (Japanese)"},
    {142, "한국어 (Korean)"},
    {209, "Norsk (Norwegian)"},
    {230, "Polskie (Polish)"},
    {231, "Português (Portuguese)"},
    {239, "Pусский (Russian)"},
    {270, "Español (Spanish)"},
    {275, "Svenska (Swedish)"},
    {298, "Türk (Turkish)"},
};

// Offered in the menu; the partial ones with a mark.
const QList<int> kReleasedLanguages = {75, 25, 58, 120, 142, 231, 239};
const QList<int> kPartialLanguages = {303};

const QString kIndoorPalette = QStringLiteral("indoorPalette");
const QString kSavePath = QStringLiteral("savePath");
const QString kQLocaleLanguage = QStringLiteral("qLocaleLanguage");
// This key and the next are old names, used only by the migration.
const QString kFirmwareType = QStringLiteral("offlineEditingFirmwareType");
const QString kVehicleType = QStringLiteral("offlineEditingVehicleType");

} // namespace

AppSettings::AppSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("App"), QString(), parent)
{
    _registerQmlType<AppSettings>("AppSettings");

    // Comes first, so that the settings fetched below already find the migrated file.
    _migrateOldKeys();

    Fact *savePathFact = savePath();
    // A path is filled in only when neither the value nor its default gives one, so a user's
    // choice is kept.
    if (savePathFact->rawValue().toString().isEmpty() && savePathFact->rawDefaultValue().toString().isEmpty()) {
        savePathFact->setRawValue(defaultSavePath());
    }
    connect(savePathFact, &Fact::rawValueChanged, this, &AppSettings::savePathsChanged);
    connect(savePathFact, &Fact::rawValueChanged, this, &AppSettings::_checkSavePathDirectories);
    // The path may have been set before the connections existed, and an unchanged path gives no
    // signal, so the folders are checked once by hand.
    _checkSavePathDirectories();

    // The map services' tokens live in the secret store; a clear copy in the file moves there now.
    _markSecretSettings({QStringLiteral("tiandituToken"), QStringLiteral("mapboxToken"), QStringLiteral("esriToken"),
                         QStringLiteral("vworldToken"), QStringLiteral("linzToken")});
    (void)tiandituToken();
    (void)mapboxToken();
    (void)esriToken();
    (void)vworldToken();
    (void)linzToken();
}

// Values are converted under their old keys first; the moves at the end then carry the converted
// values to the new names. Moving first would leave the conversions without a key to find.
void AppSettings::_migrateOldKeys()
{
    const ZvtSettingsScope settings;
    // Older files stored the autopilot and vehicle types; the classes replace them.
    if (settings->contains(kFirmwareType)) {
        settings->setValue(kFirmwareType, ZvtMAVLink::firmwareClass(settings->value(kFirmwareType).toInt()));
    }
    if (settings->contains(kVehicleType)) {
        settings->setValue(kVehicleType, ZvtMAVLink::vehicleClass(settings->value(kVehicleType).toInt()));
    }
    moveSettingsKey(*settings, QStringLiteral("virtualJoystickCentralized"), QStringLiteral("virtualJoystickAutoCenterThrottle"));
    moveSettingsKey(*settings, kFirmwareType, QStringLiteral("offlineEditingFirmwareClass"));
    moveSettingsKey(*settings, kVehicleType, QStringLiteral("offlineEditingVehicleClass"));
}

Fact *AppSettings::indoorPalette()
{
    return _settingsFact(kIndoorPalette);
}

Fact *AppSettings::savePath()
{
    return _settingsFact(kSavePath);
}

QString AppSettings::defaultSavePath()
{
    return ZvtAppServices::defaultSavePath();
}

const QStringList &AppSettings::saveSubDirectories()
{
    static const QStringList names = {
        QStringLiteral("Parameters"), QStringLiteral("Telemetry"), QStringLiteral("Missions"),
        QStringLiteral("Logs"),       QStringLiteral("Video"),     QStringLiteral("Photo"),
        QStringLiteral("CrashLogs"),  QStringLiteral("MavlinkActions"), QStringLiteral("ConsoleLogs"),
        QStringLiteral("Scripts"),
    };
    return names;
}

// Runs at start and after each change of the save path.
void AppSettings::_checkSavePathDirectories()
{
    const QString path = savePath()->rawValue().toString();
    if (path.isEmpty()) {
        return;
    }
    QDir saveDir(path);
    if (!saveDir.exists()) {
        (void)QDir().mkpath(saveDir.absolutePath());
    }
    // Tested again because creating the folder can fail; then no subfolders are attempted. For
    // subfolders that already exist mkdir just returns false, which is ignored.
    if (saveDir.exists()) {
        for (const QString &name : saveSubDirectories()) {
            (void)saveDir.mkdir(name);
        }
    }
}

// Gives an empty string when no save path is set or its folder does not exist. The subfolder
// itself is not checked.
QString AppSettings::_savePathDirectory(const QString &name)
{
    const QString path = savePath()->rawValue().toString();
    if (path.isEmpty()) {
        return QString();
    }
    const QDir saveDir(path);
    return saveDir.exists() ? saveDir.filePath(name) : QString();
}

Fact *AppSettings::qLocaleLanguage()
{
    bool created = false;
    SettingsFact *fact = _settingsFact(kQLocaleLanguage, &created);
    // The menu and the connection are set up only on the call that creates the fact; repeating
    // this would connect the slot twice.
    if (!created) {
        return fact;
    }
    connect(fact, &Fact::rawValueChanged, this, &AppSettings::_qLocaleLanguageChanged);

    // Names and values are matched by position, so both lists must grow together. The system entry
    // comes first; the rest follow the order of the language table, not of the released list: 25,
    // 58, 75, 120 and so on.
    QStringList strings{QString::fromUtf8(kLanguages[0].name)};
    QVariantList values{QVariant::fromValue(static_cast<uint>(kLanguages[0].code))};
    for (const Language &language : kLanguages) {
        if (kReleasedLanguages.contains(language.code)) {
            strings << QString::fromUtf8(language.name);
            values << QVariant::fromValue(static_cast<uint>(language.code));
        }
    }
    for (const Language &language : kLanguages) {
        if (kPartialLanguages.contains(language.code)) {
            strings << QString::fromUtf8(language.name) + tr(" (Partial)");
            values << QVariant::fromValue(static_cast<uint>(language.code));
        }
    }
    fact->metaData()->setEnumInfo(strings, values);

    // A stored code that the menu does not offer falls back to the system language.
    if (!values.contains(fact->rawValue())) {
        fact->setRawValue(0);
    }
    return fact;
}

void AppSettings::_qLocaleLanguageChanged()
{
    emit languageSettingChanged();
    emit isChineseChanged();
}

// True only for the locale zh_CN: a system running in zh_TW gives false. A chosen language takes
// precedence over the system's.
bool AppSettings::isChinese()
{
    QLocale locale = QLocale::system();
    const uint language = qLocaleLanguage()->rawValue().toUInt();
    if (language != 0) {
        locale = QLocale(static_cast<QLocale::Language>(language));
    }
    return locale.name() == QLatin1String("zh_CN");
}

// Empty parts are skipped, so "1,,3" gives 1 and 3, and an empty text gives an empty list. A part
// that is not a number becomes 0.
QList<int> AppSettings::firstRunPromptIdsFromVariant(const QVariant &value)
{
    QList<int> ids;
    const QStringList parts = value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        ids.append(part.toInt());
    }
    return ids;
}

QVariant AppSettings::firstRunPromptIdsToVariant(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids) {
        parts.append(QString::number(id));
    }
    return QVariant(parts.join(QLatin1Char(',')));
}

void AppSettings::firstRunPromptIdsMarkIdAsShown(int id)
{
    QList<int> ids = firstRunPromptIdsFromVariant(firstRunPromptIdsShown()->rawValue());
    // Writes the setting only for a new id: 2 added to "1" stores "1,2", and marking 2 again
    // changes nothing.
    if (!ids.contains(id)) {
        ids.append(id);
        firstRunPromptIdsShown()->setRawValue(firstRunPromptIdsToVariant(ids));
    }
}

// Reads the settings file directly instead of through the fact, so it needs no fact to have been
// created.
QLocale::Language AppSettings::storedLanguage()
{
    static const QString key = kQLocaleLanguage;
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    const int code = settings->value(key, 0).toInt();
    // Checks against the whole table, not just the languages on the menu. Code 0 is in it and
    // comes back as AnyLanguage.
    for (const Language &language : kLanguages) {
        if (language.code == code) {
            return static_cast<QLocale::Language>(code);
        }
    }
    // An unknown code is overwritten with 0, so the next start finds a valid entry.
    settings->setValue(key, 0);
    return QLocale::AnyLanguage;
}
