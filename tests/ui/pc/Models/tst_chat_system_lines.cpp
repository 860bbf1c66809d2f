// The chat transcript's lines about the session's people: who joined, left
// or shares, each name from outside escaped and set apart; the typing line;
// the sharer's name from the share's data.
#include "Models/Chat/chat_html.h"
#include "Models/Chat/chat_system_lines.h"
#include "Utils/string_helper.h"

#include <QtTest>

using Models::Chat::ChatSystemLines;
using Participant = Vyx::Data::CommsSessionParticipant;

namespace {

// A name as every line shows it.
QString shown(const QString& name)
{
    // Escapes first, then wraps in bdi, so "<i>Eve</i>" becomes
    // "<bdi>&lt;i&gt;Eve&lt;/i&gt;</bdi>", the same form the in-chat row spells out by hand; every
    // expected line below is built through this helper.
    return QStringLiteral("<bdi>") + Models::Chat::Html::escape(name) + QStringLiteral("</bdi>");
}

// One fixed time is passed to every builder and fills %2 in the expected templates, so made and
// expected lines can be compared character for character.
const QString kTime = QStringLiteral("10:15");

} // namespace

// Each check is a QtTest data-driven pair: the _data slot adds named rows to a table, and QtTest
// runs the slot of the same name once per row, with QFETCH reading that row's columns.
class TestChatSystemLines : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void participantRemoved_data();
    void participantRemoved();
    void sharerChanged_data();
    void sharerChanged();
    void typingLine_data();
    void typingLine();
    void desktopShareDisplayName_data();
    void desktopShareDisplayName();
};

void TestChatSystemLines::lines_data()
{
    // The kind picks the ChatSystemLines builder in lines(); "joined" and "initial" both go to
    // participantsAdded, and any kind not matched there falls through to leftShare.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("line"); // %1: the first name shown, %2: the time
    // These names are chosen to break a naive line: script and bold markup, quotes and an
    // ampersand, literal Qt placeholders "%1 %2", a right-to-left override between letters, and
    // 5000 '<' characters for length.
    const QStringList hostile{QStringLiteral("<script>alert(1)</script>"), QStringLiteral("\"'&<b>"),
                              QStringLiteral("%1 %2"), QStringLiteral("a\u202eb"), QString(5000, QLatin1Char('<'))};
    for (const QString& name : hostile) {
        // Only the first 12 characters go into the row names, which keeps the tag for the
        // 5000-character name short.
        const QByteArray tag = name.left(12).toUtf8();
        // The joined row passes a second name "x" but expects only the first name in the line, so
        // participantsAdded must show the first of several joined names.
        QTest::newRow(("joined " + tag).constData())
            << "joined" << QStringList{name, QStringLiteral("x")} << QStringLiteral("%1 joined chat %2");
        QTest::newRow(("guest pending " + tag).constData())
            << "pending" << QStringList{name} << QStringLiteral("%1 has requested to join your room %2");
        QTest::newRow(("guest accepted " + tag).constData())
            << "accepted" << QStringList{name} << QStringLiteral("%1 has joined your room %2");
        QTest::newRow(("joined share " + tag).constData())
            << "joinedShare" << QStringList{name} << QStringLiteral("%1 joined Desktop Share %2");
        QTest::newRow(("left share " + tag).constData())
            << "leftShare" << QStringList{name} << QStringLiteral("%1 left Desktop Share %2");
    }
    // The initial list joins every name with ", ", each one escaped and wrapped; its template has
    // no %2, so no time is expected in this line.
    QTest::newRow("in chat") << "initial" << QStringList{QStringLiteral("Bob"), QStringLiteral("<i>Eve</i>")}
                             << QStringLiteral("In chat: %1, <bdi>&lt;i&gt;Eve&lt;/i&gt;</bdi>");
    // Empty name lists must give an empty string for both the joined line and the initial line.
    QTest::newRow("joined, no names") << "joined" << QStringList() << QString();
    QTest::newRow("in chat, no names") << "initial" << QStringList() << QString();
}

void TestChatSystemLines::lines()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, names);
    QFETCH(QString, line);
    // value(0) is used instead of first() so the empty-list rows do not assert; those rows return
    // before first is compared.
    const QString first = names.value(0);
    QString made;
    if (kind == QLatin1String("joined") || kind == QLatin1String("initial"))
        made = ChatSystemLines::participantsAdded(names, kind == QLatin1String("initial"), kTime);
    else if (kind == QLatin1String("pending"))
        made = ChatSystemLines::guestPending(first, kTime);
    else if (kind == QLatin1String("accepted"))
        made = ChatSystemLines::guestAccepted(first, kTime);
    else if (kind == QLatin1String("joinedShare"))
        made = ChatSystemLines::joinedShare(first, kTime);
    else
        made = ChatSystemLines::leftShare(first, kTime);
    // An empty expected line means the builder must return nothing, and the markup checks below
    // are skipped.
    if (line.isEmpty()) {
        QVERIFY(made.isEmpty());
        return;
    }
    // One-pass filling: a "%1" in a name stays text.
    QCOMPARE(made, line.arg(shown(first), kTime));
    // Besides the exact match, no raw script or bold tag may survive; for the "\"'&<b>" name this
    // holds only if the builder escaped it.
    QVERIFY(!made.contains(QStringLiteral("<script")));
    QVERIFY(!made.contains(QStringLiteral("<b>")));
}

