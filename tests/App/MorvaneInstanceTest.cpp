// Starts the station's executable as a user would: one instance per user, its open-file socket and its window.
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>

#include "MorvaneStation.h"

using namespace MorvaneTest;

class MorvaneInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void singleInstance();
    void openFileSocketRefusesBadInput();
    void mainWindowStateSavedAndRestored();
};

void MorvaneInstanceTest::singleInstance()
{
    QTemporaryDir home;
    Station first(home.path());
    first.start(kLogging);
    QVERIFY2(first.waitForOutput(QStringLiteral("Main window ready")), qPrintable(first.stderrText()));

    // The window is shown a moment after the engine reports it; its first frame is drawn in software and, with
    // the whole test suite running beside it, that has taken more than half a minute.
    // Asked until once true: a search can miss the window a moment later (its title or mapping changes).
    const auto shown = [] { return !mainWindowGeometry().isEmpty(); };
    QVERIFY(QTest::qWaitFor(shown, ZvtTest::scaledMs(120000)));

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

void MorvaneInstanceTest::openFileSocketRefusesBadInput()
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

void MorvaneInstanceTest::mainWindowStateSavedAndRestored()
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

QTEST_GUILESS_MAIN(MorvaneInstanceTest)
#include "MorvaneInstanceTest.moc"
