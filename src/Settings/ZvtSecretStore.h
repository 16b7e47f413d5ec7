#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QQueue>
#include <QtCore/QString>

#include <functional>

namespace QKeychain {
class Job;
}

// The user's secrets (signing key, access tokens), kept in the operating system's secret service. Where no
// secret service answers (or the user refuses to unlock it), an owner-only file beside the settings file takes
// its place for the rest of the run, and the user is told so once.
//
// Every operation is queued and answered later, in order, through its handler on the thread of its context
// object (a handler whose context is gone is dropped); no call blocks for the secret service. Values are never
// logged.
class ZvtSecretStore : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int pendingOperations READ pendingOperations NOTIFY pendingOperationsChanged)
    Q_PROPERTY(bool usingFallback READ usingFallback NOTIFY usingFallbackChanged)

public:
    enum class ReadResult { Found, NotFound, Failed };
    Q_ENUM(ReadResult)

    enum class Backend {
        Automatic, ///< the secret service, the file where none answers
        File,      ///< the file only
    };
    Q_ENUM(Backend)

    using ReadHandler = std::function<void(ReadResult result, const QString &value)>;
    using WriteHandler = std::function<void(bool ok, const QString &errorString)>;

    /// The application's store (service: the application name; file beside the settings file), a child of
    /// the application object. Under unit tests it uses the file only, unless ZVT_SECRET_SERVICE_TESTS is set.
    static ZvtSecretStore *instance();

    ZvtSecretStore(const QString &service, const QString &fallbackFilePath, Backend backend = Backend::Automatic,
                   QObject *parent = nullptr);
    ~ZvtSecretStore() override;

    void read(const QString &key, QObject *context, ReadHandler handler);
    void write(const QString &key, const QString &value, QObject *context, WriteHandler handler = {});
    /// Removing a key that is not stored succeeds.
    void remove(const QString &key, QObject *context, WriteHandler handler = {});

    QString service() const { return _service; }
    QString fallbackFilePath() const { return _fallbackFilePath; }
    bool usingFallback() const { return _backend == Backend::File; }
    int pendingOperations() const { return static_cast<int>(_queue.size()); }

    /// "<application name>.secrets.json" in the directory of the settings file.
    static QString defaultFallbackFilePath();

    /// Shows message to the user as an application message, unless this store showed one on topic before.
    /// Returns true when it was shown.
    bool tellUserOnce(const QString &topic, const QString &message);

signals:
    void pendingOperationsChanged();
    void usingFallbackChanged();
    /// Every queued operation has been answered.
    void idle();

private:
    enum class Kind { Read, Write, Remove };
    struct Operation
    {
        Kind kind = Kind::Read;
        QString key;
        QString value;
        QPointer<QObject> context;
        ReadHandler readHandler;
        WriteHandler writeHandler;
        bool internal = false; ///< moves a value from the file into the secret service
    };

    void _enqueue(Operation operation);
    void _startNext();
    void _runOnKeychain(const Operation &operation);
    void _runOnFile(const Operation &operation);
    void _keychainFinished(int error, const QString &errorString, const QString &value);
    void _finish(ReadResult readResult, bool ok, const QString &value, const QString &errorString);
    void _useFallback(const QString &reason);

    bool _fileRead(QJsonObject &secrets, QString &errorString) const;
    bool _fileWrite(const QJsonObject &secrets, QString &errorString) const;

    QString _service;
    QString _fallbackFilePath;
    Backend _backend = Backend::Automatic;
    QQueue<Operation> _queue;
    QPointer<QKeychain::Job> _job; ///< the job waiting for the secret service
    bool _running = false;
    bool _scheduled = false;
    QStringList _toldTopics;
};
