#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <cstdint>

class QGeoPositionInfo;
class Vehicle;
struct GCSMotionReport;

// Streams the ground station's own position and motion to the vehicles four times a second, always or only
// while a vehicle flies its follow-me mode (the followTarget setting); each vehicle's firmware plug-in sends it in
// its autopilot's form.
class FollowMe : public QObject
{
    Q_OBJECT

public:
    enum FollowMode : unsigned { ModeNever = 0, ModeAlways = 1, ModeFollowFlightMode = 2 };

    /// Capability bits sent with a report.
    enum Capability : uint8_t { CapabilityPosition = 0x01, CapabilityVelocity = 0x02, CapabilityHeading = 0x10 };

    /// The one instance, created on first use; deleted with the application object, null after that.
    static FollowMe *instance();
    /// Sets up the reports once; later calls do nothing.
    void init();

    /// Product report interval (run through ZvtTimerScale).
    static constexpr int kReportIntervalMs = 250;

    /// The report of a position record and its capability bits.
    static GCSMotionReport motionReport(const QGeoPositionInfo &info, uint8_t &capabilities);

private slots:
    void _sendGCSMotionReport();
    void _settingsChanged(const QVariant &value);
    void _vehicleAdded(Vehicle *vehicle);
    void _vehicleRemoved(Vehicle *vehicle);
    void _enableIfVehicleInFollow();

private:
    FollowMe();
    ~FollowMe() override;

    static bool _isFollowFlightMode(const Vehicle *vehicle);
    bool _anyVehicleInFollow() const;

    QTimer _gcsMotionReportTimer;
    unsigned _currentMode = ModeNever;
    bool _initialized = false;
};
