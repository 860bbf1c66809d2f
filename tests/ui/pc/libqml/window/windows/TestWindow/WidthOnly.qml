import QtQuick 2.15

// A document with a width but no height.
Item {
    width: 250
    height: 0
}
