pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// What the brand band says: logo, heading, the four features and the closing line.
Item {
    id: content

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Math.min(72, content.width * 0.09)
        anchors.rightMargin: 40
        anchors.topMargin: 56
        anchors.bottomMargin: 44
        spacing: 0

        AppLogo { size: 56 }

        Text {
            Layout.topMargin: 48
            Layout.fillWidth: true
            objectName: "brandHeading"
            text: "Gestao completa\nda frota municipal."
            font.family: Theme.fontFamily
            font.pixelSize: 40
            font.weight: Font.ExtraBold
            font.letterSpacing: -1.0
            lineHeight: 1.1
            color: Theme.ink
            Accessible.role: Accessible.Heading
        }
        Text {
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: "Abastecimentos, manutencao, viagens e indicadores\nem um unico sistema — simples e transparente."
            font.family: Theme.fontFamily
            font.pixelSize: 16
            lineHeight: 1.3
            color: Theme.muted
            wrapMode: Text.WordWrap
        }

        ColumnLayout {
            Layout.topMargin: 36
            spacing: 14
            Repeater {
                model: [
                    { "icon": "local_gas_station", "text": "Controle de Abastecimentos" },
                    { "icon": "build", "text": "Manutencao Preventiva" },
                    { "icon": "route", "text": "Gestao de Viagens" },
                    { "icon": "bar_chart", "text": "Relatorios e Indicadores" }
                ]
                RowLayout {
                    id: feature
                    required property var modelData
                    spacing: 14
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 10
                        color: Theme.white
                        border.color: Theme.line
                        Icon {
                            anchors.centerIn: parent
                            name: feature.modelData.icon
                            size: 20
                            color: Theme.brandBlue
                        }
                    }
                    Text {
                        text: feature.modelData.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            spacing: 10
            Icon {
                name: "verified_user"
                size: 20
                color: Theme.green
            }
            Text {
                text: "Plataforma gratuita para orgaos publicos"
                font: Theme.bodyMedium
                color: Theme.muted
            }
        }
    }
}
