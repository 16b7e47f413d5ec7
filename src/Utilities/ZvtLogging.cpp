/*
 * Receives Qt messages from any thread, filters them by level, redacts secrets and hands them to a
 * list model, a log file and the previously installed handler. messageHandler emits emitLog, which
 * ends in _threadsafeLog on the console's own thread; that slot adds a model row and a pending
 * line, and _flushToDisk writes the pending lines from a timer. instance() creates the console on
 * demand, moves it to the application's thread and completes the setup in _attachToApplication.
 * Settings and secrets sit in mutex-guarded statics, so they can arrive before the console exists.
 */
#include "ZvtLogging.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

#include <algorithm>

// The name ends in "Log", so the default rule "*Log.debug=false" keeps the debug output of this
// category off until it is switched on.
ZVT_LOGGING_CATEGORY(ZvtLoggingLog, "ZvtLoggingLog")

namespace {

constexpr QFileDevice::Permissions kLogFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr const char *kConsoleLogDirName = "ConsoleLogs";
// removeOldConsoleLogs tests the prefix and suffix as literals of its own, so a change here has to
// be made there too, or old files are no longer recognised.
constexpr const char *kFileNameFormat = "MrvConsole_%1.log";
// The zero-padded fields run from year to second, so sorting by name also sorts by time. The
// format must stay free of "_" and ".", at which removeOldConsoleLogs splits.
constexpr const char *kFileTimeFormat = "yyyy-MM-dd-hh-mm-ss";

std::atomic<ZvtLogging *> s_logging{nullptr};
std::atomic<bool> s_destroyed{false};
// Set while this thread runs the constructor: a message logged from in there re-enters instance(),
// which then returns nullptr instead of locking its non-recursive creation mutex a second time.
thread_local bool s_creating = false;

// Guards the source and the three s_fileLogging values below, but not s_previousHandler or
// s_oldLogsRemoved.
QMutex s_settingsMutex;
std::function<QString()> s_consoleSavePathSource;
bool s_fileLoggingSet = false;
bool s_fileLoggingEnabled = true;
QString s_fileLoggingLevel;
QtMessageHandler s_previousHandler = nullptr;
bool s_oldLogsRemoved = false;

QMutex s_secretsMutex;
QHash<QString, QStringList> s_secretTextsByKey;
// The texts of all keys in one list, longest first; setSecretText rebuilds it and redactSecrets
// copies it.
QStringList s_secretTexts;

// Severity rank of a message type: debug < info < warning < critical < fatal.
int typeRank(QtMsgType type)
{
    // The numeric values of QtMsgType do not follow severity (QtInfoMsg is the highest), so they
    // cannot be compared directly.
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    }
    return 4;
}

// Lowest rank that passes a level name; unknown names let everything through.
int levelRank(const QString &level)
{
    const QString name = level.toLower();
    if (name == QLatin1String("info")) {
        return 1;
    }
    if (name == QLatin1String("warning")) {
        return 2;
    }
    if (name == QLatin1String("error") || name == QLatin1String("critical")) {
        return 3;
    }
    if (name == QLatin1String("fatal")) {
        return 4;
    }
    return 0;
}

bool qtcRunDebug()
{
    // Only the integer value 1 counts. messageHandler then uses the bound 0, which no message
    // falls below.
    return qEnvironmentVariableIsSet("QTC_RUN") && qEnvironmentVariableIntValue("QTC_RUN") == 1;
}

bool ensureOwnerOnlyDirectory(const QString &path)
{
    QDir dir(path);
    if (dir.exists()) {
        return true;
    }
    if (!QDir().mkpath(path)) {
        return false;
    }
    // A directory needs the execute bit to be entered, hence the addition to the file permissions.
    // Only a directory created here gets this mode; an existing one returned earlier, unchanged.
    QFile::setPermissions(path, kLogFilePermissions | QFileDevice::ExeOwner);
    return true;
}

