import QtQuick 2.15

// The in-call notifications strip.
Rectangle {
    objectName: "notificationsStrip"
    color: tavoStyle.colors.lightBackground
    function checkIfNeedsToBeVisible() {}
}
