// The combo box's keys, its list open and closed, editable and not: what
// each key moves, opens, closes, chooses or leaves to the document.

#include "libqml/items/combo_box.h"
#include "libqml/items/qml_combo_box.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace QML;

namespace {

// One key press to send: its key code, its modifiers and the text the event carries, so a row can
// hold a whole sequence of presses.
struct Press
{
    // Zero until set; modifiers start empty (no modifier) and text starts null, which is what the
    // navigation keys below keep.
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
using Presses = QVector<Press>;

// Builds a press from a bare key code; the text stays null unless given, so arrows, page keys,
// Home, End and F4 carry no text, while Space, Return, Enter and Escape pass theirs explicitly.
Press key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    return Press{code, modifiers, text};
}
// The key code comes from the upper-cased text while the text keeps its case: typed("k") gives
// Qt::Key_K with text "k", and typed("M") gives Qt::Key_M with text "M". Modifiers travel
// separately and are not part of the code.
Press typed(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only the first key of the parsed sequence is used, so the text is expected to be one
    // character.
    return Press{QKeySequence(text.toUpper())[0], modifiers, text};
}

// AltUp and AltDown are the same arrow keys with Alt; closed or open, the rows below treat them
// apart from the plain arrows.
const Press Up = key(Qt::Key_Up);
const Press Down = key(Qt::Key_Down);
const Press AltUp = key(Qt::Key_Up, Qt::AltModifier);
const Press AltDown = key(Qt::Key_Down, Qt::AltModifier);
const Press PageUp = key(Qt::Key_PageUp);
const Press PageDown = key(Qt::Key_PageDown);
const Press Home = key(Qt::Key_Home);
const Press End = key(Qt::Key_End);
const Press F4 = key(Qt::Key_F4);
// These four carry the text a real keyboard sends with them; Return and Enter both send "\r" and
// differ only in key code.
const Press Space = key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
const Press Return = key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
const Press Enter = key(Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
const Press Escape = key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));

// Fifteen entries: a page (ten) is less than the whole list.
const QStringList Entries{"Alpha", "Bravo",  "Charlie", "Delta", "Echo", "Foxtrot",  "Golf", "Hotel",
                          "India", "Juliet", "Kilo",    "Lima",  "Mike", "November", "Oscar"};
// Every row starts from index 2, so Up gives 1, Down gives 3, and an unchanged current entry shows
// as Start in the expectations.
const int Start = 2; // "Charlie"

// Maps the row's type name to an adapter; any name not matched, the plain "ComboBox" included,
// yields the base adapter.
std::unique_ptr<QComboBoxQmlAdapter> makeCombo(const QString& type)
{
    if (type == QLatin1String("LoginComboBox"))
        return std::make_unique<QLoginComboBoxQmlAdapter>();
    if (type == QLatin1String("CommWinNumberSelectorComboBox"))
        return std::make_unique<QCommWinNumberSelectorComboBoxQmlAdapter>();
    return std::make_unique<QComboBoxQmlAdapter>();
}

} // namespace

// Needed so a QTest data column can hold a Presses value.
Q_DECLARE_METATYPE(Presses)

class TestComboBoxKeys : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void tabs_data();
    void tabs();
};

