import QtQuick 2.15

// A chat as the window's documents read it (the core library's names).
QtObject {
    property bool isGroupChat: false
    property bool isRoomOwner: false
    property bool roomNotExistent: false
    property bool supportsOfflineMessages: false
}