// Writes lines to fileName through a save file; false, with a warning, when that fails.
bool saveLines(const QString &fileName, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces fileName in commit(), so a failed save
    // leaves an earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCWarning(ZvtLoggingLog) << "write failed:" << file.errorString();
        return false;
    }
    file.setPermissions(kLogFilePermissions);
    QTextStream stream(&file);
    for (const QString &line : lines) {
        stream << line << '\n';
    }
    // Moves the text still buffered in the stream into the file; this has to precede both the
    // status check and commit().
    stream.flush();
    bool success = stream.status() == QTextStream::Ok;
    if (success) {
        success = file.commit();
    } else {
        file.cancelWriting();
    }
    if (!success) {
        qCWarning(ZvtLoggingLog) << "write failed:" << file.errorString();
    }
    return success;
}

} // namespace

// The console as a save task may reach it: null once the console is being destroyed.
struct ZvtLogging::SaveTarget
{
    QMutex mutex;
    ZvtLogging *logging = nullptr;

    /// Runs emitter with the console while it exists; the console is not destroyed meanwhile.
    template<typename Emitter>
    void notify(Emitter emitter)
    {
        // Held while emitter runs. The destructor takes the same mutex to clear the pointer, and
        // so waits for a running notification to end.
        QMutexLocker locker(&mutex);
        if (logging) {
            emitter(logging);
        }
    }
};

// Runs on whichever thread logged first, so the model has no parent yet: an object with a parent
// cannot be moved to another thread. The file and the timer are children of the console and move
// along with it. The timer is started only in _attachToApplication, on the final thread.
ZvtLogging::ZvtLogging()
    : QStringListModel(nullptr)
    , _logFile(this)
    , _flushTimer(this)
    , _saveTarget(std::make_shared<SaveTarget>())
{
    _saveTarget->logging = this;
    _flushTimer.setInterval(flushIntervalMs);
    _flushTimer.setSingleShot(false);
    connect(&_flushTimer, &QTimer::timeout, this, &ZvtLogging::_flushToDisk);
    connect(this, &ZvtLogging::emitLog, this, &ZvtLogging::_threadsafeLog);
}

ZvtLogging::~ZvtLogging()
{
    {
        // A save task that is still queued or running leaves the console alone from here on.
        QMutexLocker locker(&_saveTarget->mutex);
        _saveTarget->logging = nullptr;
    }
    // With the pointer cleared and s_destroyed set, instance() returns nullptr. Warnings raised by
    // the last flush below therefore go to the previous handler alone and do not reach the
    // half-destroyed model.
    s_logging.store(nullptr, std::memory_order_release);
    s_destroyed.store(true);
    _flushTimer.stop();
    // Also the lines of a run shorter than one flush period reach the file.
    _flushToDisk();
    if (_logFile.isOpen()) {
        _logFile.close();
    }
}

