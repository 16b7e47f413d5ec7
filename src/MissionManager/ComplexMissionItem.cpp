/*
 * Implements what the complex patterns share: terrain collision counting, wiring of flight-path
 * segments, preset storage and the announcing of edits. A segment reports its collision state to
 * the item, which keeps a count and derives one flag from it, while the mission controller is told
 * to recalculate the terrain profile. Presets travel as JSON objects through CBOR variants into a
 * settings group built from the pattern's presetGroupName. A pattern with an empty group name
 * reads an empty list and stores nothing.
 */
#include "ComplexMissionItem.h"

#include "MissionController.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include <cmath>
#include <limits>
#include <memory>

ZVT_LOGGING_CATEGORY(ComplexMissionItemLog, "ComplexMissionItemLog")

ComplexMissionItem::ComplexMissionItem(PlanMasterController *masterController, bool flyView)
    : VisualMissionItem(masterController, flyView)
{
    // Altitudes relative to the planned home move with it.
    if (MissionController *controller = missionController()) {
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      &ComplexMissionItem::_amslEntryAltChanged);
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      &ComplexMissionItem::_amslExitAltChanged);
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      [this]() { emit minAMSLAltitudeChanged(minAMSLAltitude()); });
        (void)connect(controller, &MissionController::plannedHomePositionChanged, this,
                      [this]() { emit maxAMSLAltitudeChanged(maxAMSLAltitude()); });
    }
}

// The default for patterns without presets just tells the user; a pattern that supports them
// overrides this together with savePreset and presetGroupName.
void ComplexMissionItem::loadPreset(const QString & /*name*/)
{
    ZvtAppServices::instance()->showAppMessage(tr("This Pattern does not support Presets."), QString());
}

void ComplexMissionItem::savePreset(const QString & /*name*/)
{
    ZvtAppServices::instance()->showAppMessage(tr("This Pattern does not support Presets."), QString());
}

void ComplexMissionItem::addKmlPlacemarks(KMLDomDocument & /*document*/)
{
}

// The range test comes before the cast because converting a NaN, infinite or too large double to
// int is undefined in C++. 12.7 gives 12, while NaN, -1 and 3e9 give 0.
int ComplexMissionItem::cameraShotCount(double shots)
{
    return std::isfinite(shots) && shots >= 0 && shots <= std::numeric_limits<int>::max() ? int(shots) : 0;
}

void ComplexMissionItem::setIsIncomplete(bool isIncomplete)
{
    if (isIncomplete != _isIncomplete) {
        _isIncomplete = isIncomplete;
        emit isIncompleteChanged();
    }
}

// Relies on each segment reporting changes only: two reports of true in a row would count one
// segment twice, and the flag would stay set after it clears.
void ComplexMissionItem::_segmentTerrainCollisionChanged(bool collision)
{
    setTerrainCollisionSegmentCount(_terrainCollisionSegmentCount + (collision ? 1 : -1));
}

void ComplexMissionItem::setTerrainCollisionSegmentCount(int count)
{
    _terrainCollisionSegmentCount = count;
    const bool collision = count != 0;
    // The qualified call reads the base item's flag. The override in this class looks at the
    // count, which has just been changed, so it would match every time and the base flag would
    // never be updated.
    if (collision != VisualMissionItem::terrainCollision()) {
        setTerrainCollision(collision);
    } else {
        // The flag stays but the count may not: going from 1 to 2 colliding segments is still
        // announced.
        emit terrainCollisionChanged(collision);
    }
}

