// The main window in a real window with a simulated vehicle on UDP: the vehicle appears, its telemetry is shown and
// follows the vehicle; the analyze view offers its built pages, lists and downloads the vehicle's logs, downloads one
// and opens it in the log viewer, and runs a command on its shell; a silent link is shown as lost, and the panel empties when the link goes; a log replay
// shows the fly view's replay bar while it runs, below the telemetry values.
#include "AutoConnectSettings.h"
#include "FlyViewSettings.h"
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "MultiVehicleManager.h"
#include "QmlComponentInfo.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "UDPConfiguration.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtPalette.h"
#include "ZvtSimVehicle.h"
#include "AppSettings.h"
#include "ULogTestWriter.h"
#include "ZvtUdpAutoConnect.h"

#include <algorithm>
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QUdpSocket>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlError>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

class MainWindowVehicleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void vehicleShownWithTelemetry();
    void analyzeViewShowsBuiltPages();
    void logDownloadedAndOpened();
    void logsListedAndDownloaded();
    void consoleRunsCommand();
    void vibrationShown();
    void lostLinkShown();
    void bannersTakeTheirRoom();
    void panelEmptiesWhenLinkGoes();
    void replayBarShownWhileReplaying();
    void repeatedMessagesFold();
    void cleanupTestCase();

private:
    QObject *_panel() const;
    QString _title() const;
    QStringList _lines() const;
    QString _linkState() const { return _panel()->property("linkState").toString(); }
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Opens the analyze page of this title with its button; the page's root item once it is on screen.
    QQuickItem *_openAnalyzePage(const QString &title, const QString &pageName);
    QString _openProblem; // why the last _openAnalyzePage gave no page
    /// The text of the status column of log row `row`.
    QString _logStatus(int row) const;
    /// The QML warnings of the analyze view's files since the test case started.
    QStringList _analyzeWarnings() const;

    ZvtSimVehicle _sim;
    SharedLinkConfigurationPtr _config;
    std::unique_ptr<QSignalSpy> _qmlWarnings;
    QTemporaryDir _logDir;
    QTemporaryDir _saveDir;     // the station's save folder while the log viewer's log is downloaded
    QTemporaryDir _onboardDir;  // the files the simulated vehicle serves as logs
    QByteArray _ulogBytes;      // the ULog it serves as its third log

    /// Byte k of the simulated vehicle's generated log `number`.
    static char _simLogByte(int number, qint64 k) { return char((k * 31 + number * 7 + (k >> 8)) & 0xff); }
};

QObject *MainWindowVehicleTest::_panel() const
{
    QObject *root = zvtApp()->engineRootObject();
    return root ? root->findChild<QObject *>(QStringLiteral("vehicleSummary")) : nullptr;
}

QString MainWindowVehicleTest::_title() const
{
    QObject *title = _panel()->findChild<QObject *>(QStringLiteral("vehicleSummaryTitle"));
    return title ? title->property("text").toString() : QString();
}

QStringList MainWindowVehicleTest::_lines() const
{
    QVariant lines;
    QMetaObject::invokeMethod(_panel(), "telemetryLines", Q_RETURN_ARG(QVariant, lines));
    return lines.toStringList();
}

void MainWindowVehicleTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    app->init();
    // Only the test's own link: another station on this machine must not hand its vehicle to this one on the
    // auto-connect port.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    QVERIFY(app->mainWindow());
    QVERIFY(ScreenTest::acceptDisclaimer(app->mainWindow()));
    QVERIFY(_panel());
    QCOMPARE(_title(), QStringLiteral("Waiting for a vehicle"));

    // The station's end on a free port, the vehicle streaming at 10 Hz towards it.
    const quint16 stationPort = VehicleTest::freePort();
    // Two onboard logs, the first of two chunks and dated, the second from before 2010, and a small ULog with a
    // battery's voltage; a shell that lists files.
    using ZvtTest::ULogTestWriter;
    ULogTestWriter ulog;
    ulog.header().flagBits().format("battery_status:uint64_t timestamp;float voltage_v;").subscription(1, "battery_status");
    for (int i = 0; i < 20; i++) {
        ulog.data(1, ULogTestWriter::le<uint64_t>(1000000 + i * 100000) + ULogTestWriter::le<float>(16.0f - 0.01f * i));
    }
    _ulogBytes = ulog.bytes();
    const QString ulogPath = _onboardDir.filePath(QStringLiteral("battery.ulg"));
    QFile ulogFile(ulogPath);
    QVERIFY(ulogFile.open(QIODevice::WriteOnly) && ulogFile.write(ulog.bytes()) == ulog.bytes().size());
    ulogFile.close();
    QVERIFY(_sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:%1").arg(stationPort), "--rate", "10",
                        "--logs", QStringLiteral("50000@1715000000,300@0,file:%1@1715003600").arg(ulogPath),
                        "--shell-output", " bin/\n etc/\n fs/\nnsh> ",
                        // Its airframe set and sticks mapped: the set-up summary would report them missing.
                        "--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32",
                        "--param", "RC_MAP_ROLL=1:INT32", "--param", "RC_MAP_PITCH=2:INT32",
                        "--param", "RC_MAP_YAW=4:INT32", "--param", "RC_MAP_THROTTLE=3:INT32"}));
    auto *config = new UDPConfiguration(QStringLiteral("SimLink"));
    config->setDynamic(true);
    config->setLocalPort(stationPort);
    config->addHost(QStringLiteral("127.0.0.1"), _sim.port());
    _config = LinkManager::instance()->_appendConfiguration(config);
    QVERIFY(LinkManager::instance()->createConnectedLink(_config, false));
}

