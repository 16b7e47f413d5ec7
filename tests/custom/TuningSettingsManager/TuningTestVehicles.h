/*
 * Builds simulated vehicles' parameter tables as plain text entries and turns a finished list into
 * the command-line option that carries them. A base list shared by all kinds is extended once for
 * a multicopter and once for a QuadPlane, and the multicopter list is extended again with either
 * the older or the newer names. The functions return lists by value, so a test can add or remove
 * entries of its own before it calls paramsOption, the step where text becomes JSON.
 */
#pragma once

// The simulated ArduPilot vehicles of the tuning tests: parameter tables of a multicopter and a QuadPlane with
// what the tuning pages read, as simvehicle options.

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace TuningTestVehicles {

/// One parameter: "NAME=VALUE[:TYPE]" (REAL32 by default).
inline QJsonObject parameter(const QString &entry)
{
    // The first '=' splits the entry. Without one, indexOf gives -1 and both name and value become
    // the whole text, so nothing is rejected here.
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    const QString name = entry.left(equals);
    QString value = entry.mid(equals + 1);
    QString type = QStringLiteral("REAL32");
    // "RCMAP_ROLL=1:INT8" gives type "INT8" and value "1"; "BATT_LOW_VOLT=10.5" has no colon and
    // stays REAL32. The type has to be read before value is cut, because the cut drops it.
    if (const qsizetype colon = value.indexOf(QLatin1Char(':')); colon >= 0) {
        type = value.mid(colon + 1);
        value = value.left(colon);
    }
    return QJsonObject{{"name", name}, {"type", type}, {"value", value.toDouble()}};
}

/// The --params option of this table; extra holds whole entries (dropSets, listAfter ...).
inline QStringList paramsOption(const QStringList &entries, const QJsonArray &extra = {})
{
    // The whole entries of extra come first and the parameters follow in list order. A name that
    // occurs twice is not merged here: both objects end up in the array.
    QJsonArray table = extra;
    for (const QString &entry : entries) {
        table.append(parameter(entry));
    }
    // The result is two arguments, the option's name and the complete JSON text, so it can be
    // joined with further options by +.
    return {QStringLiteral("--params"), QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact))};
}

/// The radio channels and the other parameters every kind has.
inline QStringList common()
{
    // A name added here reaches the multicopter and the QuadPlane tables alike.
    QStringList entries{
        "RCMAP_ROLL=1:INT8", "RCMAP_PITCH=2:INT8", "RCMAP_THROTTLE=3:INT8", "RCMAP_YAW=4:INT8", "FLTMODE_CH=5:INT8",
        "BATT_MONITOR=4:INT8", "BATT_CAPACITY=5200:INT32", "BATT_LOW_VOLT=10.5", "BATT_CRT_VOLT=0",
        "BATT_LOW_MAH=0:INT32", "BATT_CRT_MAH=0:INT32", "BATT_FS_LOW_ACT=2:INT8", "BATT_FS_CRT_ACT=1:INT8",
        "INS_ACCEL_FILTER=20:INT16", "INS_GYRO_FILTER=20:INT16", "INS_HNTCH_ENABLE=0:INT8", "INS_HNTC2_ENABLE=0:INT8",
        "ARMING_CHECK=1:INT32", "FORMAT_VERSION=120:INT16",
    };
    // Both bounds count: the entries run from RC1_OPTION to RC16_OPTION.
    for (int n = 1; n <= 16; ++n) {
        entries << QStringLiteral("RC%1_OPTION=0:INT16").arg(n);
    }
    return entries;
}

