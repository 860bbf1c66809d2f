// The chat-room configuration dialog: the name rule, public and private
// rooms with the members area, the fields it writes and the ones it passes
// through, the history size, the re-invite notice and the answers it gives.
#include "Dialogs/configure_room.h"
#include "Dialogs/message_window.h"
#include "Models/Chat/room_members_model.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::DataForm;
using Field = DataForm::Field;
using Dialogs::ConfigureRoom;

namespace {

// Every dialog is made for this room, and each signal checked here carries it back as its first
// argument.
const QString Room = QStringLiteral("team@conference.demo.tavo");

template <typename T>
T* child(QWidget* window, const char* name)
{
    // Warns with the missing name, so a null result can be traced in the log.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// The label defaults to empty, as most fields here have none.
Field field(Field::Type type, const QString& key, const QVariant& value, const QString& label = QString())
{
    Field made(type);
    made.setKey(key);
    made.setValue(value);
    made.setLabel(label);
    return made;
}

// A room form as a server sends it: the fields the dialog writes and others
// it must send back as they came.
DataForm serverForm(bool membersOnly, const QVariant& history, const QString& name = QStringLiteral("Team"))
{
    QList<Field> fields{
        field(Field::HiddenField, QStringLiteral("FORM_TYPE"),
              QStringLiteral("http://jabber.org/protocol/muc#roomconfig")),
        field(Field::TextSingleField, QStringLiteral("muc#roomconfig_roomname"), name, QStringLiteral("Room name")),
        field(Field::TextSingleField, QStringLiteral("muc#roomconfig_roomdesc"), QStringLiteral("<b>desc</b>")),
        field(Field::BooleanField, QStringLiteral("muc#roomconfig_membersonly"), membersOnly),
        field(Field::BooleanField, QStringLiteral("muc#roomconfig_publicroom"), false),
        field(Field::BooleanField, QStringLiteral("muc#roomconfig_persistentroom"), false),
        field(Field::BooleanField, QStringLiteral("muc#roomconfig_passwordprotectedroom"), true),
        field(Field::TextPrivateField, QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("s3cret")),
        field(Field::JidMultiField, QStringLiteral("muc#roomconfig_roomadmins"),
              QStringList{QStringLiteral("a@demo.tavo"), QStringLiteral("b@demo.tavo")}),
        field(Field::FixedField, QStringLiteral("note"), QStringLiteral("<script>x</script>")),
    };
    // An invalid QVariant leaves the form without a history field. Passing 0 is a valid int, so
    // that field is present with value 0.
    if (history.isValid())
        fields.append(field(Field::TextSingleField, QStringLiteral("muc#maxhistoryfetch"), history));
    // The server sends a Form; the dialog answers with a Submit, as acceptWritesTheFields checks.
    DataForm form(DataForm::Form);
    form.setFields(fields);
    return form;
}

// Returns the first field with that key, or null when none has it.
const Field* find(const DataForm& form, const QString& key)
{
    const QList<Field>& fields = form.fields();
    for (const Field& f : fields)
        if (f.key() == key)
            return &f;
    return nullptr;
}

// A radio button or check box takes the click on its mark.
void clickMark(QAbstractButton* button)
{
    QVERIFY(button);
    // QTest clicks the centre by default; x 6 at mid-height lands on the mark at the button's left
    // edge.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// A new room has no name yet: the person types one.
void nameIt(ConfigureRoom* dialog)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    // In edit mode the form's name is already there and nothing is typed; an empty name would keep
    // the accept button disabled, and the click would do nothing.
    if (name->text().trimmed().isEmpty())
        QTest::keyClicks(name, QStringLiteral("Team"));
}

// Counts visible dialogs only, so a closed dialog still waiting to be deleted does not count.
QList<ConfigureRoom*> openDialogs()
{
    QList<ConfigureRoom*> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ConfigureRoom*>(widget); dialog && dialog->isVisible())
            open.append(dialog);
    return open;
}

QList<Dialogs::MessageWindow*> shownBoxes()
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

} // namespace

