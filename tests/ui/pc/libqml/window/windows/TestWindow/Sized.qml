import QtQuick 2.15

// A document with a size of its own; reports what it sees of its window.
Item {
    width: 200
    height: 150

    property bool seesRootWindow: typeof rootWindow !== "undefined" && rootWindow !== null
    property bool seesRootView: typeof rootView !== "undefined" && rootView !== null
    property bool windowViewIsRootView: seesRootWindow && seesRootView && rootWindow.view === rootView
    property var counter: ({ evaluations: 0 })
    property string title: { counter.evaluations++; return rootWindow.windowTitle2 + rootWindow.languageChangeProperty }

    function titleEvaluations() { return counter.evaluations }
}
