pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veloma.Theme
import Veloma.Widgets
import Veloma.Data
import Veloma.Layout
import Veloma.Layout.Groups
import Veloma.Trips
import Veloma.Fuel
import Veloma.Vehicles
import Veloma.Reservations
import Veloma.Account
import Veloma.Dashboard
import Veloma.Maintenance

// The frame of the signed-in application: the role's destinations (side rail from 920 wide, bottom
// bar below), status and active-trip banners, greeting header with the bell, one page at a time.
Rectangle {
    id: shell
    objectName: "homeShell"

    // Handed down by the root.
    required property AppStore store
    property var user               // AppUser, or a map with its fields
    property ApiService api
    property ConnectivityService connectivity  // the shared instance when not given
    property ThemeState themeState
    property DeviceFacilities device    // GPS, picture taking, opening links (the driver's trips)
    property TripTrackingService tracking  // the session's trip tracking (the driver's trips)
    // How long "Conectado" stays after the connection comes back.
    property int connectedFlashDuration: 2000
    signal logoutRequested()
    // Sign out and erase the user's data from this device; discardQueued: the user agreed to lose
    // items still waiting to be sent.
    signal eraseLogoutRequested(bool discardQueued)

    readonly property alias controller: shellState
    readonly property Item currentPage: pages.currentItem

    color: Theme.page

    HomeShellState {
        id: shellState
        store: shell.store
        windowWidth: shell.width
    }
    Binding { target: shellState; property: "user"; value: shell.user; when: shell.user !== undefined && shell.user !== null }
    Binding { target: shellState; property: "connectivity"; value: shell.connectivity; when: shell.connectivity !== null }

    BusyIndicator {
        objectName: "shellLoading"
        anchors.centerIn: parent
        running: shellState.isLoading
        visible: running
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !shellState.isLoading

        Rectangle {
            objectName: "topLogoBar"
            Layout.fillWidth: true
            implicitHeight: 56
            visible: !shellState.wide
            color: Theme.white
            AppLogo {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 16
                size: 32
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.line }
        }

        StatusBanner {
            Layout.fillWidth: true
            online: shellState.online
            pendingCount: shellState.pendingSyncCount
            failedCount: shellState.failedSyncCount
            otherUsersCount: shellState.otherUsersPendingCount
            flashDuration: shell.connectedFlashDuration
            onSynchronizeRequested: shellState.synchronize()
            onOutboxRequested: outboxSheet.open()
        }

        ActiveTripBanner {
            Layout.fillWidth: true
            visible: shellState.isDriver && shellState.hasActiveTrip
            text: shellState.activeTripText
            onClicked: shellState.openActiveTrip()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            DesktopRail {
                Layout.fillHeight: true
                visible: shellState.wide
                destinations: shellState.destinations
                selectedIndex: shellState.selectedIndex
                userName: shellState.user.name
                userInitial: shellState.userInitial
                roleLabel: shellState.roleLabel
                onSelected: index => shellState.selectedIndex = index
                onLogoutRequested: shell.logoutRequested()
                onEraseLogoutRequested: shell.requestEraseLogout()
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                WelcomeHeader {
                    objectName: "welcomeHeader"
                    Layout.fillWidth: true
                    user: shellState.user
                    subtitle: shellState.subtitle

                    NotificationButton {
                        badgeText: shellState.badgeText
                        onClicked: {
                            shellState.openNotifications()
                            sheet.open()
                        }
                    }
                    ToolButton {
                        id: headerLogout
                        objectName: "headerLogout"
                        visible: shellState.headerLogoutVisible
                        implicitWidth: 44
                        implicitHeight: 44
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: "Sair"
                        ToolTip.visible: hovered || visualFocus
                        ToolTip.text: "Sair"
                        ToolTip.delay: 500
                        contentItem: Icon { name: "logout"; size: 22; color: Theme.ink }
                        onClicked: headerSignOut.open()
                        SignOutMenu {
                            id: headerSignOut
                            // Below the button, kept inside the window on the right.
                            x: headerLogout.width - width
                            y: headerLogout.height
                            onSignOutChosen: shell.logoutRequested()
                            onEraseChosen: shell.requestEraseLogout()
                        }
                    }
                }

                StackView {
                    id: pages
                    objectName: "shellPages"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true

                    // The new page fades in while sliding in from 4 % of its width.
                    replaceEnter: Transition {
                        ParallelAnimation {
                            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                            NumberAnimation { property: "x"; from: pages.width * 0.04; to: 0; duration: 300; easing.type: Easing.OutCubic }
                        }
                    }
                    replaceExit: Transition {
                        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
                    }
                }
            }
        }

        BottomNavigation {
            Layout.fillWidth: true
            visible: !shellState.wide
            destinations: shellState.destinations
            selectedIndex: shellState.selectedIndex
            onSelected: index => shellState.selectedIndex = index
        }
    }

    NotificationsSheet {
        id: sheet
        parent: Overlay.overlay
        notifications: shellState.sheetNotifications
        onMarkAllReadRequested: {
            shellState.markAllRead()
            sheet.close()
        }
        onNotificationTapped: index => {
            sheet.close()
            shellState.handleNotificationTap(index)
        }
    }

    OutboxSheet {
        id: outboxSheet
        parent: Overlay.overlay
        store: shell.store
    }

    // Items still waiting to be sent are never dropped without the user's word.
    function requestEraseLogout() {
        const warning = shellState.eraseWarning()
        if (warning === "")
            shell.eraseLogoutRequested(false)
        else
            eraseConfirm.ask("erase", "Apagar dados deste aparelho?", warning, "Descartar e sair", true)
    }
    ConfirmDialog {
        id: eraseConfirm
        objectName: "eraseConfirm"
        onConfirmed: shell.eraseLogoutRequested(true)
    }

    // ---- Pages of each role, built afresh whenever the page key changes ----------------------

    function pageFor(destination) {
        switch (destination) {
        case Destination.Dashboard: return dashboardPage
        case Destination.Fleet: return fleetPage
        case Destination.Operations: return operationsPage
        case Destination.MaintenanceGroup: return maintenanceGroupPage
        case Destination.People: return peoplePage
        case Destination.More: return morePage
        case Destination.FuelForm: return fuelFormPage
        case Destination.Trips: return tripsPage
        case Destination.DriverHistory: return driverHistoryPage
        case Destination.Reservations: return reservationsPage
        case Destination.Profile: return profilePage
        case Destination.Maintenance: return maintenancePage
        case Destination.Vehicles: return vehiclesPage
        }
        return dashboardPage
    }
    // Several changes can arrive together (user, store, loading flag while the shell is being
    // created): they are gathered into one page change, animated only if every one asked for it.
    property bool pageAnimated: true
    function showPage(animated) {
        pageAnimated = pageAnimated && animated
        Qt.callLater(applyPage)
    }
    function applyPage() {
        const animated = pageAnimated
        pageAnimated = true
        if (shellState.isLoading)
            return
        const page = pageFor(shellState.selectedDestination)
        if (pages.depth === 0 || !animated)
            pages.replace(null, page, {}, StackView.Immediate)
        else
            pages.replace(null, page)
    }
    Connections {
        target: shellState
        function onPageKeyChanged() { shell.showPage(true) }
        function onIsLoadingChanged() { shell.showPage(false) }
        function onUserChanged() { shell.showPage(false) }
    }
    Component.onCompleted: showPage(false)

    Component { id: dashboardPage; DashboardPage { store: shell.store } }
    Component { id: fleetPage; FleetPage { store: shell.store; api: shell.api; device: shell.device } }
    Component {
        id: operationsPage
        OperationsPage {
            store: shell.store
            device: shell.device
            pendingFuelRecordId: shellState.pendingFuelRecordId
            pendingTripId: shellState.pendingTripId
            onPendingFuelRecordCleared: shellState.clearPendingFuelRecordId()
            onPendingTripCleared: shellState.clearPendingTripId()
        }
    }
    Component { id: maintenanceGroupPage; MaintenanceGroupPage { store: shell.store; device: shell.device } }
    Component { id: peoplePage; PeoplePage { store: shell.store; api: shell.api } }
    Component { id: morePage; MorePage { store: shell.store; themeState: shell.themeState; device: shell.device } }

    Component {
        id: fuelFormPage
        FuelFormPage {
            store: shell.store
            device: shell.device
            userName: shellState.user.name
            userDriverId: shellState.user.driverId
        }
    }
    Component {
        id: tripsPage
        TripsPage {
            store: shell.store
            device: shell.device
            tracking: shell.tracking
            userName: shellState.user.name
            userDriverId: shellState.user.driverId
        }
    }
    Component { id: driverHistoryPage; DriverHistoryPage { store: shell.store; user: shellState.user } }
    Component { id: reservationsPage; ReservationsPage { store: shell.store; driverMode: true; driverId: shellState.user.driverId } }
    Component {
        id: profilePage
        ProfilePage {
            store: shell.store
            user: shellState.user
            onLogoutRequested: shell.logoutRequested()
            onEraseLogoutRequested: shell.requestEraseLogout()
        }
    }

    Component { id: maintenancePage; MaintenancePage { store: shell.store; device: shell.device } }
    Component { id: vehiclesPage; VehiclesPage { store: shell.store; readOnly: true } }
}
