/*
 * Builds a position update for tests from a coordinate and a list of attribute pairs.
 */
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfo>

namespace ZvtTest {

using PositionAttributes = QList<QPair<QGeoPositionInfo::Attribute, double>>;

/// A position update stamped now with these attributes.
inline QGeoPositionInfo positionFix(const QGeoCoordinate &coordinate, const PositionAttributes &attributes)
{
    QGeoPositionInfo info(coordinate, QDateTime::currentDateTimeUtc());
    for (const auto &attribute : attributes) {
        // An attribute listed twice keeps its last value; one left out stays unset, so
        // hasAttribute() is false for it.
        info.setAttribute(attribute.first, attribute.second);
    }
    return info;
}

} // namespace ZvtTest
