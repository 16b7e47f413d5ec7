#include "ZvtTestApplication.h"
#include "ZvtLogging.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__) || defined(ZVT_SANITIZER_TREE)
#define ZVT_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVT_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(ZVT_TEST_ADDRESS_SANITIZER)
// While set, freed memory is filled with a pattern and never reused: a use of a deleted object then
// crashes at once instead of reading what is left there. The sanitizer build finds such uses itself.
static std::atomic<bool> s_poisonFreed{false};

void operator delete(void *p) noexcept
{
    if (p && s_poisonFreed.load(std::memory_order_relaxed)) {
        std::memset(p, 0xa5, malloc_usable_size(p));
        return;
    }
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}

static void setPoisonFreed(bool on)
{
    s_poisonFreed.store(on);
}
#else
static void setPoisonFreed(bool)
{
}
#endif

ZVT_LOGGING_CATEGORY(TestLevelLog, "zvt.test.level")
ZVT_LOGGING_CATEGORY(TestSwitchedLog, "zvt.test.switched")
ZVT_LOGGING_CATEGORY(TestFullLog, "TestLoggingFullLog")

namespace {

// What reached the previous handler (the terminal).
QMutex s_terminalMutex;
QStringList s_terminal;
QtMessageHandler s_testHandler = nullptr;

void terminalHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&s_terminalMutex);
        s_terminal << message;
    }
    if (s_testHandler) {
        s_testHandler(type, context, message);
    }
}

bool terminalContains(const QString &text)
{
    QMutexLocker locker(&s_terminalMutex);
    for (const QString &line : std::as_const(s_terminal)) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

QString uniqueMarker()
{
    static int s_counter = 0;
    return QStringLiteral("marker-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_counter);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

const QStringList kElevenDays = {
    QStringLiteral("MrvConsole_2023-12-30-08-00-00.log"), QStringLiteral("MrvConsole_2023-12-30-17-45-10.log"),
    QStringLiteral("MrvConsole_2023-12-31-08-00-00.log"), QStringLiteral("MrvConsole_2024-01-01-08-00-00.log"),
    QStringLiteral("MrvConsole_2024-01-02-08-00-00.log"), QStringLiteral("MrvConsole_2024-01-03-08-00-00.log"),
    QStringLiteral("MrvConsole_2024-01-04-08-00-00.log"), QStringLiteral("MrvConsole_2024-01-05-08-00-00.log"),
    QStringLiteral("MrvConsole_2024-01-06-08-00-00.log"), QStringLiteral("MrvConsole_2024-01-07-08-00-00.log"),
    QStringLiteral("MrvConsole_2024-01-08-08-00-00.log"), QStringLiteral("MrvConsole_2024-01-09-08-00-00.log"),
};
const QStringList kOtherNames = {
    QStringLiteral("notes.txt"), QStringLiteral("MrvConsole_bad.log"), QStringLiteral("MrvConsole_2023-13-01-00-00-00.log"),
    QStringLiteral("MrvConsole_2023-12-30-08-00-00.log.old"), QStringLiteral("mrvconsole_2023-12-30-09-00-00.log"),
};

} // namespace

class ZvtLoggingTest : public QObject
{
    Q_OBJECT

public:
    explicit ZvtLoggingTest(const QString &home)
        : _home(home)
    {
    }

private slots:
    void initTestCase();
    void init();

    void fileOffDiscardsButPrunesOnce();
    void consoleSavePathDefault();
    void removeOldConsoleLogs_data();
    void removeOldConsoleLogs();

    void levelPasses_data();
    void levelPasses();
    void levelFilter_data();
    void levelFilter();
    void qtcRunLetsDebugThrough();
    void switchedOnCategoryPassesAnyLevel();
    void qtQuickNotInConsole();
    void linesFromOtherThreads();

    void fileLinesFormatted();
    void timerFlushes();
    void redactSecrets_data();
    void redactSecrets();
    void tokensRedactedEverywhere();
    void modelCapped();
    void rotation();
    void fileFailureKeepsConsoleAndRetries();
    void writeMessages();
    void writeMessagesFailure();
    void writeMessagesOutlivesConsole_data();
    void writeMessagesOutlivesConsole();
    void shortRunReachesFile();
    void firstMessageFromWorkerThread();
    void firstMessageBeforeEventLoop();

private:
    bool _modelContains(const QString &text) const;
    void _flush() { QVERIFY(QMetaObject::invokeMethod(_logging, "_flushToDisk")); }
    void _setLevel(const QString &level)
    {
        QVERIFY(QMetaObject::invokeMethod(_logging, "_onLog2FileLevelValueChanged", Q_ARG(QVariant, QVariant(level))));
    }
    void _setFileLogging(bool on)
    {
        QVERIFY(QMetaObject::invokeMethod(_logging, "_onLog2FileValueChanged", Q_ARG(QVariant, QVariant(on))));
        QCOMPARE(_logging->log2FileEnabled(), on);
    }

    QString _home;
    ZvtLogging *_logging = nullptr;
};

void ZvtLoggingTest::initTestCase()
{
    s_testHandler = qInstallMessageHandler(terminalHandler);
    ZvtLogging::installMessageHandler();
    _logging = ZvtLogging::instance();
    QVERIFY(_logging);
    QCOMPARE(ZvtLogging::instance(), _logging);
    QCOMPARE(_logging->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(_logging->parent(), QCoreApplication::instance());
}

void ZvtLoggingTest::init()
{
    _setLevel(QStringLiteral("warning"));
    QLoggingCategory::setFilterRules(QStringLiteral("zvt.test.level.debug=true"));
    // Every test writes the console log file as well.
    _setFileLogging(true);
}

bool ZvtLoggingTest::_modelContains(const QString &text) const
{
    const QStringList rows = _logging->stringList();
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).contains(text)) {
            return true;
        }
    }
    return false;
}

