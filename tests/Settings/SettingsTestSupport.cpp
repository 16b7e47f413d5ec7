/*
 * Gives the settings tests a home directory of their own, direct access to the settings file and a
 * way to run part of a test in a second process. useTemporaryHome() points the environment at the
 * new directory and sets a variable that child processes inherit, so parent and child share one
 * home. runChild() starts the same executable with "-scenario" and a name; there
 * runScenarioIfAsked() looks the function up in the table that addScenario() filled. Linking this
 * code also installs the settings hooks.
 */
#include "SettingsTestSupport.h"

#include "FactMetaData.h"
#include "ZvtSettingsHooks.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace SettingsTest {

namespace {

// The table is created on first use, so addScenario() can be called even while other static
// objects are being initialised.
QHash<QString, Scenario> &scenarios()
{
    static QHash<QString, Scenario> table;
    return table;
}

// The station's answers to the settings questions, standing in for its core plug-in: the application settings
// colour scheme defaults to "Indoor", the SD-card switch is hidden, and the brand image group does not show.
class StationSettingsHooks final : public ZvtSettingsHooks
{
public:
    bool overrideSettingsGroupVisibility(const QString &name) override { return name != QLatin1String("BrandImage"); }
    // The result says whether the setting is shown. A named group returns true with its metadata
    // untouched. With an empty group name, indoorPalette gets the default 1 and is shown, and
    // androidSaveToSDCard returns false.
    bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData) override
    {
        if (!settingsGroup.isEmpty()) {
            return true;
        }
        if (metaData.name() == QLatin1String("indoorPalette")) {
            metaData.setRawDefaultValue(1);
        }
        return metaData.name() != QLatin1String("androidSaveToSDCard");
    }
};

// Registered before main runs, in every test of this folder and its child processes.
const bool s_hooksRegistered = []() {
    // Static, because setInstance() is given a pointer and the object has to outlive this lambda.
    static StationSettingsHooks s_hooks;
    ZvtSettingsHooks::setInstance(&s_hooks);
    return true;
}();

} // namespace

void useTemporaryHome()
{
    // A child process of the same test shares its parent's home.
    if (qEnvironmentVariableIsSet("ZVT_SETTINGS_TEST_HOME")) {
        return;
    }
    // Removed when the program ends.
    static QTemporaryDir s_home;
    const QString home = s_home.path();
    QDir(home).mkpath(QStringLiteral("run"));
    // The XDG base directory rules ask for a runtime directory that only its owner can access,
    // which is mode 0700.
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    ZvtTest::shareGStreamerRegistry();
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toLocal8Bit());
    // Marks the home as set up, so a child, or a second call in this process, returns at the top
    // and keeps it.
    qputenv("ZVT_SETTINGS_TEST_HOME", home.toLocal8Bit());
}

QString homePath()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

void resetSettingsFile(const QVariantMap &values)
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        settings->setValue(it.key(), it.value());
    }
    // Writes the keys out at once, so that settingsFileText() and child processes find them on
    // disk.
    settings->sync();
}

QVariantMap settingsFileContents()
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    QVariantMap contents;
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys) {
        contents.insert(key, settings->value(key));
    }
    return contents;
}

QByteArray settingsFileText()
{
    QFile file(ZvtAppServices::settingsFilePath());
    // A file that cannot be opened, for example because it does not exist yet, reads the same as
    // an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void addScenario(const QString &name, Scenario scenario)
{
    scenarios().insert(name, std::move(scenario));
}

bool runScenarioIfAsked(int argc, char *argv[], int &exitCode)
{
    // Stopping one short of the end guarantees that argv[i + 1] exists; a trailing "-scenario"
    // without a name is ignored and gives false.
    for (int i = 1; i + 1 < argc; i++) {
        if (qstrcmp(argv[i], "-scenario") == 0) {
            const QString name = QString::fromLocal8Bit(argv[i + 1]);
            // An unregistered name yields an empty function and the exit code 100, still with
            // true, so the child does not go on to run the tests.
            const Scenario scenario = scenarios().value(name);
            exitCode = scenario ? scenario(argc, argv) : 100;
            return true;
        }
    }
    return false;
}

void nameLikeTestApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Morvane_unittest"));
    QCoreApplication::setOrganizationName(QStringLiteral("Telkaro"));
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing listens at this path, so a session bus connection from the child fails instead of
    // reaching the user's session.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.remove(QStringLiteral("ZVT_SECRET_SERVICE_TESTS"));
    return env;
}

int runChild(const QString &scenario, const QProcessEnvironment &env, QByteArray *out, QByteArray *err,
             const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("-scenario"), scenario} + args);
    // The child gets 10 seconds to start and 60 to finish. After that it is killed and the result
    // is -1000, with out and err left as they were. A crash gives -1001. Normal exit codes on Unix
    // lie between 0 and 255, so neither can be mistaken for one.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1000;
    }
    if (out) {
        *out = process.readAllStandardOutput();
    }
    if (err) {
        *err = process.readAllStandardError();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1001;
}

} // namespace SettingsTest
