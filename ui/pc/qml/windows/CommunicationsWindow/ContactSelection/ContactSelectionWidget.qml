import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// Chooses a party for the strip's transfer and add panels: a search over
// the contacts (or a typed number), the chosen contact's numbers, the
// panel's own button and the attended-call buttons. Everything typed or
// found shows as plain text. Its parts are named after the panel
// ("<panel>Search", "<panel>Row0", "<panel>Numbers", "<panel>ButtonOne",
// "<panel>AttendedAudio", ...).
Rectangle {
    id: panel
    objectName: "contactSelectionWidget"

    property var session: null
    property var window: null
    property string title: ""
    property string buttonOneText: ""
    property string buttonOneTooltip: buttonOneText
    property bool buttonOneVisible: true
    property bool buttonTwoVisible: false
    property bool clearWhenActivated: true

    // The contact picked from the list (-1: none, the typed text is dialled).
    property int contactId: -1
    readonly property string typedText: searchField.text
    property bool listOpen: false
    readonly property bool listShown: listOpen && matches.count > 0
    readonly property bool secondCall: session !== null && session.hasAssociatedSecondCall
    readonly property var call: session ? session.call : null
    readonly property bool fromPhone: call !== null && (call.type === Call.DapiConference || call.type === Call.Dapi)
    readonly property var actionsProvider: window ? window.actionsProvider : null
    readonly property var videoAction: actionsProvider ? actionsProvider.getActionAsVariant(Action.VideoCall) : null
    readonly property bool canAct: searchField.text.length > 0 && !listShown

    signal buttonOneClicked(string number, int contactId)
    signal cancelButtonClicked()
    signal showTooltip(string text)
    signal hideTooltip()

    color: tavoStyle.colors.blackBackground
    opacity: 0.9
    border { width: 2; color: tavoStyle.colors.mediumDivider }

    // The number to call: the selector's text without its label ("Work: "),
    // else what was typed (then no contact is meant).
    function chosenNumber() {
        var text = numbers.currentText
        if (text === "") {
            contactId = -1
            return searchField.text
        }
        if (text.indexOf("sip:") >= 0)
            return text
        var at = text.indexOf(": ")
        return at >= 0 ? text.substring(at + 2) : text
    }
    function clear() {
        picking = true
        searchField.text = ""
        picking = false
        numbers.clear()
        contactId = -1
        listOpen = false
        matches.currentIndex = -1
    }
    function cancel() {
        clear()
        cancelButtonClicked()
    }
    function focusSearch() { searchField.forceActiveFocus() }

    property bool picking: false
    function pick(row) {
        var item = matches.itemAtIndex(row)
        if (!item)
            return
        contactId = item.contactId
        var list = []
        var labelled = [[qsTr("Work%1%2"), item.work], [qsTr("Extension%1%2"), item.extension],
                        [qsTr("Mobile%1%2"), item.mobile], [qsTr("Personal%1%2"), item.personal]]
        for (var i = 0; i < labelled.length; ++i)
            if (labelled[i][1] && labelled[i][1] !== "")
                list.push(labelled[i][0].arg(": ").arg(labelled[i][1]))
        if (list.length === 0 && item.uri && item.uri !== "")
            list.push(item.uri)
        numbers.fill(list)
        picking = true
        searchField.text = item.name
        picking = false
        listOpen = false
    }
    function activateButtonOne() {
        if (!canAct || !buttonOneVisible)
            return
        var number = chosenNumber()
        buttonOneClicked(number, contactId)
        if (clearWhenActivated)
            cancel()
    }
    function attended(audioOnly) {
        if (!canAct || !session || secondCall)
            return
        session.createSecondCall(chosenNumber(), audioOnly)
    }

    Text {
        id: titleText
        objectName: panel.objectName + "Title"
        anchors { left: parent.left; top: parent.top; leftMargin: 8; topMargin: 5 }
        color: tavoStyle.colors.whiteText
        textFormat: Text.StyledText
        linkColor: tavoStyle.colors.lightActiveBackground
        text: panel.title + " " + qsTr("%1 [Cancel]%2").arg("<a href=\"cancel\">").arg("</a>")
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
        onLinkActivated: panel.cancel()
    }

    Row {
        id: fields
        // Above the buttons and the matches: the number choices open over
        // them.
        z: 6
        anchors { left: parent.left; top: titleText.bottom; leftMargin: 8; topMargin: 5 }
        spacing: 8
        Rectangle {
            id: searchBox
            width: 220; height: 22
            color: enabled ? tavoStyle.colors.whiteBackground : tavoStyle.colors.loginDivider
            enabled: !panel.secondCall
            TextInput {
                id: searchField
                objectName: panel.objectName + "Search"
                anchors { fill: parent; margins: 4 }
                clip: true
                maximumLength: 256
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
                onTextChanged: {
                    if (panel.picking)
                        return
                    numbers.clear()
                    panel.contactId = -1
                    if (panel.window)
                        panel.window.searchTextChanged(text)
                    matches.currentIndex = -1
                    panel.listOpen = text.length > 0
                }
                Keys.onUpPressed: if (panel.listShown && matches.currentIndex > 0) matches.currentIndex--
                Keys.onDownPressed: if (panel.listShown && matches.currentIndex < matches.count - 1) matches.currentIndex++
                Keys.onEscapePressed: panel.listOpen = false
                Keys.onReturnPressed: panel.enterPressed()
                Keys.onEnterPressed: panel.enterPressed()
            }
            Text {
                anchors { fill: parent; margins: 4 }
                visible: searchField.text.length === 0 && !searchField.activeFocus
                text: qsTr("Search and Dial")
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: if (panel.window) panel.window.openTextFieldMenu()
            }
        }
        NumberSelector {
            id: numbers
            objectName: panel.objectName + "Numbers"
            width: 220; height: 22
            enabled: !panel.secondCall
        }
    }

    function enterPressed() {
        if (listShown && matches.currentIndex >= 0) {
            pick(matches.currentIndex)
        } else if (searchField.text.length > 0) {
            listOpen = false
            if (buttonOne.visible)
                buttonOne.forceActiveFocus()
            else if (audioButton.visible)
                audioButton.forceActiveFocus()
        }
    }

    // The matches, below the search field, over the buttons.
    Rectangle {
        z: 5
        objectName: panel.objectName + "Matches"
        visible: panel.listShown
        anchors { left: fields.left; top: fields.bottom }
        width: 220
        height: Math.min(matches.count, 3) * 18
        color: tavoStyle.colors.whiteBackground
        ListView {
            id: matches
            objectName: panel.objectName + "List"
            anchors.fill: parent
            clip: true
            currentIndex: -1
            model: panel.window ? panel.window.contactModel : null
            delegate: Rectangle {
                objectName: panel.objectName + "Row" + index
                readonly property int contactId: model.contactId
                readonly property string name: model.name
                readonly property string work: model.work
                readonly property string extension: model.extension
                readonly property string mobile: model.mobile
                readonly property string personal: model.personal
                readonly property string uri: model.uri
                width: matches.width
                height: 18
                color: ListView.isCurrentItem ? tavoStyle.colors.activeBackground : "transparent"
                Row {
                    anchors { fill: parent; leftMargin: 4 }
                    spacing: 4
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12
                        source: model.presence ? qmlHelper.getPresenceIcon(model.presence.internalPresence, false) : ""
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: matches.width - 24
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.name
                        color: tavoStyle.colors.blackText
                        font { family: tavoStyle.fontFamily; pixelSize: 11 }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.pick(index)
                }
            }
        }
    }

    Row {
        anchors { left: parent.left; bottom: parent.bottom; leftMargin: 8; bottomMargin: 8 }
        spacing: 8
        TextButton {
            id: buttonOne
            objectName: panel.objectName + "ButtonOne"
            width: 140; height: 25
            visible: panel.buttonOneVisible
            enabled: panel.canAct
            label: panel.buttonOneText
            onClicked: panel.activateButtonOne()
            onHoveredChanged: hovered ? panel.showTooltip(panel.buttonOneTooltip) : panel.hideTooltip()
        }
        TextButton {
            id: audioButton
            objectName: panel.objectName + "AttendedAudio"
            width: 140; height: 25
            visible: panel.buttonTwoVisible
            enabled: panel.canAct && !panel.secondCall
            label: panel.fromPhone ? qsTr("Attended Audio from Phone") : qsTr("Attended Audio")
            onClicked: panel.attended(true)
            onHoveredChanged: hovered ? panel.showTooltip(qsTr("Audio call to selected contact")) : panel.hideTooltip()
        }
        TextButton {
            objectName: panel.objectName + "AttendedVideo"
            width: 140; height: 25
            visible: panel.buttonTwoVisible && !panel.fromPhone && panel.videoAction !== null
            enabled: panel.canAct && !panel.secondCall && panel.videoAction !== null && panel.videoAction.enabled
            label: qsTr("Attended Video")
            onClicked: panel.attended(false)
            onHoveredChanged: hovered ? panel.showTooltip(qsTr("Video call to selected contact")) : panel.hideTooltip()
        }
    }
}
