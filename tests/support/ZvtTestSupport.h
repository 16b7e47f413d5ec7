#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Paths and helpers shared by the test executables.
namespace ZvtTest {

QString supportDir();        ///< tests/support in the source tree (node-mavlink lives there)
QString sharedDataDir();     ///< recorded files written by other software
QString mavlinkDefinitionsDir();
QString nodeExecutable();
QString binaryDir();         ///< top of the build tree

/// Runs a node script from tests/support with arguments; returns its exit code, fills stdout/stderr.
int runNode(const QString &script, const QStringList &args, QByteArray *out = nullptr,
            QByteArray *err = nullptr, int timeoutMs = 120000, const QByteArray &input = {});

/// Runs a program found on PATH (a reference tool such as gzip or ogr2ogr) in workingDir (the current
/// directory when empty); returns its exit code (-1 when it did not start or ran over timeoutMs), fills stdout/stderr.
int runProgram(const QString &program, const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr,
               int timeoutMs = 120000, const QByteArray &input = {}, const QString &workingDir = {});

/// Points HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR (an owner-only "run" folder) into home, before the
/// application object of a test is made.
void useHome(const QString &home);

} // namespace ZvtTest
