import QtQuick 2.15
import "qrc:/controls/Badge"

// The history view's button with the badge of what is new ("9+" above 9);
// a right click opens the history menu.
ViewButton {
    id: historyButton
    objectName: "historyButton"
    viewName: "historyView"
    onRightClicked: if (typeof menuHandler !== "undefined" && menuHandler) menuHandler.showHistoryMenu()

    Badge {
        objectName: "historyBadge"
        anchors { right: parent.right; top: parent.top }
        maxCount: 9
        visible: count > 0
        count: typeof badgeHandler !== "undefined" && badgeHandler !== null ? badgeHandler.badgeCount : 0
    }
}
