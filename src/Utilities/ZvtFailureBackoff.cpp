/*
 * Keeps a retry time per key on one monotonic clock. An entry whose wait is over stays, so the
 * next failure waits longer, until succeed(), clear() or the key limit removes it.
 */
#include "ZvtFailureBackoff.h"

#include "ZvtTimerScale.h"

ZvtFailureBackoff::ZvtFailureBackoff()
{
    _clock.start();
}

int ZvtFailureBackoff::fail(const QString &key)
{
    Entry &entry = _entries[key];
    entry.failures++;
    // Failures 1, 2 and 3 wait 2000, 4000 and 8000 ms; the sixth would reach 64000 and is capped
    // at 60000. Limiting the shift to 16 keeps a long row of failures from overflowing.
    const qint64 wait = qMin<qint64>(qint64(firstRetryMs) << qMin(entry.failures - 1, 16), maxRetryMs);
    entry.retryAtMs = _clock.elapsed() + ZvtTimerScale::ms(wait);
    // Copied because the loop below may erase this very entry, which would leave the reference
    // dangling.
    const int failures = entry.failures;
    while (_entries.size() > maxKeys) {
        auto first = _entries.begin();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->retryAtMs < first->retryAtMs) {
                first = it;
            }
        }
        _entries.erase(first);
    }
    return failures;
}

bool ZvtFailureBackoff::waiting(const QString &key) const
{
    const auto entry = _entries.constFind(key);
    return entry != _entries.cend() && entry->retryAtMs > _clock.elapsed();
}
