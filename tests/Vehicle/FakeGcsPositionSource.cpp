/*
 * Stores the position and its update information before emitting, so that a slot reading the
 * getters sees the new values, not the previous ones.
 */
#include "FakeGcsPositionSource.h"

#include <QtCore/QDateTime>

void FakeGcsPositionSource::setFix(const QGeoCoordinate &position, qint64 ageMsecs)
{
    _position = position;
    _info = QGeoPositionInfo(position, QDateTime::currentDateTimeUtc().addMSecs(-ageMsecs));
    emit positionInfoUpdated(_info);
    emit gcsPositionChanged(_position);
}

void FakeGcsPositionSource::setPositionOnly(const QGeoCoordinate &position)
{
    _position = position;
    _info = QGeoPositionInfo();
    emit gcsPositionChanged(_position);
}
