import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Badge"
import "qrc:/controls/Button"

// The footer's toolbar: one image button per session action of the window's
// actions provider (call, phone call, video call, chat, screen sharing).
// A click on a button that is not active triggers its action; on an active
// one the call buttons end the call, the video button ends a call that
// still rings and otherwise triggers its action (adds or removes video),
// the chat button closes the chat and the sharing button the sharing.
// The call button stays disabled for 2 s after a hang-up, so that a second
// click meant for the ending call does not place a new one.
Row {
    id: toolbar
    objectName: "toolbar"

    // The footer's shared tooltip (showToolTip(text), hideToolTip()).
    property var tooltip: null
    property int hangUpGuardMs: 2000

    readonly property var session: rootWindow.session
    readonly property var call: session ? session.call : null
    readonly property int callState: call ? call.state : Call.NotInACall
    readonly property int callType: call ? call.type : -1
    readonly property bool webcollabActive: !!session && !!session.webcollab && session.webcollab.state !== 0
    property bool hangUpGuard: false
    property int previousCallState: Call.NotInACall

    // The picture of an action ("" for an action the toolbar does not show).
    function imageName(actionId) {
        switch (actionId) {
        case Action.Call: return "call"
        case Action.DapiCall: return "dapi_call"
        case Action.VideoCall: return "videocall"
        case Action.Chat: return "chat"
        case Action.Share: return "webcollab"
        }
        return ""
    }
    function isDapiType(type) { return type === Call.Dapi || type === Call.DapiConference }
    function isVideoType(type) { return type === Call.Video || type === Call.VideoConference }
    function isHeld(state) { return state === Call.OnHold || state === Call.OnHoldByPeer || state === Call.OnHoldBoth }
    function isRinging(state) {
        return state === Call.Calling || state === Call.Incoming || state === Call.WaitingForThem
                || state === Call.WaitingForUs
    }
    function callLive() { return !!toolbar.call && toolbar.callState !== Call.NotInACall }

    function isActive(actionId) {
        switch (actionId) {
        case Action.Call: return callLive() && !isDapiType(callType)
        case Action.DapiCall: return callLive() && isDapiType(callType)
        case Action.VideoCall: return callLive() && isVideoType(callType)
        case Action.Chat: return !!session && session.chatActive
        case Action.Share: return webcollabActive
        }
        return false
    }
    function isEnabled(actionId, actionEnabled) {
        switch (actionId) {
        case Action.VideoCall:
            return actionEnabled && !(!!session && session.hasAssociatedSecondCall) && !isHeld(callState)
        case Action.Call:
        case Action.DapiCall:
            return actionEnabled && !hangUpGuard
        }
        return actionEnabled
    }
    function clicked(actionId, action) {
        if (!isActive(actionId)) {
            if (action)
                action.trigger()
            return
        }
        switch (actionId) {
        case Action.Call:
        case Action.DapiCall:
            call.close()
            break
        case Action.VideoCall:
            if (isRinging(callState))
                call.close()
            else if (action)
                action.trigger()
            break
        case Action.Chat:
            session.closeChat()
            break
        case Action.Share:
            if (typeof session.closeWebcollab === "function")
                session.closeWebcollab()
            break
        }
    }

    // A call that went from in a call or on hold to not in a call was hung up.
    onCallStateChanged: {
        if (callState === Call.NotInACall
                && (previousCallState === Call.InACall || previousCallState === Call.InConference
                    || isHeld(previousCallState))) {
            hangUpGuard = true
            hangUpTimer.restart()
        }
        previousCallState = callState
    }
    Timer {
        id: hangUpTimer
        interval: toolbar.hangUpGuardMs
        onTriggered: toolbar.hangUpGuard = false
    }

    spacing: 2

    Repeater {
        id: repeater
        model: rootWindow.actionsProvider
        delegate: Button {
            id: button
            readonly property int actionId: model.actionId
            readonly property string name: toolbar.imageName(actionId)
            readonly property bool callButton: actionId === Action.Call || actionId === Action.DapiCall
            objectName: "toolbarButton_" + name
            visible: name !== ""
            width: visible ? 30 : 0
            height: 30
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            useActive: true
            active: toolbar.isActive(actionId)
            enabled: toolbar.isEnabled(actionId, model.actionEnabled)
            image_base: name === "" ? ""
                                    : "qrc:/windows/MainWindow/" + (callButton && active ? name + "_end" : name)
            onClicked: toolbar.clicked(actionId, rootWindow.actionsProvider.getActionAsVariant(actionId))
            onEntered: if (toolbar.tooltip) toolbar.tooltip.showToolTip(qmlHelper.getTooltip(actionId, rootWindow.actionsProvider) + rootWindow.languageChangeProperty)
            onExited: if (toolbar.tooltip) toolbar.tooltip.hideToolTip()

            Badge {
                objectName: "chatBadge"
                anchors { right: parent.right; top: parent.top; rightMargin: -2; topMargin: -2 }
                visible: button.actionId === Action.Chat && count > 0
                count: button.actionId === Action.Chat ? rootWindow.newMessageCount : 0
                maxCount: 9
            }
        }
    }
}
