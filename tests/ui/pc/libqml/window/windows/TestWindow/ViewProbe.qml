import QtQuick 2.15

// Reports what a document sees of its view, and counts the keys it receives.
Item {
    id: root
    width: 120
    height: 80
    focus: true

    property bool seesRootView: typeof rootView !== "undefined" && rootView !== null
    property int viewIdleTimeout: rootView.idleTimeout
    property bool viewIdle: rootView.idle
    property string busyIcon: qmlHelper.getPresenceIcon(18, false)
    property var style: tavoStyle
    // Counts how often the translated text is evaluated (the counter is no
    // dependency of the binding).
    property var counter: ({ evaluations: 0 })
    property string text: { counter.evaluations++; return "text" + rootView.languageChangeProperty }
    property int escapes: 0
    property int keys: 0

    function textEvaluations() { return counter.evaluations }

    Keys.onPressed: {
        keys++
        if (event.key === Qt.Key_Escape)
            escapes++
    }
}
