#pragma once

#include "FuzzInput.h"
#include "MAVLinkLib.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>

class Vehicle;
class VehicleTestPeer;

// A PX4 quadrotor made from a heartbeat on a UDP link of the station, as the fuzz targets of vehicle protocols
// feed it: frames packed from the input go through the station's MAVLink parser (MAVLinkProtocol::receiveBytes)
// and on into the vehicle's dispatch.
class VehicleFuzzRig
{
public:
    /// A target's start: the application and the station (settings, MAVLink, vehicle manager, the plan managers
    /// the core plug-in makes), no vehicle yet.
    static void startStation(int *argc, char ***argv);
    /// startStation, then the vehicle: the start of the targets that feed it.
    static int initialize(int *argc, char ***argv);
    /// The rig (its vehicle made on first use).
    static VehicleFuzzRig &instance();

    /// The vehicle, made again from a heartbeat if an input made it go.
    Vehicle *vehicle();
    /// The vehicle for the next input; what the station sent before is forgotten.
    Vehicle *beginInput();
    VehicleTestPeer *peer() const { return _peer; }

    /// One frame of this message from the vehicle (system 1), its payload cut or padded with zeros.
    void deliver(uint32_t msgid, uint8_t compid, const QByteArray &payload);
    /// Bytes as they came off the link.
    void deliverBytes(const QByteArray &bytes);
    /// Frames read from the input until its end, each the sending component (0: raw bytes follow, a length and
    /// the bytes), the message id (3 bytes, little-endian), the payload's length and the payload.
    void deliverRecords(FuzzInput &input);

    /// The message id if the dialect has it, else one of the dialect's messages picked by it.
    static uint32_t knownMessage(uint32_t msgid);

private:
    VehicleFuzzRig();

    VehicleTestPeer *_peer = nullptr;
};

/// The fuzzer's entry points of a target that feeds the rig's vehicle: feed(rig, vehicle, input) with each input.
#define ZVT_VEHICLE_FUZZ_TARGET(feed)                                                                              \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                                   \
    {                                                                                                              \
        return VehicleFuzzRig::initialize(argc, argv);                                                             \
    }                                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                                        \
    {                                                                                                              \
        VehicleFuzzRig &rig = VehicleFuzzRig::instance();                                                          \
        if (Vehicle *vehicle = rig.beginInput()) {                                                                 \
            FuzzInput input(data, size);                                                                           \
            feed(rig, vehicle, input);                                                                             \
        }                                                                                                          \
        return 0;                                                                                                  \
    }
