/*
 * Works through one terrain request at a time. A request replaces the pending one and sends its
 * first block at once; the timer then calls _sendNextTerrainData, which takes the lowest set bit
 * of the mask, until no bit of the grid is left. A bit is cleared only once the heights of its
 * block are known, so a block without heights holds back the ones after it. Terrain reports take a
 * separate path and touch none of this state.
 */
#include "TerrainProtocolHandler.h"

#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "TerrainFactGroup.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtVehicleHooks.h"

#include <QtPositioning/QGeoCoordinate>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(TerrainProtocolHandlerLog, "zvt.vehicle.terrainprotocolhandler")

namespace {

// Degrees clockwise from north, as atDistanceAndAzimuth expects them.
constexpr double kAzimuthNorth = 0.0;
constexpr double kAzimuthEast = 90.0;

// Truncated toward zero; a value outside 16 bits (no height on earth) is held at the limit instead of
// being converted with undefined result, and a missing one is 0.
int16_t toInt16Height(double height)
{
    // Tested first because clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(height)) {
        return 0;
    }
    // 123.9 becomes 123, -5.7 becomes -5 and 40000 becomes 32767.
    return static_cast<int16_t>(std::clamp(std::trunc(height), double(INT16_MIN), double(INT16_MAX)));
}

} // namespace

TerrainProtocolHandler::TerrainProtocolHandler(Vehicle *vehicle, TerrainFactGroup *terrainFactGroup, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _terrainFactGroup(terrainFactGroup)
{
    // A named child, so that its schedule can be read.
    _sendTimer.setParent(this);
    // The timer is a member as well as a child: members are destroyed before QObject deletes its
    // children, so it has left the child list by then and is not deleted twice.
    _sendTimer.setObjectName(QStringLiteral("sendTimer"));
    _sendTimer.setSingleShot(false);
    _sendTimer.setInterval(sendIntervalMsecs);
    (void)connect(&_sendTimer, &QTimer::timeout, this, &TerrainProtocolHandler::_sendNextTerrainData);
}

bool TerrainProtocolHandler::mavlinkMessageReceived(const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_TERRAIN_REQUEST:
        _handleTerrainRequest(message);
        return false;
    case MAVLINK_MSG_ID_TERRAIN_REPORT:
        _handleTerrainReport(message);
        return false;
    default:
        return true;
    }
}

void TerrainProtocolHandler::_handleTerrainRequest(const mavlink_message_t &message)
{
    // Unsent bits of an earlier request are dropped here. The flag must be set before the call
    // below, which does nothing while it is false.
    _active = true;
    _pending = mavlink_terrain_request_t{};
    mavlink_msg_terrain_request_decode(&message, &_pending);
    qCDebug(TerrainProtocolHandlerLog) << "TERRAIN_REQUEST" << Qt::hex << _pending.mask << Qt::dec << _pending.lat
                                       << _pending.lon << _pending.grid_spacing;
    _sendNextTerrainData();
}

void TerrainProtocolHandler::_handleTerrainReport(const mavlink_message_t &message)
{
    mavlink_terrain_report_t report;
    mavlink_msg_terrain_report_decode(&message, &report);
    _terrainFactGroup->blocksPending()->setRawValue(report.pending);
    _terrainFactGroup->blocksLoaded()->setRawValue(report.loaded);

    // The height lookup below serves only the log line, so it is skipped when nobody reads it; the
    // facts above are updated either way.
    if (!TerrainProtocolHandlerLog().isDebugEnabled()) {
        return;
    }
    // Positions arrive as degrees times 1e7: 473977420 is 47.397742 degrees.
    const QGeoCoordinate coordinate(report.lat * 1e-7, report.lon * 1e-7);
    QList<double> altitudes;
    bool error = false;
    const bool found =
        ZvtVehicleHooks::instance()->terrainAltitudesForCoordinates({coordinate}, altitudes, error);
    QString stationHeight;
    if (error) {
        stationHeight = QStringLiteral("Error");
    } else if (found && !altitudes.isEmpty()) {
        stationHeight = QString::number(altitudes.first());
    } else {
        stationHeight = QStringLiteral("N/A");
    }
    // A spacing of 0 says that the vehicle has no terrain data for this place, so its height means
    // nothing.
    const QString vehicleHeight =
        report.spacing == 0 ? QStringLiteral("n/a") : QString::number(static_cast<double>(report.terrain_height), 'g');
    qCDebug(TerrainProtocolHandlerLog) << "TERRAIN_REPORT" << coordinate
                                       << QStringLiteral("Vehicle(%1) Zvt(%2)").arg(vehicleHeight, stationHeight);
}

