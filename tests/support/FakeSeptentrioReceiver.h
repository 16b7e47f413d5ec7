#pragma once

#include "FakeGnssReceiver.h"

namespace ZvtTest {

// A Septentrio receiver: the prompt after the wake-up, "$R: " replies to commands and SBF blocks.
class FakeSeptentrioReceiver : public FakeGnssReceiver
{
public:
    struct Pvt
    {
        uint8_t mode = 4;
        uint8_t error = 0;
        double latitudeRad = 0.8290313946973066; // 47.5 degrees
        double longitudeRad = 0.1483529864195180; // 8.5 degrees
        double height = 500.0;
        float undulation = 48.0f;
        float vn = 1.0f;
        float ve = 2.0f;
        float vu = 0.5f;
        float cog = 90.0f;
        uint8_t satellites = 17;
        uint16_t hAccuracy = 150;
        uint16_t vAccuracy = 250;
        uint32_t towMs = 345600500;
        uint16_t week = 2400;
    };

    /// The wake-up, the prompt of port and the three RTCM output commands; base adds the base-station commands
    /// for a survey-in (fixed: the fixed-position commands with these coordinates as the driver formats them).
    void scriptConfigure(const QByteArray &port = "COM2", bool base = false, const QByteArray &fixedPosition = {});
    /// A command and its "$R: " reply (no reply when replied is false).
    void expectCommand(const QByteArray &command, bool replied = true);

    static QByteArray pvtGeodetic(const Pvt &pvt);
    static QByteArray dop(uint16_t hdop, uint16_t vdop);
    static QByteArray velCovGeodetic(float vnvn, float veve, float vuvu);
    static QByteArray attEuler(uint8_t error, float headingDeg);
    static QByteArray attCovEuler(uint8_t error, float covHeadHead);

private:
    QByteArray _port;
};

} // namespace ZvtTest