/// A multicopter with the old parameter names (firmware before 4.7).
inline QStringList copter()
{
    // copterOldNames and copterNewNames both start from this list, so an entry placed here shows
    // up under either naming.
    QStringList entries = common();
    // VehicleConfigDialogTest takes "BATT_ARM_VOLT=0" out by its exact text. With another value or
    // a type suffix here, that removal would match nothing and the vehicle would keep the
    // parameter.
    entries << "FRAME_CLASS=1:INT8" << "FRAME_TYPE=1:INT8" << "BATT_ARM_VOLT=0" << "MOT_BAT_VOLT_MAX=0"
            << "MOT_BAT_VOLT_MIN=0" << "MOT_THST_EXPO=0.65" << "MOT_THST_HOVER=0.35" << "MOT_YAW_HEADROOM=200:INT16"
            << "MOT_HOVER_LEARN=2:INT8" << "ATC_THR_MIX_MAN=0.5" << "ATC_INPUT_TC=0.15"
            << "TUNE=0:INT8" << "TUNE_MIN=0" << "TUNE_MAX=0" << "AUTOTUNE_AXES=7:INT8"
            << "FS_GCS_ENABLE=0:INT8" << "FS_THR_ENABLE=1:INT8" << "FS_THR_VALUE=975:INT16"
            << "FENCE_ENABLE=0:INT8" << "FENCE_TYPE=7:INT8" << "FENCE_ALT_MAX=100" << "FENCE_RADIUS=300"
            << "FENCE_ACTION=1:INT8" << "FENCE_MARGIN=2" << "RTL_LOIT_TIME=5000:INT32" << "LAND_ALT_LOW=1000:INT16"
            << "WP_YAW_BEHAVIOR=2:INT8" << "LOIT_ANG_MAX=0" << "LOIT_BRK_DELAY=1" << "THR_DZ=100:INT16"
            << "PSC_ANGLE_MAX=0" << "ATC_RATE_P_MAX=0" << "ATC_RATE_R_MAX=0" << "ATC_RATE_Y_MAX=0"
            << "ATC_ANG_RLL_P=4.5" << "ATC_ANG_PIT_P=4.5" << "ATC_ANG_YAW_P=4.5";
    // Three axes with six entries each give 18 parameters, such as ATC_RAT_RLL_FLTT. Only values
    // equal on all axes belong in the loop.
    for (const char *axis : {"RLL", "PIT", "YAW"}) {
        entries << QStringLiteral("ATC_RAT_%1_FLTT=20").arg(axis) << QStringLiteral("ATC_RAT_%1_FLTE=0").arg(axis)
                << QStringLiteral("ATC_RAT_%1_FLTD=20").arg(axis) << QStringLiteral("ATC_RAT_%1_I=0.135").arg(axis)
                << QStringLiteral("ATC_RAT_%1_D=0.0036").arg(axis) << QStringLiteral("ATC_RAT_%1_FF=0").arg(axis);
    }
    // The P gains differ by axis, so they stand outside the loop.
    entries << "ATC_RAT_RLL_P=0.135" << "ATC_RAT_PIT_P=0.125" << "ATC_RAT_YAW_P=0.18";
    return entries;
}

/// The names of a multicopter before 4.7.
inline QStringList copterOldNames()
{
    QStringList entries = copter();
    entries << "ATC_ACCEL_R_MAX=110000" << "ATC_ACCEL_P_MAX=110000" << "ATC_ACCEL_Y_MAX=27000"
            << "PSC_ACCZ_P=0.5" << "PSC_ACCZ_I=1" << "PSC_ACCZ_D=0" << "PSC_ACCZ_IMAX=800" << "PSC_VELZ_P=5"
            << "PSC_POSZ_P=1" << "PSC_POSXY_P=1" << "PSC_VELXY_P=2" << "PSC_VELXY_I=1" << "PSC_VELXY_D=0.5"
            << "PSC_VELXY_IMAX=1000" << "WPNAV_RADIUS=200" << "WPNAV_SPEED=1000" << "WPNAV_SPEED_UP=250"
            << "WPNAV_SPEED_DN=150" << "LOIT_SPEED=1250" << "LOIT_ACC_MAX=500" << "LOIT_BRK_ACCEL=250"
            << "LOIT_BRK_JERK=500" << "PILOT_SPEED_UP=250:INT16" << "PILOT_SPEED_DN=0:INT16" << "PILOT_ACCEL_Z=250:INT16"
            << "PHLD_BRAKE_ANGLE=3000:INT16" << "PHLD_BRAKE_RATE=8:INT16" << "ANGLE_MAX=3000:INT16"
            << "RTL_ALT=1500:INT32" << "RTL_ALT_FINAL=0:INT32" << "LAND_SPEED_HIGH=0:INT16" << "LAND_SPEED=50:INT16";
    return entries;
}

/// The names of a multicopter from 4.7 on.
inline QStringList copterNewNames()
{
    QStringList entries = copter();
    // Many values are those of copterOldNames divided by 100: ATC_ACCEL_R_MAX=110000 becomes
    // ATC_ACC_R_MAX=1100, WPNAV_SPEED=1000 becomes WP_SPD=10 and ANGLE_MAX=3000 becomes
    // ATC_ANGLE_MAX=30. Others keep their number, such as PSC_D_ACC_IMAX=800 and
    // PHLD_BRK_ANGLE=3000. To keep both tables describing the same vehicle, change a value in both
    // lists with its own scale.
    entries << "ATC_ACC_R_MAX=1100" << "ATC_ACC_P_MAX=1100" << "ATC_ACC_Y_MAX=270"
            << "PSC_D_ACC_P=0.5" << "PSC_D_ACC_I=1" << "PSC_D_ACC_D=0" << "PSC_D_ACC_IMAX=800" << "PSC_D_VEL_P=5"
            << "PSC_D_POS_P=1" << "PSC_NE_POS_P=1" << "PSC_NE_VEL_P=2" << "PSC_NE_VEL_I=1" << "PSC_NE_VEL_D=0.5"
            << "PSC_NE_VEL_IMAX=1000" << "WP_RADIUS_M=2" << "WP_SPD=10" << "WP_SPD_UP=2.5" << "WP_SPD_DN=1.5"
            << "LOIT_SPEED_MS=12.5" << "LOIT_ACC_MAX_M=5" << "LOIT_BRK_ACC_M=2.5" << "LOIT_BRK_JRK_M=5"
            << "PILOT_SPD_UP=2.5" << "PILOT_SPD_DN=0" << "PILOT_ACC_Z=2.5" << "PHLD_BRK_ANGLE=3000:INT16"
            << "PHLD_BRK_RATE=8:INT16" << "ATC_ANGLE_MAX=30" << "RTL_ALT_M=15" << "RTL_ALT_FINAL_M=0"
            << "LAND_SPD_HIGH_MS=0" << "LAND_SPD_MS=0.5" << "LAND_ALT_LOW_M=10" << "ARMING_SKIPCHK=0:INT32";
    return entries;
}

