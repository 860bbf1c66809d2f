import QtQuick 2.15
import QtTest 1.15
import Kavrel 1.0

// The centred flow: rows wrapped at the flow's width and centred, children
// that take no space, and the changes that lay the children out again.
Item {
    id: holder
    width: 400
    height: 300

    Component {
        id: boxComponent
        Rectangle { color: "red" }
    }

    // The chat history's filter bar: text buttons of the test machine's
    // font in a flow as wide as its parent, spacing 5.
    Item {
        id: filterBar
        width: 400
        height: 100

        CenteredFlow {
            id: filterFlow
            width: parent.width
            spacing: 5

            Repeater {
                id: filterButtons
                model: ["All", "Calls", "Chats", "Missed Calls", "Voice Mail", "Files", "Rooms"]
                Text { text: modelData; font.pixelSize: 14 }
            }
        }
    }

    TestCase {
        id: testCase
        name: "CenteredFlow"
        when: windowShown

        // A child: [width, height] and optionally { opacity, visible }.
        function childText(spec) {
            var text = "Rectangle { color: 'red'; width: " + spec[0] + "; height: " + spec[1]
            if (spec.length > 2) {
                for (var key in spec[2])
                    text += "; " + key + ": " + spec[2][key]
            }
            return text + " }"
        }

        // A flow of the given width (none when undefined) and spacing whose
        // children are declared in the document, or added one by one once
        // the flow is complete.
        function makeFlow(flowWidth, spacing, children, addedLater) {
            var text = "import QtQuick 2.15\nimport Kavrel 1.0\nCenteredFlow {\n"
            if (flowWidth !== undefined)
                text += "    width: " + flowWidth + "\n"
            text += "    spacing: " + spacing + "\n"
            if (!addedLater) {
                for (var i = 0; i < children.length; ++i)
                    text += "    " + childText(children[i]) + "\n"
            }
            text += "}\n"
            var flow = Qt.createQmlObject(text, holder, "flow.qml")
            if (addedLater) {
                for (i = 0; i < children.length; ++i)
                    Qt.createQmlObject("import QtQuick 2.15\n" + childText(children[i]), flow, "child.qml")
            }
            return flow
        }

        function xs(flow) {
            var result = []
            for (var i = 0; i < flow.children.length; ++i)
                result.push(flow.children[i].x)
            return result
        }

        function ys(flow) {
            var result = []
            for (var i = 0; i < flow.children.length; ++i)
                result.push(flow.children[i].y)
            return result
        }

        // Compares where the expected value is not null (children that take
        // no space keep whatever position they had).
        function compareSome(actual, expected, what) {
            compare(actual.length, expected.length, what + " count")
            for (var i = 0; i < expected.length; ++i) {
                if (expected[i] !== null)
                    compare(actual[i], expected[i], what + " of child " + i + ": " + JSON.stringify(actual))
            }
        }

        function test_layout_data() {
            var box = [50, 20]
            var rows = [
                { tag: "four in one row", width: 300, spacing: 5, children: [box, box, box, box],
                  x: [42, 97, 152, 207], y: [0, 0, 0, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "four in two rows", width: 120, spacing: 5, children: [box, box, box, box],
                  x: [7, 62, 7, 62], y: [0, 0, 25, 25], implicitHeight: 45, implicitWidth: 120 },
                { tag: "row height is the tallest, rounded up", width: 120, spacing: 5,
                  children: [[50, 20], [50, 30.4], [50, 10]],
                  x: [7, 62, 35], y: [0, 0, 36], implicitHeight: 46, implicitWidth: 120 },
                { tag: "content height of a tall first row", width: 120, spacing: 5,
                  children: [[50, 20.2], [50, 10], [50, 5]],
                  x: [7, 62, 35], y: [0, 0, 26], implicitHeight: 31, implicitWidth: 120 },
                { tag: "child wider than the flow", width: 100, spacing: 5, children: [[150, 20], [40, 20]],
                  x: [0, 30], y: [0, 25], implicitHeight: 45, implicitWidth: 100 },
                { tag: "wide child between narrow ones", width: 120, spacing: 5,
                  children: [box, [150, 20], box],
                  x: [35, 0, 35], y: [0, 25, 50], implicitHeight: 70, implicitWidth: 120 },
                { tag: "exact fit without spacing", width: 100, spacing: 0, children: [box, box],
                  x: [0, 50], y: [0, 0], implicitHeight: 20, implicitWidth: 100 },
                { tag: "exact fit with spacing", width: 105, spacing: 5, children: [box, box],
                  x: [0, 55], y: [0, 0], implicitHeight: 20, implicitWidth: 105 },
                { tag: "one pixel short", width: 104, spacing: 5, children: [box, box],
                  x: [27, 27], y: [0, 25], implicitHeight: 45, implicitWidth: 104 },
                { tag: "fractional widths are cut", width: 100, spacing: 0,
                  children: [[10.7, 10], [10.7, 10], [10.7, 10]],
                  x: [35, 45, 55], y: [0, 0, 0], implicitHeight: 10, implicitWidth: 100 },
                { tag: "odd room rounds the offset down", width: 101, spacing: 0, children: [box],
                  x: [25], y: [0], implicitHeight: 20, implicitWidth: 101 },
                { tag: "opacity 0 takes no space", width: 300, spacing: 5,
                  children: [box, [50, 20, { opacity: 0 }], box],
                  x: [97, null, 152], y: [0, null, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "negative opacity takes no space", width: 300, spacing: 5,
                  children: [box, [50, 20, { opacity: -1 }], box],
                  x: [97, null, 152], y: [0, null, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "zero width takes no space", width: 300, spacing: 5, children: [box, [0, 20], box],
                  x: [97, null, 152], y: [0, null, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "zero height takes no space", width: 300, spacing: 5, children: [box, [50, 0], box],
                  x: [97, null, 152], y: [0, null, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "negative width takes no space", width: 300, spacing: 5, children: [box, [-30, 20], box],
                  x: [97, null, 152], y: [0, null, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "hidden child keeps its place", width: 300, spacing: 5,
                  children: [box, [50, 20, { visible: false }], box],
                  x: [70, 125, 180], y: [0, 0, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "faint child takes its place", width: 300, spacing: 5,
                  children: [box, [50, 20, { opacity: 0.01 }], box],
                  x: [70, 125, 180], y: [0, 0, 0], implicitHeight: 20, implicitWidth: 300 },
                { tag: "negative spacing", width: 100, spacing: -5, children: [box, box, box],
                  x: [2, 47, 25], y: [0, 0, 15], implicitHeight: 35, implicitWidth: 100 },
                { tag: "no children", width: 200, spacing: 5, children: [],
                  x: [], y: [], implicitHeight: 0, implicitWidth: 200 },
                { tag: "no child takes space", width: 200, spacing: 5,
                  children: [[0, 0], [50, 20, { opacity: 0 }]],
                  x: [null, null], y: [null, null], implicitHeight: 0, implicitWidth: 200 },
                { tag: "no width of its own: one row", width: undefined, spacing: 5, children: [box, box, box],
                  x: [0, 55, 110], y: [0, 0, 0], implicitHeight: 20, implicitWidth: 160 },
                { tag: "no width and no children", width: undefined, spacing: 5, children: [],
                  x: [], y: [], implicitHeight: 0, implicitWidth: 0 },
            ]
            var result = []
            for (var i = 0; i < rows.length; ++i) {
                for (var later = 0; later < 2; ++later) {
                    var row = Object.assign({}, rows[i])
                    row.tag = rows[i].tag + (later ? " (added later)" : " (declared)")
                    row.addedLater = later === 1
                    result.push(row)
                }
            }
            return result
        }

        function test_layout(data) {
            var flow = makeFlow(data.width, data.spacing, data.children, data.addedLater)
            compareSome(xs(flow), data.x, "x")
            compareSome(ys(flow), data.y, "y")
            compare(flow.implicitHeight, data.implicitHeight, "implicit height")
            compare(flow.implicitWidth, data.implicitWidth, "implicit width")
            if (data.width === undefined)
                compare(flow.width, data.implicitWidth, "a flow without a width takes its row's")
            flow.destroy()
        }

        function test_opacityBackReLaysOutAtOnce() {
            var flow = makeFlow(300, 5, [[50, 20], [50, 20, { opacity: 0 }], [50, 20]], false)
            compare(xs(flow)[0], 97)
            flow.children[1].opacity = 1
            compare(xs(flow), [70, 125, 180])
            flow.children[1].opacity = 0
            compare(xs(flow)[0], 97)
            compare(xs(flow)[2], 152)
            flow.destroy()
        }

        function test_childSizeChangeReLaysOut() {
            var flow = makeFlow(120, 5, [[50, 20], [50, 20]], false)
            compare(xs(flow), [7, 62])
            flow.children[0].width = 100
            compare(xs(flow), [10, 35])
            compare(ys(flow), [0, 25])
            flow.children[0].height = 40
            compare(ys(flow), [0, 45])
            compare(flow.implicitHeight, 65)
            flow.children[0].width = 0
            compare(xs(flow)[1], 35)
            compare(ys(flow)[1], 0)
            flow.destroy()
        }

        function test_visibilityChangeReLaysOut() {
            var flow = makeFlow(300, 5, [[50, 20], [50, 20], [50, 20]], false)
            flow.children[0].x = 999
            flow.children[1].visible = false
            compare(xs(flow), [70, 125, 180], "laid out again; the hidden child keeps its place")
            flow.children[0].x = 999
            flow.children[1].visible = true
            compare(xs(flow), [70, 125, 180])
            flow.destroy()
        }

        function test_flowWidthChangeReflows() {
            var flow = makeFlow(300, 5, [[50, 20], [50, 20], [50, 20], [50, 20]], false)
            compare(ys(flow), [0, 0, 0, 0])
            flow.width = 120
            compare(xs(flow), [7, 62, 7, 62])
            compare(ys(flow), [0, 0, 25, 25])
            compare(flow.implicitHeight, 45)
            compare(flow.implicitWidth, 120)
            flow.width = 50
            compare(xs(flow), [0, 0, 0, 0])
            compare(ys(flow), [0, 25, 50, 75])
            flow.destroy()
        }

        function test_flowHeightChangeReLaysOut() {
            var flow = makeFlow(300, 5, [[50, 20], [50, 20]], false)
            flow.children[0].x = 999
            flow.children[1].y = 77
            flow.height = 60
            compare(xs(flow), [97, 152])
            compare(ys(flow), [0, 0])
            flow.destroy()
        }

        SignalSpy { id: spacingSpy; signalName: "spacingChanged" }

        function test_spacing() {
            var flow = makeFlow(300, 5, [[50, 20], [50, 20]], false)
            spacingSpy.target = flow
            spacingSpy.clear()
            flow.children[0].x = 999
            flow.spacing = 5
            compare(spacingSpy.count, 0, "the same spacing changes nothing")
            compare(xs(flow)[0], 999, "the same spacing lays nothing out again")
            flow.spacing = 25
            compare(spacingSpy.count, 1)
            compare(flow.spacing, 25)
            compare(xs(flow), [87, 162])
            spacingSpy.target = null
            flow.destroy()
        }

        function test_childRemovedAndAdded() {
            var flow = makeFlow(300, 5, [[50, 20], [50, 20], [50, 20]], false)
            var middle = flow.children[1]
            middle.parent = holder
            compare(xs(flow), [97, 152])
            // A child that left is no longer watched.
            flow.children[0].x = 999
            middle.width = 10
            middle.opacity = 0.5
            compare(xs(flow)[0], 999)
            middle.parent = flow
            compare(flow.children[2], middle, "a child that comes back comes last")
            compare(xs(flow), [90, 145, 200])
            middle.destroy()
            tryCompare(flow.children, "length", 2)
            compare(xs(flow), [97, 152])
            boxComponent.createObject(flow, { width: 100, height: 30 })
            compare(xs(flow), [45, 100, 155])
            compare(flow.implicitHeight, 30)
            flow.destroy()
        }

        function test_repeater() {
            var flow = Qt.createQmlObject(
                "import QtQuick 2.15\nimport Kavrel 1.0\n"
                + "CenteredFlow { width: 120; spacing: 5; property alias count: repeater.model\n"
                + "  Repeater { id: repeater; model: 3; Rectangle { width: 50; height: 20 } }\n}\n",
                holder, "repeater.qml")
            // The repeater itself is a child of no size.
            var boxes = []
            for (var i = 0; i < flow.children.length; ++i) {
                if (flow.children[i].width > 0)
                    boxes.push([flow.children[i].x, flow.children[i].y])
            }
            compare(boxes, [[7, 0], [62, 0], [35, 25]])
            flow.count = 4
            boxes = []
            for (i = 0; i < flow.children.length; ++i) {
                if (flow.children[i].width > 0)
                    boxes.push([flow.children[i].x, flow.children[i].y])
            }
            compare(boxes, [[7, 0], [62, 0], [7, 25], [62, 25]])
            flow.destroy()
        }

        // The buttons grouped into rows by their y, each sorted by x.
        function filterRows() {
            var rows = {}
            for (var i = 0; i < filterFlow.children.length; ++i) {
                var child = filterFlow.children[i]
                if (child.width <= 0)
                    continue
                if (rows[child.y] === undefined)
                    rows[child.y] = []
                rows[child.y].push(child)
            }
            var result = []
            var keys = Object.keys(rows).map(Number).sort(function(a, b) { return a - b })
            for (var k = 0; k < keys.length; ++k)
                result.push(rows[keys[k]].sort(function(a, b) { return a.x - b.x }))
            return result
        }

        function test_filterBar_data() {
            // The narrowest width that keeps all buttons in one row: the
            // flow advances by whole pixels, the last button needs its width.
            var widest = 0
            var start = 0
            var oneRow = 0
            for (var i = 0; i < filterFlow.children.length; ++i) {
                var width = filterFlow.children[i].width
                if (width > 0) {
                    widest = Math.max(widest, Math.ceil(width))
                    oneRow = Math.ceil(start + width)
                    start += Math.floor(width) + 5
                }
            }
            return [
                { tag: "wide enough for one row", width: oneRow + 40, minRows: 1, maxRows: 1 },
                { tag: "exactly one row", width: oneRow, minRows: 1, maxRows: 1 },
                { tag: "one pixel less", width: oneRow - 1, minRows: 2, maxRows: 2 },
                { tag: "half as wide", width: Math.ceil(oneRow / 2), minRows: 2, maxRows: 3 },
                { tag: "as wide as the widest button", width: widest, minRows: 3, maxRows: 7 },
            ]
        }

        function test_filterBar(data) {
            filterBar.width = data.width
            var rows = filterRows()
            verify(rows.length >= data.minRows && rows.length <= data.maxRows, rows.length + " rows")
            var seen = 0
            for (var r = 0; r < rows.length; ++r) {
                var row = rows[r]
                seen += row.length
                var left = row[0].x
                var last = row[row.length - 1]
                var right = filterFlow.width - (last.x + last.width)
                // Centred: the offset is cut to whole pixels, the widths too.
                verify(Math.abs(left - right) <= 2, "row " + r + " left " + left + " right " + right)
                for (var c = 1; c < row.length; ++c)
                    verify(row[c].x >= row[c - 1].x + Math.floor(row[c - 1].width) + 5 - 0.001,
                           "row " + r + " buttons " + (c - 1) + " and " + c + " overlap or touch")
                if (row.length > 1)
                    verify(last.x + last.width <= filterFlow.width + 0.001, "row " + r + " stays inside")
                if (r > 0)
                    verify(row[0].y >= rows[r - 1][0].y + Math.ceil(rows[r - 1][0].height) + 5 - 0.001)
            }
            compare(seen, 7, "every button stands in a row")
            compare(filterFlow.implicitWidth, data.width)
        }

        function test_filterButtonTextChangeReflows() {
            filterBar.width = 1000
            var button = filterButtons.itemAt(0)
            var before = button.x
            var text = button.text
            button.text = "All Conversations And More"
            // The button grew by more than it moved: the row was centred anew.
            verify(button.x < before, button.x + " not left of " + before)
            var rows = filterRows()
            compare(rows.length, 1)
            var last = rows[0][rows[0].length - 1]
            verify(Math.abs(rows[0][0].x - (filterFlow.width - last.x - last.width)) <= 2)
            button.text = text
            compare(button.x, before)
        }

        function test_rendersCentred() {
            var flow = makeFlow(300, 5, [[50, 20]], false)
            flow.height = 20
            var image = null
            flow.grabToImage(function(result) { image = result.image })
            tryVerify(function() { return image !== null })
            compare(flow.children[0].x, 125)
            compare(String(quickTestTools.pixel(image, 150, 10)), "#ff0000")
            compare(String(quickTestTools.pixel(image, 124, 10)), "#000000")
            compare(String(quickTestTools.pixel(image, 176, 10)), "#000000")
            flow.destroy()
        }
    }
}
