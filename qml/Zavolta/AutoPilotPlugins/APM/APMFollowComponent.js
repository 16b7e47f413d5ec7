.pragma library

// The follow page's conversions between the station-relative offset (angle, distance, height) and the
// vehicle's FOLL_OFS_X/Y/Z parameters, and the test of a supported follow setup.

var kSmall = 0.0001

function headingFromRadians(radians) {
    var heading = 90 - radians * 180 / Math.PI
    if (heading < 0) {
        heading += 360
    } else if (heading > 360) {
        heading -= 360
    }
    return heading
}

function radiansFromHeading(heading) {
    return (90 - heading) * Math.PI / 180
}

// {x, y, z} of the offset parameters.
function offsets(angle, distance, height) {
    var x = 0
    var y = 0
    if (distance !== 0) {
        var a = radiansFromHeading(angle)
        if (a === 0) {
            y = distance
        } else {
            x = Math.sin(a) * distance
            y = Math.cos(a) * distance
            if (Math.abs(x) < kSmall) {
                x = 0
            }
            if (Math.abs(y) < kSmall) {
                y = 0
            }
        }
    }
    return { x: x, y: y, z: -height }
}

// {maintain, angle, distance, height} shown for the offset parameters.
function display(x, y, z) {
    if (x === 0 && y === 0 && z === 0) {
        return { maintain: true, angle: 0, distance: 0, height: 0 }
    }
    var r = Math.atan2(x, y)
    return { maintain: false, angle: headingFromRadians(r), distance: r === 0 ? y : x / Math.sin(r), height: -z }
}

// The heading of a click at (x, y) relative to the graphic's centre, y counted upwards.
function headingFromPoint(x, y) {
    return headingFromRadians(Math.atan2(y, x))
}

// FOLL_SYSID is the station's, the offsets are relative and, for non-rovers, the altitude is relative and the
// yaw behaviour one the page offers.
function supported(sysid, gcsSysid, offsetType, altType, yawBehave, rover) {
    var result = sysid === gcsSysid && offsetType === 1
    if (!rover) {
        result = result && altType === 1 && (yawBehave === 0 || yawBehave === 1 || yawBehave === 3)
    }
    return result
}