// Rows: adapter type, whether the list is opened first, the presses, whether the last press was
// accepted, whether the list is open afterwards, the current index, the highlighted index and how
// many activatedIdxChanged signals were seen.
void TestComboBoxKeys::keys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("open");
    QTest::addColumn<Presses>("presses");
    QTest::addColumn<bool>("accepted"); // the last key's
    QTest::addColumn<bool>("openAfter");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("highlighted"); // while open
    QTest::addColumn<int>("activations");

    const QString plain = QStringLiteral("ComboBox");
    const QString editable = QStringLiteral("LoginComboBox");
    const QString mouseOnly = QStringLiteral("CommWinNumberSelectorComboBox");

    // Closed, not editable: the arrows and the page keys move the current
    // entry, F4, Alt+Down and Space open, a letter finds an entry.
    QTest::newRow("closed: up") << plain << false << Presses{Up} << true << false << 1 << -1 << 1;
    QTest::newRow("closed: down") << plain << false << Presses{Down} << true << false << 3 << -1 << 1;
    // Home moves 2 to 0 with one activation; Up at the top is still accepted but changes nothing,
    // so the total stays 1. The next row traces the same for End to 14 followed by Down.
    QTest::newRow("closed: up at the top") << plain << false << Presses{Home, Up} << true << false << 0 << -1 << 1;
    QTest::newRow("closed: down at the end") << plain << false << Presses{End, Down} << true << false << 14 << -1 << 1;
    // Alt+Up on a closed list is not accepted and changes nothing, unlike Alt+Down, which opens.
    QTest::newRow("closed: alt+up left") << plain << false << Presses{AltUp} << false << false << Start << -1 << 0;
    // A list opened by a key starts with the highlight on the current entry, Start.
    QTest::newRow("closed: alt+down opens")
        << plain << false << Presses{AltDown} << true << true << Start << Start << 0;
    QTest::newRow("closed: F4 opens") << plain << false << Presses{F4} << true << true << Start << Start << 0;
    QTest::newRow("closed: space opens") << plain << false << Presses{Space} << true << true << Start << Start << 0;
    QTest::newRow("closed: home") << plain << false << Presses{Home} << true << false << 0 << -1 << 1;
    // Closed, a page key goes to the very end of the list rather than ten entries on.
    QTest::newRow("closed: page up goes to the top")
        << plain << false << Presses{PageUp} << true << false << 0 << -1 << 1;
    QTest::newRow("closed: end") << plain << false << Presses{End} << true << false << 14 << -1 << 1;
    QTest::newRow("closed: page down goes to the end")
        << plain << false << Presses{PageDown} << true << false << 14 << -1 << 1;
    // "k" finds Kilo at 10 and "M" finds Mike at 12; "x" matches no entry, so the press is still
    // accepted but nothing moves and nothing is activated.
    QTest::newRow("closed: letter finds") << plain << false << Presses{typed("k")} << true << false << 10 << -1 << 1;
    QTest::newRow("closed: capital finds") << plain << false << Presses{typed("M")} << true << false << 12 << -1 << 1;
    QTest::newRow("closed: letter of no entry")
        << plain << false << Presses{typed("x")} << true << false << Start << -1 << 0;
    // With Control or Alt held, a letter is not accepted and searches nothing.
    QTest::newRow("closed: control+letter left")
        << plain << false << Presses{typed("k", Qt::ControlModifier)} << false << false << Start << -1 << 0;
    QTest::newRow("closed: alt+letter left")
        << plain << false << Presses{typed("k", Qt::AltModifier)} << false << false << Start << -1 << 0;
    QTest::newRow("closed: return left") << plain << false << Presses{Return} << false << false << Start << -1 << 0;
    QTest::newRow("closed: escape left") << plain << false << Presses{Escape} << false << false << Start << -1 << 0;

    // Open, not editable: the keys move the highlight, a page is ten
    // entries, Return chooses, Escape, F4 and Alt+arrows close.
    QTest::newRow("open: up") << plain << true << Presses{Up} << true << true << Start << 1 << 0;
    QTest::newRow("open: down") << plain << true << Presses{Down} << true << true << Start << 3 << 0;
    // 2 + 10 gives 12; a second PageDown would give 22, which stops at the last index, 14. PageUp
    // gives 2 − 10 = −8, which stops at 0.
    QTest::newRow("open: page down is ten") << plain << true << Presses{PageDown} << true << true << Start << 12 << 0;
    QTest::newRow("open: page down stops at the end")
        << plain << true << Presses{PageDown, PageDown} << true << true << Start << 14 << 0;
    QTest::newRow("open: page up stops at the top")
        << plain << true << Presses{PageUp} << true << true << Start << 0 << 0;
    QTest::newRow("open: home") << plain << true << Presses{Home} << true << true << Start << 0 << 0;
    QTest::newRow("open: end") << plain << true << Presses{End} << true << true << Start << 14 << 0;
    // Each closing key leaves the current entry as it was with no activation; highlighted is not
    // checked once the list is closed.
    QTest::newRow("open: alt+up closes") << plain << true << Presses{AltUp} << true << false << Start << -1 << 0;
    QTest::newRow("open: alt+down closes") << plain << true << Presses{AltDown} << true << false << Start << -1 << 0;
    QTest::newRow("open: F4 closes") << plain << true << Presses{F4} << true << false << Start << -1 << 0;
    QTest::newRow("open: escape closes") << plain << true << Presses{Escape} << true << false << Start << -1 << 0;
    // Two Downs highlight 2 → 3 → 4; Return makes 4 current, closes the list and activates once.
    QTest::newRow("open: return chooses")
        << plain << true << Presses{Down, Down, Return} << true << false << 4 << -1 << 1;
    QTest::newRow("open: enter chooses") << plain << true << Presses{Up, Enter} << true << false << 1 << -1 << 1;
    QTest::newRow("open: letter highlights")
        << plain << true << Presses{typed("k")} << true << true << Start << 10 << 0;
    // Open, Space is accepted and keeps the list open with the highlight in place, unlike the
    // closed case, where it opens.
    QTest::newRow("open: space searches") << plain << true << Presses{Space} << true << true << Start << Start << 0;
    QTest::newRow("open: control+letter left")
        << plain << true << Presses{typed("k", Qt::ControlModifier)} << false << true << Start << Start << 0;

    // Editable: Home, End, the page keys and Space belong to the edit
    // field while closed, Home and End while open; letters are typed.
    QTest::newRow("editable closed: up") << editable << false << Presses{Up} << true << false << 1 << -1 << 1;
    QTest::newRow("editable closed: down") << editable << false << Presses{Down} << true << false << 3 << -1 << 1;
    QTest::newRow("editable closed: alt+down opens")
        << editable << false << Presses{AltDown} << true << true << Start << Start << 0;
    // An editable combo leaves these keys unaccepted while closed, so they go on to its edit
    // field.
    QTest::newRow("editable closed: home left")
        << editable << false << Presses{Home} << false << false << Start << -1 << 0;
    QTest::newRow("editable closed: end left")
        << editable << false << Presses{End} << false << false << Start << -1 << 0;
    QTest::newRow("editable closed: page up left")
        << editable << false << Presses{PageUp} << false << false << Start << -1 << 0;
    QTest::newRow("editable closed: page down left")
        << editable << false << Presses{PageDown} << false << false << Start << -1 << 0;
    QTest::newRow("editable closed: space left")
        << editable << false << Presses{Space} << false << false << Start << -1 << 0;
    QTest::newRow("editable closed: letter left")
        << editable << false << Presses{typed("k")} << false << false << Start << -1 << 0;
    QTest::newRow("editable open: home left")
        << editable << true << Presses{Home} << false << true << Start << Start << 0;
    QTest::newRow("editable open: end left")
        << editable << true << Presses{End} << false << true << Start << Start << 0;
    // While open, the page keys still move the highlight, 2 + 10 = 12, although Home and End are
    // left unaccepted.
    QTest::newRow("editable open: page down")
        << editable << true << Presses{PageDown} << true << true << Start << 12 << 0;
    QTest::newRow("editable open: letter left")
        << editable << true << Presses{typed("k")} << false << true << Start << Start << 0;
    QTest::newRow("editable open: return chooses")
        << editable << true << Presses{Down, Return} << true << false << 3 << -1 << 1;

    // The communications window's number list: an open list's entry is
    // chosen with the mouse only.
    QTest::newRow("mouse only: return taken, nothing chosen")
        << mouseOnly << true << Presses{Down, Return} << true << true << Start << 3 << 0;
    QTest::newRow("mouse only: enter taken, nothing chosen")
        << mouseOnly << true << Presses{Down, Enter} << true << true << Start << 3 << 0;
    QTest::newRow("mouse only: escape closes")
        << mouseOnly << true << Presses{Escape} << true << false << Start << -1 << 0;
}

