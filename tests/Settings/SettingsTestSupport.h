#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>

class QCoreApplication;

// A temporary home for the settings tests and child processes of the same test executable. Linking this
// support also registers settings hooks that answer as the station's core plug-in does.
namespace SettingsTest {

/// Before the application object: points HOME and the XDG directories at a new temporary directory.
void useTemporaryHome();
QString homePath();

/// Replaces the whole settings file by these keys ("Group/key" for keys inside a group).
void resetSettingsFile(const QVariantMap &values = {});
/// Every key of the settings file with its value as read back.
QVariantMap settingsFileContents();
/// The settings file as text.
QByteArray settingsFileText();

/// A scenario runs in a child process of the test executable: "-scenario <name>" on its command line.
using Scenario = std::function<int(int argc, char *argv[])>;
void addScenario(const QString &name, Scenario scenario);
/// Runs the named scenario when argv asks for one; returns true then, with its exit code in exitCode.
bool runScenarioIfAsked(int argc, char *argv[], int &exitCode);
/// For a scenario without the station's application object: names the process as the tests' application
/// object does, so that it opens the same settings file.
void nameLikeTestApplication();
/// This process's environment with the secret service out of reach.
QProcessEnvironment childEnvironment();
/// Starts this executable on the scenario with the environment changed by env; returns its exit code.
int runChild(const QString &scenario, const QProcessEnvironment &env, QByteArray *out = nullptr,
             QByteArray *err = nullptr, const QStringList &args = {});

} // namespace SettingsTest
