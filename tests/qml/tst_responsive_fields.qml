import QtQuick
import QtTest
import Veloma.Widgets

TestCase {
    id: testCase
    name: "ResponsiveFields"
    width: 900
    height: 600
    when: windowShown

    Component {
        id: fieldsComponent
        ResponsiveFields {
            width: 700
            Rectangle { objectName: "f1"; height: 40 }
            Rectangle { objectName: "f2"; height: 40 }
            Rectangle { objectName: "f3"; height: 40 }
        }
    }

    function test_breakpoint_data() {
        return [
            { tag: "759 full width", windowWidth: 759, fieldWidth: 700, shareLine: false },
            { tag: "760 side by side", windowWidth: 760, fieldWidth: 300, shareLine: true }
        ]
    }
    function test_breakpoint(data) {
        const fields = createTemporaryObject(fieldsComponent, testCase.parent, { windowWidth: data.windowWidth })
        verify(fields)
        waitForRendering(fields)
        const f1 = findChild(fields, "f1")
        const f2 = findChild(fields, "f2")
        compare(f1.width, data.fieldWidth)
        compare(f2.width, data.fieldWidth)
        compare(f1.y === f2.y, data.shareLine)
        if (data.shareLine)
            compare(f2.x, 300 + 12)
        else
            compare(f2.y, f1.height + 12)
    }
}
