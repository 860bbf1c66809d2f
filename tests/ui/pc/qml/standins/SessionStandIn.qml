import QtQuick 2.15

// A communication session as the window's documents read it (the names are
// the core library's: tst_comms_stand_ins checks them). Names starting with
// "test" are the test's own.
QtObject {
    property var call: null
    property var chat: null
    property var contact: null
    property var webcollab: null
    property var participants: null
    property bool chatActive: false
    property bool isGroup: false
    property bool isMyRoom: false
    property bool isOwnMyRoom: false
    property bool isSessionOwner: false
    property bool myRoomConfNumberDefined: false
    property bool hasAssociatedSecondCall: false
    property bool chatRecordingEnabled: false
    property bool callRecordingEnabled: false
    property bool chatSecurityClassificationsEnabled: false
    property bool callSecurityClassificationsEnabled: false
    property string chatSecurityClassification: ""
    property bool meetMeConferenceStarted: false
    property bool meetMeConferenceLocked: false
    property int testCloseChats: 0
    function closeChat() { testCloseChats += 1; chatActive = false }
}
