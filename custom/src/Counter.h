#pragma once

#include <QtCore/QObject>

// A progress count of total, succeeded and failed items: done is emitted whenever succeeded + failed reaches
// the total, and every add is announced afterwards by succeededAdded or failedAdded, even one that was refused.
class Counter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(uint succeeded READ succeeded WRITE setSucceeded NOTIFY succeededChanged)
    Q_PROPERTY(uint failed READ failed WRITE setFailed NOTIFY failedChanged)

public:
    explicit Counter(QObject *parent = nullptr);

    uint total() const { return _total; }
    uint succeeded() const { return _succeeded; }
    uint failed() const { return _failed; }

    /// Ignored when equal or below succeeded + failed.
    void setTotal(uint total);
    /// Ignored when equal or when the sum would exceed the total.
    void setSucceeded(uint succeeded);
    void setFailed(uint failed);

    /// Adds n when n > 0 and it fits in the total; announces n in every case.
    void addSucceeded(uint n);
    void addFailed(uint n);
    /// Grows the total by n > 0.
    void addTotal(uint n);
    /// Failed, then succeeded, then total back to 0.
    void reset();

public slots:
    void increaseSucceeded() { addSucceeded(1); }
    void increaseFailed() { addFailed(1); }

signals:
    void totalChanged();
    void succeededChanged();
    void failedChanged();
    void done();
    void succeededAdded(int count);
    void failedAdded(int count);

private:
    bool _complete() const { return quint64(_succeeded) + _failed == _total; }
    bool _fits(uint n) const { return quint64(_total) >= quint64(_succeeded) + _failed + n; }

    uint _total = 0;
    uint _succeeded = 0;
    uint _failed = 0;
};
