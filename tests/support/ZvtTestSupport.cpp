#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

namespace ZvtTest {

QString supportDir() { return QStringLiteral(ZVT_TEST_SUPPORT_DIR); }
QString sharedDataDir() { return QStringLiteral(ZVT_SHARED_DATA_DIR); }
QString mavlinkDefinitionsDir() { return QStringLiteral(ZVT_MAVLINK_DEFINITIONS_DIR); }
QString nodeExecutable() { return QStringLiteral(ZVT_NODE_EXECUTABLE); }
QString binaryDir() { return QStringLiteral(ZVT_BINARY_DIR); }

int runNode(const QString &script, const QStringList &args, QByteArray *out, QByteArray *err,
            int timeoutMs, const QByteArray &input)
{
    return runProgram(nodeExecutable(), QStringList{supportDir() + QLatin1Char('/') + script} + args, out, err, timeoutMs,
                      input, supportDir());
}

int runProgram(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err, int timeoutMs,
               const QByteArray &input, const QString &workingDir)
{
    QProcess process;
    if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        if (err) *err = process.errorString().toUtf8();
        return -1;
    }
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        if (err) *err = "timed out";
        return -1;
    }
    if (out) *out = process.readAllStandardOutput();
    if (err) *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void useHome(const QString &home)
{
    const QString runDir = home + QStringLiteral("/run");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runDir));
    QDir().mkpath(runDir);
    QFile::setPermissions(runDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace ZvtTest
