/*
 * Builds a KML document from a mission: shared styles are added at construction, and addMission()
 * then appends the flight path, the item folder and the placemarks that complex items add
 * themselves. _addFlightPath() walks the mission items once, collecting the points of the line
 * and, through _itemPlacemark(), a placemark for each item with a position. Altitudes are turned
 * into absolute ones on the way, with the first mission item serving as home. Colours come from
 * one process-wide lookup, read while the styles are created, so it has to be registered before a
 * document is constructed.
 */
#include "PlanKmlDocument.h"

#include "ComplexMissionItem.h"
#include "FactMetaData.h"
#include "MissionCommandTree.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

ZVT_LOGGING_CATEGORY(PlanKmlDocumentLog, "PlanKmlDocumentLog")

namespace {
// The function-local static is built on first use, so registering a lookup works however early it
// happens. The returned reference lets setColorLookup() assign straight into it.
PlanKmlDocument::ColorLookup &colorLookup()
{
    static PlanKmlDocument::ColorLookup lookup;
    return lookup;
}
} // namespace

PlanKmlDocument::PlanKmlDocument()
    : KMLDomDocument(QStringLiteral("%1 Plan KML").arg(QCoreApplication::applicationName()))
{
    _addStyles();
}

void PlanKmlDocument::setColorLookup(const ColorLookup &lookup)
{
    colorLookup() = lookup;
}

// Falls back in two cases: no lookup is registered (an empty std::function tests false), or the
// lookup returns an invalid colour for the name. In the fallback every name except
// "mapMissionTrajectory" gives green.
QColor PlanKmlDocument::_paletteColor(const QString &colorName)
{
    if (colorLookup()) {
        const QColor color = colorLookup()(colorName);
        if (color.isValid()) {
            return color;
        }
    }
    // The palette's values, the same in every theme.
    return colorName == QLatin1String("mapMissionTrajectory") ? QColor(QStringLiteral("#be781c"))
                                                              : QColor(QStringLiteral("green"));
}

void PlanKmlDocument::_addStyles()
{
    // The second argument is the opacity: the path is drawn solid, survey areas half transparent
    // so that the ground stays visible below them.
    const QString lineColor = kmlColorString(_paletteColor(QStringLiteral("mapMissionTrajectory")), 1.0);
    const QString polygonColor = kmlColorString(_paletteColor(QStringLiteral("surveyPolygonInterior")), 0.5);

    QDomElement lineStyle = createElement(QStringLiteral("Style"));
    // The id is what styleUrl refers to, with a "#" in front. _addFlightPath() builds its
    // reference from the same constant, so the two cannot drift apart.
    lineStyle.setAttribute(QStringLiteral("id"), QLatin1String(missionLineStyleName));
    QDomElement lineStyleLine = createElement(QStringLiteral("LineStyle"));
    addTextElement(lineStyleLine, QStringLiteral("color"), lineColor);
    addTextElement(lineStyleLine, QStringLiteral("width"), QStringLiteral("4"));
    lineStyle.appendChild(lineStyleLine);
    _rootDocumentElement.appendChild(lineStyle);

    QDomElement polygonStyle = createElement(QStringLiteral("Style"));
    polygonStyle.setAttribute(QStringLiteral("id"), QLatin1String(surveyPolygonStyleName));
    QDomElement polyStyle = createElement(QStringLiteral("PolyStyle"));
    addTextElement(polyStyle, QStringLiteral("color"), polygonColor);
    QDomElement polygonLine = createElement(QStringLiteral("LineStyle"));
    addTextElement(polygonLine, QStringLiteral("color"), polygonColor);
    polygonStyle.appendChild(polyStyle);
    polygonStyle.appendChild(polygonLine);
    _rootDocumentElement.appendChild(polygonStyle);
}

// The mission items give the line and the points, while the visual items are used just for the
// complex ones. A null visualItems still leaves a document with the flight path.
void PlanKmlDocument::addMission(Vehicle *vehicle, QmlObjectListModel *visualItems,
                                 const QList<MissionItem *> &missionItems)
{
    _addFlightPath(vehicle, missionItems);
    if (!visualItems) {
        return;
    }
    for (int i = 0; i < visualItems->count(); i++) {
        // The cast gives null for simple items; those are already covered by the flight path.
        if (auto *complexItem = qobject_cast<ComplexMissionItem *>(visualItems->get(i))) {
            complexItem->addKmlPlacemarks(*this);
        }
    }
}

