import QtQuick

// Drawn once, off-screen, while the main window is made (ZvtShaderWarmUp): one of each kind of item the main
// window's first frame draws, so that the GL driver has compiled their shaders when that frame is drawn.
Item {
    width: 320
    height: 160

    Rectangle {
        anchors.fill: parent
        color: "#202020"
    }
    Column {
        x: 4
        y: 4
        spacing: 4

        Rectangle { width: 60; height: 12; color: "#808080" }
        Rectangle { width: 60; height: 12; color: "#80ff8000" }
        Rectangle { width: 60; height: 12; radius: 4; color: "#808080"; border.color: "white"; border.width: 1 }
        Rectangle { width: 60; height: 12; radius: 4; color: "#808080"; opacity: 0.5 }
        Rectangle {
            width: 60
            height: 12
            gradient: Gradient {
                GradientStop { position: 0; color: "black" }
                GradientStop { position: 1; color: "white" }
            }
        }
        Image { width: 24; height: 24; source: "qrc:/res/images/notile.png"; smooth: true }
        Image { width: 24; height: 24; source: "qrc:/res/images/notile.png"; opacity: 0.5 }
        Image { sourceSize.width: 24; sourceSize.height: 24; source: "qrc:/qmlimages/wifi.svg" }
    }
    Column {
        x: 80
        y: 4
        spacing: 2

        Text { text: "Zavolta 0123"; color: "white" }
        Text { text: "Zavolta 0123"; color: "#80ffffff"; font.bold: true; font.pixelSize: 20 }
        Rectangle {
            width: 80
            height: 24
            radius: 2
            color: "#e0e0e0"
            border.color: "#404040"
            Text { anchors.centerIn: parent; text: "Zavolta" }
        }
    }
    // A translucent gradient and a clip: the first frame draws them with state the items above do not set.
    Column {
        x: 160
        y: 60
        spacing: 2

        Rectangle {
            width: 60
            height: 12
            opacity: 0.5
            gradient: Gradient {
                GradientStop { position: 0; color: "black" }
                GradientStop { position: 1; color: "white" }
            }
        }
        Item {
            width: 40
            height: 20
            clip: true
            Rectangle { width: 80; height: 40; color: "red" }
        }
    }
    Canvas {
        x: 220
        y: 4
        width: 40
        height: 40
        onPaint: {
            const context = getContext("2d")
            context.strokeStyle = "white"
            context.beginPath()
            context.arc(20, 20, 16, 0, 2 * Math.PI)
            context.stroke()
        }
    }
}
