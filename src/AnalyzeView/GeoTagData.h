#pragma once

#include <QtCore/QtGlobal>
#include <QtGui/QQuaternion>
#include <QtPositioning/QGeoCoordinate>

// One camera capture of a flight log: when, where and how the vehicle was oriented.
struct GeoTagData
{
    qint64 timestamp = 0;      ///< seconds on the log's clock, fraction dropped
    qint64 timestampUTC = 0;   ///< seconds since 1970 UTC (ULog only)
    quint32 imageSequence = 0;
    QGeoCoordinate coordinate;
    float groundDistance = 0;  ///< metres (ULog only)
    QQuaternion attitude;
    qint8 captureResult = qint8(-1); ///< 1: the picture was taken
};
