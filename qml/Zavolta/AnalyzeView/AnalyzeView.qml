import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

import Zavolta 1.0
import Zavolta.Controllers 1.0
import Zavolta.Palette 1.0
import Zavolta.ScreenTools 1.0

// The analysis tools: a button per analyze page of the core plug-in whose page is built into the program, and the
// chosen page beside them. The first page opens when the view is first shown.
Rectangle {
    id: root
    color: zvtPal.window

    /// The core plug-in's pages whose QML is in the resources, in the plug-in's order.
    readonly property var pages: {
        var all = Zavolta.corePlugin ? Zavolta.corePlugin.analyzePages : []
        var built = []
        for (var i = 0; i < all.length; i++) {
            if (resourceExists(all[i].url)) {
                built.push(all[i])
            }
        }
        return built
    }
    /// The page shown, or null before the view is first shown.
    property var currentPage: null

    /// True when a "qrc:" url names a file of the program's resources.
    function resourceExists(url) {
        var text = url ? url.toString() : ""
        return text.startsWith("qrc:/") && files.fileExists(":" + text.substring(4))
    }

    function showPage(page) {
        if (currentPage !== page) {
            currentPage = page
            pageLoader.source = page.url
        }
    }

    /// Shows the log viewer page with this log file open.
    function openInLogViewer(path) {
        for (var i = 0; i < pages.length; i++) {
            if (pages[i].url.toString().endsWith("/LogViewerPage.qml")) {
                showPage(pages[i])
                if (pageLoader.item && pageLoader.item.openLogFile) {
                    pageLoader.item.openLogFile(path)
                }
                return
            }
        }
    }

    onVisibleChanged: if (visible && currentPage === null && pages.length > 0) showPage(pages[0])

    ZvtPalette { id: zvtPal; colorGroupEnabled: true }
    ZvtFileDialogController { id: files }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            Layout.fillHeight: true
            Layout.preferredWidth: ScreenTools.defaultFontPixelWidth * 24
            ColumnLayout {
                width: ScreenTools.defaultFontPixelWidth * 24
                spacing: 2
                Repeater {
                    model: root.pages
                    delegate: Button {
                        required property var modelData
                        objectName: "analyzeButton_" + modelData.title
                        Layout.fillWidth: true
                        text: modelData.title
                        icon.source: root.resourceExists(modelData.icon) ? modelData.icon : ""
                        checkable: true
                        checked: root.currentPage === modelData
                        onClicked: root.showPage(modelData)
                    }
                }
            }
        }

        Rectangle { width: 1; Layout.fillHeight: true; color: zvtPal.text; opacity: 0.4 }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: ScreenTools.defaultFontPixelWidth
            spacing: ScreenTools.defaultFontPixelHeight / 2

            Label {
                textFormat: Text.PlainText
                objectName: "analyzePageTitle"
                text: root.currentPage ? root.currentPage.title : ""
                font.pointSize: ScreenTools.largeFontPointSize
                font.bold: true
                color: zvtPal.text
            }
            Loader {
                id: pageLoader
                objectName: "analyzePageLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            Connections {
                target: pageLoader.item
                ignoreUnknownSignals: true
                function onOpenInLogViewer(path) { Qt.callLater(root.openInLogViewer, path) }
            }
        }
    }
}
