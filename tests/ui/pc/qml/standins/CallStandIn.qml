import QtQuick 2.15
import Kavrel 1.0

// A call as the window's documents read it (the names are the core
// library's: tst_comms_stand_ins checks them). Names starting with "test"
// are the test's own.
QtObject {
    property int state: Call.InACall
    property int type: Call.Audio
    property string timer: "0:42"
    property int callRecordingState: Call.CRS_NONE
    property bool microphoneMuted: false
    property bool enableSoundControls: true
    property string inCallSecurityClassification: ""
    property bool securityClassificationSubscribed: true
    property int testCloses: 0
    function close() { testCloses += 1 }
    function muteMicrophone() { microphoneMuted = true }
    function unmuteMicrophone() { microphoneMuted = false }
}
