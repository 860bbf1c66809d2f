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

    signal actionClicked(int actionId)

    function buttonAt(index) { return repeater.itemAt(index) }

    spacing: tavoStyle.metrics.controlSpacing

    Repeater {
        id: repeater
        model: buttons.model
        delegate: TextButton {
            objectName: "communicationButton_" + model.actionId
            width: tavoStyle.metrics.communicationButtonWidth
            label: buttons.labelFor(model.actionId)
            enabled: model.actionEnabled === undefined ? true : model.actionEnabled
            onClicked: buttons.actionClicked(model.actionId)
        }
    }
}
