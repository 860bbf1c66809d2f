/*
 * Checks the one table of action texts from three sides: menuText and hasMenuText by id, running
 * state and communications-window flag; displayText by id, running state and add flag; and
 * ActionsHelper::getActionText, which must agree with displayText for every id. Each _data
 * function fills rows that QtTest then feeds one at a time to the test function of the same name.
 * Rows cover the ids whose text changes with state, fixed texts, and ids from inside and outside
 * the table that have no text. Accelerators (&) appear in menu texts only.
 */
#include "Utils/action_texts.h"
#include "Utils/actions_helper.h"

#include <QtTest>

// The one table of core action texts, over the states of a chat and a call:
// none running, running with the one session acted on, and (menus only) in a
// communications window or (display texts only) with the add flag.
class TestActionTexts : public QObject
{
    Q_OBJECT

private slots:
    void menuText_data();
    void menuText();
    void displayText_data();
    void displayText();
    void helperReadsTheTable_data();
    void helperReadsTheTable();
};

void TestActionTexts::menuText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("inCommsWindow");
    QTest::addColumn<QString>("text");
    // Each row gives an id, whether a communication of that kind is running, whether the menu is
    // in a communications window, and the expected text with its & accelerator.
    QTest::newRow("chat, none running") << 3 << false << false << "&Chat";
    // The window flag changes only the idle text, &Chat becoming Add &Chat; once the chat runs,
    // both window states read End &Chat.
    QTest::newRow("chat, none running, in a window") << 3 << false << true << "Add &Chat";
    QTest::newRow("chat running") << 3 << true << false << "End &Chat";
    QTest::newRow("chat running, in a window") << 3 << true << true << "End &Chat";
    QTest::newRow("call, none running") << 4 << false << false << "C&all";
    QTest::newRow("call, none running, in a window") << 4 << false << true << "Add C&all";
    QTest::newRow("call running") << 4 << true << false << "End C&all";
    QTest::newRow("call running, in a window") << 4 << true << true << "End C&all";
    QTest::newRow("call from phone, none running") << 5 << false << false << "Call fro&m Phone";
    QTest::newRow("call from phone, in a window") << 5 << false << true << "Add Call fro&m Phone";
    QTest::newRow("call from phone running") << 5 << true << true << "End Call fro&m Phone";
    QTest::newRow("video, none running") << 6 << false << false << "&Video Call";
    // Video breaks the pattern: idle outside a window it is &Video Call, but inside one it is Add
    // &Video, and running it reads Remove &Video rather than End.
    QTest::newRow("video, in a window") << 6 << false << true << "Add &Video";
    QTest::newRow("video running") << 6 << true << false << "Remove &Video";
    // Fixed texts follow no state.
    QTest::newRow("join room running, in a window") << 8 << true << true << "&Join Room";
    QTest::newRow("email") << 11 << false << false << "&Email";
    QTest::newRow("copy phone number") << 12 << true << false << "Copy Phone &Number";
    QTest::newRow("set favourite") << 13 << false << false << "Set as &Favorite";
    QTest::newRow("remove favourite") << 14 << false << false << "Remove from &Favorites";
    QTest::newRow("view profile") << 15 << false << false << "&View Profile";
    QTest::newRow("edit profile") << 16 << false << false << "&Edit Profile";
    QTest::newRow("add contact") << 17 << false << false << "&Add Contact";
    QTest::newRow("subscribe") << 18 << false << false << "Subscribe";
    QTest::newRow("unsubscribe") << 19 << false << false << "Unsubscribe";
    QTest::newRow("delete contact") << 20 << false << true << "&Delete Contact";
    // Ids without a menu text, from outside too.
    for (int id : {-1, 0, 1, 2, 7, 9, 10, 21, 26, 29, 99, 1 << 30})
        QTest::newRow(qPrintable(QStringLiteral("no menu text %1").arg(id))) << id << true << true << QString();
}

