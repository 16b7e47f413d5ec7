.pragma library

// The Sub frame page's frames and the name of a frame's default parameter file.

var frames = [
    { name: "BlueROV1", value: 0, paramFile: "", image: "qrc:///qmlimages/Frames/BlueROV1.png" },
    { name: "BlueROV2/Vectored", value: 1, paramFile: "bluerov2", image: "qrc:///qmlimages/Frames/Vectored.png" },
    { name: "Vectored-6DOF", value: 2, paramFile: "bluerov2-heavy", image: "qrc:///qmlimages/Frames/Vectored6DOF.png" },
    { name: "SimpleROV-3", value: 4, paramFile: "", image: "qrc:///qmlimages/Frames/SimpleROV-3.png" },
    { name: "SimpleROV-4", value: 5, paramFile: "", image: "qrc:///qmlimages/Frames/SimpleROV-4.png" },
    { name: "SimpleROV-5", value: 6, paramFile: "", image: "qrc:///qmlimages/Frames/SimpleROV-5.png" }
]

// vehicle: anything with versionCompare(major, minor, patch).
function versionPart(vehicle) {
    if (vehicle.versionCompare(4, 0, 0) >= 0) {
        return "4_0_0"
    }
    if (vehicle.versionCompare(3, 5, 4) >= 0) {
        return "3_5_4"
    }
    if (vehicle.versionCompare(3, 5, 2) >= 0) {
        return "3_5_2"
    }
    return "3_5"
}

function paramFileName(frame, vehicle) {
    return "Sub/" + frame.paramFile + "-" + versionPart(vehicle) + ".params"
}

// Firmware 4.1.0 or newer sets the frame at once; older firmware asks first.
function setsAtOnce(vehicle) {
    return vehicle.versionCompare(4, 1, 0) >= 0
}
