.pragma library

// The lights page's logic: the output channels offered, the channel of a light function and the writes that
// move it, and the brightness steps of older firmware.

var kLightsFunctions = [59, 60]
var kFirstServo = 5
var kLastServo = 16
var kPwmRange = 1900 - 1100
var kMinStep = 80

// [{text, value}]: "Disabled" and the channels 5 .. N.
function outputChannels(pwmCount) {
    var last = pwmCount === 7 ? 8 + 3 : 8 + pwmCount
    var channels = [{ text: qsTr("Disabled"), value: 0 }]
    if (last < 6) {
        return channels
    }
    for (var channel = 5; channel <= last; channel++) {
        channels.push({ text: qsTr("Channel %1").arg(channel), value: channel })
    }
    return channels
}

// functions: SERVOn_FUNCTION value by n (5..16). The last channel holding the light function, 0 for none.
function currentOutput(functions, lightFunction) {
    var output = 0
    for (var n = kFirstServo; n <= kLastServo; n++) {
        if (functions[n] === lightFunction) {
            output = n
        }
    }
    return output
}

// [{servo, value}]: every output holding the function cleared, then the chosen channel (none for 0).
function assignments(functions, lightFunction, channel) {
    var writes = []
    for (var n = kFirstServo; n <= kLastServo; n++) {
        if (functions[n] === lightFunction) {
            writes.push({ servo: n, value: 0 })
        }
    }
    if (channel > 0) {
        writes.push({ servo: channel, value: lightFunction })
    }
    return writes
}

// {steps, value} for a stored JS_LIGHTS_STEP: the value written back with the step count shown.
function stepsFromStepValue(stepValue) {
    var value = Math.max(stepValue, kMinStep)
    for (var i = 1; i <= 10; i++) {
        if (value >= kPwmRange / i) {
            return { steps: i, value: kPwmRange / i }
        }
    }
    return { steps: 10, value: kPwmRange / 10 }
}

function stepValueFromSteps(steps) {
    return kPwmRange / steps
}