class TestConfigureRoom : public QObject
{
    Q_OBJECT

private slots:
    // Registered so QSignalSpy can hold a DataForm argument and value<DataForm>() can read it
    // back.
    void initTestCase() { qRegisterMetaType<DataForm>(); }
    void cleanup();

    void modes_data();
    void modes();
    void nameRule_data();
    void nameRule();
    void nameRuleKeepsTheCursor();
    void nameFromTheService_data();
    void nameFromTheService();
    void editFillsTheControls_data();
    void editFillsTheControls();
    void publicToPrivateShowsTheMembers();
    void acceptWritesTheFields_data();
    void acceptWritesTheFields();
    void historyToolTip_data();
    void historyToolTip();
    void reinviteNotice_data();
    void reinviteNotice();
    void xmppLostWhileCreating();
    void closeAfterAcceptReportsNoCancel_data();
    void closeAfterAcceptReportsNoCancel();
    void doubleCreateSendsOnce_data();
    void doubleCreateSendsOnce();
    void cancelReportsOnce_data();
    void cancelReportsOnce();
    void memberRemoval();
    void hostileForms_data();
    void hostileForms();
};

void TestConfigureRoom::cleanup()
{
    // Tests create dialogs with new and do not delete them, so every leftover dialog and message
    // box, shown or not, is removed here.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<ConfigureRoom*>(widget) || qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->deleteLater();
    // Flushes the deferred deletions now, so the next test's scans of top-level widgets start
    // empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestConfigureRoom::modes_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("help");
    QTest::newRow("create") << true << "Create Room"
                            << "createRoom";
    QTest::newRow("edit") << false << "Edit Room"
                          << "editRoom";
}

void TestConfigureRoom::modes()
{
    QFETCH(bool, createMode);
    QFETCH(QString, title);
    QFETCH(QString, help);
    // The 65 is the history size: historyToolTip shows it in the tooltip text, and
    // acceptWritesTheFields shows it sent as the history in create mode.
    auto* dialog = new ConfigureRoom(Room, serverForm(false, 0), createMode, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->helpContext(), help);
    QCOMPARE(child<QPushButton>(dialog, "createButton")->isVisible(), createMode);
    QCOMPARE(child<QPushButton>(dialog, "editButton")->isVisible(), !createMode);
    QCOMPARE(child<QWidget>(dialog, "membersWidget")->isVisible(), !createMode);
    QCOMPARE(child<QPushButton>(dialog, "createButton")->text(), QStringLiteral("Create"));
    QCOMPARE(child<QPushButton>(dialog, "editButton")->text(), QStringLiteral("Save"));
    QCOMPARE(child<QPushButton>(dialog, "cancelButton")->text(), QStringLiteral("Cancel"));
    // Longer input is cut to 128, as the 1000-character rows check.
    QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->maxLength(), 128);
    // serverForm(false, ...) describes a public room, yet a new room shows private.
    if (createMode) {
        // A new room starts private with history, whatever the form said.
        QVERIFY(child<QRadioButton>(dialog, "privateRoomButton")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "enableHistory")->isChecked());
    }
    QCOMPARE(dialog->maximumWidth(), 270);
}

