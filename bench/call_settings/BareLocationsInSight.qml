import QtQuick 2.15

// The floor at the page's size as the page's list is made: rows only as
// they come into sight (no cache buffer ahead of them).
Item {
    width: 376
    height: 340

    BareLocations {
        objectName: "bareList"
        y: 120
        width: parent.width - 12
        height: 144
        cacheBuffer: 0
    }
}
