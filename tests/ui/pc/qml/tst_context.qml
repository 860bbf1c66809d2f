import QtQuick 2.15
import QtTest 1.2

// The runner gives documents what the program's views give them, and the
// program's built-in resources are there.
TestCase {
    name: "Context"

    function test_helperIsThere() {
        verify(typeof qmlHelper !== "undefined" && qmlHelper !== null)
        compare(qmlHelper.getPresenceIcon(18, false), "qrc:/presence/presence_busy_small.png")
        compare(qmlHelper.getPresenceIcon(19, true), "qrc:/presence/presence_dnd_large.png")
        compare(qmlHelper.getPresenceIcon(1, false, true), "")
        compare(qmlHelper.getBlfIcon(6), "")
    }

    function test_helperConversions_data() {
        return [
            { tag: "61 s", msecs: 61000, text: "01:01" },
            { tag: "1 h 5 min 7 s", msecs: 3907000, text: "01:05:07" },
            { tag: "zero", msecs: 0, text: "00:00" }
        ]
    }

    function test_helperConversions(data) {
        compare(qmlHelper.formatHistoryEntryDurationinMsecs(data.msecs), data.text)
    }

    function test_styleIsThere() {
        verify(typeof tavoStyle !== "undefined" && tavoStyle !== null)
        compare(String(tavoStyle.colors.errorText), "#c00000")
        verify(String(tavoStyle.fontFamily).length > 0)
    }

    function test_builtInResources() {
        verify(qmlHelper.checkResource("qrc:/js/logging.js"))
        verify(!qmlHelper.checkResource("qrc:/js/no_such_script.js"))
    }
}
