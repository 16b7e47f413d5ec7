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

    static QString hashKey(const QString &key, const QString &salt);

    /// The base key for this user: "<product> RunGuardKey" followed by the user id.
    static QString userBaseKey(const QString &product);
    /// Owner-only directory for this user's instance lock and sockets.
    static QString runtimeDirectory();

private:
    const QString _baseKey;
    const QString _lockPath;
    int _fd = -1;
};
