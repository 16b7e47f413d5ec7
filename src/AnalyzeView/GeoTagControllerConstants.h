#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the geotagging controller takes for an image: the name filters it lists a directory with, and the MIME
// types it accepts a file by.
namespace GeoTagControllerConstants {

inline const QStringList imageNameFilters = {
    QStringLiteral("*.jpg"),  QStringLiteral("*.JPG"),  QStringLiteral("*.jpeg"), QStringLiteral("*.JPEG"),
    QStringLiteral("*.tiff"), QStringLiteral("*.TIFF"), QStringLiteral("*.tif"),  QStringLiteral("*.TIF"),
    QStringLiteral("*.dng"),  QStringLiteral("*.DNG"),
};

inline const QSet<QString> imageMimeTypes = {
    QStringLiteral("image/jpeg"),
    QStringLiteral("image/tiff"),
    QStringLiteral("image/x-adobe-dng"),
    QStringLiteral("image/x-dcraw"),
};

} // namespace GeoTagControllerConstants
