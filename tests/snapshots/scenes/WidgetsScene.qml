// snapshot: widgets widths=400,1280 height=1000 settle=500
import QtQuick
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets

// The shared components side by side.
Rectangle {
    property var fixtures
    property var params
    color: Theme.page

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16

            WelcomeHeader {
                Layout.fillWidth: true
                user: { "name": "  Ana Paula  Ribeiro " }
                subtitle: "Painel · Administrador"
                AppButton { kind: "text"; text: "Sair"; iconName: "logout" }
            }
            PageTitle {
                Layout.fillWidth: true
                title: "Veiculos"
                subtitle: "42 veiculos cadastrados"
                AppButton { text: "Novo"; iconName: "add" }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                StatusBadge { text: "Ativo"; level: BadgeLevel.Ok }
                StatusBadge { text: "Revisao"; level: BadgeLevel.Warning }
                StatusBadge { text: "Rejeitado"; level: BadgeLevel.Danger }
                StatusBadge { text: "Em andamento"; level: BadgeLevel.Info }
                StatusBadge { text: "Inativo"; level: BadgeLevel.Neutral }
            }
            ResponsiveFields {
                Layout.fillWidth: true
                AppTextField { label: "Placa"; iconName: "directions_car"; text: "ABC1D23" }
                AppTextField { label: "Modelo"; iconName: "badge" }
                AppTextField { label: "Departamento"; iconName: "apartment"; hasError: true }
            }
            Row {
                spacing: 12
                PhotoPicker { label: "Foto do odometro"; required: true }
                PhotoPicker { label: "Foto da Nota Fiscal"; hasPhoto: true }
            }
            RowLayout {
                spacing: 12
                AppButton { text: "Salvar"; iconName: "check" }
                AppButton { text: "Cancelar"; kind: "outlined" }
                AppButton { text: "Salvando"; busy: true }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 300
                radius: Theme.cardRadius
                color: Theme.white
                border.color: Theme.line
                EmptyState {
                    anchors.fill: parent
                    iconName: "directions_car"
                    title: "Nenhum veiculo encontrado"
                    message: "Cadastre o primeiro veiculo da frota."
                    actionLabel: "Adicionar veiculo"
                    action: function() {}
                }
            }
            Row {
                spacing: 24
                AppLogo { size: 56 }
                AppLogo { size: 56; source: "qrc:/missing.png" }
            }
        }
    }
    SnackBarHost {
        Component.onCompleted: queue.show("Veiculo salvo com sucesso", 60000, "DESFAZER")
    }
}
