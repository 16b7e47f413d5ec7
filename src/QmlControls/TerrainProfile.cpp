/*
 * Turns a mission's flight path segments into four sets of coloured scene-graph lines scaled to
 * the item's size. Each paint first finds the return altitude and the terrain extremes, derives
 * one horizontal and one vertical scale from them, and then walks the visual items to collect
 * points in plain vectors. Those vectors are copied into the geometry of four child nodes that
 * live on from paint to paint. The scale that was used goes back to the item's properties through
 * a queued call. Controller and item list are held by guarded pointers, so the walk has to cope
 * with either being null.
 */
#include "TerrainProfile.h"

#include "ComplexMissionItem.h"
#include "Fact.h"
#include "FlightPathSegment.h"
#include "MissionController.h"
#include "ParameterManager.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QMetaMethod>
#include <QtQuick/QSGFlatColorMaterial>
#include <QtQuick/QSGGeometryNode>

#include <cmath>
#include <cstring>
#include <vector>

ZVT_LOGGING_CATEGORY(TerrainProfileLog, "TerrainProfileLog")

namespace {
constexpr int returnToLaunchCommand = 20; // MAV_CMD_NAV_RETURN_TO_LAUNCH
constexpr double rangeMarginFraction = 0.1;
constexpr double takeoffLandSkipPixels = 10;

using Points = std::vector<QSGGeometry::Point2D>;

bool finite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Appends one separate line as a pair of points. If a coordinate is NaN or infinite the whole pair
// is dropped, never half of it, because the nodes filled from here pair their vertices two by two
// and one odd point would shift the lines after it.
void addLine(Points &points, double x0, double y0, double x1, double y1)
{
    if (finite(x0, y0, x1, y1)) {
        points.push_back({float(x0), float(y0)});
        points.push_back({float(x1), float(y1)});
    }
}

// An empty result means that the segment has no terrain heights; counting and drawing both use
// that as the sign of missing terrain.
QList<double> samplesOf(const FlightPathSegment *segment)
{
    QList<double> samples;
    for (const QVariant &height : segment->amslTerrainHeights()) {
        samples.append(height.toDouble());
    }
    return samples;
}

// Distance of each sample from the segment's start; the short interval lies before the second-to-last sample.
QList<double> sampleDistances(const FlightPathSegment *segment, int sampleCount)
{
    QList<double> distances;
    double distance = 0;
    for (int k = 0; k < sampleCount; k++) {
        if (k > 0) {
            // With four samples, a normal interval of 10 and a final one of 3, the distances come
            // out as 0, 10, 13 and 23.
            distance += (k == sampleCount - 2) ? segment->finalDistanceBetween() : segment->distanceBetween();
        }
        distances.append(distance);
    }
    return distances;
}

// Builds an empty line node in one colour. The two ownership flags make the node delete its
// geometry and material, so nobody else may free them. The drawing mode is set later, in
// updatePaintNode.
QSGGeometryNode *createChild(const char *colorName)
{
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
    geometry->setLineWidth(2);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    auto *material = new QSGFlatColorMaterial;
    material->setColor(QColor(QString::fromLatin1(colorName)));
    node->setMaterial(material);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void fill(QSGGeometryNode *node, const Points &points)
{
    QSGGeometry *geometry = node->geometry();
    // Allocating discards the former vertices, so each paint has to supply the complete set of
    // points. An empty set leaves the node with nothing to draw.
    geometry->allocate(int(points.size()));
    // An empty vector may hand out a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (!points.empty()) {
        std::memcpy(geometry->vertexDataAsPoint2D(), points.data(), points.size() * sizeof(QSGGeometry::Point2D));
    }
    // Writing into the vertex buffer is not noticed by the renderer; the dirty flag is what makes
    // it pick up the new points.
    node->markDirty(QSGNode::DirtyGeometry);
}
} // namespace

// Result of the pass over the segments that precedes drawing. The two terrain heights widen the
// altitude range, while the four counters only feed the debug message.
struct TerrainProfile::Counts
{
    int flightProfileSegments = 0;
    int terrainProfilePoints = 0;
    int missingTerrainSegments = 0;
    int terrainCollisionSegments = 0;
    // NaN stands for "no sample yet". fmin and fmax ignore a NaN operand, so the first real height
    // replaces it, and without any heights the controller's own limits stay in force.
    double minTerrainHeight = std::nan("");
    double maxTerrainHeight = std::nan("");
};