void MainWindowVehicleTest::vehicleShownWithTelemetry()
{
    QTRY_COMPARE_WITH_TIMEOUT(_title(), QStringLiteral("Vehicles: 1"), 15000);
    QTRY_VERIFY(MultiVehicleManager::instance()->activeVehicle());
    QTRY_COMPARE_WITH_TIMEOUT(_linkState(), QStringLiteral("Link: SimLink"), 5000);

    // The vehicle turns and speeds up; the panel follows.
    QVERIFY(_sim.setState(QJsonObject{{"heading", 135}, {"groundspeed", 7.5}}));
    const auto hasLine = [this](const QString &prefix) {
        for (const QString &line : _lines()) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(QStringLiteral("Heading: 135")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(hasLine(QStringLiteral("Ground Speed: 7.5")), 10000);
    QCOMPARE(_lines().size(), 7);
}

QQuickItem *MainWindowVehicleTest::_openAnalyzePage(const QString &title, const QString &pageName)
{
    using namespace ScreenTest;
    // A dialog still closing from the case before keeps its modal layer over the window: it would take the click.
    if (auto *overlay = _window()->property("overlay").value<QQuickItem *>()) {
        (void)QTest::qWaitFor([overlay]() {
            const QList<QQuickItem *> shown = overlay->childItems();
            return std::none_of(shown.begin(), shown.end(), [](QQuickItem *item) { return item->isVisible() && item->opacity() > 0; });
        }, ZvtTest::scaledMs(5000));
    }
    (void)dismissMessages(_window());
    _openProblem.clear();
    if (!click(_window(), findVisible(_window(), QStringLiteral("analyzeButton_") + title))) {
        _openProblem = QStringLiteral("the analyze button %1 is not on screen").arg(title);
        return nullptr;
    }
    QQuickItem *page = nullptr;
    (void)QTest::qWaitFor([&]() { return (page = findVisible(_window(), pageName)) != nullptr; }, ZvtTest::scaledMs(5000));
    if (!page) {
        QStringList over;
        if (auto *overlay = _window()->property("overlay").value<QQuickItem *>()) {
            for (QQuickItem *item : overlay->childItems()) {
                if (item->isVisible()) {
                    over << QStringLiteral("%1 (%2)").arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()));
                }
            }
        }
        _openProblem = QStringLiteral("the page %1 did not show; over the window: %2").arg(pageName, over.join(QStringLiteral(", ")));
    }
    return page && waitForFrame(_window()) ? page : nullptr;
}

QString MainWindowVehicleTest::_logStatus(int row) const
{
    QQuickItem *rowItem = ScreenTest::find(_window(), QStringLiteral("logRow_%1").arg(row));
    QQuickItem *status = ScreenTest::find(rowItem, QStringLiteral("logStatus"));
    return status ? status->property("text").toString() : QString();
}

QStringList MainWindowVehicleTest::_analyzeWarnings() const
{
    QStringList found;
    for (const QList<QVariant> &signal : *_qmlWarnings) {
        for (const QQmlError &error : signal.at(0).value<QList<QQmlError>>()) {
            if (error.url().path().contains(QStringLiteral("/AnalyzeView/"))) {
                found.append(error.toString());
            }
        }
    }
    return found;
}

