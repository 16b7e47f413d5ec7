#pragma once

#include "ParameterLink.h"

class Vehicle;

// The vehicle's side of its parameter store: identity, primary link, command queue and firmware answers.
// Also makes the active vehicle's store the one of new fact panel controllers.
class VehicleParameterLink : public ParameterLink
{
public:
    explicit VehicleParameterLink(Vehicle *vehicle);
    ~VehicleParameterLink() override;

    Vehicle *vehicle() const override { return _vehicle; }
    int vehicleId() const override;
    int defaultComponentId() const override;
    int ownComponentId() const override;
    int firmwareType() const override;
    int firmwareMajorVersion() const override;
    int firmwareMinorVersion() const override;
    int firmwarePatchVersion() const override;
    QString firmwareTypeString() const override;
    QString firmwareVersionTypeString() const override;
    QString vehicleTypeString() const override;
    QString gitHash() const override;
    bool isOfflineEditingVehicle() const override;
    /// The firmware plug-in's file for this vehicle.
    QString offlineParameterFile() const override;
    void setOfflineEditingDefaultComponentId(int componentId) override;

    bool hasPrimaryLink() const override;
    bool primaryLinkIsHighLatency() const override;
    bool primaryLinkIsLogReplay() const override;
    bool sendMessage(const PackFunction &pack) override;

    FactMetaData *parameterMetaData(int componentId, const QString &name, FactMetaData::ValueType_t type) override;
    /// Passed on to the vehicle's set-up plug-in.
    void parametersReadyPreChecks() override;

    void sendCommand(int componentId, int command, bool asInt, float param1, float param2, float param3, float param4,
                     double param5, double param6, float param7) override;

    /// No MAVLink FTP client yet: the ArduPilot packed file is not fetched and the list request is used.
    bool fileTransferAvailable() const override;
    bool downloadFile(uint8_t fromComponentId, const QString &remotePath, const QString &localDir,
                      const QString &fileName, QObject *context, const ProgressFunction &progress,
                      const CompleteFunction &complete) override;

private:
    Vehicle *_vehicle = nullptr;
};