// Scale and output of one paint. The scale fields must be set before _draw runs, since x() and y()
// read them for every point; the vectors then collect item coordinates for one child node each.
struct TerrainProfile::Writers
{
    double height = 0;
    double pixelsPerMeter = 0;
    double minAMSLAlt = 0;
    double range = 1;
    Points terrain;
    Points missingTerrain;
    Points flightProfile;
    Points collisions;

    double x(double distance) const { return distance * pixelsPerMeter; }
    // Item coordinates grow downwards, so the altitude is subtracted from the height. With height
    // 200, minimum 100 and range 50, altitude 100 lands at 200 (the bottom), 125 at 100 and 150 at
    // 0.
    double y(double altitude) const { return height - height * (altitude - minAMSLAlt) / range; }
};

TerrainProfile::TerrainProfile(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag Qt Quick never calls updatePaintNode for the item.
    setFlag(QQuickItem::ItemHasContents, true);
    // The vertical scale is computed from the item's height, so a new height needs new vertices,
    // not just a stretched picture.
    connect(this, &QQuickItem::heightChanged, this, &QQuickItem::update);
    connect(this, &TerrainProfile::visibleWidthChanged, this, &QQuickItem::update);
    connect(this, &TerrainProfile::_updateSignal, this, &QQuickItem::update, Qt::QueuedConnection);
    ZvtAppServices::instance()->addCompressedSignal(QMetaMethod::fromSignal(&TerrainProfile::_updateSignal));
}

TerrainProfile::~TerrainProfile() = default;

MissionController *TerrainProfile::missionController() const
{
    return _missionController.data();
}

void TerrainProfile::setMissionController(MissionController *missionController)
{
    if (missionController == _missionController) {
        return;
    }
    // Both pointers are replaced before the signal goes out, so that a handler already sees the
    // new controller together with its items. A null controller clears the item list as well.
    _missionController = missionController;
    _visualItems = missionController ? missionController->visualItems() : nullptr;
    emit missionControllerChanged();
    if (!missionController) {
        return;
    }
    connect(missionController, &MissionController::visualItemsChanged, this, &TerrainProfile::_newVisualItems);
    connect(this, &TerrainProfile::visibleWidthChanged, this, &TerrainProfile::_updateSignal, Qt::QueuedConnection);
    connect(missionController, &MissionController::recalcTerrainProfile, this, &TerrainProfile::_updateSignal,
            Qt::QueuedConnection);
}

void TerrainProfile::_newVisualItems()
{
    // The controller hands out a different list object here, so the stored pointer has to be
    // fetched again before a repaint is requested.
    _visualItems = _missionController ? _missionController->visualItems() : nullptr;
    emit _updateSignal();
}

// Returns the AMSL altitude of the flight home, and reports through rtlApplies whether the mission
// ends in a return to launch at all. Only the last visual item is examined, and the vehicle's
// parameters and the home position must be available.
double TerrainProfile::_rtlAltitude(bool &rtlApplies) const
{
    // Cleared first, so that each early return below reports that no return altitude applies.
    rtlApplies = false;
    if (!_missionController || !_visualItems || _visualItems->count() == 0) {
        return 0;
    }
    const auto *last = qobject_cast<const SimpleMissionItem *>(_visualItems->get(_visualItems->count() - 1));
    if (!last || last->command() != returnToLaunchCommand) {
        return 0;
    }
    PlanMasterController *master = _missionController->masterController();
    Vehicle *vehicle = master ? master->managerVehicle() : nullptr;
    const QGeoCoordinate home = _missionController->plannedHomePosition();
    if (!vehicle || !vehicle->parameterManager()->parametersReady() || !home.isValid()) {
        return 0;
    }
    rtlApplies = true;
    ParameterManager *parameters = vehicle->parameterManager();
    // Both parameters are heights above home, so the home altitude is added. RTL_ALT is divided by
    // 100 to get metres: 1500 with home at 480 gives 495. RTL_ALT_M is used as it is, and only
    // when RTL_ALT does not exist.
    if (parameters->parameterExists(-1, QStringLiteral("RTL_ALT"))) {
        return parameters->getParameter(-1, QStringLiteral("RTL_ALT"))->rawValue().toFloat() / 100.0 + home.altitude();
    }
    if (parameters->parameterExists(-1, QStringLiteral("RTL_ALT_M"))) {
        return parameters->getParameter(-1, QStringLiteral("RTL_ALT_M"))->rawValue().toDouble() + home.altitude();
    }
    // With neither parameter present rtlApplies stays true. For a start above sea level the 0 then
    // loses against the segment's starting altitude in _draw, and the way home is drawn level from
    // there.
    return 0;
}

