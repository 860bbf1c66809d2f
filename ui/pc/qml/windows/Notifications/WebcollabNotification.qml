import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The strip's share notice: a contact invites the user to view a desktop
// share ("Yes" joins it, "No" declines), or an invitation that cannot be
// joined (only "OK"): an invitation naming no share, or a chat message
// whose share tag matches no share. The inviter's name is shown as plain text.
Rectangle {
    id: notice
    objectName: "webcollabNotification"

    property var session: null
    readonly property var webcollab: session ? session.webcollab : null
    readonly property var orphan: session ? session.orphanShareInvitation : null
    readonly property bool mismatch: !!orphan || (webcollab !== null && webcollab.mismatchTags === true)
    readonly property string inviter: {
        if (!session)
            return ""
        if (session.isGroup)
            return session.peerName
        var name = session.contact ? session.contact.uiName : ""
        if (name === "" && session.chat)
            name = session.chat.contactName || ""
        if (name === "" && webcollab)
            name = webcollab.floorHolderName
        if (name === "" && orphan)
            name = orphan.name || ""
        return name
    }

    signal accepted()
    signal ignored()

    height: webcollab && webcollab.state !== WebcollabBase.None ? 80 : 70
    color: tavoStyle.colors.whiteBackground

    Text {
        id: noticeText
        objectName: "webcollabNotificationText"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
        text: {
            var t = notice.mismatch
                    ? qsTr("%1 has invited you to a desktop share. Unfortunately we can't find a share component in your client or your versions are incompatible. Please contact your service provider for more information.").arg(notice.inviter)
                    : qsTr("Would you like to view %1's desktop share?").arg(notice.inviter)
            if (notice.webcollab && !notice.webcollab.isUsingNewLibrary && notice.webcollab.hasUser === true)
                t += "\n" + qsTr("Note that by accepting this invitation any previous ongoing share will terminate.")
            return t
        }
    }

    Row {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 6 }
        spacing: 10
        TextButton {
            objectName: "shareNoticeYes"
            width: 70; height: 30; radius: 5
            visible: !notice.mismatch
            normalColor: tavoStyle.colors.replyButton
            label: qsTr("Yes")
            onClicked: notice.accepted()
        }
        TextButton {
            objectName: "shareNoticeNo"
            width: 70; height: 30; radius: 5
            visible: !notice.mismatch
            normalColor: tavoStyle.colors.declineButton
            label: qsTr("No")
            onClicked: notice.ignored()
        }
        TextButton {
            objectName: "shareNoticeOk"
            width: 70; height: 30; radius: 5
            visible: notice.mismatch
            label: qsTr("OK")
            onClicked: {
                if (notice.orphan && notice.session)
                    notice.session.orphanShareInvitation = null
                notice.ignored()
            }
        }
    }
}
