import QtQuick

// The fixed-wing tuning tabs.
PX4TuningPages {
    objectName: "px4TuningPlane"
    property var vehicleComponent: null
    pages: [
        { title: qsTr("Rate Controller"), parameters: [
            { name: "FW_RR_P", label: qsTr("Roll rate P") }, { name: "FW_RR_I", label: qsTr("Roll rate I") },
            { name: "FW_RR_FF", label: qsTr("Roll rate feedforward") }, { name: "FW_PR_P", label: qsTr("Pitch rate P") },
            { name: "FW_PR_I", label: qsTr("Pitch rate I") }, { name: "FW_PR_FF", label: qsTr("Pitch rate feedforward") },
            { name: "FW_YR_P", label: qsTr("Yaw rate P") }] },
        { title: qsTr("Attitude Controller"), parameters: [
            { name: "FW_R_TC", label: qsTr("Roll time constant") }, { name: "FW_P_TC", label: qsTr("Pitch time constant") }] },
        { title: qsTr("TECS"), parameters: [
            { name: "FW_T_CLMB_MAX", label: qsTr("Maximum climb rate") }, { name: "FW_T_SINK_MAX", label: qsTr("Maximum sink rate") },
            { name: "FW_T_SINK_MIN", label: qsTr("Minimum sink rate") }] }
    ]
}