void TerrainProfile::_count(Counts &counts) const
{
    auto countSegment = [&counts](const FlightPathSegment *segment) {
        const QList<double> samples = samplesOf(segment);
        // A NaN altitude at either end means that the flight line cannot be placed, so the segment
        // adds nothing to the flight profile count. Its terrain samples still count below.
        if (!std::isnan(segment->coord1AMSLAlt()) && !std::isnan(segment->coord2AMSLAlt())) {
            if (segment->segmentType() == FlightPathSegment::SegmentTypeTerrainFrame) {
                // Over terrain the line is drawn between neighbouring samples: 5 samples give 4
                // pieces. The empty case is kept apart because it would otherwise subtract one.
                counts.flightProfileSegments += samples.isEmpty() ? 0 : int(samples.size()) - 1;
            } else {
                counts.flightProfileSegments++;
            }
        }
        counts.terrainProfilePoints += int(samples.size());
        for (double sample : samples) {
            counts.minTerrainHeight = std::fmin(counts.minTerrainHeight, sample);
            counts.maxTerrainHeight = std::fmax(counts.maxTerrainHeight, sample);
        }
        counts.missingTerrainSegments += samples.isEmpty() ? 1 : 0;
        counts.terrainCollisionSegments += segment->terrainCollision() ? 1 : 0;
    };
    for (int i = 0; _visualItems && i < _visualItems->count(); i++) {
        const auto *item = qobject_cast<VisualMissionItem *>(_visualItems->get(i));
        if (!item) {
            continue;
        }
        if (const FlightPathSegment *segment = item->simpleFlightPathSegment()) {
            countSegment(segment);
        }
        // An item can contribute twice: through its simple segment above and, if it is a complex
        // item, through its own list of segments.
        if (auto *complex = qobject_cast<ComplexMissionItem *>(_visualItems->get(i))) {
            for (int j = 0; j < complex->flightPathSegments()->count(); j++) {
                if (auto *segment = complex->flightPathSegments()->value<FlightPathSegment *>(j)) {
                    countSegment(segment);
                }
            }
        }
    }
}

