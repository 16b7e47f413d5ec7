#pragma once

#include "MAVLinkLib.h"
#include "StateMachine.h"
#include "Vehicle.h"

// What a new vehicle is asked before the user works with it, one request after the other: autopilot version,
// protocol version, standard modes, component information, parameters, mission, geofence and rally points.
// Requests that make no sense on the primary link are skipped; the progress is weighted per state.
class InitialConnectStateMachine : public StateMachine
{
    Q_OBJECT

public:
    InitialConnectStateMachine(Vehicle *vehicle, QObject *parent = nullptr);
    ~InitialConnectStateMachine() override;

    static constexpr int progressWeightTotal = 18;

    void advance() override;
    int stateCount() const override;
    const StateFn *stateFunctions() const override;
    const int *stateWeights() const override;

    /// The vehicle's capabilities when AUTOPILOT_VERSION could not be had.
    static uint64_t assumedCapabilities(int firmwareType);
    /// The git hash text of AUTOPILOT_VERSION's flight_custom_version.
    static QString gitHash(int firmwareType, const uint8_t *flightCustomVersion);
    /// The serial number text of an 18-byte board identity.
    static QString serialNumber(int firmwareType, const QByteArray &boardIdentity);

signals:
    void progressUpdate(float progress);

public slots:
    void gotProgressUpdate(double progressValue);
    void standardModesRequestCompleted();

private:
    enum class LinkCheck {
        Ok,
        NoPrimaryLink,
        LinkType,
    };
    LinkCheck _primaryLinkCheck() const;

    static void _stateRequestAutopilotVersion(StateMachine *stateMachine);
    static void _stateRequestProtocolVersion(StateMachine *stateMachine);
    static void _stateRequestStandardModes(StateMachine *stateMachine);
    static void _stateRequestCompInfo(StateMachine *stateMachine);
    static void _stateRequestParameters(StateMachine *stateMachine);
    static void _stateRequestMission(StateMachine *stateMachine);
    static void _stateRequestGeoFence(StateMachine *stateMachine);
    static void _stateRequestRallyPoints(StateMachine *stateMachine);
    static void _stateSignalInitialConnectComplete(StateMachine *stateMachine);

    static void _autopilotVersionRequestMessageHandler(void *resultContext, MAV_RESULT commandResult,
                                                       Vehicle::RequestMessageFailureCode failureCode,
                                                       const mavlink_message_t &message);
    static void _protocolVersionRequestMessageHandler(void *resultContext, MAV_RESULT commandResult,
                                                      Vehicle::RequestMessageFailureCode failureCode,
                                                      const mavlink_message_t &message);
    static void _requestCompInfoComplete(void *requestAllCompleteFnData);

    void _handleAutopilotVersion(const mavlink_message_t &message);
    void _disconnectProgress(QObject *planManager);
    void _connectProgress(QObject *planManager);

    Vehicle *_vehicle = nullptr;
};