ZvtLogging *ZvtLogging::instance()
{
    if (ZvtLogging *logging = s_logging.load(std::memory_order_acquire)) {
        return logging;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (s_destroyed.load() || !app || s_creating) {
        return nullptr;
    }

    static QMutex s_createMutex;
    QMutexLocker locker(&s_createMutex);
    // Another thread may have created the console while this one waited for the mutex.
    if (ZvtLogging *logging = s_logging.load(std::memory_order_acquire)) {
        return logging;
    }
    if (s_destroyed.load()) {
        return nullptr;
    }

    s_creating = true;
    auto *logging = new ZvtLogging();
    s_creating = false;

    const bool guiThread = QThread::currentThread() == app->thread();
    if (!guiThread) {
        logging->moveToThread(app->thread());
    }
    // Published only after construction and the move; the release store pairs with the acquire
    // loads, so other threads see a complete object.
    s_logging.store(logging, std::memory_order_release);
    if (guiThread) {
        logging->_attachToApplication();
    } else {
        // Setting the parent and starting the timer must happen on the console's own thread, so
        // the call waits for that thread's event loop.
        QMetaObject::invokeMethod(logging, "_attachToApplication", Qt::QueuedConnection);
    }
    return logging;
}

void ZvtLogging::_attachToApplication()
{
    // Destroyed with the application object.
    setParent(QCoreApplication::instance());
    if (!thread()->eventDispatcher()) {
        // Made by a message from inside the application's construction: timers can run once the loop exists.
        QMetaObject::invokeMethod(this, &ZvtLogging::_attachToApplication, Qt::QueuedConnection);
        return;
    }
    _flushTimer.start();
    // Until the application settings hand over their values the defaults hold.
    QMutexLocker locker(&s_settingsMutex);
    if (s_fileLoggingSet) {
        _log2FileEnabled = s_fileLoggingEnabled;
        _setLevel(s_fileLoggingLevel);
    }
}

void ZvtLogging::setConsoleSavePathSource(std::function<QString()> source)
{
    QMutexLocker locker(&s_settingsMutex);
    s_consoleSavePathSource = std::move(source);
}

void ZvtLogging::setFileLogging(bool enabled, const QString &level)
{
    {
        QMutexLocker locker(&s_settingsMutex);
        s_fileLoggingSet = true;
        s_fileLoggingEnabled = enabled;
        s_fileLoggingLevel = level;
    }
    // The values were stored before this check, so a console created later picks them up in
    // _attachToApplication. An existing one gets them through its slots, at once on its own thread
    // and queued from others. The slots are found by name and their argument must stay a QVariant.
    if (ZvtLogging *logging = s_logging.load(std::memory_order_acquire)) {
        (void)QMetaObject::invokeMethod(logging, "_onLog2FileValueChanged", Q_ARG(QVariant, enabled));
        (void)QMetaObject::invokeMethod(logging, "_onLog2FileLevelValueChanged", Q_ARG(QVariant, level));
    }
}

void ZvtLogging::installMessageHandler()
{
    qSetMessagePattern(QString::fromLatin1(messagePattern));
    const QtMessageHandler previous = qInstallMessageHandler(&ZvtLogging::messageHandler);
    // On a repeated call the handler being replaced is messageHandler itself; storing it would
    // make every message call itself without end.
    if (previous != &ZvtLogging::messageHandler) {
        s_previousHandler = previous;
    }
}

void ZvtLogging::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    ZvtLogging *logging = instance();

    if (logging) {
        // With the level "warning" the bound is 2: a debug message (0) or an info message (1) is
        // dropped, for the previous handler as well, unless its category is switched on. While
        // there is no console nothing is filtered here.
        const int bound = qtcRunDebug() ? 0 : logging->_levelRank.load(std::memory_order_relaxed);
        // Categories the user switched on pass whatever the level.
        if (typeRank(type) < bound && !ZvtLoggingCategoryRegister::instance()->isCategorySwitchedOn(context.category)) {
            return;
        }
    }

    // Redaction comes before both outputs, so the model, the log file and the previous handler get
    // the same cleaned text.
    const QString safeMessage = redactSecrets(message);

    // Messages of categories starting with "qt.quick" skip the console and go to the previous
    // handler only. The category may be null, hence the check before the comparison.
    if (logging && !(context.category && qstrncmp(context.category, "qt.quick", 8) == 0)) {
        // The automatic connection calls _threadsafeLog directly on the console's thread and
        // queues the call from others, which keeps the model and the pending lines on one thread.
        emit logging->emitLog(qFormatLogMessage(type, context, safeMessage));
    }

    if (s_previousHandler) {
        s_previousHandler(type, context, safeMessage);
    }
}

bool ZvtLogging::levelPasses(const QString &level, QtMsgType type)
{
    return typeRank(type) >= levelRank(level);
}

void ZvtLogging::setSecretText(const QString &key, const QString &text)
{
    QStringList variants;
    // The text "p@ss" is kept as "p@ss" and "p%40ss". A text of three characters leaves variants
    // empty, and the key is then removed.
    if (text.size() >= minSecretTextLength) {
        variants << text;
        // As it appears inside a URL.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
        if (encoded != text) {
            variants << encoded;
        }
    }

    QMutexLocker locker(&s_secretsMutex);
    if (variants.isEmpty()) {
        s_secretTextsByKey.remove(key);
    } else {
        s_secretTextsByKey.insert(key, variants);
    }
    // Rebuilt from all keys rather than edited in place: a text registered under two keys stays
    // redacted when one of them is removed.
    QStringList texts;
    for (const QStringList &keyTexts : std::as_const(s_secretTextsByKey)) {
        texts << keyTexts;
    }
    texts.removeDuplicates();
    // The longest first, so that a secret holding another one goes as a whole.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    s_secretTexts = texts;
}

