#include "ZvtFuzz.h"

#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

namespace ZvtFuzz {

namespace {

ZvtTestApplication *s_app = nullptr;

QTemporaryDir &tempDir()
{
    static QTemporaryDir s_dir;
    return s_dir;
}

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("ZVT_NO_RADIOS", "1");
    SettingsTest::useTemporaryHome();
    const QString tmp = tempDir().path() + QStringLiteral("/tmp");
    (void)QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit());
#ifdef ZVT_FUZZ_ENGINE
    qInstallMessageHandler(discardMessage);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
#else
    Q_UNUSED(discardMessage);
#endif
}

void makeApplication(int *argc, char ***argv)
{
    if (!s_app) {
        s_app = new ZvtTestApplication(*argc, *argv);
#ifdef ZVT_FUZZ_ENGINE
        // The fuzzer ends with exit() from inside its loop, with the application and the station's objects
        // alive: the static objects made before them would go in an order no station run has. (The replay ends
        // as a test program does: endApplication, then exit.)
        std::atexit([]() { std::_Exit(0); });
#endif
#ifdef ZVT_FUZZ_ENGINE
        // The application sets the test programs' rules again.
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
#endif
    }
}

int startApplication(int *argc, char ***argv)
{
    prepareEnvironment();
    makeApplication(argc, argv);
    return 0;
}

void endApplication()
{
    delete s_app;
    s_app = nullptr;
}

void processEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Outside an event loop a deleteLater is never carried out by itself: done here, as the loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The messages an input made the station show, which the test application keeps.
    if (s_app) {
        s_app->clearAppMessages();
    }
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

QString filePath(const QString &fileName)
{
    return QDir::isAbsolutePath(fileName) ? fileName : tempDir().filePath(fileName);
}

QString writeFile(const QString &fileName, const uint8_t *data, size_t size)
{
    const QString path = filePath(fileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        (void)file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    return path;
}

QString writeFile(const QString &fileName, const QByteArray &bytes)
{
    return writeFile(fileName, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace ZvtFuzz
