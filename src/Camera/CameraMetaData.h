#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

// One camera of the station's catalogue of known survey cameras: the sensor and image sizes, focal length and
// trigger interval that mission planning computes image footprints from. Handed around as a pointer in variants.
class CameraMetaData
{
    Q_GADGET
    Q_PROPERTY(QString canonicalName MEMBER canonicalName CONSTANT)
    Q_PROPERTY(QString deprecatedTranslatedName MEMBER deprecatedTranslatedName CONSTANT)
    Q_PROPERTY(QString brand MEMBER brand CONSTANT)
    Q_PROPERTY(QString model MEMBER model CONSTANT)
    Q_PROPERTY(double sensorWidth MEMBER sensorWidth CONSTANT)
    Q_PROPERTY(double sensorHeight MEMBER sensorHeight CONSTANT)
    Q_PROPERTY(double imageWidth MEMBER imageWidth CONSTANT)
    Q_PROPERTY(double imageHeight MEMBER imageHeight CONSTANT)
    Q_PROPERTY(double focalLength MEMBER focalLength CONSTANT)
    Q_PROPERTY(bool landscape MEMBER landscape CONSTANT)
    Q_PROPERTY(bool fixedOrientation MEMBER fixedOrientation CONSTANT)
    Q_PROPERTY(double minTriggerInterval MEMBER minTriggerInterval CONSTANT)

public:
    CameraMetaData(const QString &canonicalName, const QString &brand, const QString &model, double sensorWidth,
                   double sensorHeight, double imageWidth, double imageHeight, double focalLength, bool landscape,
                   bool fixedOrientation, double minTriggerInterval, const QString &deprecatedTranslatedName);

    /// The cameras of a catalogue file, in file order; the caller owns them. A damaged file gives the entries
    /// before the damage (none for a bad header), with a warning.
    static QList<CameraMetaData *> parseCameraMetaData(const QString &jsonFilePath);

    const QString canonicalName;
    const QString deprecatedTranslatedName;
    const QString brand;
    const QString model;
    const double sensorWidth;   ///< mm
    const double sensorHeight;  ///< mm
    const double imageWidth;    ///< px
    const double imageHeight;   ///< px
    const double focalLength;   ///< mm
    const bool landscape;
    const bool fixedOrientation;
    const double minTriggerInterval; ///< s
};

Q_DECLARE_METATYPE(CameraMetaData *)
