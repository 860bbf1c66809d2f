import QtQuick 2.15

// The Remote Office page: what the service does and its row.
Item {
    id: page

    signal errorMessage(string str)
    signal showTooltip(string str)
    signal hideTooltip()

    function pageActivated() {
        serviceRow.updateData()
    }

    width: 376
    height: 390

    Text {
        id: description
        objectName: "remoteOfficeDescription"
        anchors { left: parent.left; leftMargin: 17; right: parent.right; rightMargin: 17; top: parent.top; topMargin: 15 }
        wrapMode: Text.WordWrap
        text: qsTr("This service allows you to use your home phone, your cell phone, or even a hotel phone as your business phone. This application allows you to make phone calls from this remote phone and have them billed to your business. This service also directs all calls coming to your business phone number to ring the remote office phone.") + rootWindow.languageChangeProperty
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }

    ServiceItemForwarding {
        id: serviceRow
        objectName: "remoteOfficeRow"
        anchors { top: description.bottom; topMargin: 15 }
        width: page.width
        serviceName: "Remote Office"
        numberAttribute: rootWindow.getNumberAttribute()
        serviceNameUI: qsTr("Service: ") + rootWindow.languageChangeProperty
        onErrorMessage: page.errorMessage(str)
        onShowTooltip: page.showTooltip(str)
        onHideTooltip: page.hideTooltip()
    }

    Text {
        objectName: "remoteOfficeUnavailable"
        anchors { left: description.left; right: description.right; top: description.bottom; topMargin: 15 }
        visible: !serviceRow.visible
        wrapMode: Text.WordWrap
        text: qsTr("Service is not available for this account") + rootWindow.languageChangeProperty
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }
}