void ComplexMissionItem::addFlightPathSegment(FlightPathSegment::SegmentType segmentType,
                                              const QGeoCoordinate &coordinate1, double amslAltitude1,
                                              const QGeoCoordinate &coordinate2, double amslAltitude2)
{
    auto *segment = new FlightPathSegment(segmentType, coordinate1, amslAltitude1, coordinate2, amslAltitude2,
                                          true /* queryTerrainData */, this);
    (void)connect(segment, &FlightPathSegment::terrainCollisionChanged, this,
                  &ComplexMissionItem::_segmentTerrainCollisionChanged);
    // There may be no controller, and the item still counts its own collisions then. The queued
    // connections let the recalculation run from the event loop, after the code that changed the
    // segment has returned.
    MissionController *controller = missionController();
    if (controller) {
        (void)connect(segment, &FlightPathSegment::terrainCollisionChanged, controller,
                      &MissionController::recalcTerrainProfile, Qt::QueuedConnection);
        (void)connect(segment, &FlightPathSegment::amslTerrainHeightsChanged, controller,
                      &MissionController::recalcTerrainProfile, Qt::QueuedConnection);
    }

    _flightPathSegments.append(segment);

    // A collision found while the segment was being constructed came before the connections above,
    // so its signal reached nobody. It is counted by hand here; otherwise the later change to
    // false would take the count below zero.
    if (segment->terrainCollision()) {
        _segmentTerrainCollisionChanged(true);
    }
    // The same holds for terrain heights that were already there before the connection was made.
    if (controller && !segment->amslTerrainHeights().isEmpty()) {
        emit controller->recalcTerrainProfile();
    }
}

QString ComplexMissionItem::_presetsPath() const
{
    return presetGroupName() + QLatin1Char('/') + presetsGroupName;
}

QStringList ComplexMissionItem::presetNames() const
{
    if (presetGroupName().isEmpty()) {
        return {};
    }
    // The caller owns the settings object, hence the unique_ptr. childKeys lists the direct keys
    // of the group and leaves out subgroups.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(_presetsPath());
    return settings->childKeys();
}

bool ComplexMissionItem::_checkPresetName(const QString &name)
{
    // An empty key stands for the whole group, and both slashes make subgroups.
    if (name.trimmed().isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(tr("Preset name cannot be blank."), QString());
        return false;
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        ZvtAppServices::instance()->showAppMessage(tr("Preset name cannot include the \"/\" or \"\\\" character."),
                                                   QString());
        return false;
    }
    return true;
}

QJsonObject ComplexMissionItem::readPresetJson(const QString &name) const
{
    if (presetGroupName().isEmpty() || name.isEmpty()) {
        return {};
    }
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(_presetsPath());
    // A name that is not stored gives an invalid variant, which is no CBOR map, so toMap returns
    // an empty one and the result is an empty object.
    return QCborValue::fromVariant(settings->value(name)).toMap().toJsonObject();
}

bool ComplexMissionItem::writePresetJson(const QString &name, const QJsonObject &presetObject)
{
    if (presetGroupName().isEmpty() || !_checkPresetName(name)) {
        return false;
    }
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(_presetsPath());
    // The reverse of the conversion in readPresetJson; the two have to change together or stored
    // presets become unreadable.
    settings->setValue(name, QCborMap::fromJsonObject(presetObject).toCborValue().toVariant());
    settings->sync();
    emit presetNamesChanged();
    return true;
}

void ComplexMissionItem::deletePreset(const QString &name)
{
    // Tested before the stored presets are touched. The comparison is case-sensitive, so a name
    // that differs in case alone is not taken for a built-in one.
    if (ZvtVehicleHooks::instance()->surveyBuiltInPresetNames().contains(name, Qt::CaseSensitive)) {
        ZvtAppServices::instance()->showAppMessage(
            tr("'%1' is a built-in preset which cannot be deleted.").arg(name), QString());
        return;
    }
    // Must come before remove(), which given an empty key would delete every preset in the group.
    if (presetGroupName().isEmpty() || !_checkPresetName(name)) {
        return;
    }
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(_presetsPath());
    settings->remove(name);
    settings->sync();
    emit presetNamesChanged();
}

void ComplexMissionItem::_markEdited()
{
    if (!dirty()) {
        setDirty(true);
        return;
    }
    // Once per pass of the event loop, however many edits it held.
    if (!_editAnnouncementPending) {
        _editAnnouncementPending = true;
        // Passing this as the context drops the call if the item is destroyed before the event
        // loop gets to it.
        QTimer::singleShot(0, this, [this]() {
            // Cleared before the signal goes out, so an edit made by a receiver can schedule the
            // next announcement.
            _editAnnouncementPending = false;
            // A save may have cleared the flag since the edit; announcing true then would
            // contradict dirty().
            if (dirty()) {
                emit dirtyChanged(true);
            }
        });
    }
}
