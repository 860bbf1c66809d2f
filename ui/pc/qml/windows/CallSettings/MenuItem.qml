import QtQuick 2.15

// One tab of the call-settings window's tab list.
Item {
    id: item
    objectName: "tab_" + tabType

    // The tab of the page shown, whichever way it was chosen (a click, the
    // window's changeTab, the tabs made anew).
    readonly property bool selected: container.state !== "" && container.stateOfPage[tabType] === container.state
    readonly property bool hovered: mouseArea.containsMouse

    width: ListView.view ? ListView.view.width : 200
    height: 40

    Rectangle {
        anchors.fill: parent
        color: item.selected && item.hovered ? qmlHelper.getSaturatedColor(tavoStyle.colors.activeBackground, 2.0)
             : item.selected || item.hovered ? tavoStyle.colors.activeBackground
             : tavoStyle.colors.transparentBackground
    }

    Text {
        objectName: "tabTitle"
        anchors { left: parent.left; leftMargin: 10; right: parent.right; verticalCenter: parent.verticalCenter }
        text: tabTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: item.selected || item.hovered ? tavoStyle.colors.whiteText : tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: tavoStyle.colors.darkDivider
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            item.ListView.view.currentIndex = index
            container.changePage(tabType)
        }
    }

    // The first tab's page shows at start. When the tabs are made anew
    // (the account's services changed) the page shown stays, and so does
    // the choice of its tab.
    Component.onCompleted: {
        if (container.state === "") {
            if (index === 0)
                container.changePage(tabType)
        } else if (container.stateOfPage[tabType] === container.state) {
            ListView.view.currentIndex = index
        }
    }
}
