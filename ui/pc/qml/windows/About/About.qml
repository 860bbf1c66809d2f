import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../controls"

// The About window: product, version, rights and the libraries' licences.
Rectangle {
    id: root
    objectName: "aboutRoot"

    width: 490
    height: 300
    color: tavoStyle.colors.lightBackground

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""

    Text {
        id: product
        objectName: "productName"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        text: about.productName
        elide: Text.ElideRight
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 18; bold: true }
    }
    Text {
        id: version
        objectName: "versionInfo"
        anchors { left: product.left; right: product.right; top: product.bottom; topMargin: 4 }
        text: about.versionInfo
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }

    Flickable {
        id: notices
        objectName: "notices"
        anchors { left: product.left; right: product.right; top: version.bottom; topMargin: 12
                  bottom: okButton.top; bottomMargin: 12 }
        clip: true
        contentHeight: noticeColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: noticeColumn
            width: notices.width - 12
            spacing: 8

            Text {
                objectName: "rights"
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("Copyright %1 %2 %3. All rights reserved.").arg("\u00a9").arg(about.buildYear)
                      .arg(about.organizationName) + root.lcp
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Rectangle { width: parent.width; height: 1; color: tavoStyle.colors.loginDivider }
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
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
        }
    }

    LoginButton {
        id: okButton
        objectName: "okButton"
        width: 100
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        text: qsTr("OK") + root.lcp
        onClicked: rootWindow.close()
    }
}
