/*
 * Reads, writes and removes secrets one at a time, in the desktop's secret service through
 * QtKeychain or in a JSON file. Requests from any thread are queued in the store's own thread;
 * _startNext() runs the head of the queue, and _finish() takes it off, reports to the caller and
 * schedules the next. If the service proves unusable, the store changes to the file for the rest
 * of its life and repeats the current operation there. A secret that only the file holds while the
 * service works is handed out and then moved into the service.
 */
#include "ZvtSecretStore.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>

#include <algorithm>

#include <qt6keychain/keychain.h>

ZVT_LOGGING_CATEGORY(ZvtSecretStoreLog, "zvt.settings.zvtsecretstore")

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// 1 MiB. A larger file is refused before its content is loaded into memory.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// Errors that say the secret service cannot be used at all (as opposed to one entry or one refusal).
bool serviceUnusable(int error)
{
    // EntryNotFound is absent because it is an ordinary answer. Other errors, such as
    // AccessDeniedByUser, fail the one operation and leave the service in use.
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        return true;
    default:
        return false;
    }
}

} // namespace

// The mutex keeps two threads from each creating a store. The QPointer turns null when the
// application deletes its child, so a later call makes a new store instead of returning a dangling
// pointer.
ZvtSecretStore *ZvtSecretStore::instance()
{
    static QMutex mutex;
    static QPointer<ZvtSecretStore> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        Backend backend = Backend::Automatic;
        // Tests never reach the user's real secret service unless they run one of their own.
        if (ZvtAppServices::instance()->runningUnitTests() && !qEnvironmentVariableIsSet("ZVT_SECRET_SERVICE_TESTS")) {
            backend = Backend::File;
        }
        QCoreApplication *app = QCoreApplication::instance();
        s_instance = new ZvtSecretStore(QCoreApplication::applicationName(), defaultFallbackFilePath(), backend);
        if (app) {
            // Moving comes before setting the parent: Qt does not move an object that has a
            // parent, and parent and child must live in the same thread.
            if (s_instance->thread() != app->thread()) {
                s_instance->moveToThread(app->thread());
            }
            s_instance->setParent(app);
        }
    }
    return s_instance;
}

// Sits beside the settings file: an application named "demo" gets "demo.secrets.json" there.
QString ZvtSecretStore::defaultFallbackFilePath()
{
    return QFileInfo(ZvtAppServices::settingsFilePath())
        .dir()
        .absoluteFilePath(QCoreApplication::applicationName() + QStringLiteral(".secrets.json"));
}

ZvtSecretStore::ZvtSecretStore(const QString &service, const QString &fallbackFilePath, Backend backend, QObject *parent)
    : QObject(parent)
    , _service(service)
    , _fallbackFilePath(fallbackFilePath)
    , _backend(backend)
{
    qCDebug(ZvtSecretStoreLog) << "Secret store" << _service << (usingFallback() ? "in file" : "in the secret service")
                               << _fallbackFilePath;
}

ZvtSecretStore::~ZvtSecretStore()
{
    // The running operation is counted too, since it stays in the queue until _finish(). Reads are
    // left out because dropping them loses no data.
    const auto unwritten = std::count_if(_queue.cbegin(), _queue.cend(),
                                         [](const Operation &operation) { return operation.kind != Kind::Read; });
    if (unwritten > 0) {
        qCWarning(ZvtSecretStoreLog) << unwritten << "secret store changes were not finished";
    }
    // The secret service's late answer reaches the job itself: while the application runs on, it is left to
    // finish, as the application's child that goes with it at the latest; when the application goes, no answer
    // comes any more.
    if (_job) {
        QCoreApplication *app = QCoreApplication::instance();
        if (QCoreApplication::closingDown() || !app) {
            delete _job;
        } else if (_job->thread() == app->thread()) {
            _job->setParent(app);
        }
    }
}

// The handler is not called from within read(), as even the first operation starts through a
// queued call. It runs only while the context exists; with a null context it is not called at all.
void ZvtSecretStore::read(const QString &key, QObject *context, ReadHandler handler)
{
    Operation operation;
    operation.kind = Kind::Read;
    operation.key = key;
    operation.context = context;
    operation.readHandler = std::move(handler);
    _enqueue(std::move(operation));
}

