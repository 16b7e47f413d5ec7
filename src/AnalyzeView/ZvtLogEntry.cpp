/*
 * Holds the state of one log list entry, where a setter stores and signals only a value that
 * differs, so repeated updates with equal data cause no redraws.
 */
#include "ZvtLogEntry.h"

#include "ZvtAppServices.h"

ZvtLogEntry::ZvtLogEntry(uint logId, const QDateTime &dateTime, uint logSize, bool received, QObject *parent)
    : QObject(parent)
    , _logId(logId)
    , _logSize(logSize)
    , _logTimeUTC(dateTime)
    , _received(received)
    , _status(tr("Pending"))
{
}

QString ZvtLogEntry::sizeStr() const
{
    // The text is made anew on each call and not stored, so it cannot fall out of step with the
    // size.
    return ZvtAppServices::instance()->byteSizeToString(_logSize);
}

void ZvtLogEntry::setTime(const QDateTime &dateTime)
{
    if (dateTime != _logTimeUTC) {
        _logTimeUTC = dateTime;
        emit timeChanged();
    }
}

void ZvtLogEntry::setSize(uint size)
{
    if (size != _logSize) {
        _logSize = size;
        emit sizeChanged();
    }
}

void ZvtLogEntry::setReceived(bool received)
{
    if (received != _received) {
        _received = received;
        emit receivedChanged();
    }
}

void ZvtLogEntry::setSelected(bool selected)
{
    if (selected != _selected) {
        _selected = selected;
        emit selectedChanged();
    }
}

void ZvtLogEntry::setStatus(const QString &status)
{
    if (status != _status) {
        _status = status;
        emit statusChanged();
    }
}
