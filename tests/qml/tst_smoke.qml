import QtQuick
import QtTest

TestCase {
    name: "Smoke"
    function test_runner_works() {
        compare(1 + 1, 2)
    }
}
