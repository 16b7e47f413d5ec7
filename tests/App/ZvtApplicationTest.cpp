/*
 * Checks helpers of the application object: names and settings file, size texts, version parsing,
 * missing-parameter reports, message filtering, the open-file server, coalesced signals and the
 * settings reset flag. main() boots one application in a private home, and the test functions
 * share it. Messages meant for the user are seen as log lines: captureHandler() copies the
 * application's category into s_appMessages, and the tests read that list. init() empties it
 * before each test function and data row, so the counts checked belong to one case.
 */
#include "ZvtApplication.h"

#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

namespace {

// The slot init() clears this between cases, which is why tests can compare its size with exact
// numbers such as 1 or 2.
QStringList s_appMessages;
QtMessageHandler s_previousHandler = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("zvt.zvtapplication")) {
        // The open-file server logs from its own thread.
        static QMutex mutex;
        // The lock covers the append and ends with this block, so the earlier handler below is
        // called without it.
        const QMutexLocker lock(&mutex);
        s_appMessages << message;
    }
    if (s_previousHandler) s_previousHandler(type, context, message);
}

} // namespace

// Emits a value signal that can be registered for coalescing.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    // The order of the two signals is part of the test: signalIndex() expects this one directly
    // ahead of valueChanged.
    void first(int value);
    void valueChanged(int value);
};

class ZvtApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { s_appMessages.clear(); }
    void names();
    void byteSize_data();
    void byteSize();
    void megabyteSize_data();
    void megabyteSize();
    void parseVersion_data();
    void parseVersion();
    void missingParameters();
    void criticalVehicleMessages_data();
    void criticalVehicleMessages();
    void appMessageTitle();
    void openFileServerTakesOnlyTelemetryLogs();
    void compressedSignals();
    void signalIndex();
    void deleteAllSettingsNextBoot();

private:
    static QString _sendToOpenFileServer(const QByteArray &line);
};

void ZvtApplicationTest::initTestCase()
{
    s_previousHandler = qInstallMessageHandler(captureHandler);
    // The tests read messages as log lines of this category, so its debug level is turned on
    // before they run.
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.zvtapplication.debug=true"));
}

void ZvtApplicationTest::names()
{
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Morvane_unittest"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Telkaro"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("v1.1.1"));
    QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
    QCOMPARE(settings->format(), QSettings::IniFormat);
    QVERIFY(settings->fileName().endsWith(QStringLiteral("/Morvane_unittest.ini")));
    // The key is there although no test wrote it: the boot in main() leaves the current settings
    // version in the file.
    QCOMPARE(settings->value(QStringLiteral("SettingsVersion")).toInt(), 9);
    QVERIFY(QFileInfo(QFileInfo(settings->fileName()).dir().filePath(QStringLiteral("ParamCache"))).isDir());
    QCOMPARE(QFileInfo(ZvtApplication::cachedParameterMetaDataFile()).fileName(), QStringLiteral("ParameterFactMetaData.xml"));
    QCOMPARE(QFileInfo(ZvtApplication::cachedAirframeMetaDataFile()).dir(), QFileInfo(settings->fileName()).dir());
}

void ZvtApplicationTest::byteSize_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << quint64(0) << "0B";
    QTest::newRow("512") << quint64(512) << "512B";
    // The last value still shown in bytes; one more gives "1.0KB". The comma is the thousands
    // separator of the locale that main() sets.
    QTest::newRow("1023") << quint64(1023) << "1,023B";
    QTest::newRow("1024") << quint64(1024) << "1.0KB";
    QTest::newRow("1536") << quint64(1536) << "1.5KB";
    QTest::newRow("MB") << quint64(5 * 1024 * 1024 + 512 * 1024) << "5.5MB";
    // The cast comes before the shift because 3 shifted by 30 does not fit a 32-bit int.
    QTest::newRow("GB") << (quint64(3) << 30) << "3.0GB";
    QTest::newRow("TB") << (quint64(2) << 40) << "2.0TB";
    // TB is the largest unit, so 2048 TB keeps its unit and gains a thousands separator.
    QTest::newRow("PB in TB") << (quint64(2048) << 40) << "2,048.0TB";
}

void ZvtApplicationTest::byteSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(zvtApp()->byteSizeToString(bytes), text);
}

void ZvtApplicationTest::megabyteSize_data()
{
    QTest::addColumn<quint64>("megabytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("500") << quint64(500) << "500 MB";
    QTest::newRow("1023") << quint64(1023) << "1,023 MB";
    QTest::newRow("1536") << quint64(1536) << "1.5 GB";
    // The input is in megabytes, so 3 * 1024 * 1024 of them are 3 TB. This unit has two decimals
    // where GB has one.
    QTest::newRow("TB") << quint64(3 * 1024 * 1024) << "3.00 TB";
}

void ZvtApplicationTest::megabyteSize()
{
    QFETCH(quint64, megabytes);
    QFETCH(QString, text);
    QCOMPARE(zvtApp()->megabyteSizeToString(megabytes), text);
}

void ZvtApplicationTest::parseVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::newRow("plain") << "v1.1.1" << true << 1 << 1 << 1;
    // The version may stand inside other text, and what follows the third number is ignored. The
    // next rows show that the "v" and three numbers are required.
    QTest::newRow("embedded") << "Morvane v4.12.300-rc1" << true << 4 << 12 << 300;
    QTest::newRow("no v") << "1.2.3" << false << -1 << -1 << -1;
    QTest::newRow("two parts") << "v1.2" << false << -1 << -1 << -1;
    QTest::newRow("empty") << "" << false << -1 << -1 << -1;
}

