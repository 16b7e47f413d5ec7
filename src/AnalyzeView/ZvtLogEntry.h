/*
 * Exposes one log to QML as properties backed by plain members. Views read through the getters and
 * refresh on the change signals, while C++ code feeds in time, size, received state and status
 * through setters. Of the properties, only the selection can be written from QML.
 */
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

// One log kept on the vehicle, as the log list shows it.
class ZvtLogEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint id READ id NOTIFY idChanged)
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)
    Q_PROPERTY(uint size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QString sizeStr READ sizeStr NOTIFY sizeChanged)
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit ZvtLogEntry(uint logId, const QDateTime &dateTime = QDateTime(), uint logSize = 0, bool received = false,
                         QObject *parent = nullptr);

    // Set by the constructor alone; there is no setter, so an entry keeps its id for life.
    uint id() const { return _logId; }
    QDateTime time() const { return _logTimeUTC; }
    uint size() const { return _logSize; }
    QString sizeStr() const;
    bool received() const { return _received; }
    bool selected() const { return _selected; }
    QString status() const { return _status; }

    void setTime(const QDateTime &dateTime);
    void setSize(uint size);
    void setReceived(bool received);
    void setSelected(bool selected);
    void setStatus(const QString &status);

signals:
    void idChanged();
    void timeChanged();
    // Notifies for both size and sizeStr, since the text is derived from the number.
    void sizeChanged();
    void receivedChanged();
    void selectedChanged();
    void statusChanged();

private:
    uint _logId = 0;
    uint _logSize = 0;
    QDateTime _logTimeUTC;
    bool _received = false;
    bool _selected = false;
    QString _status;
};
