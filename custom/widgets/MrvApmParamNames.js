.pragma library

// ArduPilot parameter names by firmware: releases newer than 4.6 (except 4.7 "dev" builds) renamed many of the
// parameters the tuning and safety pages use; the QuadPlane uses the multicopter names with its own prefixes.

// Old name → new name.
var renamed = {
    "ATC_ACCEL_R_MAX": "ATC_ACC_R_MAX", "ATC_ACCEL_P_MAX": "ATC_ACC_P_MAX", "ATC_ACCEL_Y_MAX": "ATC_ACC_Y_MAX",
    "PSC_ACCZ_P": "PSC_D_ACC_P", "PSC_ACCZ_I": "PSC_D_ACC_I", "PSC_ACCZ_D": "PSC_D_ACC_D",
    "PSC_ACCZ_IMAX": "PSC_D_ACC_IMAX", "PSC_VELZ_P": "PSC_D_VEL_P", "PSC_POSZ_P": "PSC_D_POS_P",
    "PSC_POSXY_P": "PSC_NE_POS_P", "PSC_VELXY_P": "PSC_NE_VEL_P", "PSC_VELXY_I": "PSC_NE_VEL_I",
    "PSC_VELXY_D": "PSC_NE_VEL_D", "PSC_VELXY_IMAX": "PSC_NE_VEL_IMAX",
    "WPNAV_RADIUS": "WP_RADIUS_M", "WPNAV_SPEED": "WP_SPD", "WPNAV_SPEED_UP": "WP_SPD_UP", "WPNAV_SPEED_DN": "WP_SPD_DN",
    "LOIT_SPEED": "LOIT_SPEED_MS", "LOIT_ACC_MAX": "LOIT_ACC_MAX_M", "LOIT_BRK_ACCEL": "LOIT_BRK_ACC_M",
    "LOIT_BRK_JERK": "LOIT_BRK_JRK_M", "PILOT_SPEED_UP": "PILOT_SPD_UP", "PILOT_SPEED_DN": "PILOT_SPD_DN",
    "PILOT_ACCEL_Z": "PILOT_ACC_Z", "PHLD_BRAKE_ANGLE": "PHLD_BRK_ANGLE", "PHLD_BRAKE_RATE": "PHLD_BRK_RATE",
    "ANGLE_MAX": "ATC_ANGLE_MAX",
    "RTL_ALT": "RTL_ALT_M", "RTL_ALT_FINAL": "RTL_ALT_FINAL_M", "LAND_SPEED_HIGH": "LAND_SPD_HIGH_MS",
    "LAND_ALT_LOW": "LAND_ALT_LOW_M", "LAND_SPEED": "LAND_SPD_MS", "ARMING_CHECK": "ARMING_SKIPCHK"
}

// The QuadPlane's pilot speeds keep their names.
var quadPlanePilot = {
    "PILOT_SPEED_UP": "Q_PILOT_SPD_UP", "PILOT_SPEED_DN": "Q_PILOT_SPD_DN", "PILOT_ACCEL_Z": "Q_PILOT_ACCEL_Z"
}

// Multicopter prefix → QuadPlane prefix.
var quadPlanePrefixes = [["ATC_", "Q_A_"], ["PSC_", "Q_P_"], ["MOT_", "Q_M_"], ["WPNAV_", "Q_WP_"], ["WP_", "Q_WP_"],
                         ["LOIT_", "Q_LOIT_"]]

/// Whether the vehicle's firmware uses the new names.
function useNewNames(vehicle) {
    if (!vehicle) {
        return false
    }
    var major = vehicle.firmwareMajorVersion
    var minor = vehicle.firmwareMinorVersion
    if (major > 4) {
        return true
    }
    if (major === 4 && minor > 6) {
        return !(minor === 7 && vehicle.firmwareVersionTypeString === "dev")
    }
    return false
}

/// The name the vehicle's firmware gives the parameter known by its old multicopter name.
function name(vehicle, oldName) {
    return useNewNames(vehicle) && renamed.hasOwnProperty(oldName) ? renamed[oldName] : oldName
}

/// The QuadPlane's name of the parameter known by its old multicopter name.
function vtolName(vehicle, oldName) {
    if (quadPlanePilot.hasOwnProperty(oldName)) {
        return quadPlanePilot[oldName]
    }
    if (oldName === "ANGLE_MAX") {
        return useNewNames(vehicle) ? "Q_A_ANGLE_MAX" : "Q_ANGLE_MAX"
    }
    var current = name(vehicle, oldName)
    for (var i = 0; i < quadPlanePrefixes.length; i++) {
        var prefix = quadPlanePrefixes[i]
        if (current.indexOf(prefix[0]) === 0) {
            return prefix[1] + current.substring(prefix[0].length)
        }
    }
    return current
}

/// The page's name for the parameter: the QuadPlane's on the VTOL page, the multicopter's otherwise.
function pageName(vehicle, vtolPage, oldName) {
    return vtolPage ? vtolName(vehicle, oldName) : name(vehicle, oldName)
}
