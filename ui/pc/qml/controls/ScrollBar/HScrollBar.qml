import QtQuick 2.15

// The horizontal scroll bar of a Flickable or ListView (see ScrollBarBase).
ScrollBarBase {
    vertical: false
}
