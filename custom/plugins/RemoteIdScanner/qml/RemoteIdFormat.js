.pragma library

// Texts of the remote-ID screens.

var notAvailable = "N/A"

/// The position of a record in the list, counted from 1, two digits below 10.
function positionLabel(index) {
    var n = index + 1
    return n < 10 ? "0" + n : String(n)
}

/// The value cut (not rounded) to the decimals, as text; "N/A" for a missing value.
function truncated(value, decimals) {
    if (value === undefined || value === null || isNaN(value)) {
        return notAvailable
    }
    var factor = Math.pow(10, decimals)
    // A little above the scaled value, so that 1.15 (1.1499…) keeps its last digit.
    var scaled = value * factor
    var cut = Math.trunc(scaled + (scaled >= 0 ? 1e-7 : -1e-7))
    return (cut / factor).toFixed(decimals)
}

/// The value with its unit, or "N/A" when the record or its message is missing.
function valueText(message, name, decimals, unit) {
    if (!message) {
        return notAvailable
    }
    var value = message[name]
    if (decimals === undefined) {
        return value === undefined || value === null || value === "" ? notAvailable : String(value)
    }
    var text = truncated(value, decimals)
    return text === notAvailable || !unit ? text : text + unit
}

function _two(n) {
    return n < 10 ? "0" + n : String(n)
}

/// Local time of day of milliseconds since the epoch as hh:mm:ss; "00:00:00" for none.
function clockText(ms) {
    if (!ms) {
        return "00:00:00"
    }
    var d = new Date(Number(ms))
    return _two(d.getHours()) + ":" + _two(d.getMinutes()) + ":" + _two(d.getSeconds())
}

/// A distance in metres cut to 0.1 with the unit, or the text for an unknown (negative) distance.
function distanceText(distance, unit, unknown) {
    if (distance === undefined || distance === null || isNaN(distance) || distance < 0) {
        return unknown
    }
    return truncated(distance, 1) + unit
}
