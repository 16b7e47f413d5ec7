#pragma once

#include <QtCore/QString>

// Keeps a second instance of the station from running for the same user.
// The running instance holds an exclusive lock on a file in the user's own runtime directory;
// the system drops the lock when the process ends, however it ends.
class RunGuard
{
public:
    explicit RunGuard(const QString &baseKey);
    ~RunGuard();

    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;

    /// True when this process is (or becomes) the running instance.
    bool claim();
    void release();
    /// Why claim() failed when the reason is not another running instance (no safe runtime directory, a lock
    /// file that cannot be opened); empty otherwise.
    QString errorString() const { return _error; }

    static QString hashKey(const QString &key, const QString &salt);

    /// The base key for this user: "<product> RunGuardKey" followed by the user id.
    static QString userBaseKey(const QString &product);
    /// Owner-only directory for this user's instance lock and sockets: XDG_RUNTIME_DIR, or else
    /// "runtime-uid<uid>" in the temporary folder, made owner-only. Empty, with the reason in error, when the
    /// directory there is not one only this user can reach.
    static QString runtimeDirectory(QString *error = nullptr);
    /// Whether path is a directory (not a link to one) owned by ownerId that nobody else can reach, as a
    /// runtime directory must be; the reason in error when it is not.
    static bool isPrivateDirectory(const QString &path, uint ownerId, QString *error = nullptr);

private:
    const QString _baseKey;
    QString _error;
    QString _lockPath;
    int _fd = -1;
};
