/*
 * Plans a flight around a structure: a ring at a set distance outside its outline, flown once for
 * each layer, with the camera turned inward. Edits reach the facts or _structurePolygon, and the
 * signals connected in the constructor carry them on to the flight polygon, layer count, shots,
 * distance and path segments. Altitudes are kept relative to the planned home, whose own altitude
 * is added for AMSL values. lastSequenceNumber, the path segments and appendMissionItems follow
 * the same layers and vertices, so a change to the flown pattern touches all three.
 */
#include "StructureScanComplexItem.h"

#include "AppSettings.h"
#include "ComplexMissionItemNames.h"
#include "FactMetaData.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "SettingsManager.h"
#include "Zvt.h"
#include "ZvtAppServices.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(StructureScanComplexItemLog, "StructureScanComplexItemLog")

QMap<QString, FactMetaData *> StructureScanComplexItem::_metaDataMap;

StructureScanComplexItem::StructureScanComplexItem(PlanMasterController *masterController, bool flyView,
                                                   const QString &kmlOrShpFile)
    : ComplexMissionItem(masterController, flyView)
{
    // The map is read by the first item and shared by later ones. Its entries belong to the
    // application and so outlive each single item.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/StructureScan.SettingsGroup.json"),
                                                           QCoreApplication::instance());
    }
    // Created before the connections below, which need the footprint and distance facts it owns.
    _cameraCalc = new CameraCalc(masterController, QString::fromLatin1(settingsGroup), this);
    const QString group = QString::fromLatin1(settingsGroup);
    _scanBottomAltFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, scanBottomAltName);
    _structureHeightFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, structureHeightName);
    _layersFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, layersName);
    _gimbalPitchFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, gimbalPitchName);
    _startFromTopFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, startFromTopName);
    _entranceAltFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, entranceAltName);
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/StructureScanEditor.qml");

    // The application's default altitude replaces whatever value the fact was created with.
    // Without settings that value stays.
    if (SettingsManager *settings = SettingsManager::instance(); settings && settings->appSettings()) {
        _entranceAltFact->setRawValue(settings->appSettings()->defaultMissionItemAltitude()->rawValue());
    }

    Fact *frontal = _cameraCalc->adjustedFootprintFrontal();
    Fact *side = _cameraCalc->adjustedFootprintSide();

    for (Fact *fact : {entranceAlt(), scanBottomAlt(), layers(), gimbalPitch(), startFromTop()}) {
        (void)connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_setDirty);
    }
    // The layer altitudes follow the height, the bottom and the layer height too, not only the layer count.
    for (Fact *fact : {startFromTop(), layers(), structureHeight(), scanBottomAlt(), frontal}) {
        (void)connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_signalTopBottomAltChanged);
    }
    // The layer count is not among the triggers, because _recalcLayerInfo writes it. A count
    // entered by hand therefore stands until the height, the bottom or the layer height changes.
    for (Fact *fact : {structureHeight(), scanBottomAlt(), frontal}) {
        (void)connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_recalcLayerInfo);
    }
    (void)connect(entranceAlt(), &Fact::valueChanged, this, &StructureScanComplexItem::_updateCoordinateAltitudes);

    (void)connect(&_structurePolygon, &ZvtMapPolygon::dirtyChanged, this,
                  &StructureScanComplexItem::_polygonDirtyChanged);
    (void)connect(&_structurePolygon, &ZvtMapPolygon::pathChanged, this,
                  &StructureScanComplexItem::_rebuildFlightPolygon);
    // The outline signals its dirty state only when it changes: later edits of a dirty item are announced here.
    (void)connect(&_structurePolygon, &ZvtMapPolygon::pathChanged, this, [this]() {
        if (_dirty) {
            _markEdited();
        }
    });
    (void)connect(&_structurePolygon, &ZvtMapPolygon::isValidChanged, this,
                  &VisualMissionItem::readyForSaveStateChanged);
    (void)connect(&_structurePolygon, &ZvtMapPolygon::isValidChanged, this,
                  &StructureScanComplexItem::_updateWizardMode);
    (void)connect(&_structurePolygon, &ZvtMapPolygon::traceModeChanged, this,
                  &StructureScanComplexItem::_updateWizardMode);
    (void)connect(&_structurePolygon, &ZvtMapPolygon::countChanged, this,
                  &StructureScanComplexItem::_updateLastSequenceNumber);
    (void)connect(layers(), &Fact::valueChanged, this, &StructureScanComplexItem::_updateLastSequenceNumber);
    // The count follows the flight polygon, which a single-vertex edit rebuilds only on the next turn.
    (void)connect(&_flightPolygon, &ZvtMapPolygon::countChanged, this,
                  &StructureScanComplexItem::_updateLastSequenceNumber);

    (void)connect(&_flightPolygon, &ZvtMapPolygon::pathChanged, this, &StructureScanComplexItem::_flightPathChanged);
    (void)connect(_cameraCalc->distanceToSurface(), &Fact::valueChanged, this,
                  &StructureScanComplexItem::_rebuildFlightPolygon);

    (void)connect(&_flightPolygon, &ZvtMapPolygon::pathChanged, this, &StructureScanComplexItem::_recalcCameraShots);
    (void)connect(side, &Fact::valueChanged, this, &StructureScanComplexItem::_recalcCameraShots);
    (void)connect(layers(), &Fact::valueChanged, this, &StructureScanComplexItem::_recalcCameraShots);

    (void)connect(_cameraCalc, &CameraCalc::isManualCameraChanged, this, &StructureScanComplexItem::_updateGimbalPitch);

    (void)connect(layers(), &Fact::valueChanged, this, &StructureScanComplexItem::_recalcScanDistance);
    (void)connect(&_flightPolygon, &ZvtMapPolygon::pathChanged, this, &StructureScanComplexItem::_recalcScanDistance);

    (void)connect(this, &VisualMissionItem::wizardModeChanged, this, &VisualMissionItem::readyForSaveStateChanged);

    (void)connect(entranceAlt(), &Fact::valueChanged, this, &StructureScanComplexItem::_amslEntryAltChanged);
    (void)connect(this, &VisualMissionItem::amslEntryAltChanged, this, &VisualMissionItem::amslExitAltChanged);

    // Both ends are announced each time, since the entrance altitude can be the lowest or the
    // highest point of the flight.
    auto emitAmslRange = [this]() {
        emit minAMSLAltitudeChanged(minAMSLAltitude());
        emit maxAMSLAltitudeChanged(maxAMSLAltitude());
    };
    (void)connect(this, &StructureScanComplexItem::topFlightAltChanged, this, emitAmslRange);
    (void)connect(this, &StructureScanComplexItem::bottomFlightAltChanged, this, emitAmslRange);
    (void)connect(entranceAlt(), &Fact::valueChanged, this, emitAmslRange);

    (void)connect(&_flightPolygon, &ZvtMapPolygon::pathChanged, this,
                  &StructureScanComplexItem::_updateFlightPathSegmentsSignal);
    // Each of these facts moves at least one leg. They emit a signal instead of calling the
    // rebuild, which runs later from the event loop, so it sees all the values of a group of
    // changes made in one go.
    for (Fact *fact : {startFromTop(), structureHeight(), scanBottomAlt(), frontal, entranceAlt(), layers()}) {
        (void)connect(fact, &Fact::valueChanged, this, &StructureScanComplexItem::_updateFlightPathSegmentsSignal);
    }
    // The segments hold AMSL altitudes, so a new home height shifts them all.
    if (MissionController *controller = missionController()) {
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      &StructureScanComplexItem::_updateFlightPathSegmentsSignal);
    }
    (void)connect(this, &StructureScanComplexItem::_updateFlightPathSegmentsSignal, this,
                  &StructureScanComplexItem::_updateFlightPathSegmentsDontCallDirectly, Qt::QueuedConnection);
    // To ask for new segments, emit this signal. The slot behind it throws away the whole segment
    // list and is costly to run for every single fact.
    ZvtAppServices::instance()->addCompressedSignal(
        QMetaMethod::fromSignal(&StructureScanComplexItem::_updateFlightPathSegmentsSignal));

    // The connections react to later changes only, so the starting values need one explicit
    // calculation.
    _recalcLayerInfo();
    if (!kmlOrShpFile.isEmpty()) {
        (void)_structurePolygon.loadKMLOrSHPFile(kmlOrShpFile);
        _structurePolygon.setDirty(false);
    }
    // Comes last, because the steps above may have marked the item through the connected slots.
    setDirty(false);
}

