import QtQuick
import QtQuick.Controls
import Veloma.App
import Veloma.Auth

// The root component: the splash page while the saved session is restored, then the sign-in page
// or the signed-in shell; the update page is pushed above when the splash finds a newer release.
// The pages are built by the Loader and the StackView, which instantiate these components in their
// own contexts, so they cannot be bound components; they reach the root through its id.
// qmllint disable unqualified
Item {
    id: root
    required property VelomaAppState app
    readonly property alias stack: stack

    StackView {
        id: stack
        anchors.fill: parent
        // Keyboard focus flows to the shown page (the sign-in page's e-mail field takes it).
        focus: true
        initialItem: Loader {
            objectName: "rootPage"
            focus: true
            sourceComponent: root.app.loading ? splashPage : (root.app.signedIn ? shellPage : loginPage)
        }
    }

    Connections {
        target: root.app
        // The update page is pushed by address too: it is seldom needed, and naming it here would
        // load its type before the first frame.
        function onUpdateAvailable(info) {
            const page = stack.push("qrc:/qt/qml/Veloma/Update/UpdateScreen.qml", { "info": info })
            page.laterRequested.connect(() => stack.pop())
        }
    }

    Component {
        id: splashPage
        SplashScreen {
            onStarted: root.app.startUpdateCheck()
        }
    }

    Component {
        id: loginPage
        LoginPage {
            auth: root.app.auth
            initialEmail: root.app.savedEmail
            demoAccounts: root.app.demoAccounts
            onLoggedIn: (user) => root.app.handleLogin(user)
        }
    }

    // The shell is loaded by address rather than named as a type: naming it here would load every
    // page's type, and the plugins they import, before the sign-in page's first frame.
    Component {
        id: shellPage
        Loader {
            focus: true
            Component.onCompleted: setSource("qrc:/qt/qml/Veloma/Layout/HomeShell.qml", {
                "store": root.app.store,
                "user": root.app.user,
                "api": root.app.api,
                "connectivity": root.app.connectivity,
                "themeState": root.app.themeState,
                "device": root.app.device,
                "tracking": root.app.tracking
            })
            onLoaded: {
                item.store = Qt.binding(() => root.app.store)
                item.tracking = Qt.binding(() => root.app.tracking)
                item.user = Qt.binding(() => root.app.user)
                item.logoutRequested.connect(() => root.app.handleLogout())
                item.eraseLogoutRequested.connect((discardQueued) => root.app.handleEraseLogout(discardQueued))
            }
        }
    }
}
