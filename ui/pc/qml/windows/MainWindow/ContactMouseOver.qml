import QtQuick 2.15
import Kavrel 1.0

// The pop-up beside the pointer resting on a contact, a history entry or a
// participant: picture, presence, role, name, the entry's time and kind or
// the location and status text, and on request (Ctrl) the IM address and
// the presence of each signed-in device. Every text is plain text.
Rectangle {
    id: root
    objectName: "contactMouseOverRoot"

    readonly property QtObject contact: rootView.contact
    readonly property QtObject entry: rootView.timelineEntry
    readonly property QtObject presence: contact && contact.presence !== undefined ? contact.presence : null
    readonly property int maxNameLength: 150

    // The longest text line, so that the frame fits it.
    readonly property real textWidth: Math.max(roleText.visible ? roleText.implicitWidth : 0,
                                               nameText.implicitWidth,
                                               timeText.visible ? timeText.implicitWidth : 0,
                                               locationText.visible ? locationText.implicitWidth : 0,
                                               jidText.visible ? jidText.implicitWidth : 0,
                                               devices.visible ? devices.listWidth : 0,
                                               120)

    width: Math.max(200, picture.width + presenceIcon.width + textWidth + 20)
    height: Math.max(column.implicitHeight, picture.height) + 14
    color: tavoStyle.colors.whiteBackground
    border { width: 2; color: tavoStyle.colors.mediumDivider }

    function nameOf(contact) {
        var name = contact && contact.uiName ? contact.uiName : ""
        if (name.length === 0)
            return qsTr("Unknown")
        return name.length > maxNameLength ? name.substring(0, maxNameLength) + "..." : name
    }

    function roleOf(affiliation) {
        if (affiliation === CommsSessionParticipant.GuestPending)
            return qsTr("pending chat")
        if (affiliation === CommsSessionParticipant.Owner)
            return qsTr("owner")
        if (affiliation === CommsSessionParticipant.Administrator)
            return qsTr("moderator")
        return ""
    }

    function describe(entry) {
        if (!entry)
            return ""
        if (entry.type === TimelineEntry.Chat)
            return qmlHelper.isolate(qmlHelper.textStart(entry.snippet))
        if (entry.type === TimelineEntry.VoiceMail) {
            if (entry.subType === TimelineEntry.Fax)
                return qsTr("Fax")
            var length = qmlHelper.formatHistoryEntryDurationinMsecs(entry.duration * 1000)
            return entry.subType === TimelineEntry.Video ? qsTr("Video, %1").arg(length) : qsTr("Voice, %1").arg(length)
        }
        var kind = entry.missed ? qsTr("Missed Call")
                                : entry.direction === TimelineEntry.Outgoing ? qsTr("Outgoing Call") : qsTr("Incoming Call")
        return kind + " " + entry.phone
    }

    function locationLine(presence) {
        if (!presence)
            return ""
        var time = presence.date && !isNaN(presence.date.getTime()) ? qmlHelper.formatTime(presence.date) : ""
        if (presence.location.length === 0)
            return time
        var location = qmlHelper.isolate(presence.location)
        return time.length > 0 ? location + " " + time : location
    }

    Rectangle {
        id: picture
        objectName: "mouseOverPicture"
        x: 7; y: 8
        width: avatar.status === Image.Ready ? Math.min(50, avatar.implicitWidth) + 2 : 0
        height: avatar.status === Image.Ready ? Math.min(50, avatar.implicitHeight) + 2 : 0
        visible: width > 0
        color: "transparent"
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Image {
            id: avatar
            anchors { fill: parent; margins: 1 }
            fillMode: Image.PreserveAspectCrop
            clip: true
            // A contact without a photo of its own shows the default one.
            source: !root.presence ? "" : root.presence.avatar ? root.presence.avatar : "qrc:/presence/avatar.png"
        }
    }

    Image {
        id: presenceIcon
        objectName: "mouseOverPresenceIcon"
        anchors { left: picture.right; leftMargin: 5; top: parent.top; topMargin: 8 }
        source: root.presence ? qmlHelper.getPresenceIcon(root.presence.internalPresence, true) : ""
        visible: root.presence !== null
    }

    Column {
        id: column
        anchors { left: presenceIcon.right; leftMargin: 5; right: parent.right; rightMargin: 5; top: parent.top; topMargin: 7 }
        spacing: 4

        Text {
            id: roleText
            objectName: "mouseOverRole"
            text: root.roleOf(rootView.affiliation)
            visible: text.length > 0
            textFormat: Text.PlainText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10; bold: true }
        }
        Text {
            id: nameText
            objectName: "mouseOverName"
            text: root.nameOf(root.contact)
            textFormat: Text.PlainText
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
        }
        // A history entry: its time and what it was.
        Text {
            id: timeText
            objectName: "mouseOverTime"
            visible: root.entry !== null
            text: root.entry ? qmlHelper.formatDateTime(root.entry.time) : ""
            textFormat: Text.PlainText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10 }
        }
        Text {
            objectName: "mouseOverDescription"
            visible: root.entry !== null
            width: root.textWidth
            text: root.describe(root.entry)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10 }
        }
        // Otherwise the person's location and status text.
        Text {
            id: locationText
            objectName: "mouseOverLocation"
            visible: root.entry === null && root.presence !== null
            text: root.locationLine(root.presence)
            textFormat: Text.PlainText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10 }
        }
        Text {
            objectName: "mouseOverStatus"
            visible: root.entry === null && text.length > 0
            width: root.textWidth
            text: root.presence ? qmlHelper.isolate(root.presence.statusText) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10 }
        }
        // With Ctrl: the IM address and each signed-in device.
        Text {
            id: jidText
            objectName: "mouseOverJid"
            visible: rootView.isExtended && text.length > 0
            text: root.contact && root.contact.jid ? root.contact.jid : ""
            textFormat: Text.PlainText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10; bold: true }
        }
        Column {
            id: devices
            objectName: "mouseOverDevices"
            property real listWidth: 0
            visible: rootView.isExtended && deviceLines.count > 0
            Connections {
                target: rootView
                function onContactChanged() { devices.listWidth = 0 }
            }
            Repeater {
                id: deviceLines
                model: rootView.isExtended && root.presence ? root.presence.extendedInfos : []
                Text {
                    objectName: "mouseOverDevice" + index
                    height: 13
                    text: qsTr("%1: %2 (%3)").arg(qmlHelper.isolate(modelData.resource))
                              .arg(presenceHelper ? presenceHelper.availabilityText(modelData.state, true, false) : "")
                              .arg(qmlHelper.isolate(modelData.status)) + rootView.languageChangeProperty
                    textFormat: Text.PlainText
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 10 }
                    Component.onCompleted: devices.listWidth = Math.max(devices.listWidth, rootView.calcTextWidth(text, font))
                    onTextChanged: devices.listWidth = Math.max(devices.listWidth, rootView.calcTextWidth(text, font))
                }
            }
        }
    }
}
