/*
 * A plain value filled from one STR record and carried in a stream's configuration; as a gadget it
 * offers its properties to Qt's meta-object system without being a QObject.
 */
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtPositioning/QGeoCoordinate>

// One mount point of a caster's source table.
struct NtripSource
{
    Q_GADGET
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString mountPoint MEMBER mountPoint)
    Q_PROPERTY(QString dataFormat MEMBER dataFormat)
    Q_PROPERTY(QString navigationSatelliteSystem MEMBER navigationSatelliteSystem)
    Q_PROPERTY(QString country MEMBER country)
    Q_PROPERTY(bool nmea MEMBER nmea)
    Q_PROPERTY(QGeoCoordinate coordinate MEMBER coordinate)

public:
    QString type;
    QString mountPoint;
    QString dataFormat;
    QString navigationSatelliteSystem;
    QString country;
    // Decides whether NtripConnect uploads GGA sentences.
    bool nmea = false;
    QGeoCoordinate coordinate;
};
Q_DECLARE_METATYPE(NtripSource)
