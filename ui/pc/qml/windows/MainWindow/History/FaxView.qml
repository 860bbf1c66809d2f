import QtQuick 2.15
import Kavrel 1.0

// A fax message: fetched when shown, then a link that opens it in the
// desktop's viewer.
Item {
    id: fax
    objectName: "faxView"
    property QtObject entry: null
    readonly property int state_: entry ? entry.mediaState : TimelineEntryVoiceMail.MediaNone
    implicitHeight: link.height + 10

    Component.onCompleted: {
        if (!entry)
            return
        if (state_ === TimelineEntryVoiceMail.MediaNone || state_ === TimelineEntryVoiceMail.MediaNotReady)
            entry.downloadMedia()
        else if (state_ === TimelineEntryVoiceMail.MediaReady)
            entry.loadMedia()
    }

    AnimatedImage {
        anchors.centerIn: parent
        source: "qrc:/loading_icon.gif"
        visible: fax.state_ === TimelineEntryVoiceMail.MediaLoading
        playing: visible
    }
    Text {
        id: link
        objectName: "faxOpen"
        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
        visible: fax.state_ === TimelineEntryVoiceMail.MediaReady
        textFormat: Text.RichText
        text: "<a href=\"fax\">" + qsTr("Click to open fax") + "</a>"
        linkColor: area.containsMouse ? tavoStyle.colors.highlightText : tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (fax.state_ === TimelineEntryVoiceMail.MediaReady) fax.entry.openFaxMessage()
    }
}
