import QtQuick 2.15
import QtQuick 2.15 as Q
import Kavrel 1.0

// The warning banner at the top of the call and chat panes, one line per
// warning that holds: the party of a one-to-one chat is offline; the chat's
// room no longer exists; the user's own room has no audio conference
// information (with a link to the preferences: preferenceActivated()); the
// sharing failed. Shown max(20, text height + 6) high, grown and shrunk
// over 300 ms, with a one-pixel divider below.
Rectangle {
    id: banner
    objectName: "warningMessageContainer"

    signal preferenceActivated()

    readonly property var session: rootWindow.session
    readonly property var chat: session ? session.chat : null
    readonly property var contact: session ? session.contact : null
    readonly property var config: rootWindow.configXML
    readonly property string contactName: contact ? (contact.uiName !== "" ? contact.uiName : contact.name) : ""
    readonly property bool chatActionEnabled: {
        var provider = rootWindow.actionsProvider
        var action = provider ? provider.getActionAsVariant(Action.Chat) : null
        return action ? action.enabled : false
    }

    readonly property bool offlineShown: !!chat && chat.isGroupChat === false && !!contact
                                         && !(contact.presence && contact.presence.online === true)
                                         && !(!!config && config.offlineMsgIndicatorEnabled === false)
    readonly property bool roomGoneShown: !!chat && chat.roomNotExistent === true
    readonly property bool myRoomAudioShown: rootWindow.audioEnabled === true && !!session && session.isMyRoom === true
                                             && session.myRoomConfNumberDefined === false && session.isOwnMyRoom === true
                                             && !roomGoneShown
    readonly property bool shareErrorShown: !!session && !!session.webcollab && session.webcollab.isUsingNewLibrary === true
                                            && !!rootWindow.brevError

    // The offline text for the chat action's state and the chat's delivery.
    function offlineText(actionEnabled, offlineMessages, name) {
        if (!actionEnabled)
            return qsTr("You are offline")
        if (offlineMessages)
            return qsTr("%1 is offline. The messages are delivered when %2 comes online.").arg(name).arg(name)
        return qsTr("%1 is offline. The messages might not be delivered.").arg(name)
    }
    function myRoomText() {
        var tail
        if (!!config && (config.conferenceBridgeAutoDetect || config.roomsUseZELT)) {
            tail = qsTr("Please contact your service provider.")
        } else {
            var open = "<a href='#' style='text-decoration: none; color: %1;'>".arg(tavoStyle.colors.highlightText)
            tail = qsTr("To enable audio functionality, please enter your conference information under %1 Preferences%2.")
                    .arg(open).arg("</a>")
        }
        return qsTr("Audio conference information has not been provided. %1").arg(tail)
    }

    readonly property bool shown: offlineShown || roomGoneShown || myRoomAudioShown || shareErrorShown

    color: tavoStyle.colors.lightBackground
    clip: true
    height: shown ? Math.max(20, lines.height + 6) : 0
    Behavior on height { NumberAnimation { duration: 300 } }

    Column {
        id: lines
        anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8; verticalCenter: parent.verticalCenter }
        Q.Text {
            objectName: "warningOffline"
            width: parent.width
            visible: banner.offlineShown
            textFormat: Q.Text.PlainText
            wrapMode: Q.Text.Wrap
            text: (banner.offlineShown ? banner.offlineText(banner.chatActionEnabled, banner.chat.supportsOfflineMessages,
                                                            banner.contactName) : "") + rootWindow.languageChangeProperty
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Q.Text {
            objectName: "warningRoomGone"
            width: parent.width
            visible: banner.roomGoneShown
            textFormat: Q.Text.PlainText
            wrapMode: Q.Text.Wrap
            text: qsTr("Chat room no longer exists") + rootWindow.languageChangeProperty
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Q.Text {
            objectName: "warningMyRoomAudio"
            width: parent.width
            visible: banner.myRoomAudioShown
            textFormat: Q.Text.StyledText
            wrapMode: Q.Text.Wrap
            text: banner.myRoomText() + rootWindow.languageChangeProperty
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            onLinkActivated: banner.preferenceActivated()
        }
        Q.Text {
            objectName: "warningShareError"
            width: parent.width
            visible: banner.shareErrorShown
            textFormat: Q.Text.PlainText
            wrapMode: Q.Text.Wrap
            text: banner.shareErrorShown ? rootWindow.brevError : ""
            color: tavoStyle.colors.errorText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: tavoStyle.colors.mediumDivider
    }
}
