import QtQuick
import QtTest
import Veloma.Testing

// The runner itself: the application's modules and the fixture store are reachable from a test, and
// a fixture's answers reach the store's lists.
TestCase {
    name: "Smoke"

    Component { id: fixtureComponent; FixtureStore { fixture: "shell_store.json"; role: "admin" } }

    function test_fixtureStoreLoadsItsAnswers() {
        const fx = createTemporaryObject(fixtureComponent, this)
        verify(fx !== null)
        tryCompare(fx, "ready", true)
        verify(fx.store !== null)
        verify(!fx.store.isLoading)
        compare(fx.store.unreadCount, 2)
    }
}
