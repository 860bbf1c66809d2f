import QtQuick 2.15

// The contacts view's button; a right click opens the contacts menu.
ViewButton {
    objectName: "contactsButton"
    viewName: "contactsView"
    onRightClicked: if (typeof menuHandler !== "undefined" && menuHandler) menuHandler.showContactsMenu()
}
