.pragma library

// Names and tables of the Frame pages.

var chineseClassNames = {
    "Quad": "四旋翼",
    "Hexa": "六旋翼",
    "Octa": "八旋翼",
    "OctaQuad": "共轴八旋翼",
    "Y6": "共轴三旋翼",
    "Heli": "直升机",
    "Tri": "三旋翼",
    "Single": "单旋翼",
    "Coax": "共轴双桨",
    "Bi": "双旋翼",
    "HeliDual": "双直升机",
    "DodecaHexa": "共轴六旋翼",
    "Deca": "十旋翼",
    "Scripting Matrix": "脚本矩阵",
    "HeliQuad": "四旋翼直升机",
    "Rover": "无人车",
    "Boat": "船",
    "BalanceBot": "平衡车"
}

/// A frame class name as shown: in Chinese with the English name in full-width parentheses, when asked and known.
function className(name, chinese) {
    if (chinese && chineseClassNames.hasOwnProperty(name)) {
        return chineseClassNames[name] + "（" + name + "）"
    }
    return name
}

// The QuadPlane frame types, value and label.
var quadPlaneFrameTypes = [
    { value: -1, label: "Tri/Y6A" },
    { value: 0, label: "Plus" },
    { value: 1, label: "X" },
    { value: 2, label: "V" },
    { value: 3, label: "H" },
    { value: 4, label: "V-Tail" },
    { value: 5, label: "A-Tail" },
    { value: 6, label: "TriPitchReversed" },
    { value: 10, label: "Y6B" },
    { value: 11, label: "Y6F" },
    { value: 12, label: "BetaFlightX" },
    { value: 13, label: "DJIX" },
    { value: 14, label: "ClockwiseX" },
    { value: 15, label: "I" },
    { value: 16, label: "MOTOR_FRAME_TYPE_NYT_PLUS" },
    { value: 17, label: "MOTOR_FRAME_TYPE_NYT_X" },
    { value: 18, label: "BetaFlightXReversed" }
]

/// The label of a QuadPlane frame type, "" for a value outside the list.
function quadPlaneFrameTypeLabel(value) {
    for (var i = 0; i < quadPlaneFrameTypes.length; i++) {
        if (quadPlaneFrameTypes[i].value === value) {
            return quadPlaneFrameTypes[i].label
        }
    }
    return ""
}

/// The number of motors of a Q_FRAME_CLASS.
function quadPlaneMotorCount(frameClass) {
    switch (frameClass) {
    case 1: return 4
    case 2: return 6
    case 3: return 8
    case 4: return 8
    case 5: return 6
    case 7: return 3
    case 10: return 2
    case 12: return 12
    case 14: return 10
    default: return 4
    }
}

/// The shown entry of the RTL mode list for Q_RTL_MODE and Q_OPTIONS; -1 without Q_RTL_MODE.
function rtlModeIndex(rtlMode, options) {
    if (rtlMode === undefined || rtlMode === null) {
        return -1
    }
    if (rtlMode < 3) {
        return rtlMode
    }
    return (options & (1 << 16)) ? 4 : 3
}
