import QtQuick 2.15
import "../Button"

// One text button per action of an actions provider model (roles "actionId"
// and "actionEnabled"), in a row. A button's label is the action's text for
// the provider (qmlHelper.getTooltip), or what `labelFor` gives. Pressing a
// button, by mouse or keyboard, emits actionClicked with the action's id.
Row {
    id: buttons

    property var model: null
    property var labelFor: function(actionId) {
        return typeof qmlHelper !== "undefined" && qmlHelper ? qmlHelper.getTooltip(actionId, buttons.model) : ""
    }
    readonly property alias count: repeater.count
    // The room the row may take (0: as wide as its buttons want): the
    // buttons share it, so that none is pushed out of the window.
    property real availableWidth: 0
    readonly property real buttonWidth: {
        var wanted = tavoStyle.metrics.communicationButtonWidth
        if (availableWidth <= 0 || repeater.count === 0)
            return wanted
        var share = (availableWidth - spacing * (repeater.count - 1)) / repeater.count
        return Math.max(1, Math.min(wanted, Math.floor(share)))
    }

    signal actionClicked(int actionId)

    function buttonAt(index) { return repeater.itemAt(index) }

    spacing: tavoStyle.metrics.controlSpacing

    Repeater {
        id: repeater
        model: buttons.model
        delegate: TextButton {
            objectName: "communicationButton_" + model.actionId
            width: buttons.buttonWidth
            label: buttons.labelFor(model.actionId)
            enabled: model.actionEnabled === undefined ? true : model.actionEnabled
            onClicked: buttons.actionClicked(model.actionId)
        }
    }
}
