// The main window's Contacts > Groups menu in the running program, used as
// a person does: alice's groups (Team, Friends, External) stand there in
// their order; "Move Up" (and the other moves) chosen with the mouse from
// the real menu bar reorder the group in the menu and in the contact list,
// and her second client on the same service sees the new order.

#include "application/application.h"
#include "libqml/components/mainwindow/main_window.h"

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMenuBar>
#include <QQmlContext>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

namespace {

// The visible entries of a menu without "&"; a sub-menu's title too.
QStringList entries(const QMenu* menu)
{
    QStringList list;
    // A null menu gives an empty list, so the result of a failed lookup can be passed straight in.
    // Hidden actions and separators are skipped, so the list matches what a person sees in the
    // open menu.
    for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->isVisible() && !action->isSeparator())
            list << action->text().remove(QLatin1Char('&'));
    }
    return list;
}

// Returns the sub-menu of the first action that has one and whose text, with "&" removed, equals
// title. A null menu or no match gives nullptr.
QMenu* subMenuOf(const QMenu* menu, const QString& title)
{
    for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

// Opens the sub-menu `title` of an open menu with the mouse.
QString openSubMenu(QMenu* menu, const QString& title, QMenu** opened)
{
    // Returns an empty string on success and sets *opened only then; any other result is a message
    // telling where the path broke, listing the menu's entries when the title is missing.
    QMenu* sub = subMenuOf(menu, title);
    if (!sub)
        return QStringLiteral("no sub-menu ") + title + QStringLiteral(" in ") + entries(menu).join(QLatin1Char('|'));
    // A disabled entry is reported before any click, so the message names the cause rather than a
    // sub-menu that did not open.
    if (!sub->menuAction()->isEnabled())
        return title + QStringLiteral(" is disabled");
    // The mouse moves onto the centre of the entry's rectangle before clicking, so the menu sees
    // the hover as a person's pointer would give it.
    const QPoint centre = menu->actionGeometry(sub->menuAction()).center();
    QTest::mouseMove(menu, centre);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
    if (!QTest::qWaitFor([sub] { return sub->isVisible(); }))
        return QStringLiteral("the sub-menu ") + title + QStringLiteral(" did not open");
    *opened = sub;
    return QString();
}

} // namespace

