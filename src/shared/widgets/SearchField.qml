import QtQuick
import QtQuick.Controls
import Veloma.Theme

// The search box of a list page: a search icon, the placeholder and a clear button while it has
// text. `text` follows the page state (bind it); each keystroke and the clear button are sent with
// `edited`, which the state may debounce.
//   SearchField { placeholderText: "Buscar posto"; text: pageState.searchText; onEdited: (t) => pageState.searchText = t }
AppTextField {
    id: field
    signal edited(string text)

    iconName: "search"
    Accessible.role: Accessible.EditableText
    Accessible.name: field.placeholderText
    Connections {
        target: field.input
        function onTextEdited() { field.edited(field.text) }
    }

    ToolButton {
        objectName: "clearSearch"
        visible: field.text !== ""
        width: 44
        height: 44
        focusPolicy: Qt.StrongFocus
        Accessible.name: "Limpar busca"
        contentItem: Icon {
            name: "close"
            size: 20
            color: Theme.faint
        }
        onClicked: field.edited("")
    }
}