StructureScanComplexItem::~StructureScanComplexItem() = default;

QString StructureScanComplexItem::patternName() const
{
    return ComplexMissionItemNames::structureScan;
}

QString StructureScanComplexItem::commandDescription() const
{
    return tr("Structure Scan");
}

QString StructureScanComplexItem::commandName() const
{
    return tr("Structure Scan");
}

double StructureScanComplexItem::_plannedHomeAltitude() const
{
    MissionController *controller = missionController();
    const double altitude = controller ? controller->plannedHomePosition().altitude() : 0.0;
    // A home without an altitude yields NaN, which would spread into every AMSL value. With 0
    // instead, those values equal the relative ones.
    return std::isnan(altitude) ? 0.0 : altitude;
}

double StructureScanComplexItem::_surfaceHeight() const
{
    // The part of the structure that is scanned: a height of 30 with the bottom at 5 gives 25. A
    // bottom above the top gives 0, which leads to a single layer.
    return std::max(0.0, structureHeight()->rawValue().toDouble() - scanBottomAlt()->rawValue().toDouble());
}

int StructureScanComplexItem::_layerCount() const
{
    return layers()->rawValue().toInt();
}

// The index counts in flying order, so layer 0 is the first one flown. The half layer height puts
// the camera at the middle of its strip. With height 30, bottom 0 and layer height 10, the layers
// lie at 5, 15 and 25, or at 25, 15 and 5 when starting from the top. The stack is anchored at the
// end where the flight starts, so heights that do not divide evenly show at the other end.
double StructureScanComplexItem::_layerAltitude(int layerIndex) const
{
    const double layerHeight = _cameraCalc->adjustedFootprintFrontal()->rawValue().toDouble();
    if (startFromTop()->rawValue().toBool()) {
        return structureHeight()->rawValue().toDouble() - layerHeight / 2.0 - layerIndex * layerHeight;
    }
    return scanBottomAlt()->rawValue().toDouble() + layerHeight / 2.0 + layerIndex * layerHeight;
}

