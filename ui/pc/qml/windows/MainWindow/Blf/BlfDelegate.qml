import QtQuick 2.15
import Kavrel 1.0 as Kavrel

// One watched line: the colleague's name and the line's state. A ringing
// line blinks, names its caller (as plain text, on one line) and offers
// "Answer"; an active call dragged from the main window onto the row can be
// transferred to the colleague.
Rectangle {
    id: row
    objectName: "blfRow" + rowIndex

    property var contact: null
    property int rowIndex: -1
    property string lcp: ""

    readonly property int lineState: contact ? contact.blfState : 0
    readonly property bool ringing: lineState === 3
    readonly property bool selected: blfSelectionHandler !== null && blfSelectionHandler.selectionRevision >= 0
                                     && blfSelectionHandler.isSelected(rowIndex)
    readonly property color restingColor: selected ? tavoStyle.colors.lightActiveBackground
                                                   : tavoStyle.colors.whiteBackground
    // Who calls the ringing line, when the server lets the program say so.
    readonly property string callerName: ringing && contact ? plain(rootWindow.getBlfAlertedContactTooltip(contact.id))
                                                            : ""
    readonly property string toolTipText: callerName === "" ? "" : qsTr("%1 is calling").arg(callerName) + lcp

    signal showTooltip(string text)
    signal hideTooltip()

    color: restingColor

    // Text from outside on one line: control characters become blanks.
    function plain(text) {
        return text === undefined || text === null
                ? "" : String(text).replace(/[\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, " ")
                                   .replace(/\s+/g, " ").trim()
    }
    function stateWord(state) {
        switch (state) {
        case 2: return qsTr("Available")
        case 3: return qsTr("Ringing")
        case 4:
        case 5: return qsTr("Busy")
        default: return ""
        }
    }
    function select(modifiers) {
        blfSelectionHandler.select(rowIndex, modifiers)
    }

    SequentialAnimation on color {
        running: row.ringing
        loops: Animation.Infinite
        ColorAnimation { to: tavoStyle.colors.lightActiveBackground; duration: 600 }
        ColorAnimation { to: tavoStyle.colors.whiteBackground; duration: 600 }
        onRunningChanged: if (!running) row.color = Qt.binding(function() { return row.restingColor })
    }

    Component {
        id: dragPicture
        Rectangle {
            width: 160
            height: 20
            color: tavoStyle.colors.whiteBackground
            Row {
                anchors { fill: parent; leftMargin: 2 }
                spacing: 4
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    fillMode: Image.PreserveAspectCrop
                    source: row.contact && row.contact.presence && row.contact.presence.avatar !== ""
                            ? row.contact.presence.avatar : "qrc:/presence/avatar.png"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 136
                    text: row.contact ? row.plain(row.contact.uiName) : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font { family: tavoStyle.fontFamily; pixelSize: 12 }
                }
            }
        }
    }

    Image {
        id: stateIcon
        objectName: "blfRowIcon"
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        // The state's picture, where this build has one.
        readonly property string picture: qmlHelper.getBlfIcon(row.lineState)
        source: picture !== "" && qmlHelper.checkResource(picture) ? picture : ""
        visible: source !== ""
    }

    Text {
        objectName: "blfRowText"
        anchors { left: stateIcon.visible ? stateIcon.right : parent.left; right: callerText.visible ? callerText.left : answerButton.visible ? answerButton.left : parent.right
                  verticalCenter: parent.verticalCenter; leftMargin: stateIcon.visible ? 4 : 8; rightMargin: 4 }
        elide: Text.ElideRight
        textFormat: Text.PlainText
        maximumLineCount: 1
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: row.ringing }
        text: {
            var name = row.contact ? row.plain(row.contact.uiName) : ""
            var word = row.stateWord(row.lineState)
            return (word === "" ? name : qsTr("%1 (%2)").arg(qmlHelper.isolate(name)).arg(word)) + row.lcp
        }
    }

    Text {
        id: callerText
        objectName: "blfRowCaller"
        visible: row.callerName !== ""
        width: Math.min(implicitWidth, 90)
        anchors { right: answerButton.visible ? answerButton.left : parent.right; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        text: row.callerName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 9 }
    }

    Kavrel.DragArea {
        id: area
        objectName: "blfRowArea"
        anchors.fill: parent
        acceptedMouseButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        mimeType: "application/tavo.contact"
        delegate: dragPicture
        property bool pressSelected: false
        onContainsMouseChanged: {
            if (containsMouse && row.toolTipText !== "")
                row.showTooltip(row.toolTipText)
            else
                row.hideTooltip()
        }
        onPressed: {
            pressSelected = button === Qt.LeftButton && !row.selected
            if (pressSelected)
                row.select(modifiers)
            data = blfSelectionHandler.selectionAsString()
        }
        onClicked: {
            if (button === Qt.RightButton) {
                if (!row.selected)
                    row.select(modifiers)
                if (blfSelectionHandler.selectionAsString().split(",").length === 1 && rootWindow.menuHandler)
                    rootWindow.menuHandler.showBlfContactMenu(row.contact)
                return
            }
            if (!pressSelected)
                row.select(modifiers)
            pressSelected = false
        }
        onDoubleClicked: {
            if (button === Qt.LeftButton && row.ringing && rootWindow.allowPickup)
                rootWindow.pickupBlfCall(row.contact)
        }
        onStartDrag: data = blfSelectionHandler.selectionAsString()
    }

    // An active call dropped here may be transferred to the colleague.
    Kavrel.DropArea {
        objectName: "blfRowDropArea"
        anchors.fill: parent
        mimeTypes: ["application/tavo.contact", "application/tavo.activecomm.contact"]
        onDragEnter: {
            if (blfContactsDragDropHandler.checkDropAllowed(row.contact, event.data.text))
                event.accept(Qt.MoveAction)
        }
        onDrop: blfContactsDragDropHandler.handleDrop(row.contact, event.data.text)
    }

    Rectangle {
        id: answerButton
        objectName: "blfAnswerButton"
        visible: rootWindow.allowPickup && row.ringing
        width: 20
        height: 20
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        color: tavoStyle.colors.replyButton
        opacity: answerMouse.containsMouse ? 0.85 : 1
        Image {
            anchors.centerIn: parent
            source: answerButton.visible
                    ? "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_start"
                      + (answerMouse.containsMouse ? "_hover.png" : "_normal.png") : ""
            sourceSize { width: 20; height: 20 }
        }
        MouseArea {
            id: answerMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: row.showTooltip(qsTr("Answer") + row.lcp)
            onExited: row.hideTooltip()
            onClicked: rootWindow.pickupBlfCall(row.contact)
        }
    }
}
