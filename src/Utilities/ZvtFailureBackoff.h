#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QString>

/// Failed requests by key: when each may be tried again and how often it failed in a row. The first failure
/// waits firstRetryMs (under the timer scale), each further one twice as long, up to maxRetryMs. At most maxKeys
/// keys are kept; the one due first is forgotten first.
class ZvtFailureBackoff
{
public:
    static constexpr int firstRetryMs = 2000;
    static constexpr int maxRetryMs = 60000;
    static constexpr int maxKeys = 1024;

    ZvtFailureBackoff();

    /// Notes a failure of key and starts its wait; returns its failures in a row, this one included.
    int fail(const QString &key);
    /// Forgets key's failures.
    void succeed(const QString &key) { (void)_entries.remove(key); }
    /// True while key's wait after a failure runs.
    bool waiting(const QString &key) const;
    /// Key's failures in a row.
    int failures(const QString &key) const { return _entries.value(key).failures; }
    void clear() { _entries.clear(); }

private:
    struct Entry
    {
        int failures = 0;
        qint64 retryAtMs = 0; // on _clock
    };

    QHash<QString, Entry> _entries;
    QElapsedTimer _clock;
};