// The first flush of a process: a child process of its own, with old console logs in its home.
void ZvtLoggingTest::fileOffDiscardsButPrunesOnce()
{
    QTemporaryDir childHome;
    const QString dir = QDir(childHome.path()).absoluteFilePath(QStringLiteral("Documents/Telkaro/Morvane_unittest/ConsoleLogs"));
    QVERIFY(QDir().mkpath(dir));
    for (const QString &name : kElevenDays + kOtherNames) {
        QVERIFY(touch(QDir(dir).filePath(name)));
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), childHome.path());
    env.insert(QStringLiteral("ZVT_TEST_PRUNE_ONCE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QMap<QString, QString> report;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            report.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
    }

    // File logging off: the line reached the console only, no file was made.
    QCOMPARE(report.value(QStringLiteral("model")), QStringLiteral("1"));
    QVERIFY(report.contains(QStringLiteral("file")));
    QCOMPARE(report.value(QStringLiteral("file")), QString());

    // The oldest of the eleven days is gone, with both of its files; everything else stays.
    QStringList expected = kElevenDays.mid(2) + kOtherNames;
    expected.sort();
    QCOMPARE(report.value(QStringLiteral("first")).split(QLatin1Char('|'), Qt::SkipEmptyParts), expected);

    // Only the first flush prunes: the old files made again after it stay.
    expected = kElevenDays + kOtherNames;
    expected.sort();
    QCOMPARE(report.value(QStringLiteral("second")).split(QLatin1Char('|'), Qt::SkipEmptyParts), expected);
}

static int runPruneOnce(int argc, char *argv[])
{
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    QStandardPaths::setTestModeEnabled(true);
    ZvtLogging::installMessageHandler();
    ZvtTestApplication app(argc, argv);
    ZvtLogging *logging = ZvtLogging::instance();
    if (!logging || !QMetaObject::invokeMethod(logging, "_onLog2FileValueChanged", Q_ARG(QVariant, QVariant(false)))) {
        return 1;
    }
    const QDir dir(ZvtLogging::consoleSavePath());
    const auto flushAndList = [&](const QString &line) {
        qCWarning(TestLevelLog).noquote() << line;
        (void)QMetaObject::invokeMethod(logging, "_flushToDisk");
        return dir.entryList(QDir::Files, QDir::Name).join(QLatin1Char('|'));
    };
    const QString first = flushAndList(QStringLiteral("prune-marker"));
    const bool inModel = !logging->stringList().filter(QStringLiteral("prune-marker")).isEmpty();
    const QString file = logging->currentLogFilePath();
    for (const QString &name : kElevenDays.mid(0, 2)) {
        (void)touch(dir.filePath(name));
    }
    const QString second = flushAndList(QStringLiteral("second-marker"));
    std::printf("model=%d\nfile=%s\nfirst=%s\nsecond=%s\n", inModel ? 1 : 0, qPrintable(file), qPrintable(first),
                qPrintable(second));
    return 0;
}

