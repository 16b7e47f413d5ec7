/*
 * Covers a polygon with transects for camera work and counts the photos they take. A change to the
 * grid angle, alternate or split fact marks the item dirty and rebuilds the transects. Phase 1
 * asks SurveyTransects for the lines of a pass, adds hover and turnaround points, and appends the
 * result to _transects. That shared list then feeds the hover delay and the shot count, unless the
 * item still holds loaded mission items, from which the shots are counted instead.
 */
#include "SurveyComplexItem.h"

#include "AppSettings.h"
#include "ComplexMissionItemNames.h"
#include "JsonHelper.h"
#include "MissionItem.h"
#include "PlanMasterController.h"
#include "SettingsManager.h"
#include "SurveyTransects.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(SurveyComplexItemLog, "SurveyComplexItemLog")

QMap<QString, FactMetaData *> SurveyComplexItem::_metaDataMap;

SurveyComplexItem::SurveyComplexItem(PlanMasterController *masterController, bool flyView,
                                     const QString &kmlOrShpFile)
    : TransectStyleComplexItem(masterController, flyView, QString::fromLatin1(settingsGroup))
{
    // The map is static: the first survey item fills it and later ones reuse it. Its parent is the
    // application object, so it outlives the item that created it.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/Survey.SettingsGroup.json"),
                                                           QCoreApplication::instance());
    }
    const QString group = QString::fromLatin1(settingsGroup);
    _gridAngleFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, gridAngleName);
    _flyAlternateTransectsFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, flyAlternateTransectsName);
    _splitConcavePolygonsFact = SettingsFact::fromMetaDataMap(group, _metaDataMap, splitConcavePolygonsName);

    _entryPoint = 0;
    _editorQml = QStringLiteral("qrc:/qml/Zavolta/Controls/SurveyItemEditor.qml");

    Vehicle *vehicle = masterController ? masterController->controllerVehicle() : nullptr;
    // A vehicle that is neither fixed wing nor VTOL starts with alternate transects off. With no
    // vehicle, the fact keeps the value it was created with.
    if (vehicle && !vehicle->fixedWing() && !vehicle->vtol()) {
        _flyAlternateTransectsFact->setRawValue(false);
    }

    if (_cameraCalc.isManualCamera() || !_cameraCalc.valueSetIsDistance()->rawValue().toBool()) {
        _cameraCalc.distanceToSurface()->setRawValue(
            SettingsManager::instance()->appSettings()->defaultMissionItemAltitude()->rawValue());
    }

    for (Fact *fact : {static_cast<Fact *>(_gridAngleFact.get()), static_cast<Fact *>(_flyAlternateTransectsFact.get()),
                       static_cast<Fact *>(_splitConcavePolygonsFact.get())}) {
        (void)connect(fact, &Fact::valueChanged, this, &SurveyComplexItem::_setDirty);
        (void)connect(fact, &Fact::valueChanged, this, &SurveyComplexItem::_rebuildTransects);
    }
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::centerChanged, this,
                  &SurveyComplexItem::centerCoordinateChanged);
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::isValidChanged, this, &SurveyComplexItem::_updateWizardMode);
    (void)connect(&_surveyAreaPolygon, &ZvtMapPolygon::traceModeChanged, this,
                  &SurveyComplexItem::_updateWizardMode);

    // Loaded after the connects above, so that polygon signals raised by the load reach this item.
    if (!kmlOrShpFile.isEmpty()) {
        _surveyAreaPolygon.loadKMLOrSHPFile(kmlOrShpFile);
        _surveyAreaPolygon.setDirty(false);
    }
    // Comes last, so that values set during construction do not leave a new item marked as
    // changed.
    setDirty(false);
}

QString SurveyComplexItem::patternName() const
{
    return ComplexMissionItemNames::survey;
}

void SurveyComplexItem::rotateEntryPoint()
{
    // Cycles 0, 1, 2, 3 and back to 0. A value outside that range, such as -1 or 7, also restarts
    // at 0.
    _entryPoint = _entryPoint >= 3 || _entryPoint < 0 ? 0 : _entryPoint + 1;
    _rebuildTransects();
    setDirty(true);
}

double SurveyComplexItem::timeBetweenShots() const
{
    // A trigger distance of 20 m at 5 m/s gives 4 s. Zero speed returns 0 instead of dividing by
    // it.
    return _vehicleSpeed == 0 ? 0 : _triggerDistance() / _vehicleSpeed;
}