void MainWindowVehicleTest::analyzeViewShowsBuiltPages()
{
    using namespace ScreenTest;
    _qmlWarnings = std::make_unique<QSignalSpy>(zvtApp()->qmlEngine(), &QQmlEngine::warnings);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_analyze"))));
    QTRY_COMPARE(_window()->property("currentView").toString(), QStringLiteral("analyze"));

    // A button for every page that is built into the program, none for the others; the first page opens.
    const QVariantList pages = ZvtCorePlugin::instance()->analyzePages();
    QCOMPARE(pages.size(), 6);
    QVERIFY(QTest::qWaitFor([this]() { return findVisible(_window(), QStringLiteral("logDownloadPage")) != nullptr; },
                            ZvtTest::scaledMs(5000)));
    QVERIFY(waitForFrame(_window()));
    QStringList shown;
    for (const QVariant &entry : pages) {
        const auto *page = entry.value<QmlComponentInfo *>();
        const bool built = QFile::exists(QLatin1Char(':') + page->url().path());
        QCOMPARE(findVisible(_window(), QStringLiteral("analyzeButton_") + page->title()) != nullptr, built);
        if (built) {
            shown.append(page->title());
        }
    }
    QVERIFY2(shown.contains(QStringLiteral("Log")) && shown.contains(QStringLiteral("MAVLink Console")), qPrintable(shown.join(", ")));
    QVERIFY(shown.contains(QStringLiteral("GeoTag Images")) && shown.contains(QStringLiteral("Vibration")));
    QQuickItem *vibration = findVisible(_window(), QStringLiteral("analyzeButton_Vibration"));
    QVERIFY(vibration);
    QCOMPARE(shownIconSource(vibration), QUrl(QStringLiteral("qrc:/qmlimages/VibrationPageIcon")));
    QCOMPARE(find(_window(), QStringLiteral("analyzePageTitle"))->property("text").toString(), QStringLiteral("Log"));
    QVERIFY2(_analyzeWarnings().isEmpty(), qPrintable(_analyzeWarnings().join('\n')));
}

void MainWindowVehicleTest::logDownloadedAndOpened()
{
    using namespace ScreenTest;
    QQuickItem *page = findVisible(_window(), QStringLiteral("logDownloadPage"));
    QVERIFY(page);
    const int deadline = ZvtTest::scaledMs(10000);
    AppSettings *app = SettingsManager::instance()->appSettings();
    const QString oldSavePath = app->savePath()->rawValue().toString();
    app->savePath()->setRawValue(_saveDir.path());
    const auto restore = qScopeGuard([app, oldSavePath]() { app->savePath()->setRawValue(oldSavePath); });
    const QString logFolder = app->logSavePath();
    QVERIFY(logFolder.startsWith(_saveDir.path()));

    QVERIFY(click(_window(), find(page, QStringLiteral("logRefreshButton"))));
    QVERIFY(QTest::qWaitFor([this]() { return _logStatus(2) == QStringLiteral("Available"); }, deadline));
    QObject *message = page->findChild<QObject *>(QStringLiteral("logMessageDialog"));
    QVERIFY(message);

    // Nothing selected, or two: refused with the reason, nothing asked of the vehicle.
    QQuickItem *openButton = find(page, QStringLiteral("logDownloadOpenButton"));
    QVERIFY(openButton && openButton->isVisible());
    QCOMPARE(openButton->property("text").toString(), QStringLiteral("Download and Open"));
    const auto refusedWith = [&](const QString &why) {
        const int from = _sim.receivedCount();
        if (!click(_window(), openButton) || !QTest::qWaitFor([message]() { return message->property("opened").toBool(); }, deadline)) {
            return QStringLiteral("no message");
        }
        const QString shown = message->findChild<QQuickItem *>(QStringLiteral("logMessageText"))->property("text").toString();
        (void)QMetaObject::invokeMethod(message, "close");
        (void)QTest::qWaitFor([message]() { return !message->property("visible").toBool(); }, deadline);
        if (_sim.waitForMessage(QStringLiteral("LOG_REQUEST_DATA"), 200, {}, from)) {
            return QStringLiteral("a log was requested");
        }
        return shown == why ? QString() : shown;
    };
    const QString why = QStringLiteral("Select exactly one log to download and open.");
    QVERIFY2(refusedWith(why).isNull(), qPrintable(refusedWith(why)));
    QVERIFY(click(_window(), find(find(_window(), QStringLiteral("logRow_1")), QStringLiteral("logSelect"))));
    QVERIFY(click(_window(), find(find(_window(), QStringLiteral("logRow_2")), QStringLiteral("logSelect"))));
    const QString twoSelected = refusedWith(why);
    QVERIFY2(twoSelected.isNull(), qPrintable(twoSelected));

    // The ULog alone: downloaded into the log folder, then the log viewer shows it with its field.
    QVERIFY(click(_window(), find(find(_window(), QStringLiteral("logRow_1")), QStringLiteral("logSelect"))));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("log-download-and-open")));
    QVERIFY(click(_window(), openButton));
    QQuickItem *viewer = nullptr;
    QVERIFY(QTest::qWaitFor([&]() { return (viewer = findVisible(_window(), QStringLiteral("logViewerPage"))) != nullptr; }, deadline));
    QCOMPARE(find(_window(), QStringLiteral("analyzePageTitle"))->property("text").toString(), QStringLiteral("Log Viewer"));
    const QStringList files = QDir(logFolder).entryList(QDir::Files);
    QCOMPARE(files, QStringList{QStringLiteral("log_2_") + QDateTime::fromSecsSinceEpoch(1715003600).toString("yyyy-M-d-hh-mm-ss") + ".ulg"});
    QFile file(QDir(logFolder).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), _ulogBytes);
    QObject *parser = viewer->property("logParser").value<QObject *>();
    QVERIFY(parser);
    QVERIFY(QTest::qWaitFor([parser]() { return parser->property("parseComplete").toBool(); }, deadline));
    const QStringList fields = parser->property("plottableFields").toStringList();
    QVERIFY2(fields.contains(QStringLiteral("battery_status.voltage_v")), qPrintable(fields.join(' ')));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("log-opened-in-viewer")));

    QVERIFY2(_openAnalyzePage(QStringLiteral("Log"), QStringLiteral("logDownloadPage")), qPrintable(_openProblem));
    QVERIFY2(_analyzeWarnings().isEmpty(), qPrintable(_analyzeWarnings().join('\n')));
}

