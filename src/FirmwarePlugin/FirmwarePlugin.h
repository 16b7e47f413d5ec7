#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class FactGroup;
class FactMetaData;
class LinkInterface;
class Vehicle;

// One row of a flight-mode table.
struct FirmwareFlightMode
{
    QString mode_name;
    uint8_t standard_mode = 0;
    uint32_t custom_mode = 0;
    bool canBeSet = false;
    bool advanced = false;
    bool fixedWing = false;
    bool multiRotor = false;
};

// The firmware-specific answers about a vehicle. One object serves every vehicle of its kind; what differs
// per vehicle comes in as the vehicle argument. This base is also the generic plug-in for firmware that no
// factory claims. So far only the operations the vehicle core calls.
class FirmwarePlugin : public QObject
{
    Q_OBJECT

public:
    explicit FirmwarePlugin(QObject *parent = nullptr);
    ~FirmwarePlugin() override;

    /// Called once by the vehicle after adopting the plug-in.
    virtual void prepareVehicle(Vehicle *vehicle);
    /// The mode name of a heartbeat's base and custom mode.
    virtual QString flightMode(uint8_t baseMode, uint32_t customMode) const;
    /// Every received message of the vehicle, before the vehicle handles it; false drops it.
    virtual bool adjustIncomingMessage(Vehicle *vehicle, mavlink_message_t *message);
    /// Every message the vehicle sends, just before it is serialised.
    virtual void adjustOutgoingMessage(Vehicle *vehicle, LinkInterface *link, mavlink_message_t *message);
    virtual bool haveMRSpeedLimits(Vehicle *vehicle) const;
    virtual bool haveFWSpeedLimits(Vehicle *vehicle) const;
    /// Firmware-specific telemetry groups by name; nullptr for none.
    virtual const QMap<QString, FactGroup *> *firmwareFactGroups();
    /// The parameter that disarms the vehicle by itself; empty when the firmware has none.
    virtual QString autoDisarmParameter(Vehicle *vehicle);
    /// Looks for a newer stable firmware for the vehicle; no result to the caller.
    virtual void checkLatestStableVersion(Vehicle *vehicle);
    /// Adjusts the metadata of one of the vehicle's own facts for the vehicle type.
    virtual void adjustParameterMetaData(MAV_TYPE vehicleType, FactMetaData *metaData);
    /// Replaces the flight-mode table with the modes the vehicle reported itself.
    virtual void setAvailableFlightModes(const QList<FirmwareFlightMode> &modeList);

    const QList<FirmwareFlightMode> &flightModeList() const { return _flightModeList; }

signals:
    void toolIndicatorsChanged();
    void modeIndicatorsChanged();

protected:
    virtual QString _getLatestVersionFileUrl(Vehicle *vehicle);
    void _updateFlightModeList(const QList<FirmwareFlightMode> &modeList);
    void _addNewFlightMode(const FirmwareFlightMode &mode);

    QList<FirmwareFlightMode> _flightModeList;
    QMap<uint32_t, QString> _modeNameByCustomMode;
};
