// The station ends cleanly with an armed ArduPilot vehicle connected, whichever way it is ended: its window closed
// (as a window manager closes it), a SIGTERM, or the X display going away under it. A close asks first; a SIGTERM
// (a logout, a kill) asks nothing, and both save what a close saves: the flight's telemetry log and the settings.
#include <QtCore/QDirIterator>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include "MorvaneStation.h"
#include "ZvtSimVehicle.h"

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

using namespace MorvaneTest;

namespace {

// A private X server for one station, so that it can be taken away while the station runs.
class XServer
{
public:
    ~XServer() { stop(); }

    bool start()
    {
        _process.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                                                "-noreset"});
        if (!_process.waitForStarted(ZvtTest::scaledMs(10000))) {
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        while (!_process.canReadLine() && timer.elapsed() < ZvtTest::scaledMs(20000)) {
            _process.waitForReadyRead(200);
        }
        bool ok = false;
        _display = _process.readLine().trimmed().toInt(&ok);
        return ok;
    }
    void stop()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            _process.waitForFinished(ZvtTest::scaledMs(10000));
        }
    }
    QString display() const { return QStringLiteral(":%1").arg(_display); }

private:
    QProcess _process;
    int _display = -1;
};

QString mainWindowId()
{
    QByteArray ids;
    runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Morvane( |$)"}, &ids);
    return QString::fromLatin1(ids.trimmed().split('\n').last());
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// Asks the station's window to close, as a window manager does for its frame's close button.
bool closeMainWindow(const QString &display)
{
    bool ok = false;
    const xcb_window_t window = mainWindowId().toUInt(&ok);
    xcb_connection_t *connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (!ok || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event)));
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(connection);
    return sent;
}

// Presses a key in the station's window, which takes the keyboard first.
void pressKey(const QString &key)
{
    const QString id = mainWindowId();
    runTool(QStringLiteral("xdotool"), {"windowfocus", "--sync", id});
    runTool(QStringLiteral("xdotool"), {"key", "--window", id, key});
}

const QString kCloseCheck =
    QStringLiteral("Close check shown: There are still active connections to vehicles. Are you sure you want to exit?");

} // namespace

class MorvaneShutdownTest : public QObject
{
    Q_OBJECT

private slots:
    void endsWithVehicleConnected_data();
    void endsWithVehicleConnected();
    void flightLogKeptFromOtherStations();
};

namespace {

// Writes the settings of a station that connects to the simulated vehicle's TCP port at start.
void connectAtStart(const Station &station, quint16 port)
{
    QSettings settings(station.settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("SettingsVersion"), 9);
    settings.setValue(QStringLiteral("LinkConfigurations/count"), 1);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/name"), QStringLiteral("simulated"));
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/type"), 2);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/auto"), true);
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("LinkConfigurations/Link0/port"), int(port));
}

// The telemetry logs saved below a folder.
QStringList savedLogs(const QString &folder)
{
    QStringList logs;
    QDirIterator saved(folder, {QStringLiteral("*.tlog")}, QDir::Files, QDirIterator::Subdirectories);
    while (saved.hasNext()) {
        logs.append(saved.next());
    }
    return logs;
}

} // namespace

void MorvaneShutdownTest::flightLogKeptFromOtherStations()
{
    // Two stations of one user share the temporary folder, as test runs and a second desktop session do. The
    // one that starts later leaves the flying station's log alone; a program that removes it meanwhile (a
    // cleaner of the folder) does not lose it either: the flying station saves its flight when it ends.
    XServer server;
    QVERIFY(server.start());
    qputenv("DISPLAY", server.display().toLatin1());
    ZvtSimVehicle vehicle;
    QVERIFY(vehicle.start({"--tcp", "0", "--autopilot", "ardupilot", "--armed"}));
    QTemporaryDir shared;
    QTemporaryDir flyingHome;
    QTemporaryDir laterHome;
    Station flying(flyingHome.path());
    Station later(laterHome.path());
    for (Station *station : {&flying, &later}) {
        station->setEnvironment(QStringLiteral("TMPDIR"), shared.path());
    }
    connectAtStart(flying, vehicle.port());
    flying.start({QStringLiteral("--logging:zvt.zvtapplication,zvt.main,qml,zvt.comms.mavlinkprotocol,gcs.plugins.gpssettingsmanager")});
    QVERIFY2(flying.waitForOutput(QStringLiteral("GPS settings for vehicle 1"), ZvtTest::scaledMs(90000)), qPrintable(flying.stderrText()));
    const auto tempLogs = [&shared]() { return QDir(shared.path()).entryList({QStringLiteral("FlightData*.mavlink")}, QDir::Files); };
    QTRY_COMPARE_WITH_TIMEOUT(tempLogs().size(), 1, ZvtTest::scaledMs(10000));
    const QString live = QDir(shared.path()).filePath(tempLogs().first());

    later.start({QStringLiteral("--logging:zvt.zvtapplication,zvt.main,zvt.comms.mavlinkprotocol")});
    QVERIFY2(later.waitForOutput(QStringLiteral("Orphaned log file count"), ZvtTest::scaledMs(90000)), qPrintable(later.stderrText()));
    QCOMPARE(later.terminate(), 0);
    QVERIFY2(QFileInfo::exists(live), qPrintable(later.stderrText().right(4000)));
    QVERIFY(savedLogs(laterHome.path()).isEmpty());

    // Removed under the flying station, which goes on writing to it.
    QVERIFY(QFile::remove(live));
    QCOMPARE(flying.terminate(), 0);
    const QStringList logs = savedLogs(flyingHome.path());
    QVERIFY2(logs.size() == 1, qPrintable(logs.join(QLatin1String(", ")) + QStringLiteral(" | ") + flying.stderrText().right(4000)));
    QVERIFY(QFileInfo(logs.first()).size() > 0);
    QVERIFY(tempLogs().isEmpty());
}