void MainWindowVehicleTest::logsListedAndDownloaded()
{
    using namespace ScreenTest;
    QQuickItem *page = findVisible(_window(), QStringLiteral("logDownloadPage"));
    QVERIFY(page);
    const int deadline = ZvtTest::scaledMs(10000);

    // Refresh lists both logs; the old one reads "Date Unknown".
    QVERIFY(click(_window(), find(page, QStringLiteral("logRefreshButton"))));
    QVERIFY(QTest::qWaitFor([this]() { return _logStatus(0) == QStringLiteral("Available") && _logStatus(1) == QStringLiteral("Available"); },
                            deadline));
    QVERIFY(_sim.waitForMessage(QStringLiteral("LOG_REQUEST_LIST"), 1000));
    const auto rowText = [this](int row, int column) {
        QQuickItem *rowItem = find(_window(), QStringLiteral("logRow_%1").arg(row));
        QList<QQuickItem *> labels;
        for (QQuickItem *child : rowItem->childItems()) {
            if (child->inherits("QQuickLabel")) {
                labels.append(child);
            }
        }
        return labels.value(column) ? labels.value(column)->property("text").toString() : QString();
    };
    QCOMPARE(rowText(1, 0), QStringLiteral("1"));
    QCOMPARE(rowText(1, 1), QStringLiteral("Date Unknown"));
    QVERIFY(!rowText(0, 1).isEmpty() && rowText(0, 1) != QStringLiteral("Date Unknown"));

    // The first log selected and downloaded into the folder chosen in the folder dialog.
    QVERIFY(click(_window(), find(find(_window(), QStringLiteral("logRow_0")), QStringLiteral("logSelect"))));
    QVERIFY(click(_window(), find(page, QStringLiteral("logDownloadButton"))));
    QObject *folderDialog = page->findChild<QObject *>(QStringLiteral("logFolderDialog"));
    QVERIFY(chooseFile(_window(), folderDialog, _logDir.path()));
    QVERIFY(QTest::qWaitFor([this]() { return _logStatus(0) == QStringLiteral("Downloaded"); }, deadline));
    QTRY_VERIFY(find(page, QStringLiteral("logRefreshButton"))->isEnabled());
    QCOMPARE(_logStatus(1), QStringLiteral("Available"));
    const QStringList files = QDir(_logDir.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("log_0_2024-")), qPrintable(files.first()));
    QFile file(_logDir.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 50000);
    for (qint64 k = 0; k < bytes.size(); k++) {
        if (bytes.at(k) != _simLogByte(0, k)) {
            QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(k)));
        }
    }

    // Erase All asks first, then erases and lists again: nothing is left.
    QVERIFY(click(_window(), find(page, QStringLiteral("logEraseAllButton"))));
    QObject *eraseDialog = page->findChild<QObject *>(QStringLiteral("logEraseDialog"));
    QVERIFY(eraseDialog);
    QTRY_VERIFY(eraseDialog->property("opened").toBool());
    QVERIFY(QMetaObject::invokeMethod(eraseDialog, "accept"));
    QVERIFY(_sim.waitForMessage(QStringLiteral("LOG_ERASE"), deadline));
    QVERIFY(QTest::qWaitFor([page]() { return find(page, QStringLiteral("logListEmpty"))->isVisible(); }, deadline));
    QTRY_VERIFY(find(page, QStringLiteral("logRefreshButton"))->isEnabled());
    QVERIFY2(_analyzeWarnings().isEmpty(), qPrintable(_analyzeWarnings().join('\n')));
}

