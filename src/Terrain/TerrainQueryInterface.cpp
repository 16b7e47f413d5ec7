/*
 * Supplies the fallback behaviour of a terrain answerer: a request method that is not overridden
 * logs a warning and emits nothing, so a caller waiting for its signal gets no answer. Failure
 * reporting is shared, and picks the signal from the stored request kind.
 */
#include "TerrainQueryInterface.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QtNumeric>

ZVT_LOGGING_CATEGORY(TerrainQueryInterfaceLog, "zvt.terrain.terrainqueryinterface")

TerrainQueryInterface::TerrainQueryInterface(QObject *parent)
    : QObject(parent)
{
}

TerrainQueryInterface::~TerrainQueryInterface() = default;

void TerrainQueryInterface::requestCoordinateHeights(const QList<QGeoCoordinate> & /*coordinates*/)
{
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Not Supported";
}

void TerrainQueryInterface::requestPathHeights(const QGeoCoordinate & /*fromCoord*/,
                                               const QGeoCoordinate & /*toCoord*/)
{
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Not Supported";
}

void TerrainQueryInterface::requestCarpetHeights(const QGeoCoordinate & /*swCoord*/,
                                                 const QGeoCoordinate & /*neCoord*/, bool /*statisticsOnly*/)
{
    qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Not Supported";
}

// Relies on _requestKind having been set when the request was made; nothing in this file sets it.
// Numbers are sent as NaN so that a failure can't pass for a height or distance of 0.
void TerrainQueryInterface::_requestFailed()
{
    switch (_requestKind) {
    case CoordinatesRequest:
        emit coordinateHeightsReceived(false, {});
        break;
    case PathRequest:
        emit pathHeightsReceived(false, qQNaN(), qQNaN(), {});
        break;
    case CarpetRequest:
        emit carpetHeightsReceived(false, qQNaN(), qQNaN(), {});
        break;
    // With no request recorded there is no signal to choose, so the failure is only logged.
    case NoRequest:
        qCWarning(TerrainQueryInterfaceLog) << Q_FUNC_INFO << "Query Mode Not Supported";
        break;
    }
}