void PlanKmlDocument::_addFlightPath(Vehicle *vehicle, const QList<MissionItem *> &missionItems)
{
    if (missionItems.isEmpty()) {
        return;
    }

    QDomElement itemFolder = createElement(QStringLiteral("Folder"));
    // A QDomElement is a handle to a shared node, so the folder can be put in the tree first and
    // filled afterwards.
    _rootDocumentElement.appendChild(itemFolder);
    addTextElement(itemFolder, QStringLiteral("name"), QStringLiteral("Items"));

    QDomElement flightPath = createElement(QStringLiteral("Placemark"));
    _rootDocumentElement.appendChild(flightPath);
    addTextElement(flightPath, QStringLiteral("styleUrl"), QStringLiteral("#%1").arg(missionLineStyleName));
    addTextElement(flightPath, QStringLiteral("name"), QStringLiteral("Flight Path"));
    addTextElement(flightPath, QStringLiteral("visibility"), QStringLiteral("1"));
    addLookAt(flightPath, missionItems.first()->coordinate());

    // The first item is taken as home. Its altitude is the base for the relative items below, so a
    // list that starts with something else would shift their heights.
    const QGeoCoordinate homeCoord = missionItems.first()->coordinate();
    // Without a vehicle the takeoff is drawn as for one that climbs vertically.
    const bool fixedWing = vehicle && vehicle->fixedWing();
    QList<QGeoCoordinate> flightCoords;

    for (const MissionItem *item : missionItems) {
        const MissionCommandUIInfo *uiInfo =
            MissionCommandTree::instance()->getUIInfo(vehicle, ZvtMAVLink::VehicleClassGeneric, item->command());
        if (!uiInfo) {
            qCDebug(PlanKmlDocumentLog) << "no command description, skipped:" << item->command();
            continue;
        }
        // The document uses absolute altitudes, so an item in any frame but MAV_FRAME_GLOBAL gets
        // home's altitude added. With home at 100 m, a relative 50 m becomes 150 m, while a global
        // 150 m stays 150 m.
        const double altAdjustment = item->frame() == MAV_FRAME_GLOBAL ? 0.0 : homeCoord.altitude();

        if (uiInfo->isTakeoffCommand() && !fixedWing) {
            // The vertical climb above home.
            QGeoCoordinate climb = homeCoord;
            climb.setAltitude(item->param7() + altAdjustment);
            flightCoords.append(climb);
        }
        // Runs for takeoff items too: one that has a position adds a second point after the climb,
        // so the line goes up first and then across.
        if (uiInfo->specifiesCoordinate()) {
            QGeoCoordinate coord = item->coordinate();
            coord.setAltitude(coord.altitude() + altAdjustment);
            // A standalone coordinate is a place of interest off the route: it gets its placemark
            // but no point on the line.
            if (!uiInfo->isStandaloneCoordinate()) {
                flightCoords.append(coord);
            }
            itemFolder.appendChild(_itemPlacemark(*item, uiInfo->friendlyName(), coord, homeCoord.altitude()));
        }
    }

    QDomElement lineString = createElement(QStringLiteral("LineString"));
    flightPath.appendChild(lineString);
    // KML's element is "extrude", as on the item points.
    addTextElement(lineString, QStringLiteral("extrude"), QStringLiteral("1"));
    addTextElement(lineString, QStringLiteral("tessellate"), QStringLiteral("1"));
    addTextElement(lineString, QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
    QString coordsText;
    for (const QGeoCoordinate &coord : std::as_const(flightCoords)) {
        coordsText += QStringLiteral("%1\n").arg(kmlCoordString(coord));
    }
    addTextElement(lineString, QStringLiteral("coordinates"), coordsText);
}

QDomElement PlanKmlDocument::_itemPlacemark(const MissionItem &item, const QString &friendlyName,
                                            const QGeoCoordinate &coord, double homeAltitude)
{
    const QString units = FactMetaData::appSettingsVerticalDistanceUnitsString();
    // Converts metres to the unit chosen in the application settings, with two decimals, to match
    // the unit name read above.
    const auto inUnits = [](double meters) {
        return QString::number(FactMetaData::metersToAppSettingsVerticalDistanceUnits(meters).toDouble(), 'f', 2);
    };

    QDomElement placemark = createElement(QStringLiteral("Placemark"));
    // A plain waypoint shows just its number, which keeps the map readable; other commands add
    // their name to it.
    addTextElement(placemark, QStringLiteral("name"),
                   QStringLiteral("%1 %2").arg(item.sequenceNumber())
                       .arg(item.command() == MAV_CMD_NAV_WAYPOINT ? QString() : friendlyName));
    addTextElement(placemark, QStringLiteral("styleUrl"), QStringLiteral("#%1").arg(balloonStyleName));

    // Both heights come from the absolute altitude: at 150 m with home at 100 m the relative one
    // reads 50 m. Seven decimals of a degree resolve about a centimetre.
    const QString description = QStringLiteral("Index: %1\n").arg(item.sequenceNumber()) + friendlyName
                                + QStringLiteral("\n")
                                + QStringLiteral("Alt AMSL: %1 %2\n").arg(inUnits(coord.altitude()), units)
                                + QStringLiteral("Alt Rel: %1 %2\n").arg(inUnits(coord.altitude() - homeAltitude), units)
                                + QStringLiteral("Lat: %1\n").arg(QString::number(coord.latitude(), 'f', 7))
                                + QStringLiteral("Lon: %1\n").arg(QString::number(coord.longitude(), 'f', 7));
    QDomElement descriptionElement = createElement(QStringLiteral("description"));
    descriptionElement.appendChild(createCDATASection(description));
    placemark.appendChild(descriptionElement);

    QDomElement point = createElement(QStringLiteral("Point"));
    addTextElement(point, QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
    addTextElement(point, QStringLiteral("coordinates"), kmlCoordString(coord));
    addTextElement(point, QStringLiteral("extrude"), QStringLiteral("1"));
    placemark.appendChild(point);
    return placemark;
}