void MorvaneShutdownTest::endsWithVehicleConnected_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("window closed") << "close" << 0;
    QTest::newRow("SIGTERM") << "term" << 0;
    // The X platform plug-in ends the process with 1 when its display is gone.
    QTest::newRow("display gone") << "display" << 1;
}

void MorvaneShutdownTest::endsWithVehicleConnected()
{
    QFETCH(QString, way);
    QFETCH(int, exitCode);

    XServer server;
    QVERIFY(server.start());
    qputenv("DISPLAY", server.display().toLatin1());

    ZvtSimVehicle vehicle;
    QVERIFY(vehicle.start({"--tcp", "0", "--autopilot", "ardupilot", "--armed"}));

    QTemporaryDir home;
    Station station(home.path());
    // The flight's temporary log in a folder of this station alone.
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("tmp")));
    station.setEnvironment(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    {
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SettingsVersion"), 9);
        settings.setValue(QStringLiteral("LinkConfigurations/count"), 1);
        settings.setValue(QStringLiteral("LinkConfigurations/Link0/name"), QStringLiteral("simulated"));
        settings.setValue(QStringLiteral("LinkConfigurations/Link0/type"), 2);
        settings.setValue(QStringLiteral("LinkConfigurations/Link0/auto"), true);
        settings.setValue(QStringLiteral("LinkConfigurations/Link0/host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("LinkConfigurations/Link0/port"), int(vehicle.port()));
    }
    station.start({QStringLiteral("--logging:zvt.zvtapplication,zvt.main,qml,gcs.plugins.gpssettingsmanager")});
    // The vehicle's GPS settings exist once its parameters are in: the per-vehicle objects the QML pages use.
    QVERIFY2(station.waitForOutput(QStringLiteral("GPS settings for vehicle 1"), ZvtTest::scaledMs(90000)),
             qPrintable(station.stderrText()));

    if (way == QLatin1String("close")) {
        QVERIFY(closeMainWindow(server.display()));
    } else if (way == QLatin1String("term")) {
        ::kill(static_cast<pid_t>(station.pid()), SIGTERM);
    }
    if (way == QLatin1String("close")) {
        // The station asks first, with a vehicle connected: its first button closes.
        QVERIFY2(station.waitForOutput(kCloseCheck), qPrintable(station.stderrText()));
        pressKey(QStringLiteral("Tab"));
        pressKey(QStringLiteral("space"));
    } else if (way == QLatin1String("display")) {
        server.stop();
    }

    const int code = station.finish(ZvtTest::scaledMs(60000));
    const QString text = station.stderrText();
    QVERIFY2(!text.contains(QStringLiteral("AddressSanitizer")) && !text.contains(QStringLiteral("runtime error:")),
             qPrintable(text.right(6000)));
    QVERIFY2(!text.contains(QStringLiteral("malloc"), Qt::CaseInsensitive), qPrintable(text.right(6000)));
    QCOMPARE(code, exitCode);
    if (way == QLatin1String("term")) {
        QVERIFY2(!text.contains(kCloseCheck), "SIGTERM waited on a question");
        QVERIFY2(text.contains(QStringLiteral("Closing without questions")), qPrintable(text.right(6000)));
    }
    if (exitCode == 0) {
        QVERIFY(text.contains(QStringLiteral("Exiting main")));
        // What a close saves: the armed flight's telemetry log among the saved logs, none left behind as a
        // temporary one, and the window's state in the settings.
        QStringList logs;
        QDirIterator saved(home.path(), {QStringLiteral("*.tlog")}, QDir::Files, QDirIterator::Subdirectories);
        while (saved.hasNext()) {
            logs.append(saved.next());
        }
        QVERIFY2(logs.size() == 1, qPrintable(logs.join(QLatin1String(", ")) + QStringLiteral(" | ") + text.right(3000)));
        QVERIFY(QFileInfo(logs.first()).size() > 0);
        QVERIFY(QDir(home.filePath(QStringLiteral("tmp"))).entryList({QStringLiteral("*.mavlink")}, QDir::Files).isEmpty());
        QSettings settings(station.settingsFile(), QSettings::IniFormat);
        QVERIFY2(settings.childGroups().contains(QStringLiteral("MainWindowState")), qPrintable(settings.childGroups().join(',')));
    }
}

QTEST_GUILESS_MAIN(MorvaneShutdownTest)
#include "MorvaneShutdownTest.moc"
