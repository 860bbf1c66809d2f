import QtQuick 2.15
import QtTest 1.2

// The controls gallery renders headless with the theme's sizes and colours:
// its pixels are compared with what each control should draw.
Item {
    id: scene
    width: 520
    height: 600

    Loader { id: loader; source: "qrc:/controls/Gallery/ControlsGallery.qml" }

    TestCase {
        name: "Gallery"
        when: windowShown && loader.status === Loader.Ready

        property var image: null

        function initTestCase() {
            var gallery = loader.item
            verify(gallery)
            var grabbed = null
            verify(gallery.grabToImage(function(result) { grabbed = result.image }))
            tryVerify(function() { return grabbed !== null }, 5000, "the gallery renders")
            image = grabbed
        }

        function item(name) {
            var found = name === loader.item.objectName ? loader.item : findChild(loader.item, name)
            verify(found, name)
            return found
        }

        // The colour at a point of a named control, in the gallery's image.
        function colourAt(name, x, y) {
            var control = item(name)
            var at = control.mapToItem(loader.item, x, y)
            return quickTestTools.pixel(image, Math.round(at.x), Math.round(at.y))
        }

        function near(actual, expected) {
            var e = Qt.lighter(expected, 1.0)
            return Math.abs(actual.r - e.r) < 0.02 && Math.abs(actual.g - e.g) < 0.02 && Math.abs(actual.b - e.b) < 0.02
        }

        function blend(over, under, alpha) {
            var a = Qt.lighter(over, 1.0), b = Qt.lighter(under, 1.0)
            return Qt.rgba(a.r * alpha + b.r * (1 - alpha), a.g * alpha + b.g * (1 - alpha), a.b * alpha + b.b * (1 - alpha), 1)
        }

        function test_size() {
            var gallery = loader.item
            compare(gallery.width, tavoStyle.metrics.galleryWidth)
            compare(quickTestTools.size(image), Qt.size(gallery.width, gallery.height))
            compare(item("imageButtonNormal").width, tavoStyle.metrics.imageButtonSize)
            compare(item("textButtonNormal").height, tavoStyle.metrics.buttonHeight)
            compare(item("textInputEmpty").height, tavoStyle.metrics.textInputHeight)
            compare(item("textEditEmpty").height, tavoStyle.metrics.textEditHeight)
            compare(item("volumeSlider").width, tavoStyle.metrics.sliderWidth)
            compare(item("badgeNormal").height, tavoStyle.metrics.badgeSize)
            compare(item("galleryScrollBar").width, tavoStyle.metrics.scrollBarWidth)
            compare(item("galleryHScrollBar").height, tavoStyle.metrics.scrollBarWidth)
            // Every control is inside the gallery.
            var last = item("communicationButtons")
            verify(last.mapToItem(gallery, 0, last.height).y <= gallery.height)
        }

        function test_colours_data() {
            var s = tavoStyle.colors
            var m = tavoStyle.metrics
            return [
                { tag: "background", name: "controlsGallery", x: 1, y: 1, colour: s.lightBackground },
                { tag: "image button", name: "imageButtonNormal", x: 12, y: 12, colour: "#3366cc" },
                { tag: "active image button", name: "imageButtonActive", x: 12, y: 12, colour: "#cc3333" },
                { tag: "disabled image button", name: "imageButtonDisabled", x: 12, y: 12,
                  colour: blend("#3366cc", s.lightBackground, m.disabledOpacityPercent / 100) },
                { tag: "text button", name: "textButtonNormal", x: 4, y: 4, colour: s.defaultButton },
                { tag: "disabled text button", name: "textButtonDisabled", x: 4, y: 4, colour: s.loginDivider },
                { tag: "check box off", name: "checkboxOff", x: 3, y: 8, colour: s.inputFieldBackground },
                { tag: "check box on", name: "checkboxOn", x: 2, y: 8, colour: s.defaultButton },
                { tag: "check box frame", name: "checkboxOff", x: 0, y: 8, colour: s.darkDivider },
                { tag: "text field", name: "textInputFilled", x: 3, y: 3, colour: s.inputFieldBackground },
                { tag: "text field frame", name: "textInputFilled", x: 0, y: 14, colour: s.mediumDivider },
                { tag: "scroll handle", name: "galleryScrollBar", x: 4, y: 4, colour: s.darkDivider },
                { tag: "badge", name: "badgeNormal", x: 8, y: 2, colour: s.infoBadge },
                { tag: "active badge", name: "badgeActive", x: 8, y: 1, colour: s.infoBadgeActive },
                { tag: "volume", name: "volumeSlider", x: 8, y: 8, colour: s.defaultButton },
                { tag: "muted volume", name: "volumeSliderMuted", x: 8, y: 8, colour: s.mediumText },
            ]
        }
        function test_colours(data) {
            var actual = colourAt(data.name, data.x, data.y)
            verify(near(actual, data.colour), data.tag + ": " + actual + " instead of " + data.colour)
        }

        function test_communicationButtons() {
            var row = item("communicationButtons")
            compare(row.count, 2)
            compare(row.buttonAt(0).label, "Chat")
            var enabled = row.buttonAt(0), disabled = row.buttonAt(1)
            var a = quickTestTools.pixel(image, Math.round(enabled.mapToItem(loader.item, 4, 4).x),
                                         Math.round(enabled.mapToItem(loader.item, 4, 4).y))
            var b = quickTestTools.pixel(image, Math.round(disabled.mapToItem(loader.item, 4, 4).x),
                                         Math.round(disabled.mapToItem(loader.item, 4, 4).y))
            verify(near(a, tavoStyle.colors.defaultButton))
            verify(near(b, tavoStyle.colors.loginDivider))
        }

        function test_projectToolTipWins() {
            // Halcyra's ToolTip, not Qt Quick Controls': it has showToolTip.
            var tip = item("galleryToolTip")
            verify(typeof tip.showToolTip === "function")
            verify(typeof tip.hideToolTip === "function")
        }
    }
}
