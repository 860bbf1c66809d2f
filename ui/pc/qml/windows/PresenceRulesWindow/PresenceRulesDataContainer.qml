import QtQuick 2.15
import Halcyra 1.0
import Kavrel 1.0
import "qrc:/controls/ScrollBar"

// The presence rules: the states on the left, the selected state's actions
// on the right (no rule, forward to a number, silent alert). The window's OK
// is enabled while the rules can be saved.
Rectangle {
    id: root
    objectName: "presenceRulesRoot"

    width: 400
    height: 180
    color: tavoStyle ? tavoStyle.colors.bottomBarBackground : "#707070"

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""
    readonly property QtObject handler: rootWindow ? rootWindow.presenceRulesHandler : null
    readonly property QtObject uiHelper: rootWindow ? rootWindow.presenceRulesUiHelper : null
    readonly property int transactionState: handler ? handler.transactionState : 0
    readonly property bool editorEnabled: handler !== null && transactionState !== PresenceRulesHandler.ErrorFetching
                                          && transactionState !== PresenceRulesHandler.ErrorSaving
                                          && handler.xmppConnected
    readonly property bool savingAllowed: transactionState !== PresenceRulesHandler.Saving
                                          && transactionState !== PresenceRulesHandler.None
    readonly property QtObject selectedRule: ruleList.currentItem ? ruleList.currentItem.rule : null
    // Bumped on every edit: the save button is judged again.
    property int modifications: 0

    function updateSaveEnabled() {
        rootWindow.setSaveEnabled(editorEnabled && savingAllowed && handler.model.hasActions())
    }
    function reportModification() {
        modifications += 1
        updateSaveEnabled()
    }
    onEditorEnabledChanged: updateSaveEnabled()
    onSavingAllowedChanged: updateSaveEnabled()

    QmlClipboardAdapter { id: clipboard }

    Rectangle {
        id: listBackground
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 140
        color: "white"

        ListView {
            id: ruleList
            objectName: "ruleList"
            anchors.fill: parent
            spacing: 3
            clip: true
            enabled: root.editorEnabled
            model: root.handler ? root.handler.model : null
            currentIndex: 0
            property int previousIndex: 0
            onCurrentIndexChanged: {
                if (previousIndex !== currentIndex && root.handler)
                    root.handler.model.rollbackInvalidData(previousIndex)
                previousIndex = currentIndex
            }

            delegate: Rectangle {
                id: ruleRow
                objectName: "ruleRow_" + index
                readonly property QtObject rule: model.presence_rule
                width: ruleList.width
                height: 20
                color: ListView.isCurrentItem ? tavoStyle.colors.lightActiveBackground : "transparent"
                Component.onCompleted: if (index === 0) ruleList.currentIndex = 0

                Image {
                    id: stateIcon
                    x: 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 15
                    source: ruleRow.rule ? qmlHelper.getIconForPresenceRules(ruleRow.rule.state) : ""
                }
                Text {
                    objectName: "ruleState_" + index
                    anchors { left: stateIcon.right; leftMargin: 4; right: parent.right; verticalCenter: parent.verticalCenter }
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: ruleRow.rule ? rootWindow.getPresenceStateAsString(ruleRow.rule.state) + root.lcp : ""
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: ruleList.currentIndex = index
                }
            }
        }
    }

    Rectangle {
        id: detailPane
        objectName: "detailPane"
        anchors { left: listBackground.right; leftMargin: 10; right: parent.right; top: parent.top; bottom: parent.bottom }
        color: tavoStyle.colors.lightBackground
        radius: 2
        enabled: root.editorEnabled

        Flickable {
            id: detail
            objectName: "detailFlickable"
            anchors { fill: parent; margins: 12; rightMargin: 12 + scrollBar.width }
            interactive: false
            clip: true
            contentWidth: width
            contentHeight: detailColumn.height

            Connections {
                target: rootWindow
                function onWheel(delta, orientation) {
                    if (orientation !== Qt.Vertical)
                        return
                    if ((delta > 0 && detail.atYBeginning) || (delta < 0 && detail.atYEnd))
                        return
                    detail.contentY -= delta / 3
                    detail.returnToBounds()
                }
            }

            Column {
                id: detailColumn
                width: detail.width
                spacing: 6

                Text {
                    objectName: "selectedState"
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: root.selectedRule ? rootWindow.getPresenceStateAsString(root.selectedRule.state) + root.lcp : ""
                    font.pixelSize: 11
                    font.bold: true
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTr("Set the presence state to trigger any of the following functions. These rules are secondary to any primary call redirection settings.") + root.lcp
                    font.pixelSize: 11
                }

                Repeater {
                    model: [0, 1, 2]
                    delegate: Item {
                        id: actionRow
                        objectName: "actionRow_" + modelData
                        readonly property int action: modelData
                        readonly property bool hasParam: root.uiHelper ? root.uiHelper.presnceRulesActionHasParam(action) : false
                        width: detailColumn.width
                        height: 20

                        function choose() {
                            if (root.selectedRule && root.selectedRule.action !== action) {
                                root.selectedRule.action = action
                                root.reportModification()
                            }
                        }

                        Image {
                            id: radio
                            objectName: "actionRadio_" + modelData
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: root.selectedRule && root.selectedRule.action === actionRow.action
                                    ? "qrc:/windows/PresenceRules/radiobtn1.png" : "qrc:/windows/PresenceRules/radiobtn0.png"
                        }
                        Text {
                            id: actionText
                            objectName: "actionText_" + modelData
                            anchors { left: radio.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
                            textFormat: Text.PlainText
                            text: root.uiHelper ? root.uiHelper.getTextForPresnceRulesAction(actionRow.action) + root.lcp : ""
                            font.pixelSize: 11
                        }
                        MouseArea {
                            objectName: "actionChoice_" + modelData
                            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: actionText.right }
                            onClicked: actionRow.choose()
                        }

                        Rectangle {
                            visible: actionRow.hasParam
                            anchors { left: actionText.right; leftMargin: 10; right: parent.right; rightMargin: 10; top: parent.top; bottom: parent.bottom }
                            color: tavoStyle.colors.inputFieldBackground
                            radius: 4
                            border.color: tavoStyle.colors.mediumDivider

                            TextInput {
                                id: numberField
                                objectName: "forwardNumber_" + modelData
                                anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
                                verticalAlignment: TextInput.AlignVCenter
                                clip: true
                                font.pixelSize: 11
                                maximumLength: 80
                                validator: RegExpValidator { regExp: /(^(sip|sips|tel):([a-zA-Z0-9@.+;=\-]*)|[+]?[\d*#-])*/ }
                                text: root.selectedRule && actionRow.hasParam ? root.selectedRule.param : ""
                                onActiveFocusChanged: if (activeFocus) actionRow.choose()
                                onTextEdited: {
                                    if (!root.selectedRule)
                                        return
                                    root.selectedRule.param = text
                                    root.reportModification()
                                }
                                Keys.onPressed: {
                                    if (!(event.modifiers & Qt.ControlModifier))
                                        return
                                    if (event.key === Qt.Key_V) {
                                        const number = clipboard.getPhoneNumberOrTelUri()
                                        if (number !== "") {
                                            remove(selectionStart, selectionEnd)
                                            insert(cursorPosition, number)
                                            if (root.selectedRule) {
                                                root.selectedRule.param = text
                                                root.reportModification()
                                            }
                                        }
                                        event.accepted = true
                                    } else if (event.key !== Qt.Key_A && event.key !== Qt.Key_C && event.key !== Qt.Key_X) {
                                        event.accepted = true
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    acceptedButtons: Qt.LeftButton
                                    onPressed: {
                                        actionRow.choose()
                                        numberField.forceActiveFocus()
                                        mouse.accepted = false
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        ScrollBar {
            id: scrollBar
            objectName: "detailScrollBar"
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            flickableArea: detail
        }
    }
}
