import QtQuick 2.15
import QtQuick.Controls 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The share source selector: a live preview of the chosen source, the
// displays, the applications and the windows that can be shared, "Start
// Sharing" and "Cancel". The windows chosen together are one source (the
// window model's window scraper); what the rows and buttons do to the share
// is shareChoice's. A participant of a group whose owner keeps sharing to himself
// sees only why.
Rectangle {
    id: root
    objectName: "shareSelector"
    width: 653
    height: 450
    color: tavoStyle.colors.whiteBackground

    readonly property var session: selector.session
    readonly property var webCollab: session ? session.webcollab : null
    readonly property var brevHandler: session ? session.brevHandler : null
    readonly property var windowModel: webCollab && webCollab.windowModel ? webCollab.windowModel : null
    // The source chosen here; Start Sharing hands it to the share.
    property var currentScraper: null
    readonly property bool participantShareError: !!session && session.isGroup && !session.isSessionOwner
                                                  && !(webCollab && webCollab.participantShareAllowed)

    function chooseDisplay(scraper) {
        shareChoice.sourceClicked()
        root.currentScraper = scraper
    }

    function chooseWindow(windowId) {
        root.currentScraper = shareChoice.windowClicked(windowId)
    }

    // The windows' preview is that of the first window chosen (the window
    // scraper shows only what was committed).
    function loadPreview() {
        preview.visibleLoading = true
        if (currentScraper && windowModel && currentScraper === windowModel.windowScraper) {
            if (windowModel.previewWindowId > 0)
                preview.loadWindowImage(windowModel.previewWindowId)
        } else if (currentScraper) {
            preview.loadFromScraper(currentScraper)
        }
    }

    onCurrentScraperChanged: loadPreview()

    Connections {
        target: root.windowModel
        ignoreUnknownSignals: true
        function onSelectionChanged() {
            if (root.windowModel.hasSelection && root.currentScraper === root.windowModel.windowScraper)
                root.loadPreview()
        }
    }

    Connections {
        target: root.webCollab
        ignoreUnknownSignals: true
        function onCurrentScraperChanged() { root.currentScraper = root.webCollab.currentScraper }
    }

    // Whether the chosen display is still listed (the display grid's rows).
    function chosenDisplayListed() {
        var displays = root.webCollab.displayScraperModel
        for (var i = 0; i < displays.count; ++i) {
            if (displays.get(i) === root.currentScraper)
                return true
        }
        return false
    }

    // A chosen display that was unplugged gives way to the share's default
    // (the first display left). Applications (type 2) are not displays.
    Connections {
        target: root.webCollab ? root.webCollab.displayScraperModel : null
        ignoreUnknownSignals: true
        function onCountChanged() {
            if (!root.currentScraper || root.currentScraper.type === 2 || root.currentScraper.type === 3
                    || root.chosenDisplayListed())
                return
            root.webCollab.setDefaultScraper()
            root.currentScraper = root.webCollab.currentScraper
        }
    }

    Component.onCompleted: {
        if (!webCollab)
            return
        if (!webCollab.canStart)
            webCollab.setDefaultScraper()
        webCollab.setAero(false)
        currentScraper = webCollab.currentScraper
    }

    // The preview of the chosen source.
    Rectangle {
        id: previewArea
        objectName: "shareSelectorPreviewArea"
        visible: !root.participantShareError
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 185
        color: tavoStyle.colors.darkBackground

        Text {
            id: previewTitle
            x: 10; y: 6
            textFormat: Text.PlainText
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
            text: qsTr("Preview") + rootView.languageChangeProperty
        }
        FutureImage {
            id: preview
            objectName: "shareSelectorPreview"
            property bool visibleLoading: true
            anchors { fill: parent; margins: 10; topMargin: previewTitle.height + 12 }
            reloadInterval: 400
            onLoadingSuccess: visibleLoading = false
            onLoadingFailed: {
                // A chosen application that cannot be captured: the share's
                // default source instead.
                if (root.currentScraper && root.currentScraper.type === 2 && root.webCollab)
                    root.webCollab.setDefaultScraper()
            }
        }
        Column {
            objectName: "shareSelectorLoading"
            anchors.centerIn: preview
            visible: !preview.imageLoaded
            spacing: 6
            AnimatedImage {
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/loading_icon.gif"
                playing: parent.visible
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                color: tavoStyle.colors.whiteText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
                text: qsTr("Loading Preview") + rootView.languageChangeProperty
            }
        }
    }

    Text {
        id: chooseTitle
        visible: !root.participantShareError
        anchors { top: previewArea.bottom; topMargin: 8; left: parent.left; leftMargin: 10 }
        textFormat: Text.PlainText
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 13; bold: true }
        text: qsTr("Select Display or Application") + rootView.languageChangeProperty
    }

    Item {
        id: grids
        visible: !root.participantShareError
        anchors { top: chooseTitle.bottom; topMargin: 6; left: parent.left; leftMargin: 10; right: parent.right
                  rightMargin: 10; bottom: buttonDivider.top; bottomMargin: 6 }

        GridView {
            id: displayGrid
            objectName: "shareSelectorDisplays"
            readonly property int columns: count === 1 ? 1 : 2
            anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
            width: columns * cellWidth + 12
            cellWidth: 85
            cellHeight: 85
            clip: true
            model: root.webCollab ? root.webCollab.displayScraperModel : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: DisplayDelegate {
                objectName: "shareSelectorDisplay" + index
                source: scrapingObject
                selected: root.currentScraper === scrapingObject
                onClicked: root.chooseDisplay(scrapingObject)
                onHovered: selector.hoverStarted(scrapingObject)
                onHoverExited: selector.hoverEnded()
            }
        }
        Rectangle {
            id: gridDivider
            anchors { top: parent.top; bottom: parent.bottom; left: displayGrid.right; leftMargin: 4 }
            width: 1
            color: tavoStyle.colors.mediumDivider
        }
        GridView {
            id: applicationGrid
            objectName: "shareSelectorApplications"
            anchors { top: parent.top; bottom: parent.bottom; left: gridDivider.right; leftMargin: 8
                      right: windowsDivider.left; rightMargin: 4 }
            cellWidth: 60
            cellHeight: 85
            clip: true
            model: root.webCollab ? root.webCollab.applicationScraperModel : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: ApplicationSelectorDelegate {
                objectName: "shareSelectorApplication" + index
                source: scrapingObject
                icons: root.webCollab ? root.webCollab.applicationIcons : null
                selected: root.currentScraper === scrapingObject
                onClicked: {
                    if (selectable)
                        root.chooseDisplay(scrapingObject)
                    else
                        selector.showTooltip(scrapingObject)
                }
                onHovered: selector.hoverStarted(scrapingObject)
                onHoverExited: selector.hoverEnded()
            }
        }
        Rectangle {
            id: windowsDivider
            anchors { top: parent.top; bottom: parent.bottom; right: windowList.left; rightMargin: 8 }
            width: 1
            color: tavoStyle.colors.mediumDivider
        }
        // The windows, each chosen or let go by a click; several together
        // are shared as one source.
        ListView {
            id: windowList
            objectName: "shareSelectorWindows"
            anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
            width: 180
            clip: true
            model: root.windowModel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            header: Text {
                width: windowList.width
                height: 20
                textFormat: Text.PlainText
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 11; bold: true }
                text: qsTr("Windows") + rootView.languageChangeProperty
            }
            delegate: Item {
                id: windowRow
                objectName: "shareSelectorWindow" + index
                width: windowList.width - 10
                height: 24
                readonly property bool chosen: selected && root.currentScraper === root.windowModel.windowScraper
                Rectangle {
                    id: windowCheck
                    objectName: "windowCheck"
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    width: 14
                    height: 14
                    radius: 2
                    border.width: 1
                    border.color: tavoStyle.colors.mediumDivider
                    color: selected ? tavoStyle.colors.activeIndicator : tavoStyle.colors.whiteBackground
                }
                Text {
                    objectName: "windowTitle"
                    anchors { left: windowCheck.right; leftMargin: 6; right: parent.right
                              verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 11; bold: windowRow.chosen }
                    text: applicationName !== "" && applicationName !== name ? applicationName + ": " + name : name
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chooseWindow(windowId)
                }
            }
        }
    }

    Text {
        id: participantError
        objectName: "shareSelectorParticipantError"
        visible: root.participantShareError
        anchors { top: parent.top; topMargin: 20; left: parent.left; leftMargin: 20; right: parent.right; rightMargin: 20 }
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: tavoStyle.colors.errorText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
        text: qsTr("Owner has disabled sharing for participants. Sharing is view only.") + rootView.languageChangeProperty
    }

    Rectangle {
        id: buttonDivider
        anchors { left: parent.left; right: parent.right; bottom: buttons.top; bottomMargin: 10 }
        height: 1
        color: tavoStyle.colors.mediumDivider
    }
    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 10; bottom: parent.bottom; bottomMargin: 10 }
        spacing: 8
        TextButton {
            objectName: "shareSelectorShare"
            width: 100; height: 30
            label: qsTr("Start Sharing") + rootView.languageChangeProperty
            enabled: !!root.webCollab && root.webCollab.canStart && !!root.currentScraper && !root.participantShareError
            onClicked: selector.startChosen(root.currentScraper)
        }
        TextButton {
            objectName: "shareSelectorCancel"
            width: 100; height: 30
            label: qsTr("Cancel") + rootView.languageChangeProperty
            onClicked: selector.cancel()
        }
    }
}
