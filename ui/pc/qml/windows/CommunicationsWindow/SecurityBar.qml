import QtQuick 2.15
import "Chat"
import "Call"

// The security bar: the chat's class line and the call's class line, each
// 20 high while it applies, and a one-pixel divider below. Its height sets
// the view's minimum and maximum height.
Rectangle {
    id: root
    objectName: "securityBar"
    color: tavoStyle.colors.lightBackground

    readonly property int contentHeight: chatBar.height + callBar.height
    readonly property bool shown: contentHeight > 0

    // The window hides the bar when neither line applies; meanwhile its
    // height stays.
    function applyHeight() {
        if (contentHeight <= 0 || typeof rootView === "undefined" || !rootView)
            return
        rootView.minimumHeight = contentHeight
        rootView.maximumHeight = contentHeight
    }
    onContentHeightChanged: applyHeight()
    Component.onCompleted: applyHeight()

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        ChatBar { id: chatBar; width: parent.width }
        CallSecurityBar { id: callBar; width: parent.width }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        visible: root.shown
        color: tavoStyle.colors.mediumDivider
    }
}