void MainWindowVehicleTest::consoleRunsCommand()
{
    using namespace ScreenTest;
    QQuickItem *page = _openAnalyzePage(QStringLiteral("MAVLink Console"), QStringLiteral("mavlinkConsolePage"));
    QVERIFY2(page, qPrintable(_openProblem));
    QCOMPARE(find(_window(), QStringLiteral("analyzePageTitle"))->property("text").toString(), QStringLiteral("MAVLink Console"));

    // On the desktop the command is typed after the output, as in a terminal; the separate command line is the
    // small touch devices'. "ls" goes to the shell device; its answer shows in the output.
    QQuickItem *command = find(page, QStringLiteral("consoleCommand"));
    QVERIFY(command);
    QVERIFY2(!command->isVisible() && !find(page, QStringLiteral("consoleSend"))->isVisible(),
             qPrintable(QStringLiteral("command line shown: %1 %2").arg(command->isVisible()).arg(page->property("commandLine").toBool())));
    QQuickItem *output = find(page, QStringLiteral("consoleOutput"));
    const auto shown = [output]() {
        QString text;
        QMetaObject::invokeMethod(output, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                  Q_ARG(int, output->property("length").toInt()));
        // Rich text's line breaks and non-breaking spaces, as the operator reads them.
        return text.replace(QChar(0xa0), QLatin1Char(' ')).replace(QChar(0x2028), QLatin1Char('\n')).replace(QChar(0x2029), QLatin1Char('\n'));
    };
    const auto sendsCommand = [&](const QString &what, int count) -> QString {
        const int from = _sim.receivedCount();
        for (const QChar c : what) {
            QTest::keyClick(_window(), c.toLatin1());
        }
        QTest::keyClick(_window(), Qt::Key_Return);
        const auto sent = _sim.waitForMessage(QStringLiteral("SERIAL_CONTROL"), ZvtTest::scaledMs(5000), {}, from);
        if (!sent) {
            return QStringLiteral("nothing sent for ") + what;
        }
        if (sent->number(QStringLiteral("device")) != 10.0 || sent->number(QStringLiteral("flags")) != 22.0
            || sent->number(QStringLiteral("count")) != double(count)) {
            return QStringLiteral("sent device %1 flags %2 count %3").arg(sent->number("device")).arg(sent->number("flags")).arg(sent->number("count"));
        }
        QByteArray data;
        const QJsonArray bytes = sent->fields.value(QStringLiteral("data")).toArray();
        for (int i = 0; i < count && i < bytes.size(); i++) {
            data.append(char(bytes.at(i).toInt()));
        }
        if (data != what.toUtf8() + '\n') {
            return QStringLiteral("sent \"%1\" for %2").arg(QString::fromUtf8(data), what);
        }
        return QString();
    };
    // Typed at once, with no click into the page: the opened page has the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(output->hasActiveFocus(), ZvtTest::scaledMs(5000));
    const QString first = sendsCommand(QStringLiteral("ls"), 3);
    QVERIFY2(first.isEmpty(), qPrintable(first));
    QVERIFY(QTest::qWaitFor([&]() { return shown().endsWith(QStringLiteral(" etc/\n fs/\nnsh> ")); }, ZvtTest::scaledMs(5000)));

    // Up brings the command back from the history behind the prompt; Backspace takes its letters but not the
    // shell's; what is typed after the output is the next command.
    QTest::keyClick(_window(), Qt::Key_Up);
    QVERIFY2(shown().endsWith(QStringLiteral("fs/\nnsh> ls")), qPrintable(shown().right(20)));
    for (int i = 0; i < 4; i++) {
        QTest::keyClick(_window(), Qt::Key_Backspace);
    }
    QVERIFY2(shown().endsWith(QStringLiteral("fs/\nnsh> ")), qPrintable(shown().right(20)));
    // A click into the shell's lines does not put the typing there, nor does a middle click paste the selection
    // into them (which would move the command's start into the shell's text).
    QTest::mouseClick(_window(), Qt::LeftButton, Qt::NoModifier, scenePoint(output, 0.2, 0.02));
    QVERIFY(QGuiApplication::clipboard()->supportsSelection());
    QGuiApplication::clipboard()->setText(QStringLiteral("reboot"), QClipboard::Selection);
    QTest::mouseClick(_window(), Qt::MiddleButton, Qt::NoModifier, scenePoint(output, 0.3, 0.02));
    QVERIFY2(!shown().contains(QStringLiteral("reboot")), qPrintable(shown()));
    const QString typed = sendsCommand(QStringLiteral("ps -a"), 6);
    QVERIFY2(typed.isEmpty(), qPrintable(typed));
    QVERIFY(QTest::qWaitFor([&]() { return shown().endsWith(QStringLiteral(" fs/\nnsh>  bin/\n etc/\n fs/\nnsh> ")); }, ZvtTest::scaledMs(5000)));
    QTest::keyClick(_window(), Qt::Key_Up);
    QVERIFY2(shown().endsWith(QStringLiteral("nsh> ps -a")), qPrintable(shown().right(20)));
    QTest::keyClick(_window(), Qt::Key_Up);
    QVERIFY2(shown().endsWith(QStringLiteral("nsh> ls")), qPrintable(shown().right(20)));
    QTest::keyClick(_window(), Qt::Key_Down);
    QTest::keyClick(_window(), Qt::Key_Down);
    QVERIFY2(shown().endsWith(QStringLiteral("fs/\nnsh> ")), qPrintable(shown().right(20)));
    QVERIFY(sendsCommand(QStringLiteral("ver all"), 8).isEmpty());
    QVERIFY(QTest::qWaitFor([&]() { return shown().endsWith(QStringLiteral("fs/\nnsh> ")); }, ZvtTest::scaledMs(5000)));
    for (const QChar c : QStringLiteral("top")) {
        QTest::keyClick(_window(), c.toLatin1());
    }
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("mavlink-console")));
    QVERIFY(waitForFrame(_window()));

    // Leaving the page ends the session with the shell.
    const int beforeClose = _sim.receivedCount();
    QVERIFY2(_openAnalyzePage(QStringLiteral("Log"), QStringLiteral("logDownloadPage")), qPrintable(_openProblem));
    const auto closing = _sim.waitForMessage(QStringLiteral("SERIAL_CONTROL"), ZvtTest::scaledMs(5000), {}, beforeClose);
    QVERIFY(closing);
    QCOMPARE(closing->number(QStringLiteral("flags")), 0.0);
    QCOMPARE(closing->number(QStringLiteral("count")), 0.0);
    QVERIFY2(_analyzeWarnings().isEmpty(), qPrintable(_analyzeWarnings().join('\n')));
}

