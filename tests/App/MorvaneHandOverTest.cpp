// A second start of the station hands a telemetry log to the running one, which answers whether it takes it;
// the second start ends with 0 only when it was taken, and otherwise says why on standard error.
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>

namespace {

// The station's executable with a private home, its outside hosts served by the test (ZvtLocalServices).
class StationProcess
{
public:
    // Only prepares the environment; start() launches. All paths hang from home, so two objects
    // with the same home act as two starts by the same user, and the settings file lies under the
    // data folder that XDG_DATA_HOME names.
    explicit StationProcess(const QString &home)
        : _settingsFile(home + QStringLiteral("/data/Telkaro/Morvane/Morvane.ini"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("ZVT_SERVICE_HOST"), _services.server().base());
        QDir().mkpath(home + QStringLiteral("/run"));
        // The XDG rules ask that only the owner can use the runtime directory.
        QFile::setPermissions(home + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        _process.setProcessEnvironment(env);
        _process.setWorkingDirectory(home);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&_process, &QProcess::readyReadStandardError,
                         [this]() { _stderr += _process.readAllStandardError(); });
    }
    ~StationProcess()
    {
        // Reached with a live process when a failed check left the test early.
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    /// Starts the station without the UDP auto-connect link (ZvtUdpAutoConnect.h).
    void start(const QStringList &args)
    {
        ZvtTest::useUdpAutoConnect(_settingsFile, ZvtTest::UdpAutoConnect::Off);
        _process.start(ZvtTest::inBuildTree(QStringLiteral(MORVANE_EXECUTABLE)), args);
    }
    // Both wait in the event loop, so that every station's output keeps being read while one is waited for.
    bool waitForError(const QString &text, int timeoutMs)
    {
        // One deadline covers all rounds of the loop, so steady output without the text cannot
        // extend the wait.
        const QDeadlineTimer deadline(timeoutMs);
        QSignalSpy output(&_process, &QProcess::readyReadStandardError);
        while (!errorText().contains(text)) {
            if (deadline.hasExpired() || _process.state() == QProcess::NotRunning) {
                // An ended process may leave unread output, so it is read and searched once more
                // before giving up.
                _stderr += _process.readAllStandardError();
                return errorText().contains(text);
            }
            (void)output.wait(int(deadline.remainingTime()));
        }
        return true;
    }
    // Returns the exit code, or a value no exit code can take on this platform: -1000 when time
    // runs out, -2000 after a crash or a fatal signal.
    int finish(int timeoutMs)
    {
        QSignalSpy finished(&_process, &QProcess::finished);
        // The state is asked first: for a process that has already ended, the signal would not
        // come again and the wait would use up its whole time.
        if (_process.state() != QProcess::NotRunning && !finished.wait(timeoutMs)) {
            return -1000;
        }
        _stderr += _process.readAllStandardError();
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -2000;
    }
    // Gives 0 only if the station turns SIGTERM into an orderly exit; death by the signal itself
    // gives -2000.
    int terminate()
    {
        ::kill(static_cast<pid_t>(_process.processId()), SIGTERM);
        return finish(20000);
    }
    QString errorText() const { return QString::fromUtf8(_stderr); }

private:
    QString _settingsFile;
    ZvtLocalServices _services;
    QProcess _process;
    QByteArray _stderr;
};

} // namespace

class MorvaneHandOverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void handOver_data();
    void handOver();

private:
    QTemporaryDir _home;
    // Serves every row. Declared after _home, so it is destroyed first and the station ends before
    // its folder is removed.
    std::unique_ptr<StationProcess> _running;
};

void MorvaneHandOverTest::initTestCase()
{
    QFile log(_home.filePath(QStringLiteral("flight.tlog")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    // A folder with the right ending shows that the name alone is not enough.
    QVERIFY(QDir(_home.path()).mkdir(QStringLiteral("folder.tlog")));

    _running = std::make_unique<StationProcess>(_home.path());
    _running->start({QStringLiteral("--logging:zvt.zvtapplication")});
    QVERIFY2(_running->waitForError(QStringLiteral("Main window ready"), 60000), qPrintable(_running->errorText()));
}

void MorvaneHandOverTest::cleanupTestCase()
{
    // Taken first, so that the station is ended and freed also when the check fails.
    const std::unique_ptr<StationProcess> running = std::move(_running);
    if (running) {
        QCOMPARE(running->terminate(), 0);
    }
}

void MorvaneHandOverTest::handOver_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");

    QTest::newRow("log taken") << "flight.tlog" << 0 << QString();
    QTest::newRow("missing file") << "missing.tlog" << 1 << "no such file";
    QTest::newRow("a folder") << "folder.tlog" << 1 << "no such file";
    // The name would also be a missing file, so this row shows that the length is judged first.
    QTest::newRow("line too long") << QString(5000, QLatin1Char('a')) + QStringLiteral(".tlog") << 1 << "line too long";
}

void MorvaneHandOverTest::handOver()
{
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);

    // Shares the home, and so the user, of the running station; its working directory is that home
    // too, which lets the rows use relative names.
    StationProcess second(_home.path());
    second.start({argument});
    QCOMPARE(second.finish(30000), exitCode);
    const QString absolute = QDir(_home.path()).absoluteFilePath(argument);
    if (reason.isEmpty()) {
        QVERIFY2(!second.errorText().contains(QStringLiteral("refused")), qPrintable(second.errorText()));
        // Exit code 0 is the second start's view; this line shows that the running station really
        // got the absolute path.
        QVERIFY2(_running->waitForError(QStringLiteral("Log replay requested: ") + absolute, 20000),
                 qPrintable(_running->errorText()));
    } else {
        const QString expected = QStringLiteral("The running Morvane refused the log file %1: %2").arg(absolute, reason);
        QVERIFY2(second.errorText().contains(expected), qPrintable(second.errorText()));
    }
}

// A core application is enough here: its event loop drives the processes, and any window belongs
// to the station.
QTEST_GUILESS_MAIN(MorvaneHandOverTest)
#include "MorvaneHandOverTest.moc"