// The write is carried out even if the context is gone by then; only the report is dropped.
void ZvtSecretStore::write(const QString &key, const QString &value, QObject *context, WriteHandler handler)
{
    Operation operation;
    operation.kind = Kind::Write;
    operation.key = key;
    operation.value = value;
    operation.context = context;
    operation.writeHandler = std::move(handler);
    _enqueue(std::move(operation));
}

// Removing a key that is not stored counts as success with either backend.
void ZvtSecretStore::remove(const QString &key, QObject *context, WriteHandler handler)
{
    Operation operation;
    operation.kind = Kind::Remove;
    operation.key = key;
    operation.context = context;
    operation.writeHandler = std::move(handler);
    _enqueue(std::move(operation));
}

void ZvtSecretStore::_enqueue(Operation operation)
{
    // The queue and its flags have no lock; they are kept consistent by changing them in the
    // store's thread only. Calls from other threads are posted there with a copy of the operation.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, operation]() { _enqueue(operation); }, Qt::QueuedConnection);
        return;
    }
    _queue.enqueue(std::move(operation));
    emit pendingOperationsChanged();
    // At most one start is pending. Three writes in a row post one _startNext(); while an
    // operation runs none is posted, because _finish() schedules the next.
    if (!_running && !_scheduled) {
        _scheduled = true;
        QMetaObject::invokeMethod(this, &ZvtSecretStore::_startNext, Qt::QueuedConnection);
    }
}

void ZvtSecretStore::_startNext()
{
    _scheduled = false;
    if (_running) {
        return;
    }
    // Reached after the last operation, since _finish() schedules a start even when nothing is
    // left. This is how idle() comes to be emitted.
    if (_queue.isEmpty()) {
        emit idle();
        return;
    }
    _running = true;
    // The head stays in the queue while it runs, so that _keychainFinished() and _finish() can
    // find it. The dequeue in _finish() ends the life of this reference, which is why _runOnFile()
    // returns right after each _finish() without using the operation again.
    const Operation &operation = _queue.head();
    if (_backend == Backend::File) {
        _runOnFile(operation);
    } else {
        _runOnKeychain(operation);
    }
}

void ZvtSecretStore::_runOnKeychain(const Operation &operation)
{
    QKeychain::Job *job = nullptr;
    switch (operation.kind) {
    case Kind::Read:
        job = new QKeychain::ReadPasswordJob(_service);
        break;
    case Kind::Write: {
        auto *writeJob = new QKeychain::WritePasswordJob(_service);
        writeJob->setTextData(operation.value);
        job = writeJob;
        break;
    }
    case Kind::Remove:
        job = new QKeychain::DeletePasswordJob(_service);
        break;
    }
    // The job deletes itself when it has finished, also when the store is gone by then.
    job->setAutoDelete(true);
    // Keeps QtKeychain from storing the secret unencrypted by itself. It reports an error instead,
    // and the store's own file takes over.
    job->setInsecureFallback(false);
    job->setKey(operation.key);
    // Remembered so that the destructor can deal with a job that has not been answered.
    _job = job;
    // With this as the receiver the connection ends with the store, so a late answer cannot call
    // into a deleted object.
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finishedJob) {
        // Answered: it goes with its deferred deletion or with the store, whichever comes first.
        _job = nullptr;
        finishedJob->setParent(this);
        QString value;
        if (auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(finishedJob)) {
            value = readJob->textData();
        }
        _keychainFinished(finishedJob->error(), finishedJob->errorString(), value);
    });
    job->start();
}