void ZvtLoggingTest::consoleSavePathDefault()
{
    QCOMPARE(ZvtLogging::consoleSavePath(),
             QDir(_home).absoluteFilePath(QStringLiteral("Documents/Telkaro/Morvane_unittest/ConsoleLogs")));
    QVERIFY(QRegularExpression(QStringLiteral("/ConsoleLogs/MrvConsole_\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.log$"))
                .match(ZvtLogging::consoleLogFilePath())
                .hasMatch());
    QVERIFY(QFileInfo(ZvtLogging::consoleLogFilePath()).isAbsolute());
}

void ZvtLoggingTest::removeOldConsoleLogs_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("removed");

    QTest::newRow("eleven days") << kElevenDays + kOtherNames << kElevenDays.mid(0, 2);
    QTest::newRow("ten days") << kElevenDays.mid(2) + kOtherNames << QStringList();
    QTest::newRow("twelve days") << kElevenDays + QStringList{QStringLiteral("MrvConsole_2024-01-10-00-00-01.log")}
                                 << kElevenDays.mid(0, 3);
    QTest::newRow("no console logs") << kOtherNames << QStringList();
}

void ZvtLoggingTest::removeOldConsoleLogs()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, removed);
    QTemporaryDir dir;
    for (const QString &name : files) {
        QVERIFY(touch(dir.filePath(name)));
    }
    ZvtLogging::removeOldConsoleLogs(dir.path());
    QStringList expected = files;
    for (const QString &name : removed) {
        expected.removeAll(name);
    }
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

void ZvtLoggingTest::levelPasses_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QList<bool>>("passes"); // debug, info, warning, critical, fatal

    QTest::newRow("debug") << QStringLiteral("debug") << QList<bool>{true, true, true, true, true};
    QTest::newRow("info") << QStringLiteral("info") << QList<bool>{false, true, true, true, true};
    QTest::newRow("warning") << QStringLiteral("warning") << QList<bool>{false, false, true, true, true};
    QTest::newRow("WARNING") << QStringLiteral("WARNING") << QList<bool>{false, false, true, true, true};
    QTest::newRow("error") << QStringLiteral("error") << QList<bool>{false, false, false, true, true};
    QTest::newRow("critical") << QStringLiteral("critical") << QList<bool>{false, false, false, true, true};
    QTest::newRow("fatal") << QStringLiteral("fatal") << QList<bool>{false, false, false, false, true};
    QTest::newRow("verbose") << QStringLiteral("verbose") << QList<bool>{true, true, true, true, true};
    QTest::newRow("empty") << QString() << QList<bool>{true, true, true, true, true};
}

void ZvtLoggingTest::levelPasses()
{
    QFETCH(QString, level);
    QFETCH(QList<bool>, passes);
    const QtMsgType types[] = {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg, QtFatalMsg};
    for (int i = 0; i < 5; ++i) {
        QVERIFY2(ZvtLogging::levelPasses(level, types[i]) == passes.at(i), qPrintable(QString::number(i)));
    }
}

void ZvtLoggingTest::levelFilter_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");

    QTest::newRow("warning drops debug") << QStringLiteral("warning") << int(QtDebugMsg) << false;
    QTest::newRow("warning drops info") << QStringLiteral("warning") << int(QtInfoMsg) << false;
    QTest::newRow("warning keeps warning") << QStringLiteral("warning") << int(QtWarningMsg) << true;
    QTest::newRow("warning keeps critical") << QStringLiteral("warning") << int(QtCriticalMsg) << true;
    QTest::newRow("info keeps info") << QStringLiteral("info") << int(QtInfoMsg) << true;
    QTest::newRow("info keeps warning") << QStringLiteral("info") << int(QtWarningMsg) << true;
    QTest::newRow("info drops debug") << QStringLiteral("info") << int(QtDebugMsg) << false;
    QTest::newRow("error drops warning") << QStringLiteral("error") << int(QtWarningMsg) << false;
    QTest::newRow("error keeps critical") << QStringLiteral("error") << int(QtCriticalMsg) << true;
    QTest::newRow("capitals") << QStringLiteral("WARNING") << int(QtInfoMsg) << false;
    QTest::newRow("unknown level lets debug through") << QStringLiteral("verbose") << int(QtDebugMsg) << true;
    QTest::newRow("debug") << QStringLiteral("debug") << int(QtDebugMsg) << true;
}

