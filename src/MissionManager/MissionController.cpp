#include "MissionController.h"

MissionController::MissionController(QObject *parent)
    : QObject(parent)
{
}

void MissionController::setPlannedHomePosition(const QGeoCoordinate &coordinate)
{
    if (_plannedHomePosition != coordinate) {
        _plannedHomePosition = coordinate;
        emit plannedHomePositionChanged(_plannedHomePosition);
    }
}

int MissionController::globalAltitudeModeDefault() const
{
    return _globalAltitudeMode == AltitudeMode::AltitudeModeMixed ? int(AltitudeMode::AltitudeModeRelative)
                                                                   : _globalAltitudeMode;
}

void MissionController::setGlobalAltitudeMode(int altitudeMode)
{
    _globalAltitudeMode = altitudeMode;
}