// The integers are cast to the participant's ChatAffiliation and ParticipantLeaveReason, so the
// rows pin behaviour by value. Affiliation 2 gives the declined line for reasons 0 and 1.
// Affiliation 4 splits on reason into left (0) and dismissed (1). Affiliations 0 and 1 give the
// left-chat line whatever the reason.
void TestChatSystemLines::participantRemoved_data()
{
    QTest::addColumn<int>("affiliation");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("line");
    QTest::newRow("guest declined") << 2 << 0 << QStringLiteral("%1's request to join your room has been declined %2");
    QTest::newRow("guest declined, other reason")
        << 2 << 1 << QStringLiteral("%1's request to join your room has been declined %2");
    QTest::newRow("left the room") << 4 << 0 << QStringLiteral("%1 has left the room %2");
    QTest::newRow("dismissed") << 4 << 1 << QStringLiteral("%1 has been dismissed %2");
    QTest::newRow("left chat") << 0 << 0 << QStringLiteral("%1 has left chat %2");
    QTest::newRow("left chat, other reason") << 1 << 3 << QStringLiteral("%1 has left chat %2");
}

void TestChatSystemLines::participantRemoved()
{
    QFETCH(int, affiliation);
    QFETCH(int, reason);
    QFETCH(QString, line);
    // Every removal line is checked with a plain name and with an img tag carrying an event
    // attribute, so escaping is required in each branch.
    for (const QString& name : {QStringLiteral("Bob"), QStringLiteral("<img src=x onerror=alert(1)>")}) {
        QCOMPARE(ChatSystemLines::participantRemoved(name, Participant::ChatAffiliation(affiliation),
                                                     Participant::ParticipantLeaveReason(reason), kTime),
                 line.arg(shown(name), kTime));
    }
}

// An empty name means no sharer on that side. A hand-over gives the stopped line for the old
// sharer first, then the started line for the new one; two empty names give an empty list.
void TestChatSystemLines::sharerChanged_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("handed over") << "Bob"
                                 << "<b>Eve</b>"
                                 << QStringList{QStringLiteral("<bdi>Bob</bdi>'s share stopped 10:15"),
                                                QStringLiteral("<bdi>&lt;b&gt;Eve&lt;/b&gt;</bdi>'s share started "
                                                               "10:15")};
    QTest::newRow("first sharer") << ""
                                  << "Eve" << QStringList{QStringLiteral("<bdi>Eve</bdi>'s share started 10:15")};
    QTest::newRow("last sharer") << "Bob"
                                 << "" << QStringList{QStringLiteral("<bdi>Bob</bdi>'s share stopped 10:15")};
    QTest::newRow("nobody") << ""
                            << "" << QStringList();
}

void TestChatSystemLines::sharerChanged()
{
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QStringList, lines);
    QCOMPARE(ChatSystemLines::sharerChanged(oldName, newName, kTime), lines);
}

// Typing lines are plain text, not HTML: names go through StringHelper::isolate instead of escape,
// and the expected lines use the same helper, so markup stays as typed.
void TestChatSystemLines::typingLine_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("line");
    const auto iso = [](const QString& name) { return Utils::StringHelper::isolate(name); };
    QTest::newRow("nobody") << QStringList() << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("Bob")}
                         << QStringLiteral("%1 is typing...").arg(iso(QStringLiteral("Bob")));
    // Two names are joined with ", " and take "are typing..." instead of "is typing...".
    QTest::newRow("two")
        << QStringList{QStringLiteral("Bob"), QStringLiteral("Eve")}
        << QStringLiteral("%1, %2 are typing...").arg(iso(QStringLiteral("Bob")), iso(QStringLiteral("Eve")));
    // Plain text: markup stays as typed, a right-to-left override reaches
    // nothing after the name.
    QTest::newRow("markup and override") << QStringList{QStringLiteral(
        "<b>x</b>\u202e")} << QStringLiteral("%1 is typing...").arg(iso(QStringLiteral("<b>x</b>\u202e")));
    // A name that is itself "%1" must appear once, as text, in the line.
    QTest::newRow("placeholder name") << QStringList{QStringLiteral("%1")}
                                      << QStringLiteral("%1 is typing...").arg(iso(QStringLiteral("%1")));
}

void TestChatSystemLines::typingLine()
{
    QFETCH(QStringList, names);
    QFETCH(QString, line);
    const QString made = ChatSystemLines::typingLine(names);
    QCOMPARE(made, line);
    // For a name carrying U+202E, the closing isolate mark U+2069 must come before " is typing",
    // so the override ends inside the name.
    if (names.size() == 1 && names.first().contains(QChar(0x202e)))
        QVERIFY(made.indexOf(QChar(0x2069)) < made.indexOf(QStringLiteral(" is typing")));
}

// The text is split on spaces. Two parts that are equal apart from letter case give the first
// part. Two different parts, three parts, a single address and empty text all come back as they
// are.
void TestChatSystemLines::desktopShareDisplayName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("name given twice") << "Bob bob"
                                      << "Bob";
    QTest::newRow("two names") << "Bob Eve"
                               << "Bob Eve";
    QTest::newRow("three parts") << "Bob Bob Bob"
                                 << "Bob Bob Bob";
    QTest::newRow("address without contacts") << "bob@demo.tavo/desk"
                                              << "bob@demo.tavo/desk";
    QTest::newRow("empty") << ""
                           << "";
    // The case-insensitive match returns the first part unescaped, markup included.
    QTest::newRow("markup stays as it came") << "<b> <B>"
                                             << "<b>";
}

void TestChatSystemLines::desktopShareDisplayName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    // Every row passes nullptr as the first argument, so only the text decides the name.
    QCOMPARE(ChatSystemLines::desktopShareDisplayName(nullptr, text), name);
}

QTEST_MAIN(TestChatSystemLines)
#include "tst_chat_system_lines.moc"
