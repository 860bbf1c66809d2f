import QtQuick 2.15
import QtTest 1.15
import Kavrel 1.0

// The clipboard adapter as documents use it: a dial pad field pastes the
// cleaned digits where the cursor stands, a number field pastes a number or
// an address, a share link is copied.
Item {
    id: holder
    width: 300
    height: 100

    QmlClipboardAdapter { id: clipboard }

    TextInput {
        id: dialpadField
        width: 200
        height: 20
        // The dial pad's paste: the cleaned text in place of the selection.
        function paste(allowDtmf) {
            var text = allowDtmf === undefined ? clipboard.getDialpadText() : clipboard.getDialpadText(allowDtmf)
            remove(selectionStart, selectionEnd)
            insert(cursorPosition, text)
        }
    }

    TestCase {
        name: "Clipboard"
        when: windowShown

        function init() {
            dialpadField.text = ""
        }

        function test_copyAndRead() {
            clipboard.setText("https://demo.tavo/join/42")
            compare(clipboard.getText(), "https://demo.tavo/join/42")
        }

        function test_dialpadPaste_data() {
            return [
                { tag: "number as written", copied: "+49 (30) 123-456", before: "", allowDtmf: undefined,
                  expected: "+4930123456" },
                { tag: "tones kept", copied: "*2*3#", before: "", allowDtmf: undefined, expected: "*2*3#" },
                { tag: "tones dropped", copied: "*2*3#", before: "", allowDtmf: false, expected: "23" },
                { tag: "pause kept", copied: "12,34", before: "", allowDtmf: true, expected: "12,34" },
                { tag: "after typed digits", copied: "++4+2", before: "00", allowDtmf: undefined,
                  expected: "00+42" },
                { tag: "markup", copied: "<b onclick='x'>5</b>", before: "", allowDtmf: undefined, expected: "5" },
                { tag: "nothing usable", copied: "hello", before: "7", allowDtmf: undefined, expected: "7" },
            ]
        }

        function test_dialpadPaste(data) {
            dialpadField.text = data.before
            dialpadField.cursorPosition = dialpadField.length
            clipboard.setText(data.copied)
            dialpadField.paste(data.allowDtmf)
            compare(dialpadField.text, data.expected)
            // The clipboard keeps what was copied.
            compare(clipboard.getText(), data.copied)
        }

        function test_numberOrAddress_data() {
            return [
                { tag: "number", copied: " +1 (555) 010-99 ", expected: "+1555010-99" },
                { tag: "sip address", copied: "sip:12; user=phone", expected: "sip:12;user=phone" },
                { tag: "tel address", copied: "tel:+1-555+2", expected: "tel:+1-555+2" },
                { tag: "capital scheme", copied: "SIP:12", expected: "12" },
                { tag: "empty", copied: "", expected: "" },
            ]
        }

        function test_numberOrAddress(data) {
            clipboard.setText(data.copied)
            compare(clipboard.getPhoneNumberOrTelUri(), data.expected)
        }
    }
}