QString ZvtLogging::redactSecrets(const QString &message)
{
    QStringList secrets;
    {
        // Only the copy is made under the lock, so threads that log at the same time do not wait
        // for each other's replacements.
        QMutexLocker locker(&s_secretsMutex);
        secrets = s_secretTexts;
    }
    QString result = message;
    // Depends on the longest-first order: with the secrets "abcd" and "abcdef", the text "abcdef"
    // becomes "<redacted>" and not "<redacted>ef".
    for (const QString &secret : std::as_const(secrets)) {
        if (result.contains(secret)) {
            result.replace(secret, QStringLiteral("<redacted>"));
        }
    }
    return ZvtServiceUrls::redactedText(result, QStringLiteral("<redacted>"));
}

QString ZvtLogging::log2FileLevel() const
{
    return _log2FileLevel;
}

void ZvtLogging::_setLevel(const QString &level)
{
    _log2FileLevel = level;
    // Atomic because messageHandler reads the rank on the logging thread, while the level text is
    // set on the console's thread.
    _levelRank.store(levelRank(level), std::memory_order_relaxed);
}

QString ZvtLogging::consoleSavePath()
{
    // "ConsoleLogs" under the application setting "savePath" once the settings exist (read on the GUI thread
    // only); until then, or while that directory cannot be had, under the default save directory.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        std::function<QString()> source;
        {
            // The source is copied and called after the lock is released: if it came back to a
            // function here that takes this non-recursive mutex, it would block forever.
            QMutexLocker locker(&s_settingsMutex);
            source = s_consoleSavePathSource;
        }
        const QString path = source ? source() : QString();
        if (!path.isEmpty()) {
            return QDir(path).absolutePath();
        }
    }
    return QDir(ZvtAppServices::defaultSavePath()).absoluteFilePath(QString::fromLatin1(kConsoleLogDirName));
}

QString ZvtLogging::consoleLogFilePath()
{
    // The name has a resolution of one second, so two calls within the same second give the same
    // path; _flushToDisk checks for that.
    const QString name =
        QString::fromLatin1(kFileNameFormat).arg(QDateTime::currentDateTime().toString(QString::fromLatin1(kFileTimeFormat)));
    return QDir(consoleSavePath()).absoluteFilePath(name);
}

void ZvtLogging::removeOldConsoleLogs(const QString &directory)
{
    const QDir dir(directory);
    // Sorting by name puts the oldest time stamp first, which the deletion loop below relies on.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    static const QRegularExpression separators(QStringLiteral("[_.]"));

    QStringList logNames;
    QStringList days;
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String("MrvConsole_")) || !name.endsWith(QLatin1String(".log"))) {
            continue;
        }
        const QStringList parts = name.split(separators);
        // A matching name splits into exactly "MrvConsole", the time stamp and "log". Files with
        // other names are left alone.
        if (parts.size() != 3) {
            continue;
        }
        const QDateTime stamp = QDateTime::fromString(parts.at(1), QString::fromLatin1(kFileTimeFormat));
        const QStringList fields = parts.at(1).split(QLatin1Char('-'));
        if (!stamp.isValid() || fields.size() != 6) {
            continue;
        }
        logNames.append(name);
        const QString day = QStringLiteral("%1-%2-%3").arg(fields.at(0), fields.at(1), fields.at(2));
        if (!days.contains(day)) {
            days.append(day);
        }
    }

    // Counts days that have log files, not calendar days: with 12 such days, the files of entries
    // 0 and 1 are deleted. With 10 or fewer the signed bound is zero or negative and nothing is.
    for (qsizetype i = 0; i < days.size() - maxLogDays; ++i) {
        const QString &day = days.at(i);
        for (const QString &name : std::as_const(logNames)) {
            if (!name.contains(day)) {
                continue;
            }
            const QString path = dir.absoluteFilePath(name);
            if (QFile::remove(path)) {
                qCDebug(ZvtLoggingLog) << "removed:" << path;
            } else {
                qCWarning(ZvtLoggingLog) << "remove failed:" << path;
            }
        }
    }
}

void ZvtLogging::_threadsafeLog(const QString &message)
{
    const int row = rowCount();
    if (insertRows(row, 1)) {
        setData(index(row), message, Qt::DisplayRole);
    }
    // At 104858 rows the excess is 1 and the oldest row goes. Pending lines are kept apart from
    // the rows, so trimming the model takes nothing from the file.
    const int excess = rowCount() - maxModelRows;
    if (excess > 0) {
        removeRows(0, excess);
    }
    _pendingLines.append(message);
}