void ZvtLoggingTest::levelFilter()
{
    QFETCH(QString, level);
    QFETCH(int, type);
    QFETCH(bool, shown);
    _setLevel(level);
    QCOMPARE(_logging->log2FileLevel(), level);

    const QString marker = uniqueMarker();
    switch (type) {
    case QtDebugMsg:
        qCDebug(TestLevelLog) << marker;
        break;
    case QtInfoMsg:
        qCInfo(TestLevelLog) << marker;
        break;
    case QtWarningMsg:
        qCWarning(TestLevelLog) << marker;
        break;
    default:
        qCCritical(TestLevelLog) << marker;
        break;
    }
    QCOMPARE(_modelContains(marker), shown);
    QCOMPARE(terminalContains(marker), shown);
}

void ZvtLoggingTest::qtcRunLetsDebugThrough()
{
    const QString marker = uniqueMarker();
    qputenv("QTC_RUN", "1");
    qCDebug(TestLevelLog) << marker;
    qunsetenv("QTC_RUN");
    QVERIFY(_modelContains(marker));
    QVERIFY(terminalContains(marker));

    const QString dropped = uniqueMarker();
    qputenv("QTC_RUN", "0");
    qCDebug(TestLevelLog) << dropped;
    qunsetenv("QTC_RUN");
    QVERIFY(!_modelContains(dropped));
}

void ZvtLoggingTest::switchedOnCategoryPassesAnyLevel()
{
    ZvtLoggingCategoryRegister *reg = ZvtLoggingCategoryRegister::instance();
    reg->setCategoryLoggingOn(QStringLiteral("zvt.test.switched"), true);
    reg->setFilterRulesFromSettings(QStringLiteral("full"));

    const QString switched = uniqueMarker();
    const QString classLog = uniqueMarker();
    qCDebug(TestSwitchedLog) << switched;
    qCDebug(TestFullLog) << classLog; // on through "full", but below the level

    QVERIFY(_modelContains(switched));
    QVERIFY(terminalContains(switched));
    QVERIFY(!_modelContains(classLog));
    QVERIFY(!terminalContains(classLog));

    _flush();
    QVERIFY(readAll(_logging->currentLogFilePath()).contains(switched.toUtf8()));

    reg->setCategoryLoggingOn(QStringLiteral("zvt.test.switched"), false);
    reg->setFilterRulesFromSettings(QStringLiteral("full"));
}

void ZvtLoggingTest::qtQuickNotInConsole()
{
    static const QLoggingCategory quick("qt.quick.zvttest");
    const QString marker = uniqueMarker();
    qCWarning(quick) << marker;
    QVERIFY(terminalContains(marker));
    QVERIFY(!_modelContains(marker));
}

void ZvtLoggingTest::linesFromOtherThreads()
{
    const QString prefix = uniqueMarker();
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([prefix, t]() {
            for (int i = 0; i < 25; ++i) {
                qCWarning(TestLevelLog).noquote() << prefix + QStringLiteral("-%1-%2").arg(t).arg(i);
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(10000));
        delete thread;
    }
    auto count = [&]() {
        int n = 0;
        for (const QString &row : _logging->stringList()) {
            n += row.contains(prefix) ? 1 : 0;
        }
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(count(), 100, 5000);
}

void ZvtLoggingTest::fileLinesFormatted()
{
    const QString marker = uniqueMarker();
    qCWarning(TestLevelLog).noquote() << marker;
    _flush();

    const QString path = _logging->currentLogFilePath();
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), ZvtLogging::consoleSavePath());
    QVERIFY(QRegularExpression(QStringLiteral("^MrvConsole_\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.log$"))
                .match(QFileInfo(path).fileName())
                .hasMatch());
    QCOMPARE(modeOf(path), mode_t(0600));

    const QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{1,2}:\\d{2}:\\d{2}\\.\\d{3} - warning: %1 \\(zvt\\.test\\.level:.*fileLinesFormatted.*:\\d+\\)$")
            .arg(marker));
    bool found = false;
    for (const QString &line : lines) {
        found = found || pattern.match(line).hasMatch();
    }
    QVERIFY2(found, qPrintable(lines.join(QLatin1Char('\n')).right(600)));
    QVERIFY(_logging->stringList().last().contains(marker) || _modelContains(marker));
}