void TestConfigureRoom::nameRule_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    for (bool create : {true, false}) {
        const char* mode = create ? "create: " : "save: ";
        // Prefixes each row name with its mode, so the two passes give distinct names.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(mode) + QLatin1String(name))) << create;
        };
        row("plain") << "Team"
                     << ""
                     << "Team" << true;
        // Blanks are kept as typed but the name counts as empty, since validity uses the trimmed
        // text.
        row("blanks only") << "   "
                           << ""
                           << "   " << false;
        // A bar becomes a space: "a|b" shows as "a b".
        row("bar") << "a|b"
                   << ""
                   << "a b" << true;
        // "|" becomes one space, which trims to nothing, so the name is invalid.
        row("bar only") << "|"
                        << ""
                        << " " << false;
        row("pasted tab") << ""
                          << "a\tb"
                          << "a b" << true;
        row("pasted tabs only") << ""
                                << "\t\t"
                                << "  " << false;
        // CR, LF, FF and VT each become one space: "x\r\ny\f\vz" shows as "x  y  z", two spaces
        // per pair.
        row("pasted line ends and feeds") << ""
                                          << "x\r\ny\f\vz"
                                          << "x  y  z" << true;
        row("right-to-left") << "" << QString::fromUtf8("\u202E\u05e9\u05dc\u05d5\u05dd")
                             << QString::fromUtf8("\u202E\u05e9\u05dc\u05d5\u05dd") << true;
        // Markup is kept literally, not stripped.
        row("markup") << "<b>x</b>"
                      << ""
                      << "<b>x</b>" << true;
        // A 1000-character paste is cut to 128 characters.
        row("1000 characters") << "" << QString(1000, QLatin1Char('r')) << QString(128, QLatin1Char('r')) << true;
    }
}

void TestConfigureRoom::nameRule()
{
    QFETCH(bool, createMode);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    // An empty name from the form, so both modes start blank and accept starts disabled.
    auto* dialog = new ConfigureRoom(Room, serverForm(true, 0, QString()), createMode, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* name = child<QLineEdit>(dialog, "nameEdit");
    QPushButton* accept = child<QPushButton>(dialog, createMode ? "createButton" : "editButton");
    // An empty name cannot be accepted.
    QVERIFY(!accept->isEnabled());
    name->setFocus();
    QTest::keyClicks(name, typed);
    if (!pasted.isEmpty()) {
        // Pasted through the clipboard and Ctrl+V, so the rule is tested on a paste as well as on
        // typed keys.
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(name->text(), shown);
    QCOMPARE(accept->isEnabled(), valid);
    if (valid) {
        QSignalSpy answered(dialog, &ConfigureRoom::roomConfigAccepted);
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(answered.size(), 1);
        // Signal arguments: room, form, create flag.
        const auto form = answered.at(0).at(1).value<DataForm>();
        // Sends the trimmed name; for every valid row here trimming changes nothing.
        QCOMPARE(find(form, QStringLiteral("muc#roomconfig_roomname"))->value().toString(), shown.trimmed());
    }
}

void TestConfigureRoom::nameRuleKeepsTheCursor()
{
    auto* dialog = new ConfigureRoom(Room, serverForm(true, 0, QString()), true, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* name = child<QLineEdit>(dialog, "nameEdit");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("abcd"));
    // "abcd" leaves the cursor at 4; two Left keys move it to 2.
    QTest::keyClick(name, Qt::Key_Left);
    QTest::keyClick(name, Qt::Key_Left);
    // "ab|cd" becomes "ab cd", and the cursor must sit at 3, right after the replaced character.
    QTest::keyClicks(name, QStringLiteral("|"));
    QCOMPARE(name->text(), QStringLiteral("ab cd"));
    QCOMPARE(name->cursorPosition(), 3);
    // The next key goes where the person expects it.
    QTest::keyClicks(name, QStringLiteral("X"));
    // Had the cursor jumped to the end at 5, the X would have made "ab cdX".
    QCOMPARE(name->text(), QStringLiteral("ab Xcd"));
}

void TestConfigureRoom::nameFromTheService_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    // A name from the server follows the same rule: tab and bar each become one space.
    QTest::newRow("tab and bar") << "a\t|b"
                                 << "a  b" << true;
    QTest::newRow("blanks") << "  \t "
                            << "    " << false;
    QTest::newRow("markup") << "<img src=x>"
                            << "<img src=x>" << true;
    QTest::newRow("1000 characters") << QString(1000, QLatin1Char('n')) << QString(128, QLatin1Char('n')) << true;
}

void TestConfigureRoom::nameFromTheService()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    auto* dialog = new ConfigureRoom(Room, serverForm(true, 0, name), false, 65, {}, Utils::WindowContext());
    // Checked without showing the dialog: the constructor already applies the rule.
    QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->text(), shown);
    QCOMPARE(child<QPushButton>(dialog, "editButton")->isEnabled(), valid);
}

