#pragma once

#include "FactMetaData.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

class QObject;
class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// What the parameter store needs of its vehicle, given by the vehicle (a higher layer) when it makes the store:
// identity and firmware answers, its primary link for sending, commands, parameter metadata and file downloads.
// The store owns its link object.
class ParameterLink
{
public:
    virtual ~ParameterLink();

    /// Packs one message for the primary link: from the station's system and component, on the link's channel.
    using PackFunction =
        std::function<void(uint8_t systemId, uint8_t componentId, uint8_t channel, mavlink_message_t *message)>;
    /// Old name to new name, by minor version, by major version.
    using RemapTable = QMap<int, QMap<int, QMap<QString, QString>>>;
    using ProgressFunction = std::function<void(float progress)>;
    using CompleteFunction = std::function<void(const QString &localFilePath, const QString &errorText)>;

    /// Handed to the facts as the vehicle of their values; may be null.
    virtual Vehicle *vehicle() const = 0;
    virtual int vehicleId() const = 0;
    /// The vehicle's default component; -1 when not known.
    virtual int defaultComponentId() const = 0;
    /// The component the vehicle's heartbeat comes from.
    virtual int ownComponentId() const = 0;
    /// MAV_AUTOPILOT of the vehicle.
    virtual int firmwareType() const = 0;
    virtual int firmwareMajorVersion() const;
    virtual int firmwareMinorVersion() const;
    virtual int firmwarePatchVersion() const;
    virtual QString firmwareTypeString() const;
    virtual QString firmwareVersionTypeString() const;
    virtual QString vehicleTypeString() const;
    virtual QString gitHash() const;

    virtual bool isOfflineEditingVehicle() const;
    /// The parameter file the offline-editing vehicle loads; empty for none.
    virtual QString offlineParameterFile() const;
    virtual void setOfflineEditingDefaultComponentId(int componentId);

    /// Whether the vehicle has a primary link now.
    virtual bool hasPrimaryLink() const = 0;
    virtual bool primaryLinkIsHighLatency() const;
    virtual bool primaryLinkIsLogReplay() const;
    /// Packs and sends one message on the primary link; false when there is none.
    virtual bool sendMessage(const PackFunction &pack) = 0;

    /// The firmware plug-in's renamed parameters.
    virtual RemapTable parameterRemapTable() const;
    virtual int highestRemapMinorVersion(int majorVersion) const;
    /// Metadata for a parameter, owned by the answering side; nullptr keeps the fact's own metadata.
    virtual FactMetaData *parameterMetaData(int componentId, const QString &name, FactMetaData::ValueType_t type);
    /// Run when all parameters are in, before the store reports them ready.
    virtual void parametersReadyPreChecks();

    /// A COMMAND_LONG (asInt false) or COMMAND_INT through the vehicle's command queue, errors shown to the user.
    virtual void sendCommand(int componentId, int command, bool asInt, float param1, float param2, float param3,
                             float param4, double param5, double param6, float param7) = 0;

    /// Whether the vehicle has a MAVLink FTP client that downloadFile uses.
    virtual bool fileTransferAvailable() const;
    /// Starts the download of remotePath from component fromComponentId over MAVLink FTP into localDir/fileName.
    /// progress and complete are called while context lives (complete once, with an empty error text on success).
    /// False when the transfer cannot start (another one is running, or there is no file transfer).
    virtual bool downloadFile(uint8_t fromComponentId, const QString &remotePath, const QString &localDir,
                              const QString &fileName, QObject *context, const ProgressFunction &progress,
                              const CompleteFunction &complete);
};