double SurveyComplexItem::additionalTimeDelay() const
{
    if (!_hoverAndCaptureFact->rawValue().toBool()) {
        return 0;
    }
    qsizetype entries = 0;
    // Counts all points of a transect, not just the hover ones: two turnarounds, entry, exit and
    // three hover points make 7 delays.
    for (const QList<TransectCoord> &transect : _transects) {
        entries += transect.count();
    }
    return double(entries) * hoverAndCaptureDelaySeconds;
}

void SurveyComplexItem::_updateWizardMode()
{
    // Ends wizard mode once the outline is valid and no longer being traced; it never turns the
    // mode on.
    if (_surveyAreaPolygon.isValid() && !_surveyAreaPolygon.traceMode()) {
        setWizardMode(false);
    }
}

// ---- Transects

void SurveyComplexItem::_rebuildTransectsPhase1()
{
    // The normal pass has to come first, because the refly pass takes the end of the last transect
    // as its previous end.
    _rebuildTransectsPhase1Worker(false);
    if (_refly90DegreesFact->rawValue().toBool()) {
        _rebuildTransectsPhase1Worker(true);
    }
}

void SurveyComplexItem::_rebuildTransectsPhase1Worker(bool refly)
{
    if (_ignoreRecalc) {
        return;
    }
    // Loaded items describe the old transects. If they stayed, the shot count would go on using
    // them instead of the rebuilt list.
    if (hasLoadedMissionItems()) {
        _clearLoadedMissionItems();
    }

    SurveyTransects::PassParams params;
    params.gridAngle = _gridAngleFact->rawValue().toDouble();
    params.spacing = _cameraCalc.adjustedFootprintSide()->rawValue().toDouble();
    params.entryPoint = _entryPoint;
    params.refly = refly;
    params.alternate = _flyAlternateTransectsFact->rawValue().toBool();
    // The last point is the turnaround point when there is one, otherwise the transect exit. With
    // no earlier transect, previousEnd stays unset.
    if (refly && !_transects.isEmpty() && !_transects.last().isEmpty()) {
        params.previousEnd = _transects.last().last().coord;
    }
    const QList<QList<QGeoCoordinate>> pass = SurveyTransects::generatePass(_surveyAreaPolygon.coordinateList(), params);
    qCDebug(SurveyComplexItemLog) << "phase 1 refly" << refly << "transects" << pass.count();

    const double triggerDistance = _triggerDistance();
    const bool hover = triggerDistance != 0 && _hoverAndCaptureFact->rawValue().toBool();
    const double turnaround = _turnAroundDistanceFact->rawValue().toDouble();
    // Each hover point takes two mission items: past this many the survey cannot fit in a mission, so no more
    // are made and the upload refuses the plan rather than fly it short.
    qsizetype hoverBudget = MissionItem::maxListCount / 2 + 1;
    // The budget covers both passes, so the refly pass first gives up what the normal pass has
    // already used.
    for (const QList<TransectCoord> &transect : std::as_const(_transects)) {
        hoverBudget -= std::count_if(transect.cbegin(), transect.cend(),
                                     [](const TransectCoord &point) { return point.kind == KindHoverCapture; });
    }
    for (const QList<QGeoCoordinate> &points : pass) {
        // Just the two ends of a line are used, so each line from generatePass must hold at least
        // one point.
        const QGeoCoordinate &entry = points.first();
        const QGeoCoordinate &exit = points.last();
        QList<TransectCoord> transect{{entry, KindTransectEntry}};
        const double length = entry.distanceTo(exit);
        if (hover && triggerDistance > 0 && length > triggerDistance && hoverBudget > 0) {
            const double azimuth = entry.azimuthTo(exit);
            // With a 105 m line and a 20 m trigger distance, floor(5.25) gives 5 points, at 20 to
            // 100 m from the entry. The limit is applied while the value is still a double, so a
            // huge quotient cannot overflow the integer conversion.
            const qsizetype hoverPoints =
                qsizetype(std::min(std::floor(length / triggerDistance), double(hoverBudget)));
            hoverBudget -= hoverPoints;
            for (qsizetype i = 1; i <= hoverPoints; i++) {
                transect.append({entry.atDistanceAndAzimuth(i * triggerDistance, azimuth), KindHoverCapture});
            }
        }
        transect.append({exit, KindTransectExit});
        if (turnaround > 0) {
            // A negative distance along the heading to the far end lands behind the near end, so
            // both points extend the line outward.
            QGeoCoordinate before = entry.atDistanceAndAzimuth(-turnaround, entry.azimuthTo(exit));
            QGeoCoordinate after = exit.atDistanceAndAzimuth(-turnaround, exit.azimuthTo(entry));
            // atDistanceAndAzimuth carries over the altitude of its starting point; NaN makes
            // these coordinates two-dimensional again.
            before.setAltitude(qQNaN());
            after.setAltitude(qQNaN());
            // Puts the entry at index 1 and the exit second from the end, positions that
            // _recalcCameraShots relies on.
            transect.prepend({before, KindTurnaround});
            transect.append({after, KindTurnaround});
        }
        _transects.append(transect);
    }
}

