#pragma once

#include <cstdint>

// The records a receiver driver fills or sends, and the single callback through which it reaches the outside.

/// What the driver asks of its owner; the values are fixed.
enum class GPSCallbackType : int32_t {
    ReadDevice = 0,       ///< data: buffer whose first 32-bit word holds the time-out in ms; value: capacity
    WriteDevice = 1,      ///< data: bytes; value: count; result: bytes written
    SetBaudRate = 2,      ///< data: null; value: rate
    RtcmOut = 3,          ///< data: one RTCM 3 frame; value: its length
    RelativePosition = 4, ///< data: sensor_gnss_relative_s; value: its size
    SurveyInStatus = 5,   ///< data: SurveyInStatus; value: 0
    SetClock = 6,         ///< data: GPSClockTime; value: 0
};

/// Owner's answer to a driver request; user is the pointer given at construction.
using GPSCallbackPtr = int32_t (*)(GPSCallbackType type, void *data, int32_t value, void *user);

/// Configuration handed to GPSHelper::configure.
struct DriverConfig
{
    enum class OutputMode : uint8_t {
        Navigation = 0,        ///< position output only
        NavigationAndRtcm = 1, ///< also emit RTCM
        BaseStation = 2,       ///< survey-in or fixed position plus RTCM
    };
    enum GnssSystem : uint32_t {
        GnssGps = 0x01, ///< with QZSS
        GnssSbas = 0x02,
        GnssGalileo = 0x04,
        GnssBeidou = 0x08,
        GnssGlonass = 0x10,
        GnssNavic = 0x20,
    };
    enum I2cProtocol : uint32_t {
        I2cUbxIn = 0x01,
        I2cNmeaIn = 0x02,
        I2cRtcm3In = 0x04,
        I2cUbxOut = 0x08,
        I2cNmeaOut = 0x10,
        I2cRtcm3Out = 0x20,
    };

    OutputMode outputMode = OutputMode::Navigation;
    uint32_t gnssSystems = 0;  ///< 0 keeps the receiver's choice
    uint32_t i2cProtocols = 0;
    bool clearConfig = false;  ///< restore the receiver's defaults first
};

/// Seconds since the Unix epoch (UTC) and nanoseconds, sent with SetClock.
struct GPSClockTime
{
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
};

/// Survey-in progress, sent with SurveyInStatus.
struct SurveyInStatus
{
    enum Flag : uint8_t {
        Valid = 0x01,  ///< the base position is established
        Active = 0x02, ///< survey-in running
    };

    double latitude = 0;     ///< degrees, NaN while unknown
    double longitude = 0;    ///< degrees, NaN while unknown
    float altitude = 0;      ///< metres, NaN while unknown
    uint32_t mean_accuracy = 0; ///< millimetres
    uint32_t duration = 0;   ///< seconds since survey-in started
    uint8_t flags = 0;
};

/// Position record; drivers overwrite the members they know.
struct sensor_gps_s
{
    uint64_t timestamp;        ///< us since the Unix epoch (system clock)
    uint64_t reserved1;        ///< not written by the drivers
    uint64_t reserved2;        ///< not written by the drivers
    double latitude;           ///< degrees
    double longitude;          ///< degrees
    double altitude_msl;       ///< m
    double altitude_ellipsoid; ///< m
    float speed_variance;      ///< m/s
    float course_variance;     ///< rad
    uint8_t fix_type;          ///< 0 none, 2 2D, 3 3D, 4 DGNSS, 5 RTK float, 6 RTK fixed
    float eph;                 ///< m
    float epv;                 ///< m
    float hdop;
    float vdop;
    int32_t noise_per_ms;
    uint16_t agc_count;
    uint8_t jamming_state;
    int32_t jamming_indicator;
    uint8_t spoofing_state;
    float speed;               ///< m/s
    float vel_north;
    float vel_east;
    float vel_down;
    float course;              ///< rad
    bool vel_valid;
    int32_t time_relative;     ///< us from timestamp to the last time message
    uint64_t time_utc;         ///< us since the Unix epoch, 0 when unknown
    uint8_t satellites_used;
    float heading;             ///< rad, -pi..pi, NaN when invalid
    float heading_offset;      ///< not written by the drivers
    float heading_accuracy;    ///< rad
    bool rtcm_crc_failed;
    uint8_t rtcm_msg_used;
};

/// Satellites in view; only count is read outside the drivers.
struct satellite_info_s
{
    static constexpr int SAT_INFO_MAX_SATELLITES = 20;

    uint64_t timestamp;
    uint8_t count;
    uint8_t svid[SAT_INFO_MAX_SATELLITES];
    uint8_t used[SAT_INFO_MAX_SATELLITES];
    uint8_t elevation[SAT_INFO_MAX_SATELLITES];
    uint8_t azimuth[SAT_INFO_MAX_SATELLITES];
    uint8_t snr[SAT_INFO_MAX_SATELLITES];
    uint8_t prn[SAT_INFO_MAX_SATELLITES];
};

/// Relative position of a moving base, sent with RelativePosition.
struct sensor_gnss_relative_s
{
    uint64_t reserved_time;    ///< left 0
    uint64_t timestamp;        ///< us, system clock
    uint64_t reserved;         ///< left 0
    uint64_t time_of_week_us;
    uint16_t reference_station_id;
    uint16_t reserved16;       ///< left 0
    float position_north;
    float position_east;
    float position_down;
    float accuracy_north;
    float accuracy_east;
    float accuracy_down;
    float heading;
    float heading_accuracy;
    float position_length;
    float accuracy_length;
    bool gnss_fix_ok;
    bool differential_solution;
    bool relative_position_valid;
    bool carrier_solution_floating;
    bool carrier_solution_fixed;
    bool moving_base_mode;
    bool reference_position_missing;
    bool reference_observations_missing;
    bool heading_valid;
    bool relative_position_normalized;
};

static_assert(sizeof(sensor_gnss_relative_s) == 88, "the relative-position record is 88 bytes");