double StructureScanComplexItem::bottomFlightAlt() const
{
    // Starting from the top, the last layer is the lowest one. topFlightAlt mirrors this choice.
    return startFromTop()->rawValue().toBool() ? _layerAltitude(_layerCount() - 1) : _layerAltitude(0);
}

double StructureScanComplexItem::topFlightAlt() const
{
    return startFromTop()->rawValue().toBool() ? _layerAltitude(0) : _layerAltitude(_layerCount() - 1);
}

double StructureScanComplexItem::timeBetweenShots() const
{
    // No speed is known yet or the vehicle stands still; 0 avoids the division. A side footprint
    // of 10 m at 5 m/s gives 2 seconds.
    if (_vehicleSpeed == 0) {
        return 0;
    }
    return _cameraCalc->adjustedFootprintSide()->rawValue().toDouble() / _vehicleSpeed;
}

QGeoCoordinate StructureScanComplexItem::_flightVertex(int index) const
{
    return _flightPolygon.vertexCoordinate(index);
}

QGeoCoordinate StructureScanComplexItem::coordinate() const
{
    // Before there is a flight polygon the item has no position, and callers get an invalid
    // coordinate. Otherwise _entryVertex must be below the vertex count, which
    // _rebuildFlightPolygon and rotateEntryPoint see to.
    if (_flightPolygon.count() == 0) {
        return QGeoCoordinate();
    }
    return _flightVertex(_entryVertex);
}

double StructureScanComplexItem::amslEntryAlt() const
{
    return entranceAlt()->rawValue().toDouble() + _plannedHomeAltitude();
}

double StructureScanComplexItem::minAMSLAltitude() const
{
    // The vehicle also flies at the entrance altitude, so it counts for the range: with home at
    // 100, the lowest layer at 5 and the entrance at 20, the minimum is 105.
    return _plannedHomeAltitude() + std::min(bottomFlightAlt(), entranceAlt()->rawValue().toDouble());
}

