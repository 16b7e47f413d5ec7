.pragma library

// The Motor page's rules: which servo functions are motors, the motor count, the frame picture, the test
// fields' ranges and the safety switch check.

var defaultThrottle = 9
var defaultDuration = 5

/// Servo output functions that drive a motor.
function isMotorFunction(value) {
    return (value >= 33 && value <= 40) || (value >= 82 && value <= 85) || (value >= 160 && value <= 179)
}

/// The larger of the outputs with motor functions and the vehicle's own count; the vehicle's when none.
function motorCount(functions, vehicleMotorCount) {
    var motors = 0
    for (var i = 0; i < functions.length; i++) {
        if (functions[i] !== null && functions[i] !== undefined && isMotorFunction(Number(functions[i]))) {
            motors++
        }
    }
    return motors > 0 ? Math.max(motors, vehicleMotorCount) : vehicleMotorCount
}

/// The picture of the frame: the matching frame entry's, with the layouts that entry has none for.
function framePicture(frameClass, frameType, frameTypeName, entryImage) {
    if (frameClass === 15 && frameTypeName === "Hexadeca-Octa PLUS") {
        return "/qmlimages/Airframe/Hexadeca-Octa_PLUS"
    }
    if (frameClass === 15 && frameTypeName === "Hexadeca-Octa X/CW_X") {
        return "/qmlimages/Airframe/Hexadeca-Octa_X-CW_X"
    }
    if (frameClass === 5 && frameType !== 10 && frameType !== 11) {
        return "/qmlimages/Airframe/Y6A"
    }
    if (frameClass === 7 && frameType !== 6) {
        return "/qmlimages/Airframe/YPlus"
    }
    return entryImage ? entryImage : "/qmlimages/Airframe/AirframeUnknown"
}

function _inRange(text, low, high) {
    var trimmed = String(text).trim()
    var value = Number(trimmed)
    return trimmed !== "" && isFinite(value) && value >= low && value <= high
}

/// The field's text when it is a throttle of 0 to 100 percent, else the default.
function checkedThrottle(text) {
    return _inRange(text, 0, 100) ? String(text).trim() : String(defaultThrottle)
}

/// The field's text when it is a duration of 0 to 200 seconds, else the default.
function checkedDuration(text) {
    return _inRange(text, 0, 200) ? String(text).trim() : String(defaultDuration)
}

/// Passes without a motor-output sensor, or when it reports normalText.
function safetySwitchPasses(names, status, sensorName, normalText) {
    for (var i = 0; names && i < names.length; i++) {
        if (names[i] === sensorName) {
            return status !== undefined && status !== null && status[i] === normalText
        }
    }
    return true
}
