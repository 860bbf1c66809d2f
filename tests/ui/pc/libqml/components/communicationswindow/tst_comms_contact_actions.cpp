// The contact's entries of a communications window's options menu on their
// own: which are made from the provider's offer on the session's contact,
// which are offered (View Profile for anyone, Edit Profile for a listed
// contact, Add Contact for one not listed, Join Room for a contact with a
// room; nothing for a session of the own room), an entry whose core action
// no longer acts hidden again, and the entries made afresh each time.

#include "libqml/components/communicationswindow/communications_contact_actions.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>
#include <QPointer>
#include <QtTest>

#include <memory>

using Utils::Actions::CommunicationsContactActions;
using Utils::Actions::CommunicationsWindowMenuActions;
using Vyx::Controllers::CommunicationSession;

namespace {

// The entries by their menu action names, without the class's prefix.
QStringList names(const QMap<int, QAction*>& actions, bool offeredOnly)
{
    // Iterating the QMap visits keys in ascending action-type order, so each expected list below
    // must be written in that order, not in menu or insertion order.
    QStringList out;
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it)
        if (!offeredOnly || (it.value()->isVisible() && it.value()->isEnabled()))
            out << CommunicationsWindowMenuActions::actionTypeToString(it.key()).section(QStringLiteral("::"), 1);
    return out;
}

} // namespace

class TestCommsContactActions : public QObject
{
    Q_OBJECT

private slots:
    void entriesFollowTheContact_data()
    {
        // The contact column decides whether a party exists and whether it is marked temporary.
        QTest::addColumn<QString>("contact"); // "listed", "temporary", "none"
        QTest::addColumn<bool>("room");       // the contact has a room
        QTest::addColumn<bool>("ownRoom");    // a session of the own room
        QTest::addColumn<bool>("provider");
        // made lists every entry remake() returns, and offered lists those that are visible and
        // enabled.
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("offered");
        const QStringList profile{QStringLiteral("ActionViewProfile"), QStringLiteral("ActionEditProfile")};
        QTest::newRow("listed contact") << "listed" << false << false << true << profile << profile;
        // ActionJoinRoom is listed before the profile entries because its action type sorts lower.
        const QStringList withRoom = QStringList{QStringLiteral("ActionJoinRoom")} + profile;
        QTest::newRow("listed contact with a room") << "listed" << true << false << true << withRoom << withRoom;
        const QStringList unlisted{QStringLiteral("ActionViewProfile"), QStringLiteral("ActionAddContact")};
        QTest::newRow("party not on the list") << "temporary" << false << false << true << unlisted << unlisted;
        // A session of the own room still makes both profile entries but offers none of them.
        QTest::newRow("own room's session") << "listed" << false << true << true << profile << QStringList();
        QTest::newRow("no contact") << "none" << false << false << true << QStringList() << QStringList();
        // Without a provider nothing is made, even for a listed contact.
        QTest::newRow("no provider") << "listed" << false << false << false << QStringList() << QStringList();
    }