void ZvtApplicationTest::parseVersion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // They start at -1, the value that the failing rows expect to find afterwards.
    int major = -1, minor = -1, build = -1;
    QCOMPARE(ZvtApplication::_parseVersionText(text, major, minor, build), ok);
    QTEST(major, "major");
    QTEST(minor, "minor");
    QTEST(build, "build");
}

// The calls come at about 0, 300 and 600 ms. Each restarts the wait, so the one report is due near
// 1600 ms. A wait counted from the first call would end near 1000 ms, just 400 ms after the last
// call, and fail the check. The 950 leaves some room for timer inaccuracy. FOO is given three
// times and listed once.
void ZvtApplicationTest::missingParameters()
{
    QElapsedTimer timer;
    timer.start();
    zvtApp()->reportMissingParameter(1, QStringLiteral("FOO"));
    QTest::qWait(300);
    zvtApp()->reportMissingParameter(1, QStringLiteral("FOO"));
    zvtApp()->reportMissingParameter(1, QStringLiteral("FOO"));
    QTest::qWait(300);
    zvtApp()->reportMissingParameter(1, QStringLiteral("BAR"));
    const qint64 lastCall = timer.elapsed();

    QTRY_VERIFY_WITH_TIMEOUT(!s_appMessages.isEmpty(), 10000);
    QVERIFY2(timer.elapsed() - lastCall >= 950, "the report waits 1000 ms after the last call");
    QCOMPARE(s_appMessages.size(), 1);
    QVERIFY(s_appMessages.first().contains(QStringLiteral("ZvtApplication::showAppMessage unittest title:message")));
    QVERIFY(s_appMessages.first().contains(
        QStringLiteral("Parameters are missing from firmware. You may be running a version of firmware which is not fully "
                       "supported or your firmware has a bug in it. Missing params: 1:FOO, 1:BAR")));

    // Nothing else was left to report: a later parameter comes alone, in the next message.
    zvtApp()->reportMissingParameter(2, QStringLiteral("BAZ"));
    QTRY_COMPARE_WITH_TIMEOUT(s_appMessages.size(), 2, 10000);
    QVERIFY2(s_appMessages.last().contains(QStringLiteral("Missing params: 2:BAZ")), qPrintable(s_appMessages.last()));
    QVERIFY2(!s_appMessages.last().contains(QStringLiteral("FOO")), qPrintable(s_appMessages.last()));
}

void ZvtApplicationTest::criticalVehicleMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shown");
    QTest::newRow("prearm") << "PreArm: Compass not calibrated" << false;
    QTest::newRow("preflight any case") << "PREFLIGHT check failed" << false;
    QTest::newRow("Preflight") << "Preflight: gyro" << false;
    // The two filters differ: "PreArm" has to match in case, while "preflight" is recognised in
    // any case.
    QTest::newRow("prearm lower case is shown") << "prearm: lower" << true;
    QTest::newRow("other") << "Battery failsafe" << true;
}

void ZvtApplicationTest::criticalVehicleMessages()
{
    QFETCH(QString, message);
    QFETCH(bool, shown);
    zvtApp()->showCriticalVehicleMessage(message);
    QCOMPARE(s_appMessages.size(), shown ? 1 : 0);
    if (shown) {
        QVERIFY(s_appMessages.first().contains(message));
    }
}

void ZvtApplicationTest::appMessageTitle()
{
    // Without a title the application's name is used, which the first check below expects.
    zvtApp()->showAppMessage(QStringLiteral("hello"));
    zvtApp()->showAppMessage(QStringLiteral("world"), QStringLiteral("Title"));
    QCOMPARE(s_appMessages.size(), 2);
    QVERIFY(s_appMessages[0].contains(QStringLiteral("\"Morvane_unittest\" \"hello\"")));
    QVERIFY(s_appMessages[1].contains(QStringLiteral("\"Title\" \"world\"")));
}

// Sends one line and returns the server's answer. A failed step returns a text in brackets
// instead, so the caller's comparison fails and shows where it stopped. The state is checked
// before the last wait because waitForDisconnected() fails on a socket that is already
// disconnected; the answer can still be read from the buffer then.
QString ZvtApplicationTest::_sendToOpenFileServer(const QByteArray &line)
{
    // The waits block this thread, the station's, as a busy station's would be: the server answers all the same.
    QLocalSocket socket;
    socket.connectToServer(ZvtApplication::openFileServerName());
    if (!socket.waitForConnected(10000)) {
        return QStringLiteral("(not connected)");
    }
    socket.write(line);
    if (!socket.waitForBytesWritten(10000)) {
        return QStringLiteral("(not written)");
    }
    // The server writes its answer line, then hangs up.
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(10000)) {
        return QStringLiteral("(no hang-up)");
    }
    return QString::fromUtf8(socket.readAll());
}

