import QtQuick 2.15
import "../../controls"

// The call-settings window of a call-settings-only account.
Rectangle {
    id: root
    objectName: "callSettingsRoot"

    width: tavoStyle.metrics.callSettingsWidth
    height: tavoStyle.metrics.callSettingsHeight
    color: tavoStyle.colors.lightBackground

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: tavoStyle.metrics.callSettingsMargin }
        spacing: tavoStyle.metrics.dialogParagraphSpacing

        Text {
            objectName: "pageTitle"
            text: callSettings.pageTitle + root.lcp
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontHeading; bold: true }
        }
        Text {
            objectName: "account"
            width: parent.width
            elide: Text.ElideRight
            text: callSettings.displayName !== "" ? callSettings.displayName + " (" + callSettings.userName + ")"
                                                  : callSettings.userName
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Text {
            objectName: "accountOnlyNote"
            visible: callSettings.accountOnly
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("This account manages its call services only. Close this window to sign out.") + root.lcp
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }

    LoginButton {
        objectName: "closeButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.callSettingsMargin }
        text: (callSettings.accountOnly ? qsTr("Close and Sign Out") : qsTr("Close")) + root.lcp
        onClicked: rootWindow.close()
    }
}