    void entriesFollowTheContact()
    {
        QFETCH(QString, contact);
        QFETCH(bool, room);
        QFETCH(bool, ownRoom);
        QFETCH(bool, provider);
        QFETCH(QStringList, made);
        QFETCH(QStringList, offered);
        std::unique_ptr<Vyx::Contacts::IContact> party;
        if (contact != QLatin1String("none")) {
            // The listed contact gets id 12 and a temporary one gets -1; besides this, only the
            // temporary flag differs between the two.
            party.reset(new Vyx::Contacts::IContact(contact == QLatin1String("listed") ? 12 : -1, nullptr));
            party->setTemporary(contact == QLatin1String("temporary"));
            party->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:bob@demo.tavo"));
            if (room)
                party->setProperty(Vyx::Contacts::Properties::ConferenceChat, QStringLiteral("bob-room@demo.tavo"));
        }
        CommunicationSession session(QStringLiteral("session-1"), QStringLiteral("sip:bob@demo.tavo"),
                                     QStringLiteral("Bob"), false, Vyx::Contacts::ContactPtr(party.get()), nullptr);
        session.setMyRoomSession(ownRoom, ownRoom);
        Vyx::Actions::Provider core;
        CommunicationsContactActions entries(&session, nullptr);
        // setProvider is skipped in the no-provider row, which is why remake() then returns an
        // empty map.
        if (provider)
            entries.setProvider(&core);
        const QMap<int, QAction*> first = entries.remake();
        QCOMPARE(names(first, false), made);
        QCOMPARE(names(first, true), offered);
        // Each entry is a child of the CommunicationsContactActions object, so deleting it or
        // remaking the entries deletes them.
        for (QAction* action : first)
            QCOMPARE(action->parent(), &entries);
        // Made afresh: the earlier entries are gone.
        QList<QPointer<QAction>> earlier;
        for (QAction* action : first)
            earlier << action;
        const QMap<int, QAction*> again = entries.remake();
        QCOMPARE(names(again, true), offered);
        // Each old entry was deleted by the second remake(), none of them reused.
        for (const QPointer<QAction>& action : qAsConst(earlier))
            QVERIFY(action.isNull());
        // actions() returns the map from the latest remake().
        QCOMPARE(entries.actions(), again);
    }

    void anEntryThatNoLongerActsIsHidden()
    {
        Vyx::Contacts::IContact party(12, nullptr);
        party.setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:bob@demo.tavo"));
        CommunicationSession session(QStringLiteral("session-1"), QStringLiteral("sip:bob@demo.tavo"),
                                     QStringLiteral("Bob"), false, Vyx::Contacts::ContactPtr(&party), nullptr);
        Vyx::Actions::Provider core;
        CommunicationsContactActions entries(&session, nullptr);
        entries.setProvider(&core);
        // value() gives nullptr for a missing key, hence the null check before isVisible().
        QAction* view = entries.remake().value(CommunicationsWindowMenuActions::ActionViewProfile);
        QVERIFY(view && view->isVisible());
        // Disabling the provider's core action and calling refresh() hides and disables the same
        // QAction in place, without remaking it.
        core.getActionById(Vyx::Actions::Action::ViewProfile)->setEnabled(false);
        entries.refresh();
        QVERIFY(!view->isVisible());
        QVERIFY(!view->isEnabled());
        core.getActionById(Vyx::Actions::Action::ViewProfile)->setEnabled(true);
        // Enabling the core action again and refreshing shows the entry once more.
        entries.refresh();
        QVERIFY(view->isVisible());
    }

    void contactEntriesAreTypes14To18_data()
    {
        QTest::addColumn<int>("type");
        // entry says whether isContactEntry must accept the type; the rows around the contact
        // types must be rejected.
        QTest::addColumn<bool>("entry");
        using A = CommunicationsWindowMenuActions;
        // ActionEditRoom is adjacent to the contact types yet not one of them.
        QTest::newRow("Edit Room") << int(A::ActionEditRoom) << false;
        QTest::newRow("Join Room") << int(A::ActionJoinRoom) << true;
        QTest::newRow("Join Hangout") << int(A::ActionJoinHangout) << true;
        QTest::newRow("View Profile") << int(A::ActionViewProfile) << true;
        QTest::newRow("Add Contact") << int(A::ActionAddContact) << true;
        QTest::newRow("Edit Profile") << int(A::ActionEditProfile) << true;
        QTest::newRow("Show Window") << int(A::ActionOpenWindow) << false;
        // ActionInvalid is never a contact entry.
        QTest::newRow("invalid") << int(A::ActionInvalid) << false;
    }

    void contactEntriesAreTypes14To18()
    {
        QFETCH(int, type);
        QFETCH(bool, entry);
        QCOMPARE(CommunicationsContactActions::isContactEntry(type), entry);
    }
};

QTEST_MAIN(TestCommsContactActions)
#include "tst_comms_contact_actions.moc"
