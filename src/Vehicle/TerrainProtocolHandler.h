#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QTimer>

Q_DECLARE_LOGGING_CATEGORY(TerrainProtocolHandlerLog)

class QGeoCoordinate;
class TerrainFactGroup;
class Vehicle;

// Answers a vehicle's TERRAIN_REQUEST with one TERRAIN_DATA block (4 x 4 heights) per requested grid bit, one
// block per tick of the send timer, heights from the station's terrain tile cache; TERRAIN_REPORT feeds the
// vehicle's terrain group. A block whose tile is not cached yet is tried again at the next tick.
class TerrainProtocolHandler : public QObject
{
    Q_OBJECT

public:
    TerrainProtocolHandler(Vehicle *vehicle, TerrainFactGroup *terrainFactGroup, QObject *parent = nullptr);

    static constexpr int sendIntervalMsecs = 83;
    /// The request's grid: rows south to north, columns west to east, 4 x 4 points per block.
    static constexpr int gridRows = 7;
    static constexpr int gridColumns = 8;
    static constexpr int blockPoints = 4;

    /// False for TERRAIN_REQUEST and TERRAIN_REPORT, which this handler consumes; true for every other message.
    bool mavlinkMessageReceived(const mavlink_message_t &message);

    /// True while grid bits of the last request remain to be sent.
    bool isActive() const { return _active; }
    uint64_t pendingMask() const { return _pending.mask; }

    /// The south-west corner of the block in row and column of a grid with this origin and spacing.
    static QGeoCoordinate blockCorner(const QGeoCoordinate &origin, int row, int column, double spacing);
    /// The 16 points of a block, northwards row by row, eastwards within a row.
    static QList<QGeoCoordinate> blockPointsFrom(const QGeoCoordinate &corner, double spacing);

private slots:
    void _sendNextTerrainData();

private:
    void _handleTerrainRequest(const mavlink_message_t &message);
    void _handleTerrainReport(const mavlink_message_t &message);
    void _sendTerrainData(const QGeoCoordinate &corner, uint8_t gridBit);

    Vehicle *_vehicle = nullptr;
    TerrainFactGroup *_terrainFactGroup = nullptr;
    mavlink_terrain_request_t _pending{};
    bool _active = false;
    QTimer _sendTimer;
};
