pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Auth

// The sign-in form's "CONTAS DE DEMONSTRACAO" caption and one tile per demonstration account.
ColumnLayout {
    id: section
    required property LoginPageState controller

    spacing: 0

    RowLayout {
        objectName: "demoCaption"
        Layout.fillWidth: true
        Layout.preferredHeight: 16
        spacing: 12
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.line }
        Text {
            text: "CONTAS DE DEMONSTRACAO"
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.8
            color: Theme.faint
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.line }
    }

    Repeater {
        model: section.controller.demoAccounts
        TestAccountTile {
            objectName: "demoTile"
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.topMargin: index === 0 ? 14 : 8
            iconName: modelData.icon
            label: modelData.label
            email: modelData.email
            onClicked: section.controller.useDemoAccount(index)
        }
    }
}