class TestGroupOrderE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    // A second client signed in as the same user, owned here: created in initTestCase and released
    // in cleanupTestCase before the program signs out.
    std::unique_ptr<Vyx::Client> m_Elsewhere;

    Vyx::Contacts::Contacts* elsewhere() const
    {
        // Null while the second client or its session is absent, so the group helpers then return
        // empty lists.
        Vyx::Sessions::SessionManagerBase* session = m_Elsewhere ? m_Elsewhere->currentSession() : nullptr;
        return session ? session->contactsManager().data() : nullptr;
    }
    // The user's groups as the contact list's group rows show them.
    QStringList listGroups() const
    {
        QStringList names;
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, 0);
            // Only group rows count, and the built-in All Contacts and Favorites groups are left
            // out. That leaves the user's own groups in model order, comparable with the menu's
            // entries.
            if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt()
                != Vyx::Models::ContactListModel::GroupItem)
                continue;
            auto* group = qobject_cast<Vyx::Contacts::IGroup*>(
                index.data(Vyx::Models::ContactListModel::GroupRole).value<QObject*>());
            if (group && group->getId() != Vyx::Contacts::IGroup::AllContactsId
                && group->getId() != Vyx::Contacts::IGroup::FavoritesId)
                names << group->getName();
        }
        return names;
    }
    QStringList elsewhereGroups() const
    {
        QStringList names;
        // The same filter applied to the second client's groups, so all three views compare
        // against one expected list.
        for (const Vyx::Contacts::GroupPtr& group :
             elsewhere() ? elsewhere()->groups() : QList<Vyx::Contacts::GroupPtr>()) {
            if (group->getId() != Vyx::Contacts::IGroup::AllContactsId
                && group->getId() != Vyx::Contacts::IGroup::FavoritesId)
                names << group->getName();
        }
        return names;
    }
    QMenu* groupsMenu() const
    {
        // Looked up anew on each call, so a retrying comparison always reads the menu as it stands
        // now.
        return subMenuOf(TestSupport::barMenu(TestSupport::menuBarOf(m_Main), QStringLiteral("Contacts")),
                         QStringLiteral("Groups"));
    }

    // Contacts > Groups > `group` > `entry`, with the mouse; the entries
    // that group's sub-menu offered go to `offered`.
    QString chooseGroupCommand(const QString& group, const QString& entry, QStringList* offered) const
    {
        QMenuBar* bar = TestSupport::menuBarOf(m_Main);
        QMenu* contacts = TestSupport::barMenu(bar, QStringLiteral("Contacts"));
        if (!contacts)
            return QStringLiteral("no Contacts menu");
        // Contacts opens with a click on its title in the menu bar, then openSubMenu walks down to
        // Groups and the group. Each step runs only while problem is still empty, so the first
        // failure is the one returned.
        const QPoint titleCentre = bar->actionGeometry(contacts->menuAction()).center();
        QTest::mouseMove(bar, titleCentre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleCentre);
        if (!QTest::qWaitFor([contacts] { return contacts->isVisible(); }))
            return QStringLiteral("Contacts did not open");
        QMenu* groups = nullptr;
        QString problem = openSubMenu(contacts, QStringLiteral("Groups"), &groups);
        QMenu* sub = nullptr;
        if (problem.isEmpty())
            problem = openSubMenu(groups, group, &sub);
        if (problem.isEmpty()) {
            *offered = entries(sub);
            problem = TestSupport::clickMenuEntry(sub, entry);
        }
        // Whatever happened, the menus get time to close and are closed by force if they stay
        // open, so the next row starts with no menu up.
        if (!QTest::qWaitFor([contacts] { return !contacts->isVisible(); }))
            contacts->close();
        return problem;
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QVERIFY(model());
        // Her second client, on the same service.
        m_Elsewhere.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        QVERIFY(m_Elsewhere->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                                    QStringLiteral("demo.tavo"), nullptr));
        QTRY_VERIFY(elsewhere() && elsewhere()->rosterReceived());
    }

    void cleanupTestCase()
    {
        // The second client is released first, before the program signs out.
        m_Elsewhere.reset();
        STEP_DONE(signOutAtTheEnd());
    }

    void groupsMenuShowsTheGroupsInOrder()
    {
        // The menu is retried until it matches; the contact list is then compared once against the
        // same order.
        QTRY_COMPARE(entries(groupsMenu()), (QStringList{"Team", "Friends", "External"}));
        QCOMPARE(listGroups(), (QStringList{"Team", "Friends", "External"}));
    }

    void movesReorderMenuListAndSecondClient_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("offered"); // the group's commands before the move
        QTest::addColumn<QStringList>("expected");
        // Rows run in turn on the same account: each starts where the last ended.
        QTest::newRow("Move Up on the middle")
            << "Friends"
            << "Move Up"
            << QStringList{"Edit Friends", "Remove Friends", "Move First", "Move Up", "Move Down", "Move Last"}
            << QStringList{"Friends", "Team", "External"};
        // The offered commands follow the position: a middle group gets all four moves, a last one
        // only Move First and Move Up, a first one only Move Down and Move Last. For example,
        // after row one gives Friends, Team, External, External is last and moving it up yields
        // Friends, External, Team.
        QTest::newRow("Move Up on the last")
            << "External"
            << "Move Up" << QStringList{"Edit External", "Remove External", "Move First", "Move Up"}
            << QStringList{"Friends", "External", "Team"};
        QTest::newRow("Move First") << "Team"
                                    << "Move First" << QStringList{"Edit Team", "Remove Team", "Move First", "Move Up"}
                                    << QStringList{"Team", "Friends", "External"};
        QTest::newRow("Move Last") << "Team"
                                   << "Move Last" << QStringList{"Edit Team", "Remove Team", "Move Down", "Move Last"}
                                   << QStringList{"Friends", "External", "Team"};
        QTest::newRow("Move Down") << "Friends"
                                   << "Move Down"
                                   << QStringList{"Edit Friends", "Remove Friends", "Move Down", "Move Last"}
                                   << QStringList{"External", "Friends", "Team"};
    }

    void movesReorderMenuListAndSecondClient()
    {
        QFETCH(QString, group);
        QFETCH(QString, entry);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, expected);
        // The tester watches the contact list model for the whole row and fails the test through
        // QtTest if the reorder breaks the model's rules.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The main window is activated first so the mouse clicks reach its menu bar.
        QVERIFY(TestSupport::activate(m_Main));
        QStringList shown;
        const QString problem = chooseGroupCommand(group, entry, &shown);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // shown is what the group's sub-menu offered before the click, checking that the move
        // commands suit its position.
        QCOMPARE(shown, offered);
        // Each view is retried separately: the menu, the contact list's group rows, and the second
        // client, which learns of the move through the shared service.
        QTRY_COMPARE(entries(groupsMenu()), expected);
        QTRY_COMPARE(listGroups(), expected);
        QTRY_COMPARE(elsewhereGroups(), expected);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestGroupOrderE2e>(argc, argv);
}

#include "tst_e2e_group_order.moc"
