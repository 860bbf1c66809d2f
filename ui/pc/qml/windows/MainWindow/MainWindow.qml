import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/EditBox"
import "qrc:/controls/Badge"
import "qrc:/controls/Button"
import "qrc:/controls/ScrollBar"
import "qrc:/controls/VolumeSlider"
import "qrc:/controls/CommunicationButtons"
import "History"
import "LeftPane"
import "Dialpad"
import "ContactList"
import "WebButton"
import "Rooms"
import "ActiveCommunications"
import "ErrorInfo"
import Halcyra 1.0 as Halcyra

// The signed-in user's main window: the left pane with the own presence
// flag and the view buttons; on the right the own presence block, the
// search bar and the view area; the server's banner at the foot.
Rectangle {
    id: root
    objectName: "mainRoot"

    // The size the window starts with; after that the root follows the
    // window (a change of language or theme must not shrink it back).
    implicitWidth: tavoStyle.metrics.mainWindowWidth
    implicitHeight: tavoStyle.metrics.mainWindowHeight
    color: tavoStyle.colors.whiteBackground

    readonly property string lcp: rootWindow.languageChangeProperty
    readonly property QtObject ownContact: rootWindow.ownContact
    readonly property bool hasGroups: rootWindow.hasGroups
    property int voiceMailMessagesCount: 0

    function clearSearchField() {
        searchField.clear()
    }
    function setSearchFieldFocused() {
        searchField.forceActiveFocus()
        searchField.input.forceActiveFocus()
    }
    function windowResized() {
        leftPaneToolTip.hideToolTip()
    }

    Halcyra.ToolTip { id: leftPaneToolTip; objectName: "leftPaneToolTip" }

    // The service banners, full width above everything else.
    ErrorInfo {
        id: errorStrip
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: errorInfoModel !== null
    }

    // The left pane: own presence flag and the view buttons.
    Rectangle {
        id: leftPane
        objectName: "leftPane"
        anchors { left: parent.left; top: errorStrip.bottom; bottom: banner.top }
        width: tavoStyle.metrics.leftPaneWidth
        color: tavoStyle.colors.mediumBackground

        Column {
            anchors { left: parent.left; right: parent.right; top: parent.top }

            OwnPresenceFlag {
                ownPresence: root.ownContact ? root.ownContact.presence : null
            }
            LeftPane {
                id: leftPaneButtons
                width: leftPane.width
                onShowTooltip: leftPaneToolTip.showToolTip(text)
                onHideTooltip: leftPaneToolTip.hideToolTip()
                onRefreshWebView: webButtonView.refresh(true)
            }
        }
    }

    Item {
        id: content
        anchors { left: leftPane.right; right: parent.right; top: errorStrip.bottom; bottom: banner.top }

        PresenceInfo {
            id: presenceInfo
            anchors { left: parent.left; right: parent.right; top: parent.top }
            currentContact: root.ownContact
            height: rootWindow.ownPresenceExpanded ? tavoStyle.metrics.ownPresenceHeight : 0
            visible: height > 0
            Behavior on height {
                NumberAnimation { duration: tavoStyle.metrics.ownPresenceAnimationMs }
            }
        }

        // The place of the active communications.
        Item {
            id: activeCommsPlace
            objectName: "activeCommsPlace"
            anchors { left: parent.left; right: parent.right; top: presenceInfo.bottom }
            height: childrenRect.height

            ActiveCommsContainer {
                objectName: "activeCommsContainer"
                anchors { left: parent.left; right: parent.right }
                maximumHeight: leftPane.height * 0.75
                viewState: activeView.state
                onShowTooltip: leftPaneToolTip.showToolTip(text)
                onHideTooltip: leftPaneToolTip.hideToolTip()
                onDialPadFocusRequested: activeView.setDialPadFocused()
            }
        }

        // The search strip: the search bar and the add button.
        Rectangle {
            id: searchStrip
            objectName: "searchBar"
            anchors { left: parent.left; right: parent.right; top: activeCommsPlace.bottom }
            // The dial pad, the history and the web links have no search.
            height: activeView.state === "dialpadView" || activeView.state === "historyView"
                    || activeView.state === "webButtonView" ? 0 : 34
            visible: height > 0
            color: tavoStyle.colors.lightBackground

            SearchBar {
                id: searchField
                objectName: "searchField"
                anchors { left: parent.left; leftMargin: 5; right: addButton.left; rightMargin: 2
                          verticalCenter: parent.verticalCenter }
                height: 24
                visible: activeView.state !== "historyView"
                viewState: activeView.state
            }
            Button {
                id: addButton
                objectName: "addButton"
                anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
                readonly property bool offered: activeView.state === "contactsView" || activeView.state === "roomsView"
                                                || activeView.state === "directoryView"
                width: offered ? 24 : 0
                height: 24
                visible: offered
                image_base: "qrc:/windows/MainWindow/add"
                useActive: true
                active: typeof menuHandler !== "undefined" && menuHandler !== null && menuHandler.addMenuVisible
                onClicked: menuHandler.showAddMenu()
                onEntered: leftPaneToolTip.showToolTip(qsTr("Add") + root.lcp)
                onExited: leftPaneToolTip.hideToolTip()
            }
        }

        // The view area: the document names the view in its state.
        Item {
            id: activeView
            objectName: "activeView"
            anchors { left: parent.left; right: parent.right; top: searchStrip.bottom; bottom: executiveSelector.top }
            state: "contactsView"
            states: [
                State { name: "contactsView" },
                State { name: "roomsView" },
                State { name: "historyView" },
                State { name: "dialpadView" },
                State { name: "directoryView" },
                State { name: "webButtonView" }
            ]

            ContactListContainer {
                id: contactListContainer
                objectName: "contactListContainer"
                anchors.fill: parent
                visible: activeView.state === "contactsView" || activeView.state === "directoryView"
                searchText: searchField.searchText
                onShowTooltip: leftPaneToolTip.showToolTip(text)
                onHideTooltip: leftPaneToolTip.hideToolTip()
            }
            // The history: its header and tabs, then the entries of the tab chosen.
            HistoryContainer {
                id: historyView
                anchors.fill: parent
                visible: activeView.state === "historyView"
                onShowTooltip: leftPaneToolTip.showToolTip(text)
                onHideTooltip: leftPaneToolTip.hideToolTip()
            }
            // The rooms list, only with a rooms filter; entering the view
            // asks the service for the rooms again.
            Loader {
                id: roomsView
                objectName: "roomsView"
                anchors.fill: parent
                active: typeof chatRoomsFilter !== "undefined" && chatRoomsFilter !== null
                visible: activeView.state === "roomsView"
                sourceComponent: RoomsList {
                    filter: chatRoomsFilter
                    searchText: activeView.state === "roomsView" ? searchField.searchText : ""
                    onShowTooltip: leftPaneToolTip.showToolTip(text)
                    onHideTooltip: leftPaneToolTip.hideToolTip()
                }
            }
            onStateChanged: {
                if (state === "roomsView" && typeof chatRoomsFilter !== "undefined" && chatRoomsFilter)
                    chatRoomsFilter.clearAndFetchRooms()
            }
            Dialpad {
                id: dialpad
                objectName: "dialpadView"
                anchors.fill: parent
                visible: activeView.state === "dialpadView"
            }
            WebButtonView {
                id: webButtonView
                objectName: "webButtonView"
                anchors.fill: parent
                visible: activeView.state === "webButtonView"
            }
            function setDialPadFocused() {
                dialpad.focusInput()
            }
            Text {
                objectName: "viewPlaceholder"
                anchors.centerIn: parent
                visible: activeView.state !== "contactsView" && activeView.state !== "historyView"
                         && !(activeView.state === "roomsView" && roomsView.active)
                         && activeView.state !== "directoryView"
                         && activeView.state !== "dialpadView" && activeView.state !== "webButtonView"
                text: qsTr("Nothing to show yet") + root.lcp
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            }
        }

        // Whom calls go out as, with executives to choose from, in the
        // contacts and dial pad views.
        ExecutiveSelector {
            id: executiveSelector
            objectName: "executiveSelector"
            anchors { left: parent.left; right: parent.right; bottom: bottomBar.top }
            readonly property bool offered: executives !== null && entryCount > 1
                                            && (activeView.state === "contactsView" || activeView.state === "dialpadView")
            height: offered ? 20 : 0
            visible: offered
        }

        // The bottom bar: the communication buttons for the selection and
        // the volume.
        Rectangle {
            id: bottomBar
            objectName: "bottomBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 35
            color: tavoStyle.colors.bottomBarBackground

            CommunicationButtons {
                id: communicationButtons
                objectName: "mainCommunicationButtons"
                anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
                availableWidth: parent.width - 10 - (mainVolumeSlider.visible ? mainVolumeSlider.width + 5 : 0)
                visible: activeView.state !== "dialpadView"
                model: typeof actionsProvider !== "undefined" ? actionsProvider : null
                onActionClicked: {
                    var action = actionsProvider.getActionAsVariant(actionId)
                    if (action)
                        action.trigger()
                }
            }
            VolumeSlider {
                id: mainVolumeSlider
                objectName: "mainVolumeSlider"
                anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
                width: 80
                visible: typeof mediaVolumeHelper !== "undefined" && !!mediaVolumeHelper
                value: visible ? mediaVolumeHelper.systemVolume : 0
                muted: visible && mediaVolumeHelper.systemMute
                onMoved: mediaVolumeHelper.setSystemVolume(Math.round(value))
            }
        }
    }

    // The server's banner at the very bottom (none unless configured).
    Banner {
        id: banner
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }

    // While the search bar has the focus, a press anywhere else takes the
    // focus from it and goes on to what is under the mouse.
    MouseArea {
        objectName: "focusTaker"
        anchors.fill: parent
        enabled: searchField.input.activeFocus && !searchField.hovered
        propagateComposedEvents: true
        onPressed: {
            root.forceActiveFocus()
            mouse.accepted = false
        }
    }
}
