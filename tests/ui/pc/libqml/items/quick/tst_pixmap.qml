import QtQuick 2.15
import QtTest 1.15
import Kavrel 1.0
import ItemsTest 1.0

Item {
    id: top
    width: 200
    height: 200

    PixmapFixture { id: pictures }

    Pixmap {
        id: avatar
        width: size.width
        height: size.height
        pixmap: pictures.bands
        maxSize: Qt.size(16, 16)
        crop: true
    }

    SignalSpy { id: sizeSpy; target: avatar; signalName: "sizeChanged" }
    SignalSpy { id: pixmapSpy; target: avatar; signalName: "pixmapChanged" }
    SignalSpy { id: maxSizeSpy; target: avatar; signalName: "maxSizeChanged" }
    SignalSpy { id: cropSpy; target: avatar; signalName: "cropChanged" }
    SignalSpy { id: radiusSpy; target: avatar; signalName: "radiusChanged" }

    TestCase {
        name: "Pixmap"
        when: windowShown

        function init() {
            avatar.pixmap = pictures.bands
            avatar.maxSize = Qt.size(16, 16)
            avatar.crop = true
            sizeSpy.clear()
            pixmapSpy.clear()
            maxSizeSpy.clear()
            cropSpy.clear()
            radiusSpy.clear()
        }

        function test_croppedAvatarTakesTheMaximumSize() {
            compare(avatar.size.width, 16)
            compare(avatar.size.height, 16)
            compare(avatar.width, 16)
            compare(avatar.height, 16)
        }

        function test_uncroppedAvatarKeepsTheAspect() {
            avatar.crop = false
            compare(cropSpy.count, 1)
            compare(avatar.size.width, 16)
            compare(avatar.size.height, 8)
            compare(avatar.height, 8)
            compare(avatar.width, 16)
        }

        function test_sizeWithoutMaxSize() {
            avatar.maxSize = Qt.size(0, 0)
            compare(maxSizeSpy.count, 1)
            compare(sizeSpy.count, 1)
            compare(avatar.size.width, 100)
            compare(avatar.size.height, 50)
            compare(avatar.width, 100)
            compare(avatar.height, 50)
        }

        function test_changeSignals() {
            avatar.maxSize = Qt.size(16, 16)
            compare(maxSizeSpy.count, 0, "the same maximum size changes nothing")
            avatar.pixmap = pictures.bands
            compare(pixmapSpy.count, 1)
            compare(sizeSpy.count, 0, "a picture of the same size keeps the size")
            avatar.pixmap = pictures.square
            compare(pixmapSpy.count, 1 + 1)
            compare(sizeSpy.count, 1)
            compare(avatar.size.width, 16)
            avatar.radius = 4
            avatar.radius = 4
            compare(radiusSpy.count, 1)
            avatar.crop = true
            compare(cropSpy.count, 0)
        }
    }
}