void MainWindowVehicleTest::vibrationShown()
{
    using namespace ScreenTest;
    QCOMPARE(_window()->property("currentView").toString(), QStringLiteral("analyze"));
    QQuickItem *page = _openAnalyzePage(QStringLiteral("Vibration"), QStringLiteral("vibrationPage"));
    QVERIFY2(page, qPrintable(_openProblem));
    QCOMPARE(find(_window(), QStringLiteral("analyzePageTitle"))->property("text").toString(), QStringLiteral("Vibration"));
    QVERIFY(!findVisible(_window(), QStringLiteral("vibrationNotAvailable")));
    // Nothing has come yet: the page waits, without numbers.
    QVERIFY(findVisible(_window(), QStringLiteral("vibrationWaiting")));
    QCOMPARE(find(page, QStringLiteral("vibrationLevel_x"))->property("text").toString(), QStringLiteral("--"));
    const auto text = [page](const QString &name) {
        QQuickItem *item = find(page, name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    };
    const auto fill = [page](const QString &axis) {
        QQuickItem *bar = find(page, QStringLiteral("vibrationBar_") + axis);
        QQuickItem *level = find(page, QStringLiteral("vibrationFill_") + axis);
        return bar && level ? std::pair{level->height() / (bar->height() - 2), level->property("color").value<QColor>()}
                            : std::pair{-1.0, QColor()};
    };

    // The vehicle's levels against the warning levels at 30 and 60 m/s/s (the bars end at 90), and its clipping.
    QVERIFY(_sim.send(QStringLiteral("VIBRATION"), QJsonObject{{"vibration_x", 12.5}, {"vibration_y", 45.0}, {"vibration_z", 95.25},
                                                              {"clipping_0", 3}, {"clipping_1", 0}, {"clipping_2", 70000}}));
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("vibrationLevel_z")), QStringLiteral("95.3"), ZvtTest::scaledMs(5000));
    QCOMPARE(text(QStringLiteral("vibrationLevel_x")), QStringLiteral("12.5"));
    QCOMPARE(text(QStringLiteral("vibrationLevel_y")), QStringLiteral("45.0"));
    QTRY_COMPARE(text(QStringLiteral("vibrationClip3")), QStringLiteral("70000"));
    QCOMPARE(text(QStringLiteral("vibrationClip1")), QStringLiteral("3"));
    QCOMPARE(text(QStringLiteral("vibrationClip2")), QStringLiteral("0"));
    QVERIFY(!findVisible(_window(), QStringLiteral("vibrationWaiting")));
    QTRY_VERIFY(waitForFrame(_window()));
    ZvtPalette palette;
    QCOMPARE(fill(QStringLiteral("x")).second, palette.colorGreen());
    QCOMPARE(fill(QStringLiteral("y")).second, palette.colorOrange());
    QCOMPARE(fill(QStringLiteral("z")).second, palette.colorRed());
    QVERIFY2(qAbs(fill(QStringLiteral("x")).first - 12.5 / 90) < 0.02, qPrintable(QString::number(fill(QStringLiteral("x")).first)));
    QVERIFY2(qAbs(fill(QStringLiteral("y")).first - 0.5) < 0.02, qPrintable(QString::number(fill(QStringLiteral("y")).first)));
    QCOMPARE(fill(QStringLiteral("z")).first, 1.0);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("vibration")));
    QVERIFY2(_analyzeWarnings().isEmpty(), qPrintable(_analyzeWarnings().join('\n')));
}

void MainWindowVehicleTest::lostLinkShown()
{
    QVERIFY(_sim.silence());
    QTRY_COMPARE_WITH_TIMEOUT(_linkState(), QStringLiteral("Communication lost"), 15000);
    QVERIFY(_sim.resume());
    QTRY_COMPARE_WITH_TIMEOUT(_linkState(), QStringLiteral("Link: SimLink"), 15000);
}