void ZvtApplicationTest::openFileServerTakesOnlyTelemetryLogs()
{
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    const QString log = dir.filePath(QStringLiteral("flight.tlog"));
    // Both files exist and are empty, so nothing but the name tells them apart.
    for (const QString &path : {notes, log}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QSignalSpy requested(zvtApp(), &ZvtApplication::openLogFileRequested);

    // An existing file that is not a telemetry log is refused.
    QCOMPARE(_sendToOpenFileServer(notes.toUtf8() + '\n'), QStringLiteral("refused: not a telemetry log\n"));
    QCOMPARE(requested.count(), 0);
    QVERIFY2(!s_appMessages.filter(QStringLiteral("Open-file request refused: not a telemetry log: ") + notes).isEmpty(),
             qPrintable(s_appMessages.join(QLatin1Char('\n'))));

    // The same server takes a telemetry log; the replay is asked for once this thread runs its loop.
    QCOMPARE(_sendToOpenFileServer(log.toUtf8() + '\n'), QStringLiteral("accepted\n"));
    QTRY_COMPARE(requested.count(), 1);
    QCOMPARE(requested.first().first().toString(), QFileInfo(log).absoluteFilePath());
}

void ZvtApplicationTest::compressedSignals()
{
    Emitter emitter;
    QList<int> delivered;
    QList<int> firsts;
    QObject receiver;
    // Queued, because coalescing acts on deliveries that are still waiting in the event queue.
    // Nothing arrives before processEvents() below.
    connect(&emitter, &Emitter::valueChanged, &receiver, [&](int v) { delivered << v; }, Qt::QueuedConnection);
    connect(&emitter, &Emitter::first, &receiver, [&](int v) { firsts << v; }, Qt::QueuedConnection);

    const QMetaMethod method = QMetaMethod::fromSignal(&Emitter::valueChanged);
    zvtApp()->addCompressedSignal(method);
    zvtApp()->addCompressedSignal(method); // twice is once

    emit emitter.first(1);
    emit emitter.valueChanged(1);
    emit emitter.valueChanged(2);
    emit emitter.first(2);
    emit emitter.valueChanged(3);
    QCoreApplication::processEvents();
    // Of the waiting values 1, 2 and 3 just the latest is delivered. The signal that was not
    // registered keeps both of its values, although they were sent in between.
    QCOMPARE(delivered, QList<int>{3});
    QCOMPARE(firsts, (QList<int>{1, 2}));

    // One removal is enough after two additions, so a repeated addition is not counted. Both 4 and
    // 5 arrive from here on.
    zvtApp()->removeCompressedSignal(method);
    delivered.clear();
    emit emitter.valueChanged(4);
    emit emitter.valueChanged(5);
    QCoreApplication::processEvents();
    QCOMPARE(delivered, (QList<int>{4, 5}));

    // A method that is not a signal is refused with a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Internal error:.*not a signal")));
    zvtApp()->addCompressedSignal(QObject::staticMetaObject.method(QObject::staticMetaObject.indexOfSlot("deleteLater()")));
}

void ZvtApplicationTest::signalIndex()
{
    // QObject has two signals (destroyed, objectNameChanged) ahead of the class's own.
    const int base = 3; // destroyed(QObject*), destroyed(), objectNameChanged
    // destroyed has a default argument and so takes two indices, which makes 0, 1 and 2 the
    // inherited ones. The class's own signals follow in order of declaration, here 3 and then 4.
    QCOMPARE(ZvtApplication::CompressedSignalList::_signalIndex(QMetaMethod::fromSignal(&Emitter::first)), base);
    QCOMPARE(ZvtApplication::CompressedSignalList::_signalIndex(QMetaMethod::fromSignal(&Emitter::valueChanged)), base + 1);
}

void ZvtApplicationTest::deleteAllSettingsNextBoot()
{
    ZvtApplication::deleteAllSettingsNextBoot();
    {
        QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
        QCOMPARE(settings->value(QStringLiteral("DeleteAllSettingsNextBoot")).toBool(), true);
    }
    ZvtApplication::clearDeleteAllSettingsNextBoot();
    QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
    // The key itself must be gone, not merely set to false.
    QVERIFY(!settings->contains(QStringLiteral("DeleteAllSettingsNextBoot")));
}

int main(int argc, char *argv[])
{
    // Set before the application is made, because the expected size texts depend on the locale's
    // separators.
    qputenv("LC_ALL", "en_US.UTF-8");
    // A private home: the save directory lives under the documents directory, which test mode does not move.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // The open-file server of init() listens in a private runtime directory, never beside a running station's.
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/run")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    ZvtApplication app(argc, argv, true);
    // The boot runs before initTestCase() installs captureHandler(), so its own lines do not reach
    // s_appMessages.
    app.init();
    ZvtApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtApplicationTest.moc"