void TestConfigureRoom::editFillsTheControls_data()
{
    QTest::addColumn<bool>("membersOnly");
    QTest::addColumn<QVariant>("history");
    QTest::addColumn<bool>("historyChecked");
    // History is on only for a positive number; "0", no field, text and "-5" all leave the box
    // off.
    QTest::newRow("private, history 20") << true << QVariant(QStringLiteral("20")) << true;
    QTest::newRow("public, history 0") << false << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("private, no history field") << true << QVariant() << false;
    QTest::newRow("public, history text") << false << QVariant(QStringLiteral("lots")) << false;
    QTest::newRow("private, negative history") << true << QVariant(QStringLiteral("-5")) << false;
}

void TestConfigureRoom::editFillsTheControls()
{
    QFETCH(bool, membersOnly);
    QFETCH(QVariant, history);
    QFETCH(bool, historyChecked);
    auto* dialog = new ConfigureRoom(Room, serverForm(membersOnly, history), false, 65, {}, Utils::WindowContext());
    // Members are set before show, so the list's state follows the room kind from the start.
    dialog->setMembers({QStringLiteral("bob@demo.tavo")});
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(child<QLineEdit>(dialog, "nameEdit")->text(), QStringLiteral("Team"));
    QCOMPARE(child<QRadioButton>(dialog, "privateRoomButton")->isChecked(), membersOnly);
    QCOMPARE(child<QRadioButton>(dialog, "publicRoomButton")->isChecked(), !membersOnly);
    QCOMPARE(child<QCheckBox>(dialog, "enableHistory")->isChecked(), historyChecked);
    // A public room shows the members area disabled and without a list.
    QCOMPARE(child<QWidget>(dialog, "membersWidget")->isEnabled(), membersOnly);
    QCOMPARE(child<QListView>(dialog, "membersList")->model() != nullptr, membersOnly);
}