void MainWindowVehicleTest::bannersTakeTheirRoom()
{
    // A vehicle's critical text at the bottom, a station banner at the top: the view shrinks between them, and
    // neither text is read as markup.
    QTRY_VERIFY_WITH_TIMEOUT(MultiVehicleManager::instance()->activeVehicle(), ZvtTest::scaledMs(15000));
    const QString vehicleText = QStringLiteral("<b>Motor</b> 2 & 3 failed");
    QVERIFY(_sim.send(QStringLiteral("STATUSTEXT"), {{"severity", 2}, {"text", vehicleText}}));
    auto *critical = ScreenTest::find<QQuickItem>(_window(), QStringLiteral("criticalBanner"));
    auto *banner = ScreenTest::find<QQuickItem>(_window(), QStringLiteral("banner"));
    QVERIFY(critical && banner);
    QTRY_VERIFY_WITH_TIMEOUT(critical->isVisible(), ZvtTest::scaledMs(10000));
    zvtApp()->showBannerMessage(QStringLiteral("Vehicle [1]: <i>a</i> & b"));
    QTRY_VERIFY(banner->isVisible());
    QVERIFY(ScreenTest::waitForFrame(_window()));

    const auto textOf = [](QQuickItem *item) -> QQuickItem * {
        const QList<QQuickItem *> children = item->childItems();
        const auto it = std::find_if(children.cbegin(), children.cend(), [](QQuickItem *c) { return c->property("textFormat").isValid(); });
        return it == children.cend() ? nullptr : *it;
    };
    QQuickItem *criticalText = textOf(critical);
    QQuickItem *bannerText = textOf(banner);
    QVERIFY(criticalText && bannerText);
    QCOMPARE(criticalText->property("text").toString(), vehicleText);
    QCOMPARE(criticalText->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(bannerText->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(bannerText->property("text").toString(), QStringLiteral("Vehicle [1]: <i>a</i> & b"));

    QQuickItem *view = ScreenTest::findVisible(_window(), QStringLiteral("viewStack"));
    QVERIFY(view);
    const QRectF viewRect = view->mapRectToScene(view->boundingRect());
    QVERIFY(viewRect.top() >= banner->mapRectToScene(banner->boundingRect()).bottom() - 0.5);
    QVERIFY(viewRect.bottom() <= critical->mapRectToScene(critical->boundingRect()).top() + 0.5);

    // A click dismisses each, and the view takes the room back.
    QVERIFY(ScreenTest::click(_window(), banner));
    QVERIFY(ScreenTest::click(_window(), critical));
    QTRY_VERIFY(!banner->isVisible() && !critical->isVisible());
    const qreal shared = viewRect.height() + banner->height() + critical->height();
    QTRY_COMPARE(view->height(), shared);
}

void MainWindowVehicleTest::panelEmptiesWhenLinkGoes()
{
    _config->link()->disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(_title(), QStringLiteral("Waiting for a vehicle"), 15000);
    QTRY_VERIFY(_lines().isEmpty());
    QTRY_COMPARE(_linkState(), QString());

    // Without a vehicle the vibration page says there is nothing to show.
    using namespace ScreenTest;
    if (_window()->property("currentView").toString() != QLatin1String("analyze")) {
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_analyze"))));
        QTRY_COMPARE(_window()->property("currentView").toString(), QStringLiteral("analyze"));
    }
    QVERIFY2(_openAnalyzePage(QStringLiteral("Vibration"), QStringLiteral("vibrationPage")), qPrintable(_openProblem));
    QQuickItem *absent = nullptr;
    QTRY_VERIFY((absent = findVisible(_window(), QStringLiteral("vibrationNotAvailable"))) != nullptr);
    QCOMPARE(absent->property("text").toString(), QStringLiteral("Vibration is not available: no vehicle is connected."));
    QVERIFY(!findVisible(_window(), QStringLiteral("vibrationLevel_x")));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("vibration-no-vehicle")));
}