void ZvtLoggingTest::timerFlushes()
{
    const QString marker = uniqueMarker();
    qCWarning(TestLevelLog) << marker;
    // Flushed every second: a loaded machine may take a few.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(_logging->currentLogFilePath()).contains(marker.toUtf8()), 15000);
}

void ZvtLoggingTest::redactSecrets_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("redacted");

    QTest::newRow("access token") << QStringLiteral("GET https://tiles.example/v4/1/2/3.png?access_token=pk.eyJ1Ijo&x=1")
                                  << QStringLiteral("GET https://tiles.example/v4/1/2/3.png?access_token=<redacted>&x=1");
    QTest::newRow("api key after another item") << QStringLiteral("url http://a.example/t?style=x&apikey=12345 done")
                                                << QStringLiteral("url http://a.example/t?style=x&apikey=<redacted> done");
    QTest::newRow("key in capitals") << QStringLiteral("\"https://e.example/q?KEY=abc\"")
                                     << QStringLiteral("\"https://e.example/q?KEY=<redacted>\"");
    QTest::newRow("password in user info") << QStringLiteral("ntrip://user:secret@caster.example:2101/MOUNT")
                                           << QStringLiteral("ntrip://user:<redacted>@caster.example:2101/MOUNT");
    QTest::newRow("raw @ in the password") << QStringLiteral("rtsp://pilot:s3c@ret77@cam.example:554/live failed")
                                           << QStringLiteral("rtsp://pilot:<redacted>@cam.example:554/live failed");
    QTest::newRow("password in the query") << QStringLiteral("rtsp://cam.example/live?user=pilot&password=hunter22")
                                           << QStringLiteral("rtsp://cam.example/live?user=pilot&password=<redacted>");
    QTest::newRow("rtmp stream key") << QStringLiteral("forwarding to rtmp://live.example:1935/app/ab12-cd34 failed")
                                     << QStringLiteral("forwarding to rtmp://live.example:1935/app/<redacted> failed");
    QTest::newRow("tile token tk") << QStringLiteral("https://t3.example/DataServer?tk=0a1b2c&T=img_w&x=1")
                                   << QStringLiteral("https://t3.example/DataServer?tk=<redacted>&T=img_w&x=1");
    QTest::newRow("tile key api") << QStringLiteral("https://basemaps.example/v1/tiles/aerial/EPSG:3857/3/1/2.png?api=m4tq2zp9")
                                  << QStringLiteral("https://basemaps.example/v1/tiles/aerial/EPSG:3857/3/1/2.png?api=<redacted>");
    QTest::newRow("longer names keep") << QStringLiteral("https://e.example/q?tkx=1&apis=2")
                                       << QStringLiteral("https://e.example/q?tkx=1&apis=2");
    QTest::newRow("nothing secret") << QStringLiteral("https://e.example/q?zoom=3&monkey=1")
                                    << QStringLiteral("https://e.example/q?zoom=3&monkey=1");
    QTest::newRow("plain text") << QStringLiteral("a = b and mail@example.org") << QStringLiteral("a = b and mail@example.org");
}

void ZvtLoggingTest::redactSecrets()
{
    QFETCH(QString, message);
    QTEST(ZvtLogging::redactSecrets(message), "redacted");
}

