import QtQuick 2.15

// The vertical scroll bar of a Flickable or ListView (see ScrollBarBase).
ScrollBarBase {
    vertical: true
}