void MainWindowVehicleTest::replayBarShownWhileReplaying()
{
    Fact *shown = SettingsManager::instance()->flyViewSettings()->showLogReplayStatusBar();
    QCOMPARE(shown->rawValue().toBool(), false);
    QObject *root = zvtApp()->engineRootObject();
    QVERIFY(root && root->setProperty("currentView", QStringLiteral("fly")));
    auto *bar = root->findChild<QQuickItem *>(QStringLiteral("logReplayBar"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    // The recorded flight's vehicle appears, the bar shows on the fly view while the log plays.
    QPointer<LogReplayLink> link =
        LinkManager::instance()->startLogReplay(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    QVERIFY(link);
    // A failed check does not leave the log playing to its end.
    const auto closeLeftOver = qScopeGuard([&link]() {
        if (link) {
            LinkManager::instance()->closeLogReplay(link);
        }
    });
    // Waits by the clock's deadline, not by counted polls: a slow frame must not stretch a failing wait.
    const int deadline = ZvtTest::scaledMs(15000);
    QVERIFY(QTest::qWaitFor([bar]() { return bar->isVisible() && bar->width() > 0; }, deadline));
    QVERIFY(shown->rawValue().toBool());
    QVERIFY(QTest::qWaitFor([this]() { return _linkState() == QStringLiteral("Link: vtol.tlog"); }, deadline));
    // The telemetry values stand above the bar, not under it.
    auto *values = root->findChild<QQuickItem *>(QStringLiteral("telemetryValues"));
    QVERIFY(values);
    QVERIFY(QTest::qWaitFor([values]() { return values->isVisible(); }, deadline));
    const auto sceneRect = [](const QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    QVERIFY2(sceneRect(values).bottom() <= sceneRect(bar).top(),
             qPrintable(QStringLiteral("%1 over %2").arg(sceneRect(values).bottom()).arg(sceneRect(bar).top())));

    // Closed, the replay takes the bar with it.
    LinkManager::instance()->closeLogReplay(link);
    link = nullptr;
    QVERIFY(QTest::qWaitFor([bar]() { return !bar->isVisible(); }, deadline));
    QCOMPARE(shown->rawValue().toBool(), false);
    QVERIFY(QTest::qWaitFor([this]() { return _title() == QStringLiteral("Waiting for a vehicle"); }, deadline));
}

void MainWindowVehicleTest::cleanupTestCase()
{
    if (_config) {
        LinkManager::instance()->removeConfiguration(_config.get());
        _config.reset();
    }
    (void)_sim.stop();
}

void MainWindowVehicleTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    // A case's log replay takes its recorded vehicle with it; the test's own vehicle stays for the next case.
    const auto replayed = []() {
        const QList<QObject *> &vehicles = MultiVehicleManager::instance()->vehicles()->objectList();
        return std::any_of(vehicles.cbegin(), vehicles.cend(), [](QObject *vehicle) {
            const auto *shown = qobject_cast<Vehicle *>(vehicle);
            return shown && qobject_cast<LogReplayLink *>(shown->vehicleLinkManager()->primaryLink().get());
        });
    };
    QVERIFY2(QTest::qWaitFor([&replayed]() { return !replayed(); }, ZvtTest::scaledMs(5000)), "a replayed vehicle stayed after the case");
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void MainWindowVehicleTest::repeatedMessagesFold()
{
    // A text that keeps coming while it is on screen or waiting shows once; the queue keeps at most 20.
    QVERIFY(ScreenTest::dismissMessages(_window()));
    const QStringList before = _window()->property("shownMessages").toStringList();
    for (int i = 0; i < 5; ++i) {
        zvtApp()->showAppMessage(QStringLiteral("Caster unreachable"), QStringLiteral("NTRIP"));
        zvtApp()->showAppMessage(QStringLiteral("Second text"), QStringLiteral("NTRIP"));
    }
    for (int i = 0; i < 30; ++i) {
        zvtApp()->showAppMessage(QStringLiteral("Message %1").arg(i), QStringLiteral("Many"));
    }
    const QStringList shown = _window()->property("shownMessages").toStringList().mid(before.size());
    QCOMPARE(shown.filter(QStringLiteral("Caster unreachable")).size(), 1);
    QCOMPARE(shown.filter(QStringLiteral("Second text")).size(), 1);
    QVERIFY(ScreenTest::acknowledgeMessage(_window(), QStringLiteral("Caster unreachable")));
    // Answered one by one: the oldest waiting ones made room for the newest.
    QStringList answered;
    QObject *text = _window()->findChild<QObject *>(QStringLiteral("messageText"));
    QVERIFY(text);
    while (answered.size() <= 20
           && QTest::qWaitFor([this] { return ScreenTest::shownPopup(_window(), QStringLiteral("messageDialog")) != nullptr; }, ZvtTest::scaledMs(2000))) {
        answered << text->property("text").toString();
        QVERIFY(ScreenTest::answerDialog(_window(), QStringLiteral("messageDialog"), QStringLiteral("OK")));
    }
    QCOMPARE(answered.filter(QStringLiteral("Message ")).size(), 20);
    QCOMPARE(answered.filter(QStringLiteral("Message ")).first(), QStringLiteral("Message 10"));
    QCOMPARE(answered.filter(QStringLiteral("Message ")).last(), QStringLiteral("Message 29"));
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    ZvtApplication app(argc, argv, false);
    ZvtTest::useLogRules();
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    app.setQuitOnLastWindowClosed(false);
    const ZvtLocalServices services;
    MainWindowVehicleTest test;
    const int result = QTest::qExec(&test, argc, argv);
    app.shutdown();
    return result;
}

#include "MainWindowVehicleTest.moc"
