import QtQuick
import Veloma.Auth

// The sign-in page with the demo accounts of the fixture settings; params.submitEmpty presses
// "Entrar" with empty fields, params.noDemo shows an empty account list.
Item {
    property var fixtures
    property var params
    LoginPage {
        id: page
        anchors.fill: parent
        demoAccounts: params.noDemo ? [] : fixtures.json("demo_accounts.json")
        Component.onCompleted: if (params.submitEmpty) page.pageState.login()
    }
}
