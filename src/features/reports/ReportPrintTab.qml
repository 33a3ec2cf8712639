pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Reports

// "Imprimir": the general report as the PDF it is, with the orientation switch, printing (where a
// printer is installed) and a copy saved where the user chooses.
Item {
    id: tab
    required property ReportsPageState pageState
    // The tab is on screen: the report is built only then, and again when its data or orientation change.
    property bool shown: false
    property bool stale: true

    function refresh() {
        if (tab.shown && tab.pageState.loaded) {
            tab.stale = false
            tab.pageState.buildPreview()
        } else {
            tab.stale = true
        }
    }
    onShownChanged: if (tab.shown && tab.stale) tab.refresh()
    Component.onCompleted: tab.refresh()
    Connections {
        target: tab.pageState
        function onLoadedChanged() { tab.refresh() }
        function onLandscapeChanged() { tab.refresh() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Flow {
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: "printButton"
                text: "Imprimir"
                iconName: "print"
                enabled: tab.pageState.canPrint && tab.pageState.loaded
                onClicked: tab.pageState.print()
            }
            AppButton {
                objectName: "savePdfButton"
                kind: "outlined"
                text: "Salvar PDF"
                iconName: "share"
                enabled: tab.pageState.loaded && !tab.pageState.pdfBuilding
                onClicked: saveDialog.open()
            }
            Switch {
                objectName: "landscapeSwitch"
                text: "Paisagem"
                checked: tab.pageState.landscape
                onToggled: tab.pageState.landscape = checked
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surfaceContainer
            radius: Theme.cardRadius
            clip: true

            ListView {
                id: pages
                objectName: "pdfView"
                anchors.fill: parent
                anchors.margins: 12
                visible: tab.pageState.hasPreview && tab.pageState.pdfError === ""
                spacing: 12
                clip: true
                model: tab.pageState.previewPages
                delegate: Rectangle {
                    id: sheet
                    required property string source
                    required property int number
                    width: Math.min(pages.width, 900)
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    height: pageImage.implicitWidth > 0 ? width * pageImage.implicitHeight / pageImage.implicitWidth : width * 1.414
                    color: "white"
                    border.width: 1
                    border.color: Theme.line
                    Image {
                        id: pageImage
                        anchors.fill: parent
                        anchors.margins: 1
                        source: sheet.source
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                        asynchronous: true
                        Accessible.name: "Pagina " + sheet.number
                    }
                }
            }
            BusyIndicator {
                objectName: "pdfBuilding"
                anchors.centerIn: parent
                running: tab.pageState.pdfBuilding || tab.pageState.loading
                visible: running
            }
            EmptyState {
                anchors.fill: parent
                visible: tab.pageState.pdfError !== "" && !tab.pageState.pdfBuilding
                iconName: "error_outline"
                title: "Nao foi possivel gerar o PDF"
                message: tab.pageState.pdfError
                actionLabel: "Tentar novamente"
                actionIcon: "refresh"
                action: () => tab.pageState.buildPreview()
            }
        }
    }

    FileDialog {
        id: saveDialog
        title: "Salvar relatorio"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        onAccepted: tab.pageState.savePdfAs(saveDialog.selectedFile)
    }
}