QGeoCoordinate TerrainProtocolHandler::blockCorner(const QGeoCoordinate &origin, int row, int column, double spacing)
{
    // With a spacing of 100 m, row 2 and column 3 lie 3 * 4 * 100 = 1200 m east and 800 m north of
    // the origin.
    return origin.atDistanceAndAzimuth(column * blockPoints * spacing, kAzimuthEast)
        .atDistanceAndAzimuth(row * blockPoints * spacing, kAzimuthNorth);
}

QList<QGeoCoordinate> TerrainProtocolHandler::blockPointsFrom(const QGeoCoordinate &corner, double spacing)
{
    QList<QGeoCoordinate> points;
    points.reserve(blockPoints * blockPoints);
    for (int i = 0; i < blockPoints; ++i) {
        for (int j = 0; j < blockPoints; ++j) {
            // Point (i, j) lands at index i * 4 + j, the order in which the heights are sent.
            points.append(corner.atDistanceAndAzimuth(j * spacing, kAzimuthEast)
                              .atDistanceAndAzimuth(i * spacing, kAzimuthNorth));
        }
    }
    return points;
}

void TerrainProtocolHandler::_sendNextTerrainData()
{
    if (!_active) {
        _sendTimer.stop();
        return;
    }

    const QGeoCoordinate origin(_pending.lat * 1e-7, _pending.lon * 1e-7);
    for (int row = 0; row < gridRows; ++row) {
        for (int column = 0; column < gridColumns; ++column) {
            // Row 2, column 3 is bit 19. The last block is bit 55, so higher bits of the mask are
            // never looked at.
            const int bit = row * gridColumns + column;
            // The 1 is widened first, since shifting a 32-bit value by 32 or more is undefined.
            if (_pending.mask & (uint64_t(1) << bit)) {
                _sendTerrainData(blockCorner(origin, row, column, _pending.grid_spacing), static_cast<uint8_t>(bit));
                // Started whether or not the block went out, which is what brings the retry.
                // Starting a running timer begins its interval anew.
                _sendTimer.start();
                return;
            }
        }
    }

    _active = false;
    _sendTimer.stop();
}

void TerrainProtocolHandler::_sendTerrainData(const QGeoCoordinate &corner, uint8_t gridBit)
{
    const QList<QGeoCoordinate> points = blockPointsFrom(corner, _pending.grid_spacing);
    QList<double> altitudes;
    bool error = false;
    if (!ZvtVehicleHooks::instance()->terrainAltitudesForCoordinates(points, altitudes, error)) {
        // The tile is on its way: the same block is tried again at the next tick.
        return;
    }
    // The size check also guards the at(i) calls below, which need 16 entries.
    if (error || altitudes.size() < points.size()) {
        qCWarning(TerrainProtocolHandlerLog) << Q_FUNC_INFO
                                             << "TerrainAtCoordinateQuery::getAltitudesForCoordinates failed";
        return;
    }

    _pending.mask &= ~(uint64_t(1) << gridBit);

    int16_t heights[blockPoints * blockPoints];
    for (int i = 0; i < blockPoints * blockPoints; ++i) {
        heights[i] = toInt16Height(altitudes.at(i));
    }

    // The local shared pointer keeps the link alive until the message is handed over.
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    mavlink_message_t message;
    // Carries the request's own origin and spacing, not the corner of the block; gridBit tells
    // which block it is.
    mavlink_msg_terrain_data_pack_chan(static_cast<uint8_t>(MAVLinkProtocol::getSystemId()),
                                       static_cast<uint8_t>(MAVLinkProtocol::getComponentId()), link->mavlinkChannel(),
                                       &message, _pending.lat, _pending.lon, _pending.grid_spacing, gridBit, heights);
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
}
