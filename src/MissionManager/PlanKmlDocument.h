#pragma once

#include "KMLDomDocument.h"

#include <functional>

class MissionItem;
class QmlObjectListModel;
class Vehicle;

// The KML document of a plan's mission: the flight path as one line, a placemark per positioned item and the
// pattern items' own placemarks. Serialise it with toString(1).
class PlanKmlDocument : public KMLDomDocument
{
public:
    /// A named palette colour ("mapMissionTrajectory", "surveyPolygonInterior").
    using ColorLookup = std::function<QColor(const QString &colorName)>;

    PlanKmlDocument();

    /// Adds the flight path and items folder (nothing for no mission items), then every pattern's placemarks.
    void addMission(Vehicle *vehicle, QmlObjectListModel *visualItems, const QList<MissionItem *> &missionItems);

    /// The user interface registers its palette here; without it the colours are the palette's defaults.
    static void setColorLookup(const ColorLookup &lookup);

    static constexpr const char *missionLineStyleName = "MissionLineStyle";
    static constexpr const char *surveyPolygonStyleName = "SurveyPolygonStyle";

private:
    void _addStyles();
    void _addFlightPath(Vehicle *vehicle, const QList<MissionItem *> &missionItems);
    QDomElement _itemPlacemark(const MissionItem &item, const QString &friendlyName, const QGeoCoordinate &coord,
                               double homeAltitude);
    static QColor _paletteColor(const QString &colorName);
};