void ZvtLoggingTest::tokensRedactedEverywhere()
{
    const QString marker = uniqueMarker();
    qCWarning(TestLevelLog).noquote() << marker << "https://tiles.example/1/2/3?access_token=TOPSECRET42";
    _flush();
    QVERIFY(_modelContains(marker));
    QVERIFY(!_modelContains(QStringLiteral("TOPSECRET42")));
    QVERIFY(!terminalContains(QStringLiteral("TOPSECRET42")));
    QVERIFY(terminalContains(QStringLiteral("access_token=<redacted>")));
    const QByteArray file = readAll(_logging->currentLogFilePath());
    QVERIFY(file.contains(marker.toUtf8()));
    QVERIFY(!file.contains("TOPSECRET42"));
}

void ZvtLoggingTest::modelCapped()
{
    const QString prefix = uniqueMarker();
    const int total = ZvtLogging::maxModelRows + 1;
    for (int i = 0; i < total; ++i) {
        emit _logging->emitLog(QStringLiteral("%1 cap %2").arg(prefix).arg(i));
    }
    QCOMPARE(_logging->rowCount(), ZvtLogging::maxModelRows);
    QCOMPARE(_logging->stringList().first(), QStringLiteral("%1 cap 1").arg(prefix));
    QCOMPARE(_logging->stringList().last(), QStringLiteral("%1 cap %2").arg(prefix).arg(total - 1));
    _flush();
}

void ZvtLoggingTest::rotation()
{
    qCWarning(TestLevelLog) << uniqueMarker();
    _flush();
    const QString first = _logging->currentLogFilePath();
    QVERIFY(!first.isEmpty());

    // At the limit the file is still written to.
    QVERIFY(QFile::resize(first, ZvtLogging::maxLogFileSize));
    const QString atLimit = uniqueMarker();
    qCWarning(TestLevelLog) << atLimit;
    _flush();
    QCOMPARE(_logging->currentLogFilePath(), first);
    QVERIFY(QFileInfo(first).size() > ZvtLogging::maxLogFileSize);
    QVERIFY(readAll(first).contains(atLimit.toUtf8()));

    // One byte beyond, a new file named after the time starts before writing.
    QVERIFY(QFile::resize(first, ZvtLogging::maxLogFileSize + 1));
    QString marker;
    QTRY_VERIFY_WITH_TIMEOUT(([&]() {
                                 marker = uniqueMarker();
                                 qCWarning(TestLevelLog) << marker;
                                 _flush();
                                 return _logging->currentLogFilePath() != first;
                             }()),
                             15000);
    const QString second = _logging->currentLogFilePath();
    QCOMPARE(QFileInfo(second).absolutePath(), ZvtLogging::consoleSavePath());
    QVERIFY(readAll(second).contains(marker.toUtf8()));
    QVERIFY(!readAll(first).contains(marker.toUtf8()));
    QCOMPARE(modeOf(second), mode_t(0600));
}

void ZvtLoggingTest::fileFailureKeepsConsoleAndRetries()
{
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    app->clearAppMessages();
    qCWarning(TestLevelLog) << uniqueMarker();
    _flush();
    const QString current = _logging->currentLogFilePath();
    QVERIFY(!current.isEmpty());
    QVERIFY(!_logging->ioError());

    // The directory turns into a plain file: the next file cannot be created.
    const QString dir = ZvtLogging::consoleSavePath();
    const QString moved = dir + QStringLiteral(".moved");
    QVERIFY(QFile::resize(current, ZvtLogging::maxLogFileSize + 1));
    QVERIFY(QDir().rename(dir, moved));
    QVERIFY(touch(dir));

    QTRY_VERIFY_WITH_TIMEOUT(([&]() {
                                 qCWarning(TestLevelLog) << uniqueMarker();
                                 _flush();
                                 return _logging->ioError();
                             }()),
                             15000);
    // The user is told, once.
    QCOMPARE(app->appMessages().size(), 1);
    QVERIFY(app->appMessages().first().second.contains(QStringLiteral("Unable to reopen log file")));

    // The console goes on.
    const QString afterFailure = uniqueMarker();
    qCWarning(TestLevelLog) << afterFailure;
    QVERIFY(_modelContains(afterFailure));
    _flush();
    QVERIFY(_logging->ioError());

    // Once the directory is back, a later flush writes what was kept.
    QVERIFY(QFile::remove(dir));
    QVERIFY(QDir().rename(moved, dir));
    _flush();
    QVERIFY(!_logging->ioError());
    const QString reopened = _logging->currentLogFilePath();
    QVERIFY(!reopened.isEmpty());
    QVERIFY(reopened != current);
    QVERIFY(readAll(reopened).contains(afterFailure.toUtf8()));
}