void TestActionTexts::menuText()
{
    QFETCH(int, id);
    QFETCH(bool, active);
    QFETCH(bool, inCommsWindow);
    QFETCH(QString, text);
    QCOMPARE(Utils::ActionTexts::menuText(id, active, inCommsWindow), text);
    // hasMenuText must agree with menuText, so an empty expected string means false; a text added
    // to the table without hasMenuText, or the reverse, fails here.
    QCOMPARE(Utils::ActionTexts::hasMenuText(id), !text.isEmpty());
}

void TestActionTexts::displayText_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("text");
    // Display texts carry no accelerators; the add flag plays the part the window flag plays for
    // menus, and it too is ignored once the communication runs.
    QTest::newRow("chat, none running") << 3 << false << false << "Chat";
    QTest::newRow("chat, add") << 3 << false << true << "Add Chat";
    QTest::newRow("chat running") << 3 << true << false << "End Chat";
    QTest::newRow("chat running, add") << 3 << true << true << "End Chat";
    QTest::newRow("call, none running") << 4 << false << false << "Call";
    QTest::newRow("call, add") << 4 << false << true << "Add Call";
    // A running call, including a call from phone, reads Hang Up here, unlike the End C&all of the
    // menu texts.
    QTest::newRow("call running") << 4 << true << false << "Hang Up";
    QTest::newRow("call running, add") << 4 << true << true << "Hang Up";
    QTest::newRow("call from phone") << 5 << false << false << "Call from Phone";
    QTest::newRow("call from phone, add") << 5 << false << true << "Add Call from Phone";
    QTest::newRow("call from phone running") << 5 << true << false << "Hang Up";
    QTest::newRow("video") << 6 << false << false << "Video Call";
    QTest::newRow("video, add") << 6 << false << true << "Add Video";
    QTest::newRow("video running") << 6 << true << false << "Remove Video";
    QTest::newRow("share") << 7 << false << true << "Start Sharing";
    QTest::newRow("share running") << 7 << true << false << "End Sharing";
    // Answer passes active and add as true and still keeps its plain text, so these flags only
    // affect ids that have state variants.
    QTest::newRow("answer, running changes nothing") << 1 << true << true << "Answer Call";
    QTest::newRow("answer from phone") << 2 << false << false << "Answer Call from Phone";
    QTest::newRow("join hangout") << 9 << false << false << "Join Hangout";
    QTest::newRow("transfer") << 29 << false << false << "Transfer";
    // Ids 10, 21 and 25 lie inside the range yet have no display text; -1, 99 and 1 << 30 check
    // that ids beyond it also give an empty string.
    for (int id : {-1, 0, 10, 21, 25, 30, 99, 1 << 30})
        QTest::newRow(qPrintable(QStringLiteral("no display text %1").arg(id))) << id << true << true << QString();
}

void TestActionTexts::displayText()
{
    QFETCH(int, id);
    QFETCH(bool, active);
    QFETCH(bool, add);
    QFETCH(QString, text);
    QCOMPARE(Utils::ActionTexts::displayText(id, active, add), text);
}

// The actions helper (and through it the documents' tool tips) answers from
// the table: without a running communication, the plain or add text.
void TestActionTexts::helperReadsTheTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("add");
    // Every id from -1 to 31 is tried with and without the add flag, so each id in that span gets
    // two rows, including ids with no text.
    for (int id = -1; id <= 31; ++id) {
        QTest::newRow(qPrintable(QStringLiteral("%1").arg(id))) << id << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 add").arg(id))) << id << true;
    }
}

void TestActionTexts::helperReadsTheTable()
{
    QFETCH(int, id);
    QFETCH(bool, add);
    // With a null provider nothing can be running, so the helper must give exactly displayText
    // with active false for each id and flag.
    QCOMPARE(Utils::ActionsHelper::getActionText(id, nullptr, add), Utils::ActionTexts::displayText(id, false, add));
}

QTEST_MAIN(TestActionTexts)
#include "tst_action_texts.moc"