// Sorts the service's answer into four cases: service unusable, done, not found on a read, and any
// other error, which fails this operation alone.
void ZvtSecretStore::_keychainFinished(int error, const QString &errorString, const QString &value)
{
    if (_queue.isEmpty()) {
        return;
    }
    // A copy, because the insert and the dequeue further on would invalidate a reference to the
    // head.
    const Operation operation = _queue.head();

    // _running stays true during the repeat on the file, so no other operation gets in between and
    // the caller sees only the file's result.
    if (serviceUnusable(error)) {
        _useFallback(errorString);
        _runOnFile(operation);
        return;
    }

    QJsonObject secrets;
    QString fileError;
    // An unreadable file is no failure here: the service has answered, and only the clean-up or
    // the move is skipped.
    const bool fileReadable = _fileRead(secrets, fileError);

    if (error == QKeychain::NoError || (error == QKeychain::EntryNotFound && operation.kind == Kind::Remove)) {
        // Without this a removed secret would return, since a read that finds nothing in the
        // service looks in the file next. After a write the file would keep an outdated copy.
        if (operation.kind != Kind::Read && fileReadable && secrets.contains(operation.key)) {
            // The secret service holds the key now: no copy stays in the file.
            secrets.remove(operation.key);
            if (!_fileWrite(secrets, fileError)) {
                qCWarning(ZvtSecretStoreLog) << "Could not remove" << operation.key << "from" << _fallbackFilePath << fileError;
            }
        }
        _finish(ReadResult::Found, true, value, QString());
        return;
    }

    if (error == QKeychain::EntryNotFound && operation.kind == Kind::Read) {
        // Stored in the file during a run without a secret service: hand it out and move it into the service.
        if (fileReadable && secrets.contains(operation.key)) {
            Operation move;
            move.kind = Kind::Write;
            move.key = operation.key;
            move.value = secrets.value(operation.key).toString();
            move.internal = true;
            // Position 1 is right behind the running read and ahead of the requests already
            // waiting. With "read k, write k=new" queued, the order becomes read, move k=old,
            // write k=new, and the new value remains. Appended at the end, the move would
            // overwrite it with the old one.
            _queue.insert(1, move);
            _finish(ReadResult::Found, true, move.value, QString());
            return;
        }
        _finish(ReadResult::NotFound, true, QString(), QString());
        return;
    }

    _finish(ReadResult::Failed, false, QString(), errorString);
}

// Each operation loads the whole file, changes one key and writes everything back. If loading
// fails, writes and removals fail too, so that content which could not be understood is not
// replaced.
void ZvtSecretStore::_runOnFile(const Operation &operation)
{
    QJsonObject secrets;
    QString errorString;
    if (!_fileRead(secrets, errorString)) {
        _finish(ReadResult::Failed, false, QString(), errorString);
        return;
    }
    switch (operation.kind) {
    case Kind::Read:
        if (secrets.contains(operation.key)) {
            _finish(ReadResult::Found, true, secrets.value(operation.key).toString(), QString());
        } else {
            _finish(ReadResult::NotFound, true, QString(), QString());
        }
        return;
    case Kind::Write:
        // Such a move arrives here when the service became unusable after the read that queued it.
        if (operation.internal) {
            // The value is in the file already.
            _finish(ReadResult::Found, true, QString(), QString());
            return;
        }
        secrets.insert(operation.key, operation.value);
        break;
    case Kind::Remove:
        // Nothing to change, so the file is neither rewritten nor created.
        if (!secrets.contains(operation.key)) {
            _finish(ReadResult::Found, true, QString(), QString());
            return;
        }
        secrets.remove(operation.key);
        break;
    }
    const bool ok = _fileWrite(secrets, errorString);
    // For writes and removals _finish() passes on only ok and the error text; the ReadResult is
    // not looked at.
    _finish(ReadResult::Found, ok, QString(), errorString);
}

// Ends the operation at the head and must be called once for each one started. The head is removed
// and _running cleared before the handler runs, so a handler may itself call read(), write() or
// remove().
void ZvtSecretStore::_finish(ReadResult readResult, bool ok, const QString &value, const QString &errorString)
{
    const Operation operation = _queue.dequeue();
    _running = false;
    emit pendingOperationsChanged();

    QObject *context = operation.context.data();
    if (context) {
        // A context in this thread is called at once, one in another thread through its event
        // loop. Qt drops the posted call if the context is destroyed first.
        const Qt::ConnectionType type =
            context->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection;
        if (operation.kind == Kind::Read && operation.readHandler) {
            const ReadHandler handler = operation.readHandler;
            QMetaObject::invokeMethod(context, [handler, readResult, value]() { handler(readResult, value); }, type);
        } else if (operation.kind != Kind::Read && operation.writeHandler) {
            const WriteHandler handler = operation.writeHandler;
            QMetaObject::invokeMethod(context, [handler, ok, errorString]() { handler(ok, errorString); }, type);
        }
    }

    // A handler called directly may have queued a request and scheduled a start already; the test
    // prevents a second one.
    if (!_running && !_scheduled) {
        _scheduled = true;
        QMetaObject::invokeMethod(this, &ZvtSecretStore::_startNext, Qt::QueuedConnection);
    }
}

