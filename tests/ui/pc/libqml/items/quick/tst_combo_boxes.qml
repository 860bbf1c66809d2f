import QtQuick 2.15
import QtTest 1.15
import Kavrel 1.0
import ItemsTest 1.0

Item {
    id: top
    width: 500
    height: 500

    ListFixture { id: names }
    ListFixture { id: others }

    ComboBox {
        id: plain
        x: 10; y: 10; width: 150; height: 24
    }
    FilterComboBox {
        id: filter
        x: 170; y: 10; width: 200; height: 24
    }
    LoginComboBox {
        id: login
        x: 10; y: 250; width: 200; height: 28
    }
    NumberSelectorComboBox {
        id: numbers
        x: 220; y: 250; width: 120; height: 24
    }
    CommWinNumberSelectorComboBox {
        id: commwin
        x: 350; y: 250; width: 120; height: 24
    }

    SignalSpy { id: textSpy; signalName: "textChanged" }
    SignalSpy { id: currentSpy; signalName: "currentIdxChanged" }
    SignalSpy { id: activatedSpy; signalName: "activatedIdxChanged" }
    SignalSpy { id: tabSpy; signalName: "keyTab" }
    SignalSpy { id: backtabSpy; signalName: "keyBacktab" }

    TestCase {
        name: "ComboBoxes"
        when: windowShown

        function watch(combo) {
            var spies = [textSpy, currentSpy, activatedSpy, tabSpy, backtabSpy]
            for (var i = 0; i < spies.length; ++i) {
                spies[i].target = combo
                spies[i].clear()
            }
        }

        function type(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function popupTexts(combo) {
            var list = findChild(combo, "popupList")
            verify(list !== null, "the skin has a pop-up list")
            var texts = []
            for (var i = 0; i < list.count; ++i)
                texts.push(combo.popupModel.data(combo.popupModel.index(i, 0), Qt.DisplayRole))
            return texts
        }

        function popupRowItem(combo, row) {
            var list = findChild(combo, "popupList")
            verify(list !== null)
            tryVerify(function() { return list.itemAtIndex(row) !== null })
            return list.itemAtIndex(row)
        }

        function init() {
            var combos = [plain, filter, login, numbers, commwin]
            for (var i = 0; i < combos.length; ++i) {
                combos[i].hidePopup()
                combos[i].setItems([])
                combos[i].text = ""
            }
            tavoStyle.setDefaults()
        }

        function cleanupTestCase() {
            tavoStyle.setDefaults()
        }

        function test_typingIntoFilterComboFilters() {
            filter.setItems(["Alice Smith", "Bob Jones", "alice cooper", "Carol", "Malina"])
            watch(filter)
            mouseClick(filter, 20, filter.height / 2)
            verify(filter.activeFocus)
            verify(!filter.popupVisible)

            type("li")
            compare(filter.text, "li")
            // One textChanged per keystroke, with the edited text.
            compare(textSpy.count, 2)
            compare(textSpy.signalArguments[0][0], "l")
            compare(textSpy.signalArguments[1][0], "li")
            verify(filter.popupVisible)
            compare(popupTexts(filter), ["Alice Smith", "alice cooper", "Malina"])

            type("c")
            compare(popupTexts(filter), ["Alice Smith", "alice cooper"])

            type("e c")
            compare(popupTexts(filter), ["alice cooper"])

            // Nothing matches: the list closes; the typed text stays.
            type("x")
            verify(!filter.popupVisible)
            compare(filter.text, "lice cx")

            // Erasing everything closes the list as well.
            keyClick(Qt.Key_Backspace)
            verify(filter.popupVisible)
            compare(popupTexts(filter), ["alice cooper"])
            for (var i = 0; i < 6; ++i)
                keyClick(Qt.Key_Backspace)
            compare(filter.text, "")
            verify(!filter.popupVisible)
            compare(activatedSpy.count, 0)
        }

        // Writing the text reports it every time, the text shown already too.
        function test_writingTextEmitsTextChanged() {
            textSpy.target = login
            login.text = "first"
            textSpy.clear()
            login.text = "second"
            compare(textSpy.count, 1)
            compare(textSpy.signalArguments[0][0], "second")
            login.text = "second"
            compare(textSpy.count, 2)
            compare(textSpy.signalArguments[1][0], "second")
            compare(login.text, "second")
        }

        function test_choosingByKeyboardEmitsOnce() {
            filter.setItems(["red", "green", "grey", "blue"])
            watch(filter)
            mouseClick(filter, 20, filter.height / 2)
            type("gr")
            compare(popupTexts(filter), ["green", "grey"])
            compare(filter.highlightedIndex, -1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(filter.highlightedIndex, 1)
            textSpy.clear()
            keyClick(Qt.Key_Return)

            verify(!filter.popupVisible)
            compare(filter.text, "grey")
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 2)
            compare(currentSpy.count, 1)
            compare(currentSpy.signalArguments[0][0], 2)
            compare(textSpy.count, 1)
            compare(textSpy.signalArguments[0][0], "grey")
            compare(filter.currentIdx, 2)
            compare(filter.activatedIdx, 2)
        }

        function test_choosingByMouseEmitsOnce() {
            numbers.setItems(["+1 555 0100", "+1 555 0101", "+44 20 7946 0000"])
            watch(numbers)
            // The arrow opens the whole list.
            mouseClick(numbers, numbers.width - 8, numbers.height / 2)
            verify(numbers.popupVisible)
            compare(popupTexts(numbers).length, 3)

            var row = popupRowItem(numbers, 2)
            mouseClick(row, 10, row.height / 2)

            verify(!numbers.popupVisible)
            compare(numbers.text, "+44 20 7946 0000")
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 2)
            compare(currentSpy.count, 1)
            compare(textSpy.count, 1)

            // Choosing the same entry again is another choice: activated once more, no index change.
            mouseClick(numbers, numbers.width - 8, numbers.height / 2)
            verify(numbers.popupVisible)
            compare(numbers.highlightedIndex, 2)
            row = popupRowItem(numbers, 2)
            mouseClick(row, 10, row.height / 2)
            compare(activatedSpy.count, 2)
            compare(currentSpy.count, 1)
        }

        function test_escapeClosesTheList() {
            filter.setItems(["alpha", "alps"])
            mouseClick(filter, 20, filter.height / 2)
            type("al")
            verify(filter.popupVisible)
            keyClick(Qt.Key_Escape)
            verify(!filter.popupVisible)
            compare(filter.text, "al")
            compare(filter.currentIdx, -1)
            // Alt+Down opens the whole list, F4 closes it.
            keyClick(Qt.Key_Down, Qt.AltModifier)
            verify(filter.popupVisible)
            compare(popupTexts(filter), ["alpha", "alps"])
            keyClick(Qt.Key_F4)
            verify(!filter.popupVisible)
        }

        function test_tabEmitsKeyTab_data() {
            return [
                { tag: "ComboBox", combo: plain },
                { tag: "LoginComboBox", combo: login },
                { tag: "FilterComboBox", combo: filter },
                { tag: "NumberSelectorComboBox", combo: numbers },
                { tag: "CommWinNumberSelectorComboBox", combo: commwin },
            ]
        }

        function test_tabEmitsKeyTab(data) {
            var combo = data.combo
            combo.setItems(["one", "two"])
            watch(combo)
            combo.forceActiveFocus()
            verify(combo.activeFocus)

            keyClick(Qt.Key_Tab)
            compare(tabSpy.count, 1)
            compare(backtabSpy.count, 0)
            verify(combo.activeFocus, "Tab does not move the focus by itself")

            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(tabSpy.count, 1)
            compare(backtabSpy.count, 1)
            verify(combo.activeFocus)

            // With the list open, Tab closes it and is still reported.
            combo.showPopup()
            verify(combo.popupVisible)
            keyClick(Qt.Key_Tab)
            verify(!combo.popupVisible)
            compare(tabSpy.count, 2)
        }

        function test_loginCompleterMatchesCase() {
            login.setItems(["alice", "Alice", "albert", "Bob"])
            mouseClick(login, 20, login.height / 2)
            type("Al")
            compare(popupTexts(login), ["Alice"])
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            type("al")
            compare(popupTexts(login), ["alice", "albert"])
        }

        function test_commWinNumberListIgnoresReturn() {
            commwin.setItems(["100", "200", "300"])
            watch(commwin)
            commwin.forceActiveFocus()
            keyClick(Qt.Key_Down, Qt.AltModifier)
            verify(commwin.popupVisible)
            keyClick(Qt.Key_Down)
            compare(commwin.highlightedIndex, 0)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            verify(commwin.popupVisible, "Return and Enter do not choose in this list")
            compare(activatedSpy.count, 0)

            // A theme change restyles the combo; the list still ignores Return.
            var before = commwin.look.text
            tavoStyle.setColor("darkText", "#123456")
            verify(commwin.look.text !== before)
            compare(commwin.look.text.toString(), "#123456")
            keyClick(Qt.Key_Return)
            verify(commwin.popupVisible)
            compare(activatedSpy.count, 0)

            var row = popupRowItem(commwin, 1)
            mouseClick(row, 10, row.height / 2)
            compare(activatedSpy.count, 1)
            compare(commwin.text, "200")

            // Other variants still choose with Return.
            numbers.setItems(["1", "2"])
            numbers.forceActiveFocus()
            keyClick(Qt.Key_F4)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            verify(!numbers.popupVisible)
            compare(numbers.currentIdx, 0)
        }

        function test_nonEditableComboByKeyboard() {
            plain.setItems(["one", "two", "three", "four"])
            watch(plain)
            // The first items of a non-editable combo make the first one current.
            compare(plain.currentIdx, 0)
            compare(plain.text, "one")
            verify(!plain.editable)

            plain.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(plain.currentIdx, 1)
            compare(plain.text, "two")
            compare(activatedSpy.count, 1)
            compare(currentSpy.count, 1)
            compare(textSpy.count, 1)

            // Typing a letter jumps to the next entry that starts with it.
            keyClick("t")
            compare(plain.text, "three")
            keyClick("f")
            compare(plain.text, "four")
            keyClick(Qt.Key_Home)
            compare(plain.text, "one")
            compare(activatedSpy.count, 4)

            // Space opens the list; Up and Return choose.
            keyClick(Qt.Key_Space)
            verify(plain.popupVisible)
            compare(plain.highlightedIndex, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            verify(!plain.popupVisible)
            compare(plain.text, "two")
            compare(activatedSpy.count, 5)

            // A mouse click on a non-editable combo opens the list too.
            mouseClick(plain, 20, plain.height / 2)
            verify(plain.popupVisible)
            mouseClick(plain, 20, plain.height / 2)
            verify(!plain.popupVisible)
        }

        function test_separatorsAreSkipped() {
            plain.setItems(["one", "two"])
            plain.insertSeparator(1)
            compare(plain.getCount(), 3)
            plain.forceActiveFocus()
            compare(plain.currentIdx, 0)
            keyClick(Qt.Key_Down)
            compare(plain.currentIdx, 2)
            compare(plain.text, "two")
        }

        function test_setModelNeverClearsAModelItDoesNotOwn() {
            names.setStrings(["ann", "ben", "cid"])
            others.setStrings(["x", "y"])
            login.setItems(["own one", "own two"])
            login.text = "typed"

            login.setModel(names.model)
            compare(login.getCount(), 3)
            compare(login.getItemText(1), "ben")
            compare(login.text, "typed", "the edit field keeps what was typed")

            // A binding evaluated again hands over the same model: nothing happens.
            login.setModel(names.model)
            compare(names.strings(), ["ann", "ben", "cid"])
            compare(login.getCount(), 3)

            // Another model replaces this one; the first keeps its rows.
            login.setModel(others.model)
            compare(names.strings(), ["ann", "ben", "cid"])
            compare(login.getCount(), 2)

            // setItems goes back to the combo's own list and leaves the model alone.
            login.setItems(["mine"])
            compare(others.strings(), ["x", "y"])
            compare(login.getCount(), 1)
            compare(login.getItemText(0), "mine")

            // The combo follows the model's own changes.
            login.setModel(names.model)
            names.setStrings(["dan"])
            compare(login.getCount(), 1)
            compare(login.getItemText(0), "dan")

            // A model that goes away leaves an empty combo behind, not a dangling one.
            names.destroyModel()
            compare(login.getCount(), 0)
            compare(login.text, "typed")
        }

        function test_findText() {
            login.setItems(["Alice", "Bob", "bobby"])
            compare(login.findText("alice"), 0)
            compare(login.findText("BOB"), 1)
            compare(login.findText("bobb"), -1)
            compare(login.findText("Ali"), -1)
            compare(login.findText(""), -1)
        }

        function test_setItemsKeepsTypedText() {
            login.setItems(["a", "b"])
            mouseClick(login, 20, login.height / 2)
            type("zed")
            keyClick(Qt.Key_Escape)
            login.setItems(["c", "d", "e"])
            compare(login.text, "zed")
            compare(login.getCount(), 3)
        }

        function test_currentIdxWrite() {
            numbers.setItems(["10", "20", "30"])
            watch(numbers)
            numbers.currentIdx = 1
            compare(numbers.text, "20")
            compare(currentSpy.count, 1)
            compare(activatedSpy.count, 0, "a write is no activation")
            numbers.currentIdx = 7
            compare(numbers.currentIdx, -1)
            compare(numbers.getSelectedIndex(), -1)
        }

        function test_editingOperations() {
            filter.setItems([])
            mouseClick(filter, 20, filter.height / 2)
            type("hello")
            keyClick(Qt.Key_Escape)
            compare(filter.selectedText, "")
            filter.selectAll()
            compare(filter.selectedText, "hello")
            filter.copy()
            filter.cut()
            compare(filter.text, "")
            filter.paste()
            filter.paste()
            compare(filter.text, "hellohello")

            // A non-editable combo has no edit field: the operations do nothing.
            plain.setItems(["fixed"])
            plain.selectAll()
            compare(plain.selectedText, "")
            plain.paste()
            compare(plain.text, "fixed")
            plain.text = "other"
            compare(plain.text, "fixed")
        }

        function test_themeColoursRestyle() {
            filter.setItems(["x"])
            var frame = findChild(filter, "frame")
            verify(frame !== null)
            tavoStyle.setColor("inputFieldBackground", "#00ff00")
            compare(filter.look.background.toString(), "#00ff00")
            compare(login.look.background.toString(), "#00ff00")
            compare(frame.color.toString(), "#00ff00")

            tavoStyle.setColor("inputFieldBackground", "#0000ff")
            compare(frame.color.toString(), "#0000ff")
            compare(findChild(login, "frame").color.toString(), "#0000ff")
            compare(findChild(numbers, "frame").color.toString(), "#0000ff")

            // The plain type keeps the palette look.
            verify(plain.look.background.toString() !== "#0000ff")

            // A colour of its own for the text wins over the theme.
            filter.setSelectedColor("#ff00ff")
            compare(filter.look.text.toString(), "#ff00ff")
            tavoStyle.setColor("inputFieldText", "#010203")
            compare(filter.look.text.toString(), "#ff00ff")
        }

        // One colour of the shared style sheet: every styled variant on
        // screen takes it at once, the plain one keeps the palette.
        function test_everyVariantFollowsASharedColour() {
            var variants = [login, filter, numbers, commwin]
            tavoStyle.setColor("hoverBackground", "#123456")
            for (var i = 0; i < variants.length; ++i) {
                verify(variants[i].visible)
                compare(variants[i].look.highlight.toString(), "#123456", variants[i].toString())
            }
            verify(plain.look.highlight.toString() !== "#123456")
            tavoStyle.setColor("hoverBackground", "#654321")
            for (var j = 0; j < variants.length; ++j)
                compare(variants[j].look.highlight.toString(), "#654321", variants[j].toString())
        }

        function test_maximumWidth() {
            var skin = findChild(login, "userNameCombo")
            verify(skin !== null, "the skin carries the inner object name")
            compare(skin.width, login.width)
            login.setMaximumWidth(80)
            compare(skin.width, 80)
            login.setMaximumWidth(1000)
            compare(skin.width, login.width)
        }
    }
}
