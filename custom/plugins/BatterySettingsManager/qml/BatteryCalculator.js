.pragma library

// The new coefficient from a reading measured with an external meter: measured × coefficient ÷ the vehicle's
// reading (0 when the vehicle reads 0). accepted is false for an empty, zero or unreadable entry (the dialog
// stays open); write tells whether the result may be written (above 0, or only non-zero when positiveOnly is
// false); confirm asks first when the measured value differs from the vehicle's by more than limit (a fraction).
function adjust(measuredText, coefficient, vehicleReading, limit, positiveOnly) {
    var text = String(measuredText === undefined || measuredText === null ? "" : measuredText).trim()
    var measured = Number(text)
    if (text === "" || !isFinite(measured) || measured === 0) {
        return { accepted: false, value: 0, write: false, confirm: false }
    }
    var reading = Number(vehicleReading)
    if (!isFinite(reading)) {
        reading = 0
    }
    var value = reading === 0 ? 0 : measured * Number(coefficient) / reading
    var write = positiveOnly ? value > 0 : (value !== 0 && isFinite(value))
    var confirm = write && reading !== 0 && Math.abs(measured - reading) / Math.abs(reading) > limit
    return { accepted: true, value: value, write: write, confirm: confirm }
}
