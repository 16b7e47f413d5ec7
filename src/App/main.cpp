/*
 * Runs the station as a single instance: main() claims a lock first, and the result decides
 * whether it starts the application, explains why it cannot, or acts as a second instance. A
 * second instance sends a log path over a local socket to the running one and turns the reply into
 * its exit code. Each of the three paths makes its own application object, so the helpers must not
 * be called once main() has made one. SIGINT and SIGTERM travel through a socket pair from the
 * signal handler to the event loop, where Qt calls are allowed.
 */
#include "CmdLineOptParser.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "RunGuard.h"
#include "ZvtApplication.h"
#include "ZvtOpenFileServer.h"
#include "ZvtLogging.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtNetwork/QLocalSocket>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

ZVT_LOGGING_CATEGORY(MainLog, "zvt.main")

namespace {

/// How long a second instance waits for the running one to say whether it takes the log.
constexpr int kHandOverAnswerWaitMs = 5000;
/// The exit code of a second instance whose log the running one did not take.
constexpr int kHandOverRefusedExitCode = 1;

// The running instance's answer line, without its line feed; empty when none came in time.
QString readHandOverAnswer(QLocalSocket &socket)
{
    // One deadline covers the whole wait, not each read. If part of a line arrives after 3000 ms,
    // the next wait gets at most the remaining 2000 ms.
    const QDeadlineTimer deadline(kHandOverAnswerWaitMs);
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        (void)socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    // A full line still in the buffer counts even if the other side has closed by now. A line cut
    // off before its line feed counts as no answer.
    return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).trimmed() : QString();
}

// A second instance: hand a telemetry log to the running one, or tell the user and give up.
int runSecondInstance(int argc, char *argv[])
{
    // The message box below needs an application object, and main() has made none on this path.
    // The socket calls block with their own timeouts, so exec() is not needed.
    QApplication app(argc, argv);
    const QString product = ZvtApplication::productName();

    QString logPath;
    for (int i = 1; i < argc; i++) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.endsWith(QStringLiteral(".tlog"), Qt::CaseInsensitive)) {
            // The running instance may have another working directory, so a relative path would
            // mean a different file there. Only the first matching argument is sent.
            logPath = QFileInfo(arg).absoluteFilePath();
            break;
        }
    }

    if (!logPath.isEmpty()) {
        QLocalSocket socket;
        socket.connectToServer(ZvtApplication::openFileServerName(), QIODevice::ReadWrite);
        if (socket.waitForConnected(2000)) {
            // The line feed marks the end of the path. write() may only buffer the bytes, so the
            // loop below waits until they have gone out.
            socket.write(logPath.toUtf8() + '\n');
            bool written = true;
            while (written && socket.bytesToWrite() > 0) {
                written = socket.waitForBytesWritten(1000);
            }
            const QString answer = written ? readHandOverAnswer(socket) : QString();
            socket.disconnectFromServer();
            // The disconnect may already be complete here, and waitForDisconnected() is not meant
            // for an unconnected socket.
            if (socket.state() != QLocalSocket::UnconnectedState) {
                socket.waitForDisconnected(1000);
            }
            if (answer == QLatin1String(ZvtOpenFileServer::acceptedAnswer)) {
                return 0;
            }
            // A refusal carries its reason on the same line, so it is matched by prefix and the
            // rest is shown, while an acceptance has to match exactly.
            if (answer.startsWith(QLatin1String(ZvtOpenFileServer::refusedAnswer))) {
                const QString reason = answer.mid(qstrlen(ZvtOpenFileServer::refusedAnswer)).trimmed();
                std::fprintf(stderr, "%s\n",
                             qPrintable(QStringLiteral("The running %1 refused the log file %2: %3").arg(product, logPath, reason)));
                return kHandOverRefusedExitCode;
            }
            // The path went out but the answer was empty or unknown, so the outcome is not known.
            // This gets its own message and code 1, apart from a failed write, which goes on to
            // the message box.
            if (written) {
                std::fprintf(stderr, "%s\n",
                             qPrintable(QStringLiteral("The running %1 did not answer the hand-over of %2.").arg(product, logPath)));
                return kHandOverRefusedExitCode;
            }
            std::fprintf(stderr, "Could not hand the log file over to the running instance.\n");
        }
    }

    // Reached without a log argument, or when connecting or writing failed.
    const QString text = QCoreApplication::translate("main", "A second instance of %1 is already running. "
                                                             "Please close the other instance and try again.").arg(product);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Error"), text, QMessageBox::Ok);
    // A shell sees this as 255, distinct from the 1 of a log that was not taken.
    return -1;
}

