import QtQuick

// The multicopter tuning tabs.
PX4TuningPages {
    objectName: "px4TuningCopter"
    property var vehicleComponent: null
    pages: [
        { title: qsTr("Rate Controller"), parameters: [
            { name: "MC_ROLLRATE_P", label: qsTr("Roll rate P") }, { name: "MC_ROLLRATE_I", label: qsTr("Roll rate I") },
            { name: "MC_ROLLRATE_D", label: qsTr("Roll rate D") }, { name: "MC_PITCHRATE_P", label: qsTr("Pitch rate P") },
            { name: "MC_PITCHRATE_I", label: qsTr("Pitch rate I") }, { name: "MC_PITCHRATE_D", label: qsTr("Pitch rate D") },
            { name: "MC_YAWRATE_P", label: qsTr("Yaw rate P") }, { name: "MC_YAWRATE_I", label: qsTr("Yaw rate I") }] },
        { title: qsTr("Attitude Controller"), parameters: [
            { name: "MC_ROLL_P", label: qsTr("Roll P") }, { name: "MC_PITCH_P", label: qsTr("Pitch P") },
            { name: "MC_YAW_P", label: qsTr("Yaw P") }] },
        { title: qsTr("Velocity Controller"), parameters: [
            { name: "MPC_XY_VEL_P_ACC", label: qsTr("Horizontal P") }, { name: "MPC_XY_VEL_I_ACC", label: qsTr("Horizontal I") },
            { name: "MPC_Z_VEL_P_ACC", label: qsTr("Vertical P") }, { name: "MPC_Z_VEL_I_ACC", label: qsTr("Vertical I") }] },
        { title: qsTr("Position Controller"), parameters: [
            { name: "MPC_XY_P", label: qsTr("Horizontal P") }, { name: "MPC_Z_P", label: qsTr("Vertical P") }] }
    ]
}
