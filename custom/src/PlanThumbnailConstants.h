#pragma once

#include <QtCore/QByteArray>

// Constants of the plan thumbnails.
namespace PlanThumbnailConstants {

/// The User-Agent header of the renderer's map-tile requests.
inline const QByteArray tileUserAgent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/115.0 Morvane-plan-thumb");

} // namespace PlanThumbnailConstants
