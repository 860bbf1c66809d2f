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
    // What each button's label wants, by the button's index.
    property var labelWidths: []
    // Where the row has room, every button is at least this wide.
    readonly property real wantedWidth: tavoStyle.metrics.communicationButtonWidth
    // Each button's width. With room enough, every button is at least
    // wantedWidth and as wide as its label. With less, every label first
    // gets what it needs and the rest is shared toward wantedWidth. With
    // less still, the short labels keep what they need and the longer ones
    // share what is left evenly (their font shrinks a little to fit).
    readonly property var widths: {
        var count = repeater.count
        var result = []
        for (var i = 0; i < count; ++i)
            result.push(Math.max(wantedWidth, labelWidths[i] || 0))
        if (availableWidth <= 0 || count === 0)
            return result
        var room = availableWidth - spacing * (count - 1)
        var desired = 0
        var needed = 0
        for (i = 0; i < count; ++i) {
            desired += result[i]
            needed += labelWidths[i] || 0
        }
        if (desired <= room)
            return result
        if (needed <= room) {
            var surplus = room - needed
            var gaps = desired - needed
            for (i = 0; i < count; ++i) {
                var label = labelWidths[i] || 0
                result[i] = Math.floor(label + surplus * (result[i] - label) / gaps)
            }
            return result
        }
        var sorted = []
        for (i = 0; i < count; ++i)
            sorted.push(labelWidths[i] || 0)
        sorted.sort(function(a, b) { return a - b })
        var cap = Infinity
        for (var k = 0; k < count; ++k) {
            var share = room / (count - k)
            if (sorted[k] > share) {
                cap = Math.max(1, Math.floor(share))
                break
            }
            room -= sorted[k]
        }
        for (i = 0; i < count; ++i)
            result[i] = Math.min(labelWidths[i] || 0, cap)
        return result
    }

    signal actionClicked(int actionId)

    function buttonAt(index) { return repeater.itemAt(index) }

    function refreshLabelWidths() {
        var widths = []
        for (var i = 0; i < repeater.count; ++i) {
            var button = repeater.itemAt(i)
            widths.push(button ? button.labelWidth : 0)
        }
        labelWidths = widths
    }

    spacing: tavoStyle.metrics.controlSpacing

    Repeater {
        id: repeater
        model: buttons.model
        delegate: TextButton {
            objectName: "communicationButton_" + model.actionId
            width: buttons.widths[index] === undefined ? buttons.wantedWidth : buttons.widths[index]
            label: buttons.labelFor(model.actionId)
            shrinkLabelToFit: true
            minimumLabelPixelSize: tavoStyle.metrics.fontSmall
            enabled: model.actionEnabled === undefined ? true : model.actionEnabled
            onClicked: buttons.actionClicked(model.actionId)
            onLabelWidthChanged: buttons.refreshLabelWidths()
        }
        onItemAdded: buttons.refreshLabelWidths()
        onItemRemoved: buttons.refreshLabelWidths()
    }
}
