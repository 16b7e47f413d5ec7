// Starts the station's executable as a user would and checks what it does from outside.
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <csignal>

#include "ZvtTestSupport.h"

namespace {

// A running station process with its own private home.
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
        // The map's tile hosts are looked up by name, and the station's exit waits for lookups still running:
        // a name server that drops a query holds it for its whole time-out. Here a lookup gives up after 1 s.
        env.insert(QStringLiteral("RES_OPTIONS"), QStringLiteral("timeout:1 attempts:1"));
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

    void start(const QStringList &args) { _process.start(QStringLiteral(MORVANE_EXECUTABLE), args); }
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
        if (_process.state() != QProcess::NotRunning && !_process.waitForFinished(timeoutMs)) {
            return -1000;
        }
        _stderr += _process.readAllStandardError();
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -2000;
    }
    bool waitForExit(int timeoutMs) { return _process.state() == QProcess::NotRunning || _process.waitForFinished(timeoutMs); }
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
    QProcess _process;
    QByteArray _stderr;
};

int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000)) return -1;
    if (out) *out = process.readAllStandardOutput();
    return process.exitCode();
}

// Closes the error box of a second instance by pressing its OK button, as a person would.
bool closeErrorBox(Station &second)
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

const QString kSecondInstanceText = QStringLiteral(
    "A second instance of Morvane is already running. Please close the other instance and try again.");

// Switches on the categories whose lines the tests wait for.
const QStringList kLogging{QStringLiteral("--logging:zvt.zvtapplication,zvt.main,qml")};

} // namespace

class MorvaneProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void simpleBootTest();
    void settingsVersionPolicy_data();
    void settingsVersionPolicy();
    void systemId_data();
    void systemId();
    void singleInstance();
    void openFileSocketRefusesBadInput();
    void firstLogArgumentReplayed();
    void mainWindowStateSavedAndRestored();
};

void MorvaneProcessTest::simpleBootTest()
{
    QTemporaryDir home;
    Station station(home.path());
    QElapsedTimer timer;
    timer.start();
    station.start({QStringLiteral("--simple-boot-test")});
    QCOMPARE(station.finish(), 0);
    QVERIFY(timer.elapsed() < 15000);
    // The test boot writes only its own settings file, never the user's.
    QVERIFY(QFile::exists(station.settingsFile(QStringLiteral("Morvane_unittest"))));
    QVERIFY(!QFile::exists(station.settingsFile()));
}

void MorvaneProcessTest::settingsVersionPolicy_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("keysKept");
    QTest::addColumn<bool>("cacheKept");
    QTest::addColumn<bool>("resetMessage");

    QTest::newRow("first start") << QVariantMap{{"someKey", "kept"}} << QStringList{} << true << true << false;
    QTest::newRow("same version") << QVariantMap{{"SettingsVersion", 9}, {"someKey", "kept"}} << QStringList{} << true << true << false;
    QTest::newRow("old version") << QVariantMap{{"SettingsVersion", 8}, {"someKey", "kept"}} << QStringList{} << false << true << true;
    QTest::newRow("delete next boot") << QVariantMap{{"SettingsVersion", 9}, {"someKey", "kept"}, {"DeleteAllSettingsNextBoot", true}}
                                      << QStringList{} << false << false << false;
    QTest::newRow("clear settings") << QVariantMap{{"SettingsVersion", 9}, {"someKey", "kept"}}
                                    << QStringList{"--clear-settings"} << false << false << false;
}

void MorvaneProcessTest::settingsVersionPolicy()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, args);
    QFETCH(bool, keysKept);
    QFETCH(bool, cacheKept);
    QFETCH(bool, resetMessage);

    QTemporaryDir home;
    Station station(home.path());
    {
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) settings.setValue(it.key(), it.value());
    }
    QDir().mkpath(station.paramCacheDir());
    QFile cached(station.paramCacheDir() + QStringLiteral("/1_1.v2"));
    QVERIFY(cached.open(QIODevice::WriteOnly));
    cached.write("params");
    cached.close();

    station.start(args + kLogging);
    const QString resetText = QStringLiteral("The format for Morvane saved settings has been modified. "
                                             "Your saved settings have been reset to defaults.");
    if (resetMessage) {
        QVERIFY2(station.waitForOutput(resetText), qPrintable(station.stderrText()));
    } else {
        QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
    }
    QCOMPARE(station.terminate(), 0);
    QCOMPARE(station.stderrText().contains(resetText), resetMessage);

    QSettings settings(station.settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("SettingsVersion")).toInt(), 9);
    QCOMPARE(settings.value(QStringLiteral("someKey")).toString() == QStringLiteral("kept"), keysKept);
    QVERIFY(!settings.contains(QStringLiteral("DeleteAllSettingsNextBoot")));
    QVERIFY(QFileInfo(station.paramCacheDir()).isDir());
    QCOMPARE(QFile::exists(cached.fileName()), cacheKept);
}