void ZvtLoggingTest::writeMessages()
{
    qCWarning(TestLevelLog) << uniqueMarker();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.txt"));
    QSignalSpy started(_logging, &ZvtLogging::writeStarted);
    QSignalSpy finished(_logging, &ZvtLogging::writeFinished);
    const QStringList rows = _logging->stringList();

    _logging->writeMessages(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(QString::fromUtf8(readAll(path)), rows.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("console.txt")});
}

void ZvtLoggingTest::writeMessagesFailure()
{
    QTemporaryDir dir;
    QVERIFY(touch(dir.filePath(QStringLiteral("file"))));
    QSignalSpy finished(_logging, &ZvtLogging::writeFinished);
    _logging->writeMessages(dir.filePath(QStringLiteral("file/console.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY(_modelContains(QStringLiteral("write failed:")));
}

void ZvtLoggingTest::writeMessagesOutlivesConsole_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("failure reported") << false;
}

// A save still queued when the console is deleted runs later without it: the file is written, or the failure
// logged, and no signal is emitted on the deleted console.
void ZvtLoggingTest::writeMessagesOutlivesConsole()
{
    QFETCH(bool, writable);
    QTemporaryDir childHome;
    const QString path = writable ? childHome.filePath(QStringLiteral("console.txt"))
                                  : childHome.filePath(QStringLiteral("file/console.txt"));
    if (!writable) {
        QVERIFY(touch(childHome.filePath(QStringLiteral("file"))));
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), childHome.path());
    env.insert(QStringLiteral("ZVT_TEST_SAVE_AFTER_DELETE"), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.right(2000).constData());
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("ok"));
    QCOMPARE(child.exitCode(), 0);
    if (writable) {
        // The rows as they were when the save was asked for, the two lines last.
        const QString content = QString::fromUtf8(readAll(path));
        QVERIFY(content.endsWith(QLatin1Char('\n')));
        const QStringList lines = content.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(content));
        QVERIFY2(lines.at(lines.size() - 2).contains(QStringLiteral("save-line-1")), qPrintable(content));
        QVERIFY2(lines.last().contains(QStringLiteral("save-line-2")), qPrintable(content));
    } else {
        QVERIFY(!QFile::exists(path));
        QVERIFY2(errors.contains("write failed:"), errors.right(2000).constData());
    }
}

static int runSaveAfterDelete(int argc, char *argv[])
{
    qunsetenv("XDG_CONFIG_HOME");
    QStandardPaths::setTestModeEnabled(true);
    ZvtLogging::installMessageHandler();
    ZvtTestApplication app(argc, argv);
    ZvtLogging *logging = ZvtLogging::instance();
    if (!logging) {
        return 1;
    }
    qCWarning(TestLevelLog).noquote() << "save-line-1";
    qCWarning(TestLevelLog).noquote() << "save-line-2";

    // The pool's only thread is held, so that the save waits in the queue until the console is gone.
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    QSemaphore held;
    QSemaphore release;
    pool->start([&]() {
        held.release();
        release.acquire();
    });
    held.acquire();
    bool signalled = false;
    QObject::connect(logging, &ZvtLogging::writeStarted, logging, [&]() { signalled = true; }, Qt::DirectConnection);
    logging->writeMessages(qEnvironmentVariable("ZVT_TEST_SAVE_AFTER_DELETE"));

    setPoisonFreed(true);
    delete static_cast<QObject *>(logging);
    setPoisonFreed(false);
    release.release();
    pool->waitForDone();
    std::fputs(!signalled && !ZvtLogging::instance() ? "ok\n" : "failed\n", stdout);
    return 0;
}

