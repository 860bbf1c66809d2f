import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The floating share control panel: pause or resume the share, end it, or
// choose another source.
Rectangle {
    id: root
    objectName: "shareControlPanel"
    width: 300
    height: 44
    color: tavoStyle.colors.darkBackground

    readonly property var webcollab: panel.webcollab
    readonly property int shareState: webcollab ? webcollab.state : WebcollabBase.None
    readonly property bool paused: shareState === WebcollabBase.SharePaused

    Row {
        anchors.centerIn: parent
        spacing: 6
        TextButton {
            objectName: "sharePanelPauseResume"
            label: (root.paused ? qsTr("Resume") : qsTr("Pause")) + rootView.languageChangeProperty
            enabled: root.paused || root.shareState === WebcollabBase.Sharing
            onClicked: root.paused ? root.webcollab.startShare() : root.webcollab.stopShare()
        }
        TextButton {
            objectName: "sharePanelStop"
            label: qsTr("Stop") + rootView.languageChangeProperty
            enabled: !!root.webcollab && root.shareState !== WebcollabBase.None
            onClicked: root.webcollab.stop()
        }
        TextButton {
            objectName: "sharePanelChange"
            label: qsTr("Change") + rootView.languageChangeProperty
            onClicked: panel.showShareSelector()
        }
    }
}
