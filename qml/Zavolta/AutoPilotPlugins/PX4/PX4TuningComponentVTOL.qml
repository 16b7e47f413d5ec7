import QtQuick

// The VTOL tuning tabs: the hover and the fixed-wing controllers.
PX4TuningPages {
    objectName: "px4TuningVTOL"
    property var vehicleComponent: null
    pages: [
        { title: qsTr("Multirotor Rate Controller"), parameters: [
            { name: "MC_ROLLRATE_P", label: qsTr("Roll rate P") }, { name: "MC_PITCHRATE_P", label: qsTr("Pitch rate P") },
            { name: "MC_YAWRATE_P", label: qsTr("Yaw rate P") }] },
        { title: qsTr("Multirotor Attitude Controller"), parameters: [
            { name: "MC_ROLL_P", label: qsTr("Roll P") }, { name: "MC_PITCH_P", label: qsTr("Pitch P") },
            { name: "MC_YAW_P", label: qsTr("Yaw P") }] },
        { title: qsTr("Fixed Wing Rate Controller"), parameters: [
            { name: "FW_RR_P", label: qsTr("Roll rate P") }, { name: "FW_PR_P", label: qsTr("Pitch rate P") },
            { name: "FW_YR_P", label: qsTr("Yaw rate P") }] },
        { title: qsTr("Fixed Wing Attitude Controller"), parameters: [
            { name: "FW_R_TC", label: qsTr("Roll time constant") }, { name: "FW_P_TC", label: qsTr("Pitch time constant") }] }
    ]
}
