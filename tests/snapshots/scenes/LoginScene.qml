// snapshot: login widths=400,1280 height=800 settle=400
// snapshot: login-error widths=400,1280 height=800 settle=400 params={"submitEmpty":true}
// snapshot: login-no-demo widths=400 height=800 settle=400 params={"noDemo":true}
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
        Component.onCompleted: if (params.submitEmpty) page.controller.login()
    }
}