void MorvaneProcessTest::systemId_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("stored");
    QTest::newRow("200") << "--system-id:200" << 200;
    QTest::newRow("upper case") << "--SYSTEM-ID:17" << 17;
    QTest::newRow("255") << "--system-id:255" << 255;
    QTest::newRow("0") << "--system-id:0" << 42;
    QTest::newRow("256") << "--system-id:256" << 42;
    QTest::newRow("text") << "--system-id:abc" << 42;
    QTest::newRow("bare") << "--system-id" << 42;
}

void MorvaneProcessTest::systemId()
{
    QFETCH(QString, arg);
    QFETCH(int, stored);
    QTemporaryDir home;
    Station station(home.path());
    {
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SettingsVersion"), 9);
        settings.setValue(QStringLiteral("gcsMavlinkSystemID"), 42);
    }
    station.start(QStringList{arg} + kLogging);
    QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
    QCOMPARE(station.terminate(), 0);
    if (stored == 42) {
        QVERIFY(station.stderrText().contains(QStringLiteral("Not setting MAVLink System ID. It must be between 0 and 255.")));
    }
    QSettings settings(station.settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("gcsMavlinkSystemID")).toInt(), stored);
}

void MorvaneProcessTest::singleInstance()
{
    QTemporaryDir home;
    Station first(home.path());
    first.start(kLogging);
    QVERIFY2(first.waitForOutput(QStringLiteral("Main window ready")), qPrintable(first.stderrText()));

    // The window is shown a moment after the engine reports it; its first frame is drawn in software and, with
    // the whole test suite running beside it, that has taken more than half a minute.
    QByteArray windows;
    QTRY_VERIFY_WITH_TIMEOUT(runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Morvane( |$)"}, &windows) == 0
                                 && !windows.trimmed().isEmpty(),
                             ZvtTest::scaledMs(120000));

    // A relative .TLOG path is handed over as an absolute path and the second start ends silently.
    QFile log(home.path() + QStringLiteral("/flight.TLOG"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    {
        Station second(home.path());
        second.start({QStringLiteral("flight.TLOG")});
        QCOMPARE(second.finish(), 0);
        QVERIFY(!second.stderrText().contains(kSecondInstanceText));
    }
    QVERIFY2(first.waitForOutput(QStringLiteral("Log replay requested: ") + QFileInfo(log).absoluteFilePath()),
             qPrintable(first.stderrText()));

    // Without a log, and under the boot test too, a second start is refused with the error box.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("--simple-boot-test")}}) {
        Station second(home.path());
        second.start(args);
        QVERIFY2(second.waitForOutput(kSecondInstanceText), qPrintable(second.stderrText()));
        QVERIFY(closeErrorBox(second));
        QCOMPARE(second.finish(), 255);
    }

    // A hand-over nobody receives is not reported as done.
    QCOMPARE(first.terminate(), 0);
    QTemporaryDir otherHome;
    {
        Station holder(otherHome.path());
        holder.start(kLogging);
        QVERIFY(holder.waitForOutput(QStringLiteral("Main window ready")));
        QFile::remove(holder.socketName()); // the first instance's socket is gone
        Station second(otherHome.path());
        second.start({QFileInfo(log).absoluteFilePath()});
        QVERIFY2(second.waitForOutput(kSecondInstanceText), qPrintable(second.stderrText()));
        QVERIFY(closeErrorBox(second));
        QCOMPARE(second.finish(), 255);
        QCOMPARE(holder.terminate(), 0);
    }
}

void MorvaneProcessTest::openFileSocketRefusesBadInput()
{
    QTemporaryDir home;
    Station station(home.path());
    station.start(kLogging);
    QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));

    // Only the owner may connect.
    QCOMPARE(QFileInfo(station.socketName()).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    auto send = [&](const QByteArray &data) {
        QLocalSocket socket;
        socket.connectToServer(station.socketName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(data);
        QVERIFY(socket.waitForBytesWritten(2000));
        socket.waitForDisconnected(3000);
    };

    QDir(home.path()).mkdir(QStringLiteral("folder.tlog"));
    QFile notes(home.path() + QStringLiteral("/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    send("    \n");
    send(home.path().toUtf8() + "/missing.tlog\n");
    send(home.path().toUtf8() + "/folder.tlog\n");
    send(QFileInfo(notes).absoluteFilePath().toUtf8() + "\n");
    send(QByteArray(10000, 'a'));
    QVERIFY2(station.waitForOutput(QStringLiteral("Open-file request refused: line too long")), qPrintable(station.stderrText()));
    QVERIFY(station.stderrText().contains(QStringLiteral("Open-file request refused: no such file:")));
    QVERIFY(station.stderrText().contains(QStringLiteral("Open-file request refused: not a telemetry log: ") +
                                          QFileInfo(notes).absoluteFilePath()));
    QVERIFY(!station.stderrText().contains(QStringLiteral("Log replay requested")));

    QFile log(home.path() + QStringLiteral("/ok.tlog"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();
    send(QFileInfo(log).absoluteFilePath().toUtf8() + "\n");
    QVERIFY(station.waitForOutput(QStringLiteral("Log replay requested: ") + QFileInfo(log).absoluteFilePath()));
    QCOMPARE(station.terminate(), 0);
}

void MorvaneProcessTest::firstLogArgumentReplayed()
{
    QTemporaryDir home;
    for (const char *name : {"first.TLOG", "second.tlog"}) {
        QFile log(home.path() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(log.open(QIODevice::WriteOnly));
    }
    Station station(home.path());
    station.start(kLogging + QStringList{QStringLiteral("first.TLOG"), QStringLiteral("second.tlog")});
    QVERIFY2(station.waitForOutput(QStringLiteral("Log replay requested: ") + home.path() + QStringLiteral("/first.TLOG")),
             qPrintable(station.stderrText()));
    // The replay starts once the event loop runs, after the main window exists.
    const QString text = station.stderrText();
    QVERIFY(text.indexOf(QStringLiteral("Main window ready")) < text.indexOf(QStringLiteral("Log replay requested")));
    QVERIFY(!text.contains(QStringLiteral("second.tlog")));
    QCOMPARE(station.terminate(), 0);
    QVERIFY(station.stderrText().contains(QStringLiteral("Exit")));
}

// The window's place and size as the X server has it: X, Y, WIDTH and HEIGHT; empty while it is not shown.
static QMap<QByteArray, int> mainWindowGeometry()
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

void MorvaneProcessTest::mainWindowStateSavedAndRestored()
{
    // Under the test's X server (1920x1080, no window manager) a window has no frame: frame and window agree.
    const QMap<QByteArray, int> restored{{"X", 460}, {"Y", 240}, {"WIDTH", 1000}, {"HEIGHT", 600}};
    QTemporaryDir home;
    {
        Station station(home.path());
        station.start(kLogging);
        QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
        QCOMPARE(station.terminate(), 0);
        // The main window's own size, saved on closing.
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("MainWindowState/visibility")).toInt(), 2);
        QCOMPARE(settings.value(QStringLiteral("MainWindowState/width")).toInt(), 1280);
        QCOMPARE(settings.value(QStringLiteral("MainWindowState/height")).toInt(), 800);
        // Far off every screen: the next start brings the window back to the middle of the screen, 1000x600.
        settings.setValue(QStringLiteral("MainWindowState/x"), -5000);
        settings.setValue(QStringLiteral("MainWindowState/y"), -5000);
        settings.setValue(QStringLiteral("MainWindowState/width"), 1000);
        settings.setValue(QStringLiteral("MainWindowState/height"), 600);
    }
    {
        Station station(home.path());
        station.start(kLogging);
        QVERIFY2(station.waitForOutput(QStringLiteral("Main window ready")), qPrintable(station.stderrText()));
        // Shown a moment after the engine reports it (longer on a loaded machine); then placed and sized.
        QMap<QByteArray, int> geometry;
        const auto placed = [&]() {
            geometry = mainWindowGeometry();
            return geometry.value("X") == restored.value("X") && geometry.value("Y") == restored.value("Y") &&
                   geometry.value("WIDTH") == restored.value("WIDTH") && geometry.value("HEIGHT") == restored.value("HEIGHT");
        };
        (void)QTest::qWaitFor(placed, 30000);
        for (const QByteArray &key : restored.keys()) {
            QVERIFY2(geometry.contains(key), key.constData());
            QCOMPARE(geometry.value(key), restored.value(key));
        }
        QCOMPARE(station.terminate(), 0);
    }
    // Closed where it was restored: the same place and size are saved again.
    QSettings settings(home.path() + QStringLiteral("/data/Telkaro/Morvane/Morvane.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("MainWindowState/x")).toInt(), restored.value("X"));
    QCOMPARE(settings.value(QStringLiteral("MainWindowState/y")).toInt(), restored.value("Y"));
    QCOMPARE(settings.value(QStringLiteral("MainWindowState/width")).toInt(), restored.value("WIDTH"));
    QCOMPARE(settings.value(QStringLiteral("MainWindowState/height")).toInt(), restored.value("HEIGHT"));
}

QTEST_GUILESS_MAIN(MorvaneProcessTest)
#include "MorvaneProcessTest.moc"
