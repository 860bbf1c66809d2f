import QtQuick 2.15
import Kavrel 1.0
import "../../../controls/ScrollBar"

// The transcript page of the chat pane in a web view. Loaded once the
// window has a transcript model (the web view types are there by then).
// The page reaches the program only through the object "qml"
// (`jsObject`), which hands values over in `lastMessage`, so that no text
// from outside is ever part of a script.
Rectangle {
    id: transcript
    objectName: "transcript"
    property var model: null
    property var chat: null
    property alias messageView: messageView
    property alias jsObject: jsObject
    color: tavoStyle.colors.whiteBackground
    border.color: tavoStyle.colors.mediumDivider

    Flickable {
        id: flick
        objectName: "transcriptFlick"
        anchors { fill: parent; margins: 1 }
        contentWidth: width
        contentHeight: messageView.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // New blocks at the end stay in view while the user is at the end.
        property bool atEnd: true
        onContentYChanged: atEnd = contentY >= contentHeight - height - 40
        onContentHeightChanged: if (atEnd) contentY = Math.max(0, contentHeight - height)

        WebView2 {
            id: messageView
            objectName: "messageView"
            width: flick.width
            preferredWidth: flick.width
            preferredHeight: flick.height
            html: transcript.model ? transcript.model.htmlContent : ""
            onLoadFinished: if (transcript.model) transcript.model.pageLoadFinished()
            onWheel: flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height,
                                                           flick.contentY - delta / 3))
            javaScriptWindowObjects: [
                ChatPageBridge {
                    id: jsObject
                    objectName: "jsObject"
                    WebView2.windowObjectName: "qml"
                    // The transfer clicks reach the transcript model through
                    // the window's chat binding.
                    onShowProhibitedExtensions: if (rootWindow) rootWindow.showProhibitedExtensionsClicked()
                    onDeleteMessage: if (transcript.chat) transcript.chat.deleteMessage(id)
                }
            ]
        }
    }
    // Over the page's right padding: shown while the page is longer than the pane.
    ScrollBar {
        id: scrollBar
        objectName: "transcriptScrollBar"
        anchors { right: flick.right; top: flick.top; bottom: flick.bottom }
        flickableArea: flick
    }
}