void ZvtLogging::_onLog2FileValueChanged(const QVariant &value)
{
    _log2FileEnabled = value.toBool();
}

void ZvtLogging::_onLog2FileLevelValueChanged(const QVariant &value)
{
    _setLevel(value.toString());
}

bool ZvtLogging::_openLogFile(const QString &path, QString &errorString)
{
    // The result is not needed: without the directory the open below fails and supplies the error
    // text.
    ensureOwnerOnlyDirectory(QFileInfo(path).absolutePath());
    _logFile.setFileName(path);
    // Append mode continues a file that already has this name instead of emptying it.
    if (!_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, kLogFilePermissions)) {
        errorString = _logFile.errorString();
        return false;
    }
    // A file that already existed keeps whatever mode it had: make it owner-only as well.
    _logFile.setPermissions(kLogFilePermissions);
    return true;
}

void ZvtLogging::_reportFileError(const QString &message, bool toUser)
{
    _ioError.store(true);
    // Keep what could not be written for the next attempt, within the model's bound.
    const qsizetype excess = _pendingLines.size() - maxModelRows;
    if (excess > 0) {
        _pendingLines.remove(0, excess);
    }
    // One report per series of failures: the flag stays set until a flush succeeds, otherwise each
    // failing flush would report again.
    if (_ioErrorReported) {
        return;
    }
    _ioErrorReported = true;
    if (!toUser) {
        qCWarning(ZvtLoggingLog) << "Error writing to log file:" << message;
    } else {
        ZvtAppServices::instance()->showAppMessage(message, QString());
    }
}

void ZvtLogging::_flushToDisk()
{
    if (_pendingLines.isEmpty()) {
        return;
    }

    // Once per process, at the first flush that has lines and before this run opens its own file.
    if (!s_oldLogsRemoved) {
        s_oldLogsRemoved = true;
        removeOldConsoleLogs(consoleSavePath());
    }

    if (!_logFile.isOpen()) {
        const bool logOutput = ZvtAppServices::instance()->logOutput();
        if (!logOutput && !_log2FileEnabled) {
            // With both outputs off the lines are dropped so that they do not pile up; the model
            // still shows them.
            _pendingLines.clear();
            return;
        }
        const QString path = consoleLogFilePath();
        QString errorString;
        if (!_openLogFile(path, errorString)) {
            _reportFileError(tr("Open console log output file failed %1 : %2").arg(path, errorString), true);
            return;
        }
    } else if (_logFile.size() > maxLogFileSize) {
        const QString path = consoleLogFilePath();
        // A new name needs a new time stamp: within the same second the current file takes a little more.
        if (path != _logFile.fileName()) {
            _logFile.close();
            QString errorString;
            if (!_openLogFile(path, errorString)) {
                _reportFileError(tr("Unable to reopen log file %1: %2").arg(path, errorString), true);
                return;
            }
        }
    }

    QTextStream stream(&_logFile);
    for (const QString &line : std::as_const(_pendingLines)) {
        stream << line << '\n';
    }
    stream.flush();
    // Two buffers have to be emptied, the stream's into the file object and the file object's to
    // the system; a full disk may show only at the second.
    if (stream.status() != QTextStream::Ok || !_logFile.flush()) {
        // Read before close(), which may reset the error text.
        const QString errorString = _logFile.errorString();
        // Start a new file at the next attempt; the lines stay pending.
        _logFile.close();
        _reportFileError(errorString, false);
        return;
    }

    _pendingLines.clear();
    _ioError.store(false);
    _ioErrorReported = false;
}

void ZvtLogging::writeMessages(const QString &fileName)
{
    // The task owns what it writes; it reaches the console only through the shared target.
    const QStringList rows = stringList();
    const std::shared_ptr<SaveTarget> target = _saveTarget;
    QThreadPool::globalInstance()->start([target, rows, fileName]() {
        ZvtThreadStartHook::run();
        // Both signals are emitted on the pool thread, so receivers living on other threads get
        // them queued under the default connection type.
        target->notify([](ZvtLogging *logging) { emit logging->writeStarted(); });
        const bool success = saveLines(fileName, rows);
        target->notify([success](ZvtLogging *logging) { emit logging->writeFinished(success); });
    });
}