void TestConfigureRoom::publicToPrivateShowsTheMembers()
{
    auto* dialog
        = new ConfigureRoom(Room, serverForm(false, QStringLiteral("0")), false, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->setMembers({QStringLiteral("bob@demo.tavo"), QStringLiteral("carol@demo.tavo")});
    // The tester watches the member model even while no view shows it.
    QAbstractItemModelTester tester(dialog->memberModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto* list = child<QListView>(dialog, "membersList");
    // A public room: members were set, but the list shows no model.
    QVERIFY(!list->model());
    clickMark(child<QRadioButton>(dialog, "privateRoomButton"));
    QVERIFY(child<QWidget>(dialog, "membersWidget")->isEnabled());
    // Choosing private attaches the model to the list; choosing public again detaches it.
    QVERIFY(list->model());
    QCOMPARE(list->model()->rowCount(), 2);
    clickMark(child<QRadioButton>(dialog, "publicRoomButton"));
    QVERIFY(!child<QWidget>(dialog, "membersWidget")->isEnabled());
    QVERIFY(!list->model());
}

void TestConfigureRoom::acceptWritesTheFields_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<QVariant>("history");
    QTest::addColumn<int>("historySize");
    QTest::addColumn<bool>("makePrivate");
    QTest::addColumn<bool>("historyOn");
    QTest::addColumn<QVariant>("sentHistory");
    // In create mode with the box on, the size given to the constructor (65) is sent as "65".
    QTest::newRow("create, private, history on")
        << true << QVariant(QStringLiteral("0")) << 65 << true << true << QVariant(QStringLiteral("65"));
    QTest::newRow("create, public, history off")
        << true << QVariant(QStringLiteral("0")) << 65 << false << false << QVariant(QStringLiteral("0"));
    // Box off sends "0", whatever the form held ("10").
    QTest::newRow("edit, history off with size 0")
        << false << QVariant(QStringLiteral("10")) << 0 << true << false << QVariant(QStringLiteral("0"));
    // With no history field in the form none is added, even with the box turned on.
    QTest::newRow("edit, no history field stays absent") << false << QVariant() << 65 << false << true << QVariant();
}

void TestConfigureRoom::acceptWritesTheFields()
{
    QFETCH(bool, createMode);
    QFETCH(QVariant, history);
    QFETCH(int, historySize);
    QFETCH(bool, makePrivate);
    QFETCH(bool, historyOn);
    QFETCH(QVariant, sentHistory);
    // The form starts with the opposite room kind, so the radio click is a real change; the padded
    // name checks the trimming.
    const DataForm original = serverForm(!makePrivate, history, QStringLiteral("  Old name "));
    auto* dialog = new ConfigureRoom(Room, original, createMode, historySize, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    clickMark(child<QRadioButton>(dialog, makePrivate ? "privateRoomButton" : "publicRoomButton"));
    auto* box = child<QCheckBox>(dialog, "enableHistory");
    // Clicked only when needed, since each click toggles the box.
    if (box->isChecked() != historyOn)
        clickMark(box);
    QCOMPARE(box->isChecked(), historyOn);
    nameIt(dialog);
    QSignalSpy answered(dialog, &ConfigureRoom::roomConfigAccepted);
    QTest::mouseClick(child<QPushButton>(dialog, createMode ? "createButton" : "editButton"), Qt::LeftButton);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toString(), Room);
    QCOMPARE(answered.at(0).at(2).toBool(), createMode);
    const auto form = answered.at(0).at(1).value<DataForm>();
    QCOMPARE(form.type(), DataForm::Submit);
    // Same count: the dialog adds no field and drops none, including the absent history field.
    QCOMPARE(form.fields().size(), original.fields().size());
    // A new room starts unnamed; an existing one keeps its name, trimmed.
    QCOMPARE(find(form, QStringLiteral("muc#roomconfig_roomname"))->value().toString(),
             createMode ? QStringLiteral("Team") : QStringLiteral("Old name"));
    QCOMPARE(find(form, QStringLiteral("muc#roomconfig_membersonly"))->value().toBool(), makePrivate);
    // The form held false, false and true for these three; every row here sends true, true and
    // false.
    QCOMPARE(find(form, QStringLiteral("muc#roomconfig_publicroom"))->value().toBool(), true);
    QCOMPARE(find(form, QStringLiteral("muc#roomconfig_persistentroom"))->value().toBool(), true);
    QCOMPARE(find(form, QStringLiteral("muc#roomconfig_passwordprotectedroom"))->value().toBool(), false);
    const Field* sent = find(form, QStringLiteral("muc#maxhistoryfetch"));
    QCOMPARE(sent != nullptr, sentHistory.isValid());
    if (sent)
        QCOMPARE(sent->value().toString(), sentHistory.toString());
    // Every field outside the dialog's goes back as it came.
    for (const QString& key : {QStringLiteral("FORM_TYPE"), QStringLiteral("muc#roomconfig_roomdesc"),
                               QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("muc#roomconfig_roomadmins"),
                               QStringLiteral("note")}) {
        QVERIFY2(find(form, key), qPrintable(key));
        QCOMPARE(find(form, key)->type(), find(original, key)->type());
        QCOMPARE(find(form, key)->value(), find(original, key)->value());
        QCOMPARE(find(form, key)->label(), find(original, key)->label());
    }
    // Accepting closes the dialog.
    QTRY_VERIFY(openDialogs().isEmpty());
}

void TestConfigureRoom::historyToolTip_data()
{
    QTest::addColumn<int>("historySize");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("65") << 65
                        << "If you enable the history anyone joining this room will see the last 65 messages sent";
    // With a history size of 0 there is no tooltip at all.
    QTest::newRow("0") << 0 << "";
}

void TestConfigureRoom::historyToolTip()
{
    QFETCH(int, historySize);
    QFETCH(QString, toolTip);
    // QScopedPointer deletes the dialog when the test ends, so it is never shown.
    QScopedPointer<ConfigureRoom> dialog(
        new ConfigureRoom(Room, serverForm(true, 0), false, historySize, {}, Utils::WindowContext()));
    QCOMPARE(child<QCheckBox>(dialog.data(), "enableHistory")->toolTip(), toolTip);
}

void TestConfigureRoom::reinviteNotice_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<bool>("wasPrivate");
    QTest::addColumn<bool>("makePrivate");
    QTest::addColumn<bool>("notice");
    // Only an existing room going from public to private raises the notice; a new private room
    // does not.
    QTest::newRow("edit: public to private") << false << false << true << true;
    QTest::newRow("edit: private saved again") << false << true << true << false;
    QTest::newRow("edit: private to public") << false << true << false << false;
    QTest::newRow("edit: public stays public") << false << false << false << false;
    QTest::newRow("create: private") << true << false << true << false;
}