// Walks the visual items in mission order and converts their segments to points in the writers'
// vectors. The caller must have made sure that the scale is finite and the altitude range
// positive.
void TerrainProfile::_draw(Writers &w, bool rtlApplies, double rtlAltitude) const
{
    auto terrainAndMissing = [&w](const FlightPathSegment *segment, double start, const QList<double> &samples) {
        const QList<double> distances = sampleDistances(segment, int(samples.size()));
        for (int k = 0; k < samples.size(); k++) {
            const double x = w.x(start + distances.at(k));
            const double y = w.y(samples.at(k));
            // Terrain is a connected strip, so leaving out a bad point does not upset a pairing;
            // the strip simply runs on from the previous good point to the next.
            if (std::isfinite(x) && std::isfinite(y)) {
                w.terrain.push_back({float(x), float(y)});
            }
        }
        if (samples.isEmpty()) {
            // Without samples there is no altitude to draw at, so the gap is marked along the
            // bottom edge over the segment's whole length.
            addLine(w.missingTerrain, w.x(start), w.height, w.x(start + segment->totalDistance()), w.height);
        }
    };

    auto drawSegment = [&](const FlightPathSegment *segment, double start) {
        const QList<double> samples = samplesOf(segment);
        const double c1 = segment->coord1AMSLAlt();
        const double c2 = segment->coord2AMSLAlt();
        const double x0 = w.x(start);
        const double x1 = x0 + segment->totalDistance() * w.pixelsPerMeter;
        if (!std::isnan(c1) && !std::isnan(c2)) {
            if (segment->segmentType() != FlightPathSegment::SegmentTypeTerrainFrame) {
                addLine(w.flightProfile, x0, w.y(c1), x1, w.y(c2));
            } else if (!samples.isEmpty()) {
                const QList<double> distances = sampleDistances(segment, int(samples.size()));
                // A terrain-frame segment keeps its height above ground. The clearance is taken at
                // the first sample and added to each later one: starting at 150 over ground at 100
                // gives 50, so ground at 120 puts the line at 170.
                const double clearance = c1 - samples.first();
                for (int k = 1; k < samples.size(); k++) {
                    addLine(w.flightProfile, w.x(start + distances.at(k - 1)), w.y(clearance + samples.at(k - 1)),
                            w.x(start + distances.at(k)), w.y(clearance + samples.at(k)));
                }
            }
        }
        terrainAndMissing(segment, start, samples);
        // The collision line repeats the straight connection between both ends. Its node is the
        // last child, so it is painted over the flight line. If an end altitude is NaN, addLine
        // drops it.
        if (segment->terrainCollision()) {
            addLine(w.collisions, x0, w.y(c1), x1, w.y(c2));
        }
    };

    auto drawRtlSegment = [&](const FlightPathSegment *segment, double start) {
        const QList<double> samples = samplesOf(segment);
        const double c1 = segment->coord1AMSLAlt();
        const double c2 = segment->coord2AMSLAlt();
        // The vehicle does not descend to reach the return altitude. With a return altitude of
        // 495, a start at 490 climbs to 495, whereas a start at 530 stays at 530 and the climb
        // line has no length.
        const double rtlAlt = std::fmax(c1, rtlAltitude);
        const double x0 = w.x(start);
        const double x1 = x0 + segment->totalDistance() * w.pixelsPerMeter;
        // The way home consists of three lines: straight up at the start, level across, and
        // straight down to the end altitude.
        addLine(w.flightProfile, x0, w.y(c1), x0, w.y(rtlAlt));
        addLine(w.flightProfile, x0, w.y(rtlAlt), x1, w.y(rtlAlt));
        addLine(w.flightProfile, x1, w.y(rtlAlt), x1, w.y(c2));
        terrainAndMissing(segment, start, samples);
        const bool skip = (segment->segmentType() == FlightPathSegment::SegmentTypeTakeoff &&
                           x1 < takeoffLandSkipPixels) ||
                          (segment->segmentType() == FlightPathSegment::SegmentTypeLand &&
                           x1 > segment->totalDistance() - takeoffLandSkipPixels);
        if (!skip) {
            for (double sample : samples) {
                // Collision is tested against the level stretch rather than the segment's own
                // flag, as the path drawn here differs from the direct one. One higher sample is
                // enough to mark the whole stretch, and ground at exactly the same altitude does
                // not count.
                if (sample > rtlAlt) {
                    addLine(w.collisions, x0, w.y(rtlAlt), x1, w.y(rtlAlt));
                    break;
                }
            }
        }
    };

    // Running distance from the mission start, which gives each segment its horizontal position.
    // It has to advance past every segment in drawing order, or all that follows would shift.
    double distance = 0;
    const int itemCount = _visualItems ? _visualItems->count() : 0;
    for (int i = 0; i < itemCount; i++) {
        const auto *item = qobject_cast<VisualMissionItem *>(_visualItems->get(i));
        if (!item) {
            continue;
        }
        if (auto *complex = qobject_cast<ComplexMissionItem *>(_visualItems->get(i))) {
            QmlObjectListModel *segments = complex->flightPathSegments();
            if (segments->count() == 0) {
                // A complex item without segments draws nothing, yet its length is still added so
                // that later items keep their place.
                distance += complex->complexDistance();
            }
            for (int j = 0; j < segments->count(); j++) {
                if (const auto *segment = segments->value<FlightPathSegment *>(j)) {
                    drawSegment(segment, distance);
                    distance += segment->totalDistance();
                }
            }
        }
        if (const FlightPathSegment *segment = item->simpleFlightPathSegment()) {
            // The last item is the return command, and the way there belongs to the item before
            // it. With 5 items the command has index 4 and the segment of index 3 gets the return
            // shape.
            if (rtlApplies && i == itemCount - 2) {
                drawRtlSegment(segment, distance);
            } else {
                drawSegment(segment, distance);
            }
            distance += segment->totalDistance();
        }
    }
}

