import QtQuick 2.15

// A contact as the window's documents read it (the core library's names).
QtObject {
    property string name: "Bob Baker"
    property string uiName: "Bob Baker"
    property string jid: "bob@demo.tavo"
    property bool isSubscribed: true
    property var presence: null
}