void TestConfigureRoom::reinviteNotice()
{
    QFETCH(bool, createMode);
    QFETCH(bool, wasPrivate);
    QFETCH(bool, makePrivate);
    QFETCH(bool, notice);
    auto* dialog = new ConfigureRoom(Room, serverForm(wasPrivate, 0), createMode, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    clickMark(child<QRadioButton>(dialog, makePrivate ? "privateRoomButton" : "publicRoomButton"));
    nameIt(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, createMode ? "createButton" : "editButton"), Qt::LeftButton);
    // The dialog is gone first; then the notice comes as its own non-modal window.
    QTRY_VERIFY(openDialogs().isEmpty());
    if (notice) {
        QTRY_COMPARE(shownBoxes().size(), 1);
        Dialogs::MessageWindow* box = shownBoxes().first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Room Changed to Private Room"));
        QCOMPARE(box->text(), QStringLiteral("Chat room changed to private room, re-invite members to chat room."));
        QVERIFY(!box->isModalBox());
    } else {
        // The notice would come on the next pass of the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(shownBoxes().size(), 0);
    }
}

void TestConfigureRoom::xmppLostWhileCreating()
{
    using State = Vyx::Sessions::SubSession;
    auto* dialog = new ConfigureRoom(Room, serverForm(true, 0, QString()), true, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* name = child<QLineEdit>(dialog, "nameEdit");
    auto* create = child<QPushButton>(dialog, "createButton");
    QTest::keyClicks(name, QStringLiteral("Team"));
    QVERIFY(create->isEnabled());
    // A null session pointer with Disconnected turns Create off while the name is valid.
    dialog->onXmppSessionStateChanged(nullptr, State::Disconnected);
    QVERIFY(!create->isEnabled());
    // Typing while offline does not bring it back.
    QTest::keyClicks(name, QStringLiteral("s"));
    QVERIFY(!create->isEnabled());
    // Reconnecting re-enables Create because the name "Teams" is still valid.
    dialog->onXmppSessionStateChanged(nullptr, State::Connected);
    QVERIFY(create->isEnabled());
    // Reconnecting with a blank name leaves it off.
    dialog->onXmppSessionStateChanged(nullptr, State::Disconnected);
    // Selecting all and typing two blanks replaces the name with a blank one.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("  "));
    dialog->onXmppSessionStateChanged(nullptr, State::Connected);
    // Reconnecting checks the name rule again, so a blank name keeps Create off.
    QVERIFY(!create->isEnabled());
}

void TestConfigureRoom::closeAfterAcceptReportsNoCancel_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::newRow("create") << true;
    QTest::newRow("edit") << false;
}

