import QtQuick 2.15

// The search bar above the view area: what is typed filters the list of the
// view (the rooms by their names, else the contacts and the directories);
// Enter runs the default action on the text, Tab and the arrows move the
// contact selection, Escape and the clear image empty the text.
FocusScope {
    id: bar

    property string viewState: ""
    property alias searchText: input.text
    property alias input: input
    readonly property bool roomsView: viewState === "roomsView"
    readonly property bool hovered: hover.hovered

    function clear() {
        input.text = ""
    }
    function clearSelections() {
        if (typeof activeSelectionHandler !== "undefined" && activeSelectionHandler)
            activeSelectionHandler.clearSelection()
        if (typeof selectionHandler !== "undefined" && selectionHandler)
            selectionHandler.clearSelection()
    }

    HoverHandler { id: hover }

    // Cut, Copy, Paste and Select All of the field's menu and the window's.
    readonly property var textActions: typeof menuHandler !== "undefined" && menuHandler
                                       ? menuHandler.textfieldActionsHandler : null
    Connections {
        target: bar.textActions
        function onCopy() { if (bar.textActions.checkContext(input)) input.copy() }
        function onCut() { if (bar.textActions.checkContext(input)) input.cut() }
        function onPaste() { if (bar.textActions.checkContext(input)) input.paste() }
        function onSelectAll() { if (bar.textActions.checkContext(input)) input.selectAll() }
    }

    BorderImage {
        anchors.fill: parent
        source: "qrc:/windows/MainWindow/searchbar_bar_bg.png"
        border { left: 7; top: 7; right: 7; bottom: 7 }
    }

    TextInput {
        id: input
        objectName: "searchInput"
        anchors { left: parent.left; leftMargin: 7; right: clearImage.left; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        focus: true
        clip: true
        selectByMouse: true
        maximumLength: 50
        color: tavoStyle.colors.inputFieldText
        selectionColor: tavoStyle.colors.activeBackground
        selectedTextColor: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
        onTextChanged: rootWindow.searchTextChanged(text)
        onActiveFocusChanged: {
            if (activeFocus)
                bar.clearSelections()
            if (typeof menuHandler !== "undefined" && menuHandler && menuHandler.textfieldActionsHandler)
                menuHandler.textfieldActionsHandler.setEnabled(activeFocus, input)
        }
        onSelectedTextChanged: {
            if (activeFocus && typeof menuHandler !== "undefined" && menuHandler
                    && menuHandler.textfieldActionsHandler)
                menuHandler.textfieldActionsHandler.selectedText = selectedText
        }
        Keys.onPressed: {
            switch (event.key) {
            case Qt.Key_Escape:
                input.text = ""
                event.accepted = true
                break
            case Qt.Key_Return:
            case Qt.Key_Enter:
                if (!bar.roomsView)
                    rootWindow.triggerDefaultAction(input.text, true)
                event.accepted = true
                break
            case Qt.Key_Tab:
            case Qt.Key_Backtab:
            case Qt.Key_Up:
            case Qt.Key_Down:
                // Moved on the key's release.
                event.accepted = true
                break
            }
        }
        Keys.onReleased: {
            switch (event.key) {
            case Qt.Key_Tab:
            case Qt.Key_Down:
                rootWindow.moveSelection(false)
                event.accepted = true
                break
            case Qt.Key_Backtab:
            case Qt.Key_Up:
                rootWindow.moveSelection(true)
                event.accepted = true
                break
            }
        }
    }
    Text {
        objectName: "searchPlaceholder"
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text === "" && !input.inputMethodComposing
        text: (bar.roomsView ? qsTr("Search Rooms") : qsTr("Search and Dial")) + rootWindow.languageChangeProperty
        elide: Text.ElideRight
        color: tavoStyle.colors.inputFieldPlaceholder
        font: input.font
    }
    // The right button opens the field's menu, keeping the cursor and the
    // selected text; the left button goes on to the input.
    MouseArea {
        anchors.fill: input
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: {
            var start = input.selectionStart
            var end = input.selectionEnd
            var cursor = input.cursorPosition
            input.forceActiveFocus()
            bar.clearSelections()
            if (end > start)
                input.select(start, end)
            else
                input.cursorPosition = cursor
            menuHandler.openSearchFieldMenu()
        }
    }
    Image {
        id: clearImage
        objectName: "searchClear"
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        source: "qrc:/windows/MainWindow/search_close.png"
        visible: input.text !== ""
        width: visible ? implicitWidth : 0
        MouseArea {
            objectName: "searchClearArea"
            anchors.fill: parent
            onClicked: input.text = ""
        }
    }
}