// Called by the scene graph, normally on the render thread while the item's own thread is blocked,
// which is why item members can be read here. It reuses the node tree returned by the previous
// call and only replaces the vertices.
QSGNode *TerrainProfile::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData * /*data*/)
{
    QSGNode *root = oldNode;
    if (!root) {
        root = new QSGNode;
        // The colours must follow the order of the Child enum, because children are looked up by
        // index: terrain, missing terrain, flight profile, collisions. Later children are painted
        // over earlier ones.
        for (const char *color : {"green", "yellow", "orange", "red"}) {
            root->appendChildNode(createChild(color));
        }
    }
    auto child = [root](Child index) { return static_cast<QSGGeometryNode *>(root->childAtIndex(index)); };

    bool rtlApplies = false;
    const double rtlAltitude = _rtlAltitude(rtlApplies);
    Counts counts;
    _count(counts);

    double minAMSLAlt = 0;
    double maxAMSLAlt = 0;
    double pixelsPerMeter = 0;
    Writers writers;
    if (_missionController) {
        minAMSLAlt = std::fmin(_missionController->minAMSLAltitude(), counts.minTerrainHeight);
        // The return altitude may lie above every waypoint and needs room too. It is 0 when no
        // return applies, which leaves a positive maximum alone.
        maxAMSLAlt = std::fmax(std::fmax(_missionController->maxAMSLAltitude(), counts.maxTerrainHeight), rtlAltitude);
        // A tenth of the range is added at the top and, for a positive minimum, at the bottom. 100
        // to 200 becomes 90 to 210, while 5 to 205 becomes 0 to 225 because the lower end is not
        // pushed below zero.
        const double margin = (maxAMSLAlt - minAMSLAlt) * rangeMarginFraction;
        maxAMSLAlt += margin;
        if (minAMSLAlt > 0) {
            minAMSLAlt = std::fmax(minAMSLAlt - margin, 0);
        }
        qCDebug(TerrainProfileLog) << "missionController min/max" << _missionController->minAMSLAltitude()
                                   << _missionController->maxAMSLAltitude();
        // A width of 800 over 4000 metres gives 0.2 pixels per metre. A mission distance of zero
        // produces infinity or NaN instead of a trap, and the check before _draw keeps such a
        // scale from being drawn.
        pixelsPerMeter = _visibleWidth / _missionController->missionTotalDistance();

        writers.height = height();
        writers.pixelsPerMeter = pixelsPerMeter;
        writers.minAMSLAlt = minAMSLAlt;
        writers.range = maxAMSLAlt - minAMSLAlt;
        // Without a length or an altitude range there is nothing to scale: nothing is drawn.
        if (_missionController->missionTotalDistance() > 0 && std::isfinite(pixelsPerMeter) &&
            writers.range > 0 && std::isfinite(writers.range)) {
            _draw(writers, rtlApplies, rtlAltitude);
        }
    }
    // The paint counter is increased inside the log expression, which qCDebug evaluates only while
    // the category is enabled. It therefore counts logged paints.
    qCDebug(TerrainProfileLog)
        << QStringLiteral("updatePaintNode counter:%1 cFlightProfileSegments:%2 cTerrainProfilePoints:%3 "
                          "cMissingTerrainSegments:%4 cTerrainCollisionSegments:%5 _minAMSLAlt:%6 _maxAMSLAlt:%7 "
                          "maxTerrainHeight:%8")
               .arg(_paintCounter++)
               .arg(counts.flightProfileSegments)
               .arg(counts.terrainProfilePoints)
               .arg(counts.missingTerrainSegments)
               .arg(counts.terrainCollisionSegments)
               .arg(minAMSLAlt)
               .arg(maxAMSLAlt)
               .arg(counts.maxTerrainHeight);

    // Terrain points form one continuous line. The other three nodes hold independent pairs, so
    // that gaps can remain between their lines.
    child(TerrainChild)->geometry()->setDrawingMode(QSGGeometry::DrawLineStrip);
    child(MissingTerrainChild)->geometry()->setDrawingMode(QSGGeometry::DrawLines);
    child(FlightProfileChild)->geometry()->setDrawingMode(QSGGeometry::DrawLines);
    child(CollisionChild)->geometry()->setDrawingMode(QSGGeometry::DrawLines);
    // All four nodes are filled even when nothing was drawn; the empty vectors then remove the
    // lines of the previous paint.
    fill(child(TerrainChild), writers.terrain);
    fill(child(MissingTerrainChild), writers.missingTerrain);
    fill(child(FlightProfileChild), writers.flightProfile);
    fill(child(CollisionChild), writers.collisions);

    _publish(pixelsPerMeter, minAMSLAlt, maxAMSLAlt);
    return root;
}

void TerrainProfile::_publish(double pixelsPerMeter, double minAMSLAlt, double maxAMSLAlt)
{
    // The paint step may run on the render thread: the results reach the item's own thread queued.
    QMetaObject::invokeMethod(
        this,
        [this, pixelsPerMeter, minAMSLAlt, maxAMSLAlt]() {
            // The visible width is read when the queued call runs, so a change made since the
            // paint is already included. The other three values are those captured from the paint.
            setImplicitWidth(_visibleWidth);
            setWidth(implicitWidth());
            _pixelsPerMeter = pixelsPerMeter;
            _minAMSLAlt = minAMSLAlt;
            _maxAMSLAlt = maxAMSLAlt;
            // Sent after all three values are stored, so that a handler reading several of them
            // gets a set from the same paint. They are emitted after each paint, even for
            // unchanged values.
            emit pixelsPerMeterChanged();
            emit minAMSLAltChanged();
            emit maxAMSLAltChanged();
        },
        Qt::QueuedConnection);
}
