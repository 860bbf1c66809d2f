import QtQuick 2.15
import QtTest 1.2

// Documents render headless: the pixels of a shown item are the ones drawn.
Item {
    id: scene
    width: 120
    height: 60

    Rectangle {
        id: left
        x: 0; y: 0; width: 60; height: 60
    }
    Rectangle {
        id: right
        x: 60; y: 0; width: 60; height: 60
        color: tavoStyle.colors.defaultButton
    }

    TestCase {
        name: "Rendering"
        when: windowShown

        function init() {
            left.color = "#00ff00"
        }

        function grab(item) {
            var image = null
            verify(item.grabToImage(function(result) { image = result.image }))
            tryVerify(function() { return image !== null }, 5000, "the item renders")
            return image
        }

        function test_pixels() {
            var image = grab(scene)
            compare(quickTestTools.size(image), Qt.size(120, 60))
            verify(Qt.colorEqual(quickTestTools.pixel(image, 10, 10), "#00ff00"))
            verify(Qt.colorEqual(quickTestTools.pixel(image, 59, 59), "#00ff00"))
            // The theme's "defaultButton" colour.
            verify(Qt.colorEqual(quickTestTools.pixel(image, 100, 30), "#82c600"))
        }

        function test_colourFollowsBinding() {
            left.color = "#0000ff"
            var image = grab(scene)
            verify(Qt.colorEqual(quickTestTools.pixel(image, 10, 10), "#0000ff"))
            verify(Qt.colorEqual(quickTestTools.pixel(image, 100, 30), "#82c600"))
        }
    }
}
