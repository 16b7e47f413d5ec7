#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QObject;

// Paths and helpers shared by the test executables.
namespace ZvtTest {

/// How many times slower code runs in this build: the sanitizers slow the station down. The tests' own code is the
/// same in both trees; the sanitizer run-time, linked into every test of that tree, tells them apart.
int timeScale();

/// A deadline of ms in a normal build, stretched by timeScale().
inline int scaledMs(int ms) { return ms * timeScale(); }

QString supportDir();        ///< tests/support in the source tree (node-mavlink lives there)
QString sharedDataDir();     ///< recorded files written by other software
QString mavlinkDefinitionsDir();
QString nodeExecutable();
QString binaryDir();         ///< top of the build tree
/// A path given relative to the top of the build tree (zvt_test_build_path in cmake/Zvt.cmake), made whole.
QString inBuildTree(const QString &relative);

/// Runs a node script from tests/support with arguments; returns its exit code, fills stdout/stderr.
int runNode(const QString &script, const QStringList &args, QByteArray *out = nullptr,
            QByteArray *err = nullptr, int timeoutMs = 120000, const QByteArray &input = {});

/// Runs a program found on PATH (a reference tool such as gzip or ogr2ogr) in workingDir (the current
/// directory when empty); returns its exit code (-1 when it did not start or ran over timeoutMs), fills stdout/stderr.
int runProgram(const QString &program, const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr,
               int timeoutMs = 120000, const QByteArray &input = {}, const QString &workingDir = {});

/// Runs a program headless (the offscreen platform) unless QT_QPA_PLATFORM chooses another: for benchmarks
/// started by hand, before their application object is made.
void headlessUnlessChosen();
/// Runs the test object's cases. Qt Test leaves its message handler installed after them, over loggers it has
/// deleted: a message of a thread that ends with the application (a video worker stopping) would use them, so the
/// default handler takes what comes after.
int exec(QObject *test, int argc, char **argv);

/// Prints a line that the test run's failure digest shows ("   Note: …" on standard error): the state behind a
/// failure, past the test's message limit too.
void note(const QString &text);

/// The logging rules of a test program: warnings and above, so that a failed test's output stays short. A test
/// that checks a debug line switches its category on (MessageLog, useLogRules). ZVT_TEST_LOGGING=full in the
/// environment logs every category, for a developer chasing a fault.
QString baseLogRules();
/// Installs baseLogRules() followed by extra rules ("name.debug=true", one a line).
void useLogRules(const QString &extra = {});

/// Points HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR (an owner-only "run" folder) into home, before the
/// application object of a test is made.
void useHome(const QString &home);
/// Keeps GStreamer's plug-in registry (it describes the machine's plug-ins, not the test) in one file of the build
/// tree unless GST_REGISTRY is set: under a private home every process would scan all plug-ins again, for seconds.
void shareGStreamerRegistry();

/// For a test main whose station lives on its stack: Qt Test leaves by exit() once it has listed the functions or
/// data tags (-functions, -datatags), with that station never torn down; after a listing the process then ends
/// at once, its list written out. Call before QTest::qExec.
void endAtOnceAfterListing(int argc, char *argv[]);

/// Bad copies of seed for a reader's bad-input test, the same on every run for the same arguments: first
/// truncations (every prefix of a small seed, a sample of them for a large one), then random mutations of one to
/// three steps each (bit flips, boundary bytes and words, random bytes, insertions, deletions, duplicated or
/// swapped chunks; for text also unbalanced brackets and tags, deep nesting and huge or negative numbers).
/// Returns count inputs.
QList<QByteArray> mutations(const QByteArray &seed, int count, quint32 randomSeed);

} // namespace ZvtTest