// Goes one way only: this store does not return to the service. The early return keeps the
// warning, the message and the signal to a single time.
void ZvtSecretStore::_useFallback(const QString &reason)
{
    if (_backend == Backend::File) {
        return;
    }
    _backend = Backend::File;
    qCWarning(ZvtSecretStoreLog).noquote() << "No secret service available (" + reason
                                                  + "); secrets are kept in the owner-only file"
                                           << QDir::toNativeSeparators(_fallbackFilePath);
    (void) tellUserOnce(QStringLiteral("fallback"),
                        tr("The desktop's secret store could not be used (%1). The secrets it holds are not available, "
                           "and until %2 is started again secrets such as the signing key and map access keys are kept "
                           "in the file %3, readable by you only.")
                            .arg(reason, QCoreApplication::applicationName(), QDir::toNativeSeparators(_fallbackFilePath)));
    emit usingFallbackChanged();
}

// Returns true only when the message was shown. Topics are remembered per store object, not saved.
bool ZvtSecretStore::tellUserOnce(const QString &topic, const QString &message)
{
    if (_toldTopics.contains(topic)) {
        return false;
    }
    _toldTopics.append(topic);
    ZvtAppServices::instance()->showAppMessage(message);
    return true;
}

bool ZvtSecretStore::_fileRead(QJsonObject &secrets, QString &errorString) const
{
    // Emptied first, so every failure leaves an empty object. A missing file counts as an empty
    // store, which lets the first write create it.
    secrets = QJsonObject();
    QFile file(_fallbackFilePath);
    if (!file.exists()) {
        return true;
    }
    if (!QFileInfo(_fallbackFilePath).isFile()) {
        errorString = tr("The secret file %1 is not a file").arg(_fallbackFilePath);
        return false;
    }
    // On Unix, Qt reports the current user's rights besides the owner's, so those bits are masked
    // as well. Mode 0600 leaves 0 and passes; 0644 leaves the read bits of group and others, and
    // the file is restricted before it is read.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        qCWarning(ZvtSecretStoreLog) << "Secret file was readable by others; made owner-only:" << _fallbackFilePath;
        file.setPermissions(kOwnerOnly);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = tr("Could not read the secret file %1: %2").arg(_fallbackFilePath, file.errorString());
        return false;
    }
    if (file.size() > kMaxFileSize) {
        errorString = tr("The secret file %1 is too large").arg(_fallbackFilePath);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Valid JSON with an array at the top counts as damaged too, since keys can be looked up only
    // in an object.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        // Left as it is: a damaged file is not overwritten.
        errorString = tr("The secret file %1 is damaged").arg(_fallbackFilePath);
        return false;
    }
    secrets = document.object();
    return true;
}

// QSaveFile writes to a temporary file, and commit() puts it in place of the old one. A failure
// before that leaves the earlier secrets as they were.
bool ZvtSecretStore::_fileWrite(const QJsonObject &secrets, QString &errorString) const
{
    const QFileInfo info(_fallbackFilePath);
    if (!QDir().mkpath(info.absolutePath())) {
        errorString = tr("Could not create the directory of %1").arg(_fallbackFilePath);
        return false;
    }
    QSaveFile file(_fallbackFilePath);
    // The rights are narrowed while the file is still empty, so no secret is ever written to a
    // file with wider ones.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly)) {
        errorString = tr("Could not write the secret file %1: %2").arg(_fallbackFilePath, file.errorString());
        file.cancelWriting();
        return false;
    }
    const QByteArray data = QJsonDocument(secrets).toJson(QJsonDocument::Indented);
    // A short write, for example on a full disk, skips commit(), so a truncated file does not
    // replace the good one.
    if (file.write(data) != data.size() || !file.commit()) {
        errorString = tr("Could not write the secret file %1: %2").arg(_fallbackFilePath, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
