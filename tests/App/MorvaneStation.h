// A station process started as a user would, for the tests that check it from outside.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>

#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

namespace MorvaneTest {


// A running station process with its own private home, its outside hosts served by the test (ZvtLocalServices).
class Station
{
public:
    explicit Station(const QString &home) : _home(home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
        env.insert(QStringLiteral("ZVT_SERVICE_HOST"), _services.server().base());
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        _process.setProcessEnvironment(env);
        _process.setWorkingDirectory(home);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&_process, &QProcess::readyReadStandardError, [this]() { _stderr += _process.readAllStandardError(); });
    }
    ~Station()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    /// Sets a variable of the station's environment; before start.
    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment env = _process.processEnvironment();
        env.insert(name, value);
        _process.setProcessEnvironment(env);
    }
    /// Starts the station without the UDP auto-connect link (ZvtUdpAutoConnect.h); the simple boot has a settings
    /// file of its own and opens no link.
    void start(const QStringList &args)
    {
        if (!args.contains(QStringLiteral("--simple-boot-test"))) {
            ZvtTest::useUdpAutoConnect(settingsFile(), ZvtTest::UdpAutoConnect::Off);
        }
        _process.start(ZvtTest::inBuildTree(QStringLiteral(MORVANE_EXECUTABLE)), args);
    }
    bool waitForOutput(const QString &text, int timeoutMs = ZvtTest::scaledMs(40000))
    {
        QElapsedTimer timer;
        timer.start();
        while (!stderrText().contains(text)) {
            if (timer.elapsed() > timeoutMs || _process.state() == QProcess::NotRunning) {
                _stderr += _process.readAllStandardError();
                return stderrText().contains(text);
            }
            QTest::qWait(50);
        }
        return true;
    }
    int finish(int timeoutMs = ZvtTest::scaledMs(20000))
    {
        if (!waitForExit(timeoutMs)) {
            return -1000;
        }
        _stderr += _process.readAllStandardError();
        const int code = _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -2000;
        // A sanitizer's report from its start, where a leak report names its direct leaks; otherwise why it
        // crashed or hung, at the end of its output.
        const QString text = stderrText();
        qsizetype report = text.indexOf(QRegularExpression(QStringLiteral("ERROR: [A-Za-z]+Sanitizer|runtime error:")));
        if (report >= 0) {
            report = text.lastIndexOf(QLatin1Char('\n'), report) + 1;
            qWarning().noquote() << "The station ended with" << code << "; its sanitizer report:\n" << text.mid(report, 12000);
        } else if (code < 0) {
            qWarning().noquote() << "The station ended with" << code << "; the end of its output:\n" << text.right(6000);
        }
        return code;
    }
    /// In the event loop, so that the local services keep answering the station meanwhile.
    bool waitForExit(int timeoutMs)
    {
        if (_process.state() == QProcess::NotRunning) {
            return true;
        }
        QSignalSpy finished(&_process, &QProcess::finished);
        return finished.wait(timeoutMs);
    }
    int terminate()
    {
        ::kill(static_cast<pid_t>(_process.processId()), SIGTERM);
        return finish();
    }
    QString stderrText() const { return QString::fromUtf8(_stderr); }
    qint64 pid() const { return _process.processId(); }
    QString settingsFile(const QString &app = QStringLiteral("Morvane")) const
    {
        return _home + QStringLiteral("/data/Telkaro/%1/%1.ini").arg(app);
    }
    QString paramCacheDir() const { return _home + QStringLiteral("/data/Telkaro/Morvane/ParamCache"); }
    QString socketName() const { return _home + QStringLiteral("/run/Morvane_OpenFile"); }

private:
    QString _home;
    ZvtLocalServices _services;
    QProcess _process;
    QByteArray _stderr;
};

inline int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000)) return -1;
    if (out) *out = process.readAllStandardOutput();
    return process.exitCode();
}

// Closes the error box of a second instance by pressing its OK button, as a person would.
inline bool closeErrorBox(Station &second)
{
    for (int attempt = 0; attempt < 60; attempt++) {
        QByteArray ids;
        if (runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Error$"}, &ids) == 0) {
            const QString id = QString::fromLatin1(ids.trimmed().split('\n').last());
            runTool(QStringLiteral("xdotool"), {"windowfocus", "--sync", id});
            runTool(QStringLiteral("xdotool"), {"key", "--window", id, "Return"});
        }
        if (second.waitForExit(500)) {
            return true;
        }
    }
    return false;
}

inline const QString kSecondInstanceText = QStringLiteral(
    "A second instance of Morvane is already running. Please close the other instance and try again.");

// Switches on the categories whose lines the tests wait for.
inline const QStringList kLogging{QStringLiteral("--logging:zvt.zvtapplication,zvt.main,qml")};

// The window's place and size as the X server has it: X, Y, WIDTH and HEIGHT; empty while it is not shown.
inline QMap<QByteArray, int> mainWindowGeometry()
{
    QByteArray ids;
    if (runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Morvane( |$)"}, &ids) != 0 || ids.trimmed().isEmpty()) {
        return {};
    }
    QByteArray shell;
    runTool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", QString::fromLatin1(ids.trimmed().split('\n').last())}, &shell);
    QMap<QByteArray, int> geometry;
    for (const QByteArray &line : shell.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            geometry.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
    }
    return geometry;
}

} // namespace MorvaneTest