// Builds the combo, checks its model, sets Start, opens the list if the row says so, then sends
// each press and compares the resulting state.
void TestComboBoxKeys::keys()
{
    QFETCH(QString, type);
    QFETCH(bool, open);
    QFETCH(Presses, presses);
    QFETCH(bool, accepted);
    QFETCH(bool, openAfter);
    QFETCH(int, current);
    QFETCH(int, highlighted);
    QFETCH(int, activations);

    auto combo = makeCombo(type);
    combo->setItems(Entries);
    // The model tester fails the running test if the combo's model breaks the item model rules
    // while the presses change it.
    QAbstractItemModelTester tester(combo->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    combo->setCurrentIdx(Start);
    QCOMPARE(combo->getSelectedIndex(), Start);
    if (open)
        combo->showPopup();
    QCOMPARE(combo->isPopupVisible(), open);
    // The spy is made after setCurrentIdx and showPopup, so only activations caused by the presses
    // are counted.
    QSignalSpy activated(combo.get(), &QComboBoxQmlAdapter::activatedIdxChanged);

    bool lastAccepted = false;
    for (const Press& press : presses) {
        // A QKeyEvent starts out accepted, so a false result means the combo ignored it; each
        // press overwrites the value, and only the last is compared.
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, press.text);
        QCoreApplication::sendEvent(combo.get(), &event);
        lastAccepted = event.isAccepted();
    }

    QCOMPARE(lastAccepted, accepted);
    QCOMPARE(combo->isPopupVisible(), openAfter);
    QCOMPARE(combo->getSelectedIndex(), current);
    // The highlight is only compared while the list is open; closed rows carry −1 just to fill the
    // column.
    if (openAfter)
        QCOMPARE(combo->highlightedIndex(), highlighted);
    QCOMPARE(activated.count(), activations);
}

