#include "MissionController.h"

#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "ZvtAppServices.h"

#include <QtCore/QMetaMethod>

#include <cmath>

MissionController::MissionController(PlanMasterController *masterController, QObject *parent)
    : QObject(parent)
    , _masterController(masterController)
    , _visualItems(new QmlObjectListModel(this))
{
    ZvtAppServices::instance()->addCompressedSignal(QMetaMethod::fromSignal(&MissionController::recalcTerrainProfile));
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

void MissionController::setMinAMSLAltitude(double minAMSLAltitude)
{
    if (minAMSLAltitude != _minAMSLAltitude || std::isnan(_minAMSLAltitude)) {
        _minAMSLAltitude = minAMSLAltitude;
        emit minAMSLAltitudeChanged(_minAMSLAltitude);
    }
}

void MissionController::setMaxAMSLAltitude(double maxAMSLAltitude)
{
    if (maxAMSLAltitude != _maxAMSLAltitude || std::isnan(_maxAMSLAltitude)) {
        _maxAMSLAltitude = maxAMSLAltitude;
        emit maxAMSLAltitudeChanged(_maxAMSLAltitude);
    }
}

void MissionController::setVisualItems(QmlObjectListModel *visualItems)
{
    if (!visualItems || visualItems == _visualItems) {
        return;
    }
    QmlObjectListModel *old = _visualItems;
    visualItems->setParent(this);
    _visualItems = visualItems;
    emit visualItemsChanged();
    old->deleteLater();
}

void MissionController::setMissionTotalDistance(double missionTotalDistance)
{
    if (missionTotalDistance != _missionTotalDistance) {
        _missionTotalDistance = missionTotalDistance;
        emit missionTotalDistanceChanged();
    }
}