// A run that ends before the first flush still leaves its lines in the file.
void ZvtLoggingTest::shortRunReachesFile()
{
    QTemporaryDir childHome;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), childHome.path());
    env.insert(QStringLiteral("ZVT_TEST_SHORT_RUN"), QStringLiteral("short-run-line"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);

    const QString dir = QDir(childHome.path()).absoluteFilePath(QStringLiteral("Documents/Telkaro/Morvane_unittest/ConsoleLogs"));
    const QStringList files = QDir(dir).entryList({QStringLiteral("MrvConsole_*.log")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(readAll(QDir(dir).filePath(files.first())).contains("short-run-line"));
}

// Created by a worker thread's message, the console still lives on the GUI thread and under the application.
void ZvtLoggingTest::firstMessageFromWorkerThread()
{
    QTemporaryDir childHome;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), childHome.path());
    env.insert(QStringLiteral("ZVT_TEST_FIRST_FROM_THREAD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("ok"));
    QCOMPARE(child.exitCode(), 0);
}

static int runFirstFromThread(int argc, char *argv[])
{
    ZvtLogging::installMessageHandler();
    QCoreApplication app(argc, argv);
    QThread *worker = QThread::create([]() { qCWarning(TestLevelLog).noquote() << "from-worker"; });
    worker->start();
    worker->wait();
    delete worker;
    ZvtLogging *logging = ZvtLogging::instance();
    bool ok = logging && logging->thread() == app.thread();
    QDeadlineTimer deadline(10000);
    while (ok && !deadline.hasExpired() && (logging->parent() != &app || logging->rowCount() == 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ok = ok && logging->parent() == &app && logging->stringList().constLast().contains(QStringLiteral("from-worker"));
    std::fputs(ok ? "ok\n" : "failed\n", stdout);
    return ok ? 0 : 1;
}

void ZvtLoggingTest::firstMessageBeforeEventLoop()
{
    // A runtime folder open to others makes the GUI application warn while it is being built, before it has
    // an event loop: that first message creates the logger.
    QTemporaryDir childHome;
    const QString runtimeDir = childHome.path() + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(runtimeDir));
    QVERIFY(QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), childHome.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZVT_TEST_FIRST_BEFORE_LOOP"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QByteArray errors = child.readAllStandardError();
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("ok"));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!errors.contains("Timers can only be used"), errors.constData());
}

// The flush timer runs although the logger was made before the event loop existed.
static int runFirstBeforeLoop(int argc, char *argv[])
{
    ZvtLogging::installMessageHandler();
    QGuiApplication app(argc, argv);
    ZvtLogging *logging = ZvtLogging::instance();
    bool ok = logging && logging->rowCount() > 0;
    ok = ok && QMetaObject::invokeMethod(logging, "_onLog2FileValueChanged", Q_ARG(QVariant, QVariant(true)));
    qCWarning(TestLevelLog).noquote() << "before-loop-marker";
    QDeadlineTimer deadline(10000);
    while (ok && !deadline.hasExpired() &&
           !readAll(logging->currentLogFilePath()).contains("before-loop-marker")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ok = ok && readAll(logging->currentLogFilePath()).contains("before-loop-marker");
    std::fputs(ok ? "ok\n" : "failed\n", stdout);
    return ok ? 0 : 1;
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("ZVT_TEST_PRUNE_ONCE")) {
        return runPruneOnce(argc, argv);
    }
    if (qEnvironmentVariableIsSet("ZVT_TEST_FIRST_FROM_THREAD")) {
        return runFirstFromThread(argc, argv);
    }
    if (qEnvironmentVariableIsSet("ZVT_TEST_FIRST_BEFORE_LOOP")) {
        return runFirstBeforeLoop(argc, argv);
    }
    if (qEnvironmentVariableIsSet("ZVT_TEST_SAVE_AFTER_DELETE")) {
        return runSaveAfterDelete(argc, argv);
    }
    if (qEnvironmentVariableIsSet("ZVT_TEST_SHORT_RUN")) {
        qunsetenv("XDG_CONFIG_HOME");
        QStandardPaths::setTestModeEnabled(true);
        ZvtLogging::installMessageHandler();
        ZvtTestApplication app(argc, argv);
        qCWarning(TestLevelLog).noquote() << qEnvironmentVariable("ZVT_TEST_SHORT_RUN");
        return 0;
    }

    // A home of its own: settings, documents and console logs stay inside it.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("QTC_RUN");
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    ZvtLoggingTest test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtLoggingTest.moc"
