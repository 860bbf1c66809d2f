import QtQuick 2.15

// The room's dial-in information in the left pane: shown while the room has
// some; the "Dial-in Info" header (closed at first) opens the selectable
// text. The pane's height is the view's; the preferred minimum height holds
// the header, the text and the divider.
Rectangle {
    id: root
    objectName: "detailsPane"
    color: tavoStyle.colors.lightBackground

    readonly property QtObject session: rootWindow.session
    readonly property string info: session !== null && session.myRoomConfNumberDefined
                                   && typeof rootWindow.getMyRoomInfo === "function"
                                   ? rootWindow.getMyRoomInfo() : ""
    readonly property bool shown: info !== ""
    property bool open: false
    readonly property int openHeight: header.height + infoText.implicitHeight + 6 + 1
    property int paneHeight: shown ? (open ? openHeight : header.height + 1) : 0

    visible: shown
    function applyHeight() {
        if (typeof rootView === "undefined" || !rootView)
            return
        rootView.minimumHeight = paneHeight
        rootView.maximumHeight = paneHeight
        rootView.preferredMinSize = Qt.size(rootView.preferredMinSize.width, openHeight)
    }
    onPaneHeightChanged: applyHeight()
    Component.onCompleted: applyHeight()
    Behavior on paneHeight { NumberAnimation { duration: 250 } }

    Header {
        id: header
        objectName: "detailsHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: implicitHeight
        label: qsTr("Dial-in Info") + rootWindow.languageChangeProperty
        open: root.open
        onHeaderClicked: root.open = !root.open
    }
    TextEdit {
        id: infoText
        objectName: "dialInInfo"
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: 3 }
        visible: root.open
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        text: root.info
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: tavoStyle.colors.mediumDivider
    }
}
