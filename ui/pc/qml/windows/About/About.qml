import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../controls"

// The About window: product, version, rights and the libraries' licences.
Rectangle {
    id: root
    objectName: "aboutRoot"

    width: tavoStyle.metrics.aboutWidth
    height: tavoStyle.metrics.aboutHeight
    color: tavoStyle.colors.lightBackground

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""

    Text {
        id: product
        objectName: "productName"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: tavoStyle.metrics.dialogMargin }
        text: about.productName
        elide: Text.ElideRight
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontHeading; bold: true }
    }
    Text {
        id: version
        objectName: "versionInfo"
        anchors { left: product.left; right: product.right; top: product.bottom; topMargin: tavoStyle.metrics.dialogLineSpacing }
        text: about.versionInfo
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }

    Flickable {
        id: notices
        objectName: "notices"
        anchors { left: product.left; right: product.right; top: version.bottom; topMargin: tavoStyle.metrics.dialogSectionSpacing
                  bottom: okButton.top; bottomMargin: tavoStyle.metrics.dialogSectionSpacing }
        clip: true
        contentHeight: noticeColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: noticeColumn
            width: notices.width - tavoStyle.metrics.scrollBarGap
            spacing: tavoStyle.metrics.dialogParagraphSpacing

            Text {
                objectName: "rights"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("Copyright %1 %2 %3. All rights reserved.").arg("\u00a9").arg(about.buildYear)
                      .arg(about.organizationName) + root.lcp
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            }
            Rectangle { width: parent.width; height: tavoStyle.metrics.dividerWidth; color: tavoStyle.colors.loginDivider }
            Text {
                objectName: "licences"
                width: parent.width
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: qsTr("This product uses the following libraries:\n\n"
                           + "Qt %1, under the GNU Lesser General Public License version 3.\n"
                           + "QtWebKit, under the GNU Lesser General Public License version 2.1.\n"
                           + "QXmpp, under the GNU Lesser General Public License version 2.1.\n"
                           + "Libgcrypt, under the GNU Lesser General Public License version 2.1.\n\n"
                           + "The licence texts and the libraries' sources are available from their authors.")
                      .arg(about.qtversionInfo) + root.lcp
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSmall }
            }
        }
    }

    LoginButton {
        id: okButton
        objectName: "okButton"
        width: tavoStyle.metrics.dialogButtonWidth
        anchors { right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.dialogMargin }
        text: qsTr("OK") + root.lcp
        onClicked: rootWindow.close()
    }
}
