import QtQuick 2.15

// A contact's presence as the window's documents read it (the core
// library's names).
QtObject {
    property string avatar: ""
    property int internalPresence: 1
    property bool online: true
    property string location: ""
    property date date: new Date(2026, 11, 13, 9, 30)
    property string statusText: ""
}