double StructureScanComplexItem::maxAMSLAltitude() const
{
    return _plannedHomeAltitude() + std::max(topFlightAlt(), entranceAlt()->rawValue().toDouble());
}

double StructureScanComplexItem::greatestDistanceTo(const QGeoCoordinate &other) const
{
    double greatest = 0;
    for (const QGeoCoordinate &vertex : _flightPolygon.coordinateList()) {
        greatest = std::max(greatest, vertex.distanceTo(other));
    }
    return greatest;
}

double StructureScanComplexItem::_perimeter() const
{
    const QList<QGeoCoordinate> vertices = _flightPolygon.coordinateList();
    double perimeter = 0;
    for (qsizetype i = 0; i < vertices.count(); i++) {
        // The remainder closes the ring: with four vertices the last leg runs from 3 back to 0.
        // Without vertices the loop body, and so the division by zero, is never reached.
        perimeter += vertices[i].distanceTo(vertices[(i + 1) % vertices.count()]);
    }
    return perimeter;
}

void StructureScanComplexItem::setMissionFlightStatus(const MissionFlightStatus &missionFlightStatus)
{
    ComplexMissionItem::setMissionFlightStatus(missionFlightStatus);
    // Flight status updates that leave the speed as it was cause no signal.
    if (!Zvt::fuzzyCompare(missionFlightStatus.vehicleSpeed, _vehicleSpeed)) {
        _vehicleSpeed = missionFlightStatus.vehicleSpeed;
        emit timeBetweenShotsChanged();
    }
}

void StructureScanComplexItem::setDirty(bool dirty)
{
    if (!dirty) {
        // Otherwise the next edit of an outline still marked dirty would not mark the item.
        _structurePolygon.setDirty(false);
    }
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(_dirty);
    }
}

void StructureScanComplexItem::setSequenceNumber(int sequenceNumber)
{
    if (sequenceNumber != _sequenceNumber) {
        _sequenceNumber = sequenceNumber;
        emit sequenceNumberChanged(sequenceNumber);
        emit lastSequenceNumberChanged(lastSequenceNumber());
    }
}

int StructureScanComplexItem::lastSequenceNumber() const
{
    // Each layer has one waypoint more than the ring has vertices, plus two camera trigger
    // commands. Two items come before the layers and two after, and the last number is one less
    // than the total. Four vertices, two layers and a first number of 10 make 18 items, numbered
    // 10 to 27: 10 + 7 * 2 + 3. Any item added to appendMissionItems has to be counted here.
    return _sequenceNumber + (_flightPolygon.count() + 3) * _layerCount() + 3;
}

VisualMissionItem::ReadyForSaveState StructureScanComplexItem::readyForSaveState() const
{
    // An outline needs three vertices to enclose an area, and the wizard has to be finished.
    return (_structurePolygon.count() < 3 || wizardMode()) ? NotReadyForSaveData : ReadyForSave;
}

void StructureScanComplexItem::applyNewAltitude(double newAltitude)
{
    entranceAlt()->setRawValue(newAltitude);
}

void StructureScanComplexItem::rotateEntryPoint()
{
    _entryVertex++;
    // Wraps around after the last vertex: with four vertices, 3 is followed by 0. An empty polygon
    // also ends at 0.
    if (_entryVertex >= _flightPolygon.count()) {
        _entryVertex = 0;
    }
    emit coordinateChanged(coordinate());
    // The flight ends where it began, so the exit moves with the entry.
    emit exitCoordinateChanged(coordinate());
}

void StructureScanComplexItem::_setDirty()
{
    _markEdited();
}

void StructureScanComplexItem::_polygonDirtyChanged(bool dirty)
{
    // Only the change to dirty is passed on. The outline also signals when setDirty clears it, and
    // a clean outline says nothing about edits of the facts.
    if (dirty) {
        setDirty(true);
    }
}