// No safe place for the instance lock: the station does not start, and says why.
int refuseToStart(int argc, char *argv[], const QString &reason)
{
    // Called before main() makes its application object, so the message box needs this one.
    QApplication app(argc, argv);
    const QString text = QCoreApplication::translate("main", "%1 cannot start: %2")
                             .arg(ZvtApplication::productName(), reason);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Error"), text, QMessageBox::Ok);
    return -1;
}

// The handler writes to [0] and the notifier reads from [1]. The pair is global because a signal
// handler receives no pointer to its context.
int s_signalFds[2] = {-1, -1};

// May interrupt the program at any point, so it is limited to async-signal-safe calls such as
// write(). Allocation, logging and Qt calls belong in the notifier's slot.
void onTerminationSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(s_signalFds[0], &byte, 1);
}

// SIGINT asks the station to quit the same way the window's close button does. SIGTERM (a logout, a kill) ends
// it without a question, after what a confirmed close saves: nobody is there to answer, and the session's end
// would kill the station while it waits.
void quitOnTerminationSignals(ZvtApplication *app)
{
    // Without the pair no handler is installed, and both signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalFds) != 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(s_signalFds[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app]() {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(s_signalFds[1], &byte, 1);
        QQuickWindow *window = app->mainWindow();
        // invokeMethod() returns false if the window has no such method. Then, as when there is no
        // main window yet, SIGTERM falls through to the ordinary quit below. So does a failed
        // read, which leaves the byte at 0.
        if (byte == char(SIGTERM) && window && QMetaObject::invokeMethod(window, "closeWithoutQuestions")) {
            qCDebug(MainLog) << "SIGTERM: closing without questions";
            return;
        }
        // The event queue takes ownership of the event, so it must be allocated with new.
        QCoreApplication::postEvent(app, new QEvent(QEvent::Quit));
    });
    // The handlers go in last, when the pair and its notifier exist, so no signal is written to a
    // descriptor of -1.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    bool runSystemId = false;
    bool simpleBootTest = false;
    QString systemIdStr;
    CommandLineOption rgCmdLineOptions[] = {
        {"--system-id", &runSystemId, &systemIdStr},
        {"--simple-boot-test", &simpleBootTest, nullptr},
    };
    parseCommandLineOptions(argc, argv, rgCmdLineOptions, std::size(rgCmdLineOptions), false);

    // Declared outside the block that holds the application, so the guard outlives it and a new
    // instance cannot start while this one is still shutting down.
    RunGuard guard(RunGuard::userBaseKey(ZvtApplication::productName()));
    if (!guard.claim()) {
        if (!guard.errorString().isEmpty()) {
            return refuseToStart(argc, argv, guard.errorString());
        }
        return runSecondInstance(argc, argv);
    }

    ZvtLogging::installMessageHandler();

    // Qt reads these attributes when the application object is made, so they must be set before
    // it. The first of the two options found wins.
    for (int i = 0; i < argc; i++) {
        const QByteArray arg(argv[i]);
        if (arg == "-desktop") {
            QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
            break;
        }
        if (arg == "-swrast") {
            QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
            break;
        }
    }

    int exitCode = 0;
    {
        ZvtApplication app(argc, argv, false, simpleBootTest);
        // Installed before init(), so a signal that arrives during start-up waits in the socket
        // pair until events are processed.
        quitOnTerminationSignals(&app);
        app.init();

        if (runSystemId) {
            bool ok = false;
            const int systemId = systemIdStr.toInt(&ok);
            // toInt() clears ok for text such as "abc". Values such as 0 and 256 convert but fall
            // outside the range, and the stored setting then stays as it was.
            if (ok && systemId >= 1 && systemId <= 255) {
                qCDebug(MainLog) << "Setting MAVLink System ID to:" << systemId;
                SettingsManager::instance()->mavlinkSettings()->gcsMavlinkSystemID()->setRawValue(systemId);
            } else {
                qCDebug(MainLog) << "Not setting MAVLink System ID. It must be between 0 and 255. Invalid system ID value:"
                                 << systemIdStr;
            }
        }

        // The boot test runs init() and shutdown() without the event loop and exits with 0.
        if (!simpleBootTest) {
            exitCode = app.exec();
        }
        app.shutdown();
        qCDebug(MainLog) << "Exiting main";
    }
    return exitCode;
}