void TestConfigureRoom::closeAfterAcceptReportsNoCancel()
{
    QFETCH(bool, createMode);
    QPointer<ConfigureRoom> dialog(
        new ConfigureRoom(Room, serverForm(true, 0), createMode, 65, {}, Utils::WindowContext()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy accepted(dialog.data(), &ConfigureRoom::roomConfigAccepted);
    QSignalSpy canceled(dialog.data(), &ConfigureRoom::roomConfigCanceled);
    nameIt(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, createMode ? "createButton" : "editButton"), Qt::LeftButton);
    // The window closed itself; a second close (the window manager's, the
    // sign-out's) reports nothing either.
    dialog->close();
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(canceled.size(), 0);
    // The last check, after deletion, would also catch a cancel reported late.
    QTRY_VERIFY(!dialog);
    QCOMPARE(canceled.size(), 0);
}

void TestConfigureRoom::doubleCreateSendsOnce_data()
{
    QTest::addColumn<bool>("createMode");
    QTest::newRow("Create") << true;
    QTest::newRow("Save") << false;
}

void TestConfigureRoom::doubleCreateSendsOnce()
{
    QFETCH(bool, createMode);
    QPointer<ConfigureRoom> dialog(
        new ConfigureRoom(Room, serverForm(true, 0), createMode, 65, {}, Utils::WindowContext()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy accepted(dialog.data(), &ConfigureRoom::roomConfigAccepted);
    nameIt(dialog);
    // Watched by a QPointer, so the check after the first click proves the button still exists.
    QPointer<QPushButton> button = child<QPushButton>(dialog, createMode ? "createButton" : "editButton");
    // Two clicks arrive before the closed window is gone.
    QTest::mouseClick(button, Qt::LeftButton);
    // The window is deleted later, not at once, so a second click can still reach the button.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    // The second click sends nothing more.
    QCOMPARE(accepted.size(), 1);
}

void TestConfigureRoom::cancelReportsOnce_data()
{
    QTest::addColumn<bool>("cancelButton");
    QTest::newRow("Cancel") << true;
    QTest::newRow("close button") << false;
}

void TestConfigureRoom::cancelReportsOnce()
{
    QFETCH(bool, cancelButton);
    QPointer<ConfigureRoom> dialog(new ConfigureRoom(Room, serverForm(true, 0), true, 65, {}, Utils::WindowContext()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy accepted(dialog.data(), &ConfigureRoom::roomConfigAccepted);
    QSignalSpy canceled(dialog.data(), &ConfigureRoom::roomConfigCanceled);
    if (cancelButton)
        QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    else
        dialog->close();
    // A second close after the first cancel or close.
    dialog->close();
    QCOMPARE(canceled.size(), 1);
    // The cancel signal carries the room.
    QCOMPARE(canceled.at(0).at(0).toString(), Room);
    QCOMPARE(accepted.size(), 0);
    QTRY_VERIFY(!dialog);
}

void TestConfigureRoom::memberRemoval()
{
    auto* dialog = new ConfigureRoom(Room, serverForm(true, 0), false, 65, {}, Utils::WindowContext());
    // The middle member holds markup, to check it is sent back exactly as given.
    dialog->setMembers(
        {QStringLiteral("bob@demo.tavo"), QStringLiteral("<b>x</b>@demo.tavo"), QStringLiteral("carol@demo.tavo")});
    QAbstractItemModelTester tester(dialog->memberModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* list = child<QListView>(dialog, "membersList");
    auto* remove = child<QPushButton>(dialog, "removeButton");
    QVERIFY(!remove->isEnabled());
    // Clicking row 1 and pressing Space marks that member; before this Remove is off.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    QTest::keyClick(list, Qt::Key_Space);
    QTRY_VERIFY(remove->isEnabled());
    QSignalSpy removed(dialog, &ConfigureRoom::removeParticipants);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), Room);
    // Only the marked member is sent, with its markup kept exactly as given.
    QCOMPARE(removed.at(0).at(1).toStringList(), QStringList{QStringLiteral("<b>x</b>@demo.tavo")});
    QCOMPARE(list->model()->rowCount(), 2);
    // Nothing is marked after removal, so Remove is off again.
    QVERIFY(!remove->isEnabled());
}

void TestConfigureRoom::hostileForms_data()
{
    QTest::addColumn<DataForm>("form");
    const QString huge(10000, QLatin1Char('L'));
    {
        DataForm form = serverForm(true, QStringLiteral("5"));
        QList<Field> fields = form.fields();
        // Adds 1000 fields whose types cycle through the values 0 to 9, each with a markup label.
        for (int i = 0; i < 1000; ++i)
            fields.append(field(Field::Type(i % 10), QStringLiteral("x-field-%1").arg(i), QStringLiteral("v%1").arg(i),
                                QStringLiteral("<b>label %1</b>").arg(i)));
        form.setFields(fields);
        QTest::newRow("1000 fields") << form;
    }
    {
        DataForm form = serverForm(false, QStringLiteral("5"));
        QList<Field> fields = form.fields();
        fields.append(field(Field::TextSingleField, QStringLiteral("x-long"), huge, huge));
        Field options = field(Field::ListSingleField, QStringLiteral("x-options"), QStringLiteral("7"), huge);
        QList<QPair<QString, QString>> list;
        // 10000 options, each with a markup label and a numeric value.
        for (int i = 0; i < 10000; ++i)
            list.append({QStringLiteral("<i>%1</i>").arg(i), QString::number(i)});
        options.setOptions(list);
        fields.append(options);
        form.setFields(fields);
        QTest::newRow("10000-character texts, 10000 options") << form;
    }
    {
        DataForm form = serverForm(true, QStringLiteral("5"), huge);
        QTest::newRow("10000-character name") << form;
    }
    // No fields at all, not even the room name or the history size.
    QTest::newRow("empty form") << DataForm(DataForm::Form);
}

void TestConfigureRoom::hostileForms()
{
    QFETCH(DataForm, form);
    QElapsedTimer clock;
    clock.start();
    auto* dialog = new ConfigureRoom(Room, form, false, 65, {}, Utils::WindowContext());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The dialog keeps its size: nothing from the form is laid out.
    ConfigureRoom plain(Room, DataForm(DataForm::Form), false, 65, {}, Utils::WindowContext());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(dialog->width(), plain.width());
    // No form label reaches the window, so no label shows "<b>"; failures print the first 80
    // characters.
    for (QLabel* label : dialog->findChildren<QLabel*>())
        QVERIFY2(!label->text().contains(QLatin1String("<b>")), qPrintable(label->text().left(80)));
    auto* name = child<QLineEdit>(dialog, "nameEdit");
    // The empty form gives no name, so one is typed and Save is enabled.
    if (name->text().trimmed().isEmpty())
        QTest::keyClicks(name, QStringLiteral("Named"));
    QSignalSpy answered(dialog, &ConfigureRoom::roomConfigAccepted);
    QTest::mouseClick(child<QPushButton>(dialog, "editButton"), Qt::LeftButton);
    QCOMPARE(answered.size(), 1);
    const auto sent = answered.at(0).at(1).value<DataForm>();
    // Same count as received: no field is added, even to the empty form.
    QCOMPARE(sent.fields().size(), form.fields().size());
    const QSet<QString> written{
        QStringLiteral("muc#roomconfig_roomname"),       QStringLiteral("muc#roomconfig_membersonly"),
        QStringLiteral("muc#maxhistoryfetch"),           QStringLiteral("muc#roomconfig_publicroom"),
        QStringLiteral("muc#roomconfig_persistentroom"), QStringLiteral("muc#roomconfig_passwordprotectedroom")};
    // Compared position by position, so the order is kept as well.
    for (int i = 0; i < form.fields().size(); ++i) {
        const Field& before = form.fields().at(i);
        const Field& after = sent.fields().at(i);
        QCOMPARE(after.key(), before.key());
        QCOMPARE(after.type(), before.type());
        // The dialog's own fields may change value, so only key and type are compared for them.
        if (!written.contains(before.key())) {
            QCOMPARE(after.value(), before.value());
            QCOMPARE(after.label(), before.label());
            QCOMPARE(after.options().size(), before.options().size());
        }
    }
    // In the 10000-character name row, the sent name is at most 128 characters.
    if (const Field* roomName = find(sent, QStringLiteral("muc#roomconfig_roomname")))
        QVERIFY(roomName->value().toString().size() <= 128);
}

QTEST_MAIN(TestConfigureRoom)
#include "tst_configure_room.moc"
