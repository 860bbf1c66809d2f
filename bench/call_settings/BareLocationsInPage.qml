import QtQuick 2.15

// The floor at the page's size: the same bare list, as wide and as high as
// the page's list (six rows in sight), in a view as large as the page (the
// bench sizes it), so that both sides draw and read back the same area.
Item {
    width: 376
    height: 340

    BareLocations {
        objectName: "bareList"
        y: 120
        width: parent.width - 12
        height: 144
    }
}