void StructureScanComplexItem::_clearInternal()
{
    setDirty(true);
    emit specifiesCoordinateChanged();
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

void StructureScanComplexItem::_updateCoordinateAltitudes()
{
    emit coordinateChanged(coordinate());
    emit exitCoordinateChanged(coordinate());
}

void StructureScanComplexItem::_rebuildFlightPolygon()
{
    const int savedEntryVertex = _entryVertex;
    // While the copy is replaced and offset, slots on its signals may ask for coordinate(). Vertex
    // 0 keeps them from using an index that the new ring does not have.
    _entryVertex = 0;
    // Starts again from the outline each time, so that repeated offsets do not add up.
    _flightPolygon = _structurePolygon;
    // The offset moves the edges outward on a clockwise ring only; an outline may come either way round.
    _flightPolygon.verifyClockwiseWinding();
    _flightPolygon.offset(_cameraCalc->distanceToSurface()->rawValue().toDouble());
    // The chosen entry survives as long as the vertex exists. Entry 3 is kept on a ring of five
    // and falls back to 0 on a ring of three.
    _entryVertex = savedEntryVertex < _flightPolygon.count() ? savedEntryVertex : 0;
    emit coordinateChanged(coordinate());
    emit exitCoordinateChanged(coordinate());
}

void StructureScanComplexItem::_flightPathChanged()
{
    // Latitudes are shifted to 0..180 and longitudes to 0..360, so that these starting values lie
    // at the far end of each range and the first vertex replaces them. Latitude 47 is compared as
    // 137; the shift is taken off again for the cube.
    double north = 0;
    double south = 180;
    double west = 360;
    double east = 0;
    double bottom = 100000;
    double top = 0;
    for (const QGeoCoordinate &vertex : _flightPolygon.coordinateList()) {
        const double lat = vertex.latitude() + 90.0;
        const double lon = vertex.longitude() + 180.0;
        north = std::max(north, lat);
        south = std::min(south, lat);
        west = std::min(west, lon);
        east = std::max(east, lon);
        // A vertex without altitude leaves both limits as they are.
        const double altitude = vertex.altitude();
        // Every comparison with NaN is false, which is what skips such a vertex here and below.
        if (altitude < bottom) {
            bottom = altitude;
        }
        if (altitude > top) {
            top = altitude;
        }
    }
    // The first corner is north-west at the bottom, the second south-east at the top.
    setBoundingCube(ZvtGeoBoundingCube(QGeoCoordinate(north - 90.0, west - 180.0, bottom),
                                       QGeoCoordinate(south - 90.0, east - 180.0, top)));

    emit coordinateChanged(coordinate());
    emit exitCoordinateChanged(coordinate());
    emit greatestDistanceToChanged();

    setIsIncomplete(false);
}

void StructureScanComplexItem::_recalcLayerInfo()
{
    const double layerHeight = _cameraCalc->adjustedFootprintFrontal()->rawValue().toDouble();
    // A layer height of 0 is not checked beforehand: the division then gives infinity or NaN, and
    // the finite test below leaves the count at 1. A surface of 25 with layers of 10 gives 2.5,
    // rounded up to 3 so that no strip is left out.
    const double quotient = _surfaceHeight() / layerHeight;
    int layerCount = 1;
    if (std::isfinite(quotient) && quotient > 0) {
        // Bounded before the cast: a tiny layer height must not overflow the count or the mission.
        layerCount = int(std::clamp(std::ceil(quotient), 1.0, double(maxLayers)));
    }
    // The slots connected to the layer count update the shots, the distance and the sequence
    // numbers from here.
    layers()->setRawValue(layerCount);
}

void StructureScanComplexItem::_recalcCameraShots()
{
    const double triggerDistance = _cameraCalc->adjustedFootprintSide()->rawValue().toDouble();
    const double perimeter = _perimeter();
    int shots = 0;
    if (triggerDistance != 0 && _flightPolygon.count() >= 3 && perimeter != 0) {
        // Whole shots are counted for each ring and then multiplied, because every layer starts
        // its trigger anew: a ring of 205 m with a shot every 10 m gives 20, and three layers give
        // 60. The product stays a double until cameraShotCount turns it into the count.
        shots = cameraShotCount(std::trunc(perimeter / triggerDistance) * _layerCount());
    }
    if (shots != _cameraShots) {
        _cameraShots = shots;
        emit cameraShotsChanged(_cameraShots);
    }
}

void StructureScanComplexItem::_recalcScanDistance()
{
    const double previous = _scanDistance;
    double scanDistance = 0;
    if (_flightPolygon.count() >= 3) {
        // One ring for each layer plus the climb or descent along the scanned surface: 25 m of
        // height and three rings of 200 m give 625 m. The legs to and from the entrance altitude
        // are not included.
        scanDistance = _surfaceHeight() + _layerCount() * _perimeter();
    }
    if (!Zvt::fuzzyCompare(scanDistance, _scanDistance)) {
        _scanDistance = scanDistance;
        emit complexDistanceChanged();
    }
    qCDebug(StructureScanComplexItemLog) << "StructureScanComplexItem--_recalcScanDistance layers: " << _layerCount()
                                         << " structure height: " << _surfaceHeight()
                                         << " scanDistance: " << previous;
}

void StructureScanComplexItem::_updateLastSequenceNumber()
{
    emit lastSequenceNumberChanged(lastSequenceNumber());
}

void StructureScanComplexItem::_updateGimbalPitch()
{
    // Leaving manual mode levels the gimbal. Switching to a manual camera keeps the pitch as it
    // is.
    if (!_cameraCalc->isManualCamera()) {
        gimbalPitch()->setRawValue(0);
    }
}

void StructureScanComplexItem::_signalTopBottomAltChanged()
{
    // Both are announced, as the starting end and the layer count decide which layer is the top
    // and which the bottom.
    emit topFlightAltChanged();
    emit bottomFlightAltChanged();
}

void StructureScanComplexItem::_updateWizardMode()
{
    // Wizard mode is only ever ended here. A valid outline that is still being traced keeps it on.
    if (_structurePolygon.isValid() && !_structurePolygon.traceMode()) {
        setWizardMode(false);
    }
}

void StructureScanComplexItem::_segmentTerrainCollisionChanged(bool terrainCollision)
{
    ComplexMissionItem::_segmentTerrainCollisionChanged(terrainCollision);
    // Read after the base has handled the change: one segment that comes free does not mean that
    // the item is free of collisions. The parameter hides the method of the same name, hence the
    // explicit this.
    _structurePolygon.setShowAltColor(this->terrainCollision());
}

void StructureScanComplexItem::_updateFlightPathSegmentsDontCallDirectly()
{
    // The count belongs to the segments about to be deleted and must start at 0 for the new ones.
    if (terrainCollisionSegmentCount() != 0) {
        setTerrainCollisionSegmentCount(0);
        _structurePolygon.setShowAltColor(false);
    }

    // Views see the exchange as one reset. Nothing between this call and endResetModel may return
    // early.
    _flightPathSegments.beginResetModel();
    _flightPathSegments.clearAndDeleteContents();

    const int vertexCount = _flightPolygon.count();
    if (vertexCount >= 3) {
        const double home = _plannedHomeAltitude();
        const QGeoCoordinate entry = coordinate();
        const double entranceAmsl = entranceAlt()->rawValue().toDouble() + home;
        double layerAmsl = _layerAltitude(0) + home;
        auto addSegment = [this](const QGeoCoordinate &from, double fromAlt, const QGeoCoordinate &to, double toAlt) {
            addFlightPathSegment(FlightPathSegment::SegmentTypeGeneric, from, fromAlt, to, toAlt);
            // The base fills in the altitudes only; the legs are drawn and profiled from their ends.
            auto *segment = _flightPathSegments.value<FlightPathSegment *>(_flightPathSegments.count() - 1);
            if (segment) {
                segment->setCoordinate1(from);
                segment->setCoordinate2(to);
            }
        };

        // A vertical leg from the entrance altitude to the first layer. With four vertices and two
        // layers the path has 11 segments: this one, two rings of four, one between the layers and
        // one back.
        addSegment(entry, entranceAmsl, entry, layerAmsl);
        for (int layer = 0; layer < _layerCount(); layer++) {
            const double thisLayerAmsl = _layerAltitude(layer) + home;
            if (layer > 0) {
                // Layers are changed at the entry vertex, straight up or down.
                addSegment(entry, layerAmsl, entry, thisLayerAmsl);
            }
            layerAmsl = thisLayerAmsl;
            for (int i = 0; i < vertexCount; i++) {
                // The rings are drawn from vertex 0 even when the entry is another vertex, as a
                // closed ring has the same legs either way.
                addSegment(_flightVertex(i), layerAmsl, _flightVertex((i + 1) % vertexCount), layerAmsl);
            }
        }
        addSegment(entry, layerAmsl, entry, entranceAmsl);
    }

    _flightPathSegments.endResetModel();

    // Signalled after the reset is complete, so that listeners find the finished list.
    if (terrainCollisionSegmentCount() != 0) {
        emit terrainCollisionChanged(true);
    }
    if (MissionController *controller = missionController()) {
        emit controller->recalcTerrainProfile();
    }
}

void StructureScanComplexItem::appendMissionItems(QList<MissionItem *> &items, QObject *missionItemParent)
{
    int sequence = _sequenceNumber;
    const QGeoCoordinate entry = coordinate();
    const double entranceAltitude = entranceAlt()->rawValue().toDouble();
    const double triggerDistance = _cameraCalc->adjustedFootprintSide()->rawValue().toDouble();
    const int vertexCount = _flightPolygon.count();

    // Numbers the items in the order of the calls, so these calls alone set the order of the
    // mission.
    auto append = [&](MAV_CMD command, MAV_FRAME frame, double p1, double p2, double p3, double p4, double p5,
                      double p6, double p7) {
        items.append(new MissionItem(sequence++, command, frame, p1, p2, p3, p4, p5, p6, p7, true, false,
                                     missionItemParent));
    };

    // NaN as the yaw parameter leaves the heading to the vehicle.
    append(MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, qQNaN(), entry.latitude(),
           entry.longitude(), entranceAltitude);
    // Turns the camera 90 degrees to the right of the flight direction. On the clockwise ring that
    // _rebuildFlightPolygon makes, right is inward, towards the structure.
    append(MAV_CMD_DO_SET_ROI_WPNEXT_OFFSET, MAV_FRAME_MISSION, 0, 0, 0, 0, gimbalPitch()->rawValue().toDouble(), 0,
           90);

    for (int layer = 0; layer < _layerCount(); layer++) {
        const double altitude = _layerAltitude(layer);
        // One step more than there are vertices, to come back to the start and close the ring.
        // Entry 2 on four vertices is flown as 2, 3, 0, 1, 2.
        for (int i = 0; i <= vertexCount; i++) {
            // Without vertices the one waypoint of the layer carries the invalid coordinate's NaN position.
            const QGeoCoordinate vertex =
                vertexCount > 0 ? _flightVertex((_entryVertex + i) % vertexCount) : QGeoCoordinate();
            append(MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, qQNaN(), vertex.latitude(),
                   vertex.longitude(), altitude);
            // Triggering starts when the first vertex of the layer is reached, so the way there is
            // not photographed. The third parameter takes one picture at once, at the vertex
            // itself.
            if (i == 0) {
                append(MAV_CMD_DO_SET_CAM_TRIGG_DIST, MAV_FRAME_MISSION, triggerDistance, 0, 1, 0, 0, 0, 0);
            }
        }
        // A distance of 0 stops the trigger before the vehicle changes its altitude for the next
        // layer.
        append(MAV_CMD_DO_SET_CAM_TRIGG_DIST, MAV_FRAME_MISSION, 0, 0, 0, 0, 0, 0, 0);
    }

    // Releases the camera before the vehicle returns to the entrance altitude at the point where
    // it came in.
    append(MAV_CMD_DO_SET_ROI_NONE, MAV_FRAME_MISSION, 0, 0, 0, 0, 0, 0, 0);
    append(MAV_CMD_NAV_WAYPOINT, MAV_FRAME_GLOBAL_RELATIVE_ALT, 0, 0, 0, qQNaN(), entry.latitude(), entry.longitude(),
           entranceAltitude);
}

void StructureScanComplexItem::save(QJsonArray &missionItems)
{
    QJsonObject saveObject;
    saveObject[JsonHelper::jsonVersionKey] = jsonVersion;
    saveObject[QStringLiteral("type")] = QStringLiteral("ComplexItem");
    saveObject[QStringLiteral("complexItemType")] = QString::fromLatin1(jsonComplexItemTypeValue);
    saveObject[entranceAltName] = entranceAlt()->rawValue().toDouble();
    saveObject[scanBottomAltName] = scanBottomAlt()->rawValue().toDouble();
    saveObject[structureHeightName] = structureHeight()->rawValue().toDouble();
    saveObject[layersName] = layers()->rawValue().toDouble();
    saveObject[gimbalPitchName] = gimbalPitch()->rawValue().toDouble();
    saveObject[startFromTopName] = startFromTop()->rawValue().toBool();

    // The camera values get an object of their own, which load hands back to CameraCalc as a
    // whole.
    QJsonObject cameraCalcObject;
    _cameraCalc->save(cameraCalcObject);
    saveObject[jsonCameraCalcKey] = cameraCalcObject;

    // Writes straight into the item's object. The flight polygon is not stored, since it follows
    // from the outline and the distance to the surface.
    _structurePolygon.saveToJson(saveObject);
    missionItems.append(saveObject);
}

bool StructureScanComplexItem::load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString)
{
    const QList<JsonHelper::KeyValidateInfo> keyInfoList = {
        {JsonHelper::jsonVersionKey, QJsonValue::Double, true},
        {"type", QJsonValue::String, true},
        {"complexItemType", QJsonValue::String, true},
        {ZvtMapPolygon::jsonPolygonKey, QJsonValue::Array, true},
        {scanBottomAltName, QJsonValue::Double, true},
        {structureHeightName, QJsonValue::Double, true},
        {layersName, QJsonValue::Double, true},
        {jsonCameraCalcKey, QJsonValue::Object, true},
        {entranceAltName, QJsonValue::Double, true},
        {gimbalPitchName, QJsonValue::Double, true},
        {startFromTopName, QJsonValue::Bool, true},
    };
    // A refusal here leaves the item untouched. The later ones come after the outline has been
    // cleared, so the caller is left with an item without an outline.
    if (!JsonHelper::validateKeys(complexObject, keyInfoList, errorString)) {
        return false;
    }

    _structurePolygon.clear();

    const QString itemType = complexObject[QStringLiteral("type")].toString();
    const QString complexType = complexObject[QStringLiteral("complexItemType")].toString();
    if (itemType != QLatin1String("ComplexItem") || complexType != QLatin1String(jsonComplexItemTypeValue)) {
        errorString = tr("%1 does not support loading this complex mission item type: %2:%3")
                          .arg(QCoreApplication::applicationName(), itemType, complexType);
        return false;
    }

    const double version = complexObject[JsonHelper::jsonVersionKey].toDouble();
    // Versions must match exactly; neither lower nor higher ones are converted.
    if (version != jsonVersion) {
        errorString = tr("%1 version %2 not supported").arg(QStringLiteral("StructureScan")).arg(version);
        return false;
    }

    // A count no mission can hold would make millions of items.
    const double layerCount = complexObject[layersName].toDouble();
    // Written as a negated range so that NaN is refused too. At least one layer is needed, as the
    // top and bottom altitudes use the index of the last layer.
    if (!(layerCount >= 1 && layerCount <= maxLayers)) {
        errorString = tr("%1 layer count %2 not supported").arg(QStringLiteral("StructureScan")).arg(layerCount);
        return false;
    }

    setSequenceNumber(sequenceNumber);
    // An entry chosen for the previous outline means nothing on the new one.
    _entryVertex = 0;

    if (!_cameraCalc->load(complexObject[jsonCameraCalcKey].toObject(), false, errorString, false)) {
        return false;
    }

    scanBottomAlt()->setRawValue(complexObject[scanBottomAltName].toDouble());
    layers()->setRawValue(int(layerCount));
    structureHeight()->setRawValue(complexObject[structureHeightName].toDouble());
    startFromTop()->setRawValue(complexObject[startFromTopName].toBool());
    entranceAlt()->setRawValue(complexObject[entranceAltName].toDouble());
    gimbalPitch()->setRawValue(complexObject[gimbalPitchName].toDouble());

    // Comes after the camera values, because the new path makes _rebuildFlightPolygon offset the
    // ring by the distance to the surface, which must be the loaded one by then.
    if (!_structurePolygon.loadFromJson(complexObject, true, errorString)) {
        _structurePolygon.clear();
        return false;
    }
    return true;
}
