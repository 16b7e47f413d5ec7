import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta.Palette 1.0

import "MrvGPSFormat.js" as Format

// Three length fields (x forward, y right, z down) of a receiver's page, in the kind's units.
GridLayout {
    id: root
    columns: 3

    property var labels: [qsTr("Front(X)"), qsTr("Right(Y)"), qsTr("Down(Z)")]
    property vector3d vector: Qt.vector3d(0, 0, 0)
    property string units: "cm"

    /// The fields' values, x, y and z.
    function values() {
        return [Format.parse(fieldX.text), Format.parse(fieldY.text), Format.parse(fieldZ.text)]
    }
    function vectorValue() {
        var v = values()
        return Qt.vector3d(v[0], v[1], v[2])
    }
    function setValues(v) {
        fieldX.text = Format.centimetres(v[0])
        fieldY.text = Format.centimetres(v[1])
        fieldZ.text = Format.centimetres(v[2])
    }

    ZvtPalette { id: zvtPal }


    Label { textFormat: Text.PlainText; text: root.labels[0]; color: zvtPal.text }
    TextField {
        id: fieldX
        objectName: "fieldX"
        text: Format.centimetres(root.vector.x)
        validator: RegularExpressionValidator { regularExpression: /^-?(\d{1,3})([.,]\d{0,1})?$/ }
    }
    Label { textFormat: Text.PlainText; text: root.units; color: zvtPal.text }

    Label { textFormat: Text.PlainText; text: root.labels[1]; color: zvtPal.text }
    TextField {
        id: fieldY
        objectName: "fieldY"
        text: Format.centimetres(root.vector.y)
        validator: RegularExpressionValidator { regularExpression: /^-?(\d{1,3})([.,]\d{0,1})?$/ }
    }
    Label { textFormat: Text.PlainText; text: root.units; color: zvtPal.text }

    Label { textFormat: Text.PlainText; text: root.labels[2]; color: zvtPal.text }
    TextField {
        id: fieldZ
        objectName: "fieldZ"
        text: Format.centimetres(root.vector.z)
        validator: RegularExpressionValidator { regularExpression: /^-?(\d{1,3})([.,]\d{0,1})?$/ }
    }
    Label { textFormat: Text.PlainText; text: root.units; color: zvtPal.text }
}