// ---- Camera shots

void SurveyComplexItem::_recalcCameraShots()
{
    const double triggerDistance = _triggerDistance();
    // Counted in double precision: a tiny trigger distance from a file must not overflow the count.
    double shots = 0;
    // A trigger distance that is not a positive number takes no photos along the transects.
    if (triggerDistance > 0) {
        if (_cameraTriggerInTurnAroundFact->rawValue().toBool()) {
            // The camera also runs in the turnarounds here, so the whole flown distance counts:
            // 1000 m at 30 m gives 34 shots.
            shots = std::ceil(complexDistance() / triggerDistance);
        } else if (hasLoadedMissionItems()) {
            shots = _shotsFromLoadedItems(triggerDistance);
        } else {
            const bool skipTurnarounds = _hasTurnaround() && !_hoverAndCaptureFact->rawValue().toBool();
            for (const QList<TransectCoord> &transect : _transects) {
                // Turnaround, entry, exit, turnaround is the shortest transect that can be
                // measured between its inner points; the check also keeps the indexes below in
                // range.
                if (transect.count() < (skipTurnarounds ? 4 : 2)) {
                    continue;
                }
                const QGeoCoordinate from = transect[skipTurnarounds ? 1 : 0].coord;
                const QGeoCoordinate to = transect[transect.count() - (skipTurnarounds ? 2 : 1)].coord;
                // Rounded up per transect: two of 105 m at 20 m give 6 + 6 = 12 shots, where
                // rounding the total would give 11.
                shots += std::ceil(from.distanceTo(to) / triggerDistance);
            }
        }
    }
    _cameraShots = cameraShotCount(shots);
    emit cameraShotsChanged();
}

// Rebuilds the count from the commands of a loaded plan. The caller has already checked that
// triggerDistance is positive, which the division below needs.
double SurveyComplexItem::_shotsFromLoadedItems(double triggerDistance) const
{
    double shots = 0;
    if (_hoverAndCaptureFact->rawValue().toBool()) {
        for (const MissionItem *item : _loadedMissionItems) {
            if (item->command() == MAV_CMD_IMAGE_START_CAPTURE) {
                shots++;
            }
        }
        return shots;
    }
    bool waitingForStop = false;
    QGeoCoordinate start;
    QGeoCoordinate end;
    // Before the trigger starts, each waypoint replaces start; after it, each replaces end. For
    // waypoints A, B, trigger on, C, D, trigger off, the distance measured is B to D in a straight
    // line.
    for (const MissionItem *item : _loadedMissionItems) {
        if (item->command() == MAV_CMD_NAV_WAYPOINT) {
            const QGeoCoordinate coordinate(item->param5(), item->param6());
            (waitingForStop ? end : start) = coordinate;
        } else if (item->command() == MAV_CMD_DO_SET_CAM_TRIGG_DIST) {
            if (item->param1() > 0) {
                waitingForStop = true;
            } else {
                waitingForStop = false;
                // A stop without a waypoint on both sides of the trigger start adds no shots.
                const double distance = start.isValid() && end.isValid() ? end.distanceTo(start) : 0;
                shots += std::ceil(distance / triggerDistance);
                // Cleared so that the next stretch cannot be measured from a point of this one.
                start = QGeoCoordinate();
                end = QGeoCoordinate();
            }
        }
    }
    return shots;
}

// ---- Presets

void SurveyComplexItem::savePreset(const QString &name)
{
    writePresetJson(name, _saveToJson());
}

void SurveyComplexItem::loadPreset(const QString &name)
{
    QString errorString;
    const QJsonObject presetObject = readPresetJson(name);
    // The sequence number passed is 0, and the last argument tells the loader that the object is a
    // preset rather than a plan item.
    if (!_loadV4V5(presetObject, 0, errorString, jsonVersion, true /* forPresets */)) {
        ZvtAppServices::instance()->showAppMessage(
            QStringLiteral("Internal Error: Preset load failed. Name: %1 Error: %2").arg(name, errorString), QString());
    }
    // Runs after a failed load too, so the transects are rebuilt from whatever values the item
    // then holds.
    _rebuildTransects();
}
