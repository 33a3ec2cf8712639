import QtQuick
import Veloma.Theme
import Veloma.Auth
import Veloma.Data

// The sign-in page: the brand band and the form side by side from 860 wide, the form alone below.
// Signs in through `auth` (AuthService) and reports the user with `loggedIn`.
Rectangle {
    id: page
    property AuthService auth
    // The e-mail the form starts with (the saved user's when the session could not be restored).
    property string initialEmail
    // Demonstration accounts (maps with label, role, email, password), possibly empty.
    property var demoAccounts: []
    readonly property bool wide: page.width >= 860
    readonly property alias controller: loginState

    signal loggedIn(var user)

    // Set once the page's first frame is on screen. What is not needed to sign in (the band's words,
    // the demonstration accounts) is built after it, so as not to delay it.
    property bool firstFrameShown: false
    Connections {
        target: page.Window.window
        enabled: !page.firstFrameShown
        function onFrameSwapped() { page.firstFrameShown = true }
    }

    color: Theme.white

    LoginPageState {
        id: loginState
        auth: page.auth
        email: page.initialEmail
        demoAccounts: page.demoAccounts
        onLoggedIn: (user) => page.loggedIn(user)
    }

    BrandBand {
        id: band
        visible: page.wide
        showDeferred: page.firstFrameShown
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: page.wide ? page.width * 5 / 9 : 0
    }

    Flickable {
        id: scroller
        anchors.left: band.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, form.implicitHeight + 64)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        LoginForm {
            id: form
            controller: loginState
            showLogo: !page.wide
            showDeferred: page.firstFrameShown
            width: Math.min(scroller.width - 48, page.wide ? 400 : 460)
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - implicitHeight) / 2)
        }
    }
}