/// A QuadPlane (MAV_TYPE 1 with Q_ENABLE 1) with the old names and a set of transmitter-tuned gains.
inline QStringList quadPlane()
{
    // This starts from common() and not from copter(), so the table has no ATC_ or PSC_ names; the
    // matching gains carry the Q_A_ and Q_P_ prefixes.
    QStringList entries = common();
    entries << "Q_ENABLE=1:INT8" << "Q_TILT_TYPE=0:INT8" << "Q_FRAME_CLASS=1:INT8" << "Q_M_BAT_VOLT_MAX=0"
            << "Q_M_BAT_VOLT_MIN=0" << "Q_M_THST_EXPO=0.65" << "Q_M_THST_HOVER=0.35" << "Q_A_THR_MIX_MAN=0.5"
            << "Q_A_ACCEL_R_MAX=110000" << "Q_A_ACCEL_P_MAX=110000" << "Q_A_ACCEL_Y_MAX=18000"
            << "Q_AUTOTUNE_AXES=7:INT8" << "TUNE_PARAM=0:INT16" << "TUNE_CHAN=0:INT8" << "TUNE_SELECTOR=0:INT8"
            << "TUNE_CHAN_MIN=1000:INT16" << "TUNE_CHAN_MAX=2000:INT16" << "TUNE_RANGE=2"
            << "Q_RTL_MODE=0:INT8" << "Q_OPTIONS=0:INT32" << "Q_RTL_ALT=15:INT16" << "Q_LAND_FINAL_ALT=6"
            << "Q_LAND_SPEED=50:INT16" << "Q_FW_LND_APR_RAD=0" << "Q_ASSIST_SPEED=0" << "Q_ASSIST_ANGLE=30:INT16"
            << "Q_ASSIST_ALT=0:INT16" << "THR_FAILSAFE=1:INT8" << "THR_FS_VALUE=950:INT16" << "FS_GCS_ENABL=0:INT8"
            << "ALT_HOLD_RTL=10000:INT32" << "RTL_RADIUS=0:INT16" << "MODE_CH=8:INT8"
            << "Q_A_ANG_RLL_P=4.5" << "Q_A_ANG_PIT_P=4.5" << "Q_A_ANG_YAW_P=4.5"
            << "Q_P_ACCZ_P=0.3" << "Q_P_ACCZ_I=1" << "Q_P_VELZ_P=5" << "Q_P_POSZ_P=1" << "Q_P_POSXY_P=1"
            << "Q_P_VELXY_P=1.4" << "Q_P_VELXY_I=0.7" << "Q_WP_RADIUS=200" << "Q_WP_SPEED=500" << "Q_LOIT_SPEED=500"
            << "Q_PILOT_SPD_UP=250:INT16" << "Q_PILOT_SPD_DN=0:INT16" << "Q_PILOT_ACCEL_Z=250:INT16"
            << "Q_ANGLE_MAX=3000:INT16" << "Q_P_ANGLE_MAX=0" << "Q_A_RATE_P_MAX=0";
    for (const char *axis : {"RLL", "PIT", "YAW"}) {
        entries << QStringLiteral("Q_A_RAT_%1_FLTT=20").arg(axis) << QStringLiteral("Q_A_RAT_%1_FLTE=0").arg(axis)
                << QStringLiteral("Q_A_RAT_%1_FLTD=20").arg(axis);
    }
    // The eight gains all differ, even closely as with 0.25 and 0.251, so a value shown for the
    // wrong axis or term can be told by its number. Yaw has no D entry.
    entries << "Q_A_RAT_RLL_P=0.25" << "Q_A_RAT_RLL_I=0.251" << "Q_A_RAT_RLL_D=0.003" << "Q_A_RAT_PIT_P=0.2"
            << "Q_A_RAT_PIT_I=0.201" << "Q_A_RAT_PIT_D=0.004" << "Q_A_RAT_YAW_P=0.3" << "Q_A_RAT_YAW_I=0.03";
    return entries;
}

} // namespace TuningTestVehicles