// Key and modifiers travel as ints and are converted back in the test; forward tells which of the
// two signals is expected.
void TestComboBoxKeys::tabs_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("forward");

    QTest::newRow("closed: tab") << false << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
    QTest::newRow("open: tab") << true << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
    // Closed, Back-tab is sent as Qt::Key_Backtab with Shift; open, it is sent as Tab with Shift,
    // and both are expected to count as back-tab.
    QTest::newRow("closed: back-tab") << false << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
    QTest::newRow("open: shift+tab") << true << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << false;
}

// Tab and Back-tab close the list and leave the focus to the document.
void TestComboBoxKeys::tabs()
{
    QFETCH(bool, open);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, forward);

    // The base adapter is used for every tab row, with no type column.
    QComboBoxQmlAdapter combo;
    combo.setItems(Entries);
    combo.setCurrentIdx(Start);
    if (open)
        combo.showPopup();
    QSignalSpy tab(&combo, &QComboBoxQmlAdapter::keyTab);
    QSignalSpy backtab(&combo, &QComboBoxQmlAdapter::keyBacktab);
    // The inner combo's signals are spied alongside the adapter's, so the counts can be compared
    // one to one.
    QSignalSpy comboTab(combo.combo(), &ComboBox::keyTab);
    QSignalSpy comboBacktab(combo.combo(), &ComboBox::keyBacktab);

    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(&combo, &event);

    // Tab is accepted and the list is closed afterwards, whether or not it was open before.
    QVERIFY(event.isAccepted());
    QVERIFY(!combo.isPopupVisible());
    QCOMPARE(tab.count(), forward ? 1 : 0);
    QCOMPARE(backtab.count(), forward ? 0 : 1);
    // The combo's own signals are the ones the item passes on.
    QCOMPARE(comboTab.count(), tab.count());
    QCOMPARE(comboBacktab.count(), backtab.count());
    // Tabbing away leaves the current entry at Start.
    QCOMPARE(combo.getSelectedIndex(), Start);
}

QTEST_MAIN(TestComboBoxKeys)
#include "tst_combo_box_keys.moc"
