// The corporate directory over LDAP in the running program: with the
// settings naming a directory (slapd on the loopback, tools/slapd_fixture)
// alice's search field, typed into by keys, shows the directory's people
// under "Corporate Directory" with their pictures, numbers and addresses;
// a result's menu calls it as any search result; a search matching
// thousands shows the size limit's number in a closed group; a refused
// bind shows the directory's error row until the password corrected in
// the preferences is taken; a server that stops while asked ends the
// section's search without hanging the window.

#include "Dialogs/preferences_window.h"
#include "Utils/Search/search_manager.h"
#include "Widgets/Preferences/credential_widget.h"
#include "Widgets/Preferences/credentials_handler.h"
#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "search_rows.h"
#include "slapd_fixture.h"
#include "ui_driver.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/SearchGroups.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/World.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using TestSupport::SlapdFixture;

namespace {

// The largest number of entries one query brings unless the settings say
// otherwise.
constexpr int DirectorySizeLimit = 200;

Vyx::Models::SearchGroup* groupNamed(Vyx::Models::SearchGroups* groups, const QString& name)
{
    for (Vyx::Models::SearchGroup* group : groups->shownGroups())
        if (group->getName() == name)
            return group;
    return nullptr;
}

// The contacts a group's store holds.
QList<Vyx::Contacts::IContact*> contactsOf(const Vyx::Models::SearchGroup* group)
{
    QList<Vyx::Contacts::IContact*> contacts;
    const QAbstractItemModel* model = group ? group->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
        contacts.append(qobject_cast<Vyx::Contacts::IContact*>(model->index(row, 0).data(327).value<QObject*>()));
    return contacts;
}

QStringList namesOf(const Vyx::Models::SearchGroup* group)
{
    QStringList names;
    const QAbstractItemModel* model = group ? group->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    names.sort();
    return names;
}

// The drawn contact row showing `name`, by its object name; empty when none.
QString drawnRowOf(QQuickWidget* view, const QString& name)
{
    for (int row = 0; row < 40; ++row) {
        const QString id = QStringLiteral("contactRow%1").arg(row);
        QQuickItem* item = TestSupport::findItem(view, id);
        QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName")) : nullptr;
        if (text && text->isVisible() && TestSupport::shownText(text) == name)
            return id;
    }
    return QString();
}

QString shownTitle(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item && item->isVisible() ? item->property("text").toString() : QString();
}

} // namespace

class TestLdapSearchField : public TestSupport::ProgramTest
{
    Q_OBJECT

    SlapdFixture m_Server;
    QString m_NotStarted;

public:
    explicit TestLdapSearchField(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> signInAndFind(Vyx::Models::SearchGroup** corporate)
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main)
            return main;
        Vyx::Models::SearchGroups* groups = main->searchGroupsModel();
        (void)QTest::qWaitFor(
            [&] { return (*corporate = groupNamed(groups, QStringLiteral("Corporate Directory"))) != nullptr; });
        return main;
    }

    static void typeInSearch(QML::MainWindow* main, const QString& text)
    {
        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), text);
    }

    // Signs alice in and types "Archer" into the search field: empty once
    // the directory's one result, Anna Archer, is drawn (the name of her
    // row in `*row`), else the step that failed.
    QString findAnnaArcher(QPointer<QML::MainWindow>* main, QString* row)
    {
        Vyx::Models::SearchGroup* corporate = nullptr;
        *main = signInAndFind(&corporate);
        if (!*main)
            return QStringLiteral("alice is not signed in");
        if (!corporate)
            return QStringLiteral("no Corporate Directory among the search groups");
        typeInSearch(*main, QStringLiteral("Archer"));
        if (QTest::currentTestFailed())
            return QStringLiteral("the search field took no text");
        const QStringList found{QStringLiteral("Anna Archer")};
        if (!QTest::qWaitFor([&] { return namesOf(corporate) == found; }, 15000))
            return QStringLiteral("the directory found: ") + namesOf(corporate).join(QLatin1String(", "));
        QQuickWidget* view = (*main)->view();
        if (!QTest::qWaitFor([&] { return !(*row = drawnRowOf(view, QStringLiteral("Anna Archer"))).isEmpty(); }))
            return QStringLiteral("Anna Archer's row is not drawn");
        return QString();
    }

    // The directory's password typed on the preferences' Credentials tab,
    // saved, OK.
    void typeDirectoryPassword(QML::MainWindow* main, const QString& user, const QString& password)
    {
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromMain(main);
        QVERIFY(window);
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
        QVERIFY(tabs);
        const int index = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("credentialsTab")));
        QVERIFY(index >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
        auto* handler = window->findChild<Preferences::CredentialsHandler*>();
        QVERIFY(handler);
        Preferences::Widgets::CredentialWidget* directory = handler->widgetOf(3);
        QVERIFY(directory && directory->isVisible());
        retype(directory->usernameField(), user);
        retype(directory->passwordField(), password);
        QTest::mouseClick(directory->saveButton(), Qt::LeftButton);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    static QList<QML::CommunicationsWindow*> shownCommsWindows()
    {
        QList<QML::CommunicationsWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QML::CommunicationsWindow*>(w); window && window->isVisible())
                out << window;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        if (!m_Server.start(&m_NotStarted) && m_NotStarted.isEmpty())
            m_NotStarted = QStringLiteral("no reason given");
        // The installation's settings name the directory; the sign-in reads them.
        if (m_NotStarted.isEmpty()) {
            QString why;
            QVERIFY2(m_Server.import(SlapdFixture::samplePeople() + SlapdFixture::bulkPeople(5000), &why),
                     qPrintable(why));
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("ldap/url"), m_Server.url());
            application.setValue(QStringLiteral("ldap/base"), SlapdFixture::base());
            QVERIFY(application.save());
        }
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        if (!m_Server.isRunning()) {
            QString why;
            QVERIFY2(m_Server.restart(&why), qPrintable(why));
        }
    }

    void cleanup()
    {
        // A call a failed test left goes first.
        for (const Vyx::Service::WorldObject& call : alicesCalls())
            QVERIFY(play(QStringLiteral("hang-up %1\n").arg(call.id)));
        QTRY_VERIFY(alicesCalls().isEmpty());
        for (QML::CommunicationsWindow* window : shownCommsWindows())
            window->close();
        QVERIFY(serviceIdle());
        if (Dialogs::PreferencesWindow* window = shownPreferences())
            window->close();
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void typedTextFindsTheDirectorysPeople()
    {
        Vyx::Models::SearchGroup* corporate = nullptr;
        QPointer<QML::MainWindow> main = signInAndFind(&corporate);
        QVERIFY(main);
        QVERIFY(corporate);
        QAbstractItemModelTester tester(main->searchGroupsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        typeInSearch(main, QStringLiteral("ann"));
        QTRY_COMPARE_WITH_TIMEOUT(
            namesOf(corporate), (QStringList{QStringLiteral("Anna Archer"), QStringLiteral("Annabel Zeller")}), 15000);
        QTRY_VERIFY(!corporate->isSearching());
        QCOMPARE(corporate->resultCount(), 2);
        QAbstractItemModelTester results(corporate->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // On screen: the section with its count and both people.
        QTRY_VERIFY2(TestSupport::drawnRows(main->view())
                         .join(QLatin1String(" | "))
                         .contains(QLatin1String("[Corporate Directory (2)] | Anna Archer | Annabel Zeller")),
                     qPrintable(TestSupport::drawnRows(main->view()).join(QLatin1String(" | "))));

        // Anna as a contact: her picture, numbers and address.
        Vyx::Contacts::IContact* anna = nullptr;
        for (Vyx::Contacts::IContact* each : contactsOf(corporate))
            if (each && each->getDisplayName() == QLatin1String("Anna Archer"))
                anna = each;
        QVERIFY(anna);
        QVERIFY(anna->isSearchResult());
        QCOMPARE(anna->getProperty(Vyx::Contacts::Properties::Phone).toString(), QStringLiteral("+1 555 0101"));
        QCOMPARE(anna->getProperty(Vyx::Contacts::Properties::Mobile).toString(), QStringLiteral("+1 555 0201"));
        QCOMPARE(anna->getProperty(Vyx::Contacts::Properties::Email).toString(),
                 QStringLiteral("anna.archer@tavo.test"));
        QCOMPARE(anna->getProperty(Vyx::Contacts::Properties::Title).toString(), QStringLiteral("Engineer"));
        QCOMPARE(anna->getProperty(Vyx::Contacts::Properties::Department).toString(), QStringLiteral("Research"));
        QCOMPARE(anna->getProperty(Vyx::Contacts::Properties::Location).toString(), QStringLiteral("Lisbon"));
        QVERIFY(anna->getPresence());
        QVERIFY(anna->getPresence()->avatar().startsWith(QLatin1String("data:image/jpeg;base64,")));

        // Cleared with the keyboard: the group empties.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(main->view(), Qt::Key_Backspace);
        QTRY_COMPARE(corporate->resultCount(), 0);
    }

    // A result is a contact: its menu's call entries call its number
    // through the session's service.
    void resultsMenuCallsThePerson_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Call") << "Call";
        QTest::newRow("Video Call") << "Video Call";
    }

    void resultsMenuCallsThePerson()
    {
        QFETCH(QString, entry);
        QPointer<QML::MainWindow> main;
        QString row;
        STEP_DONE(findAnnaArcher(&main, &row));
        QVERIFY(alicesCalls().isEmpty());
        const QString problem
            = TestSupport::chooseFromItemMenu(main->view(), row, QStringLiteral("contactMenu"), entry);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(alicesCalls().size(), 1, 10000);
        // Her number, as the directory gives it.
        QCOMPARE(alicesCalls().first().data.value(QStringLiteral("peer")).toString(), QStringLiteral("+1 555 0101"));
        QPointer<QML::CommunicationsWindow> window;
        QTRY_VERIFY((window = shownCommsWindows().value(0)) != nullptr);
        // Hung up from the call's window.
        QTRY_VERIFY(TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")),
                                          QStringLiteral("toolbarButton_call")));
        QVERIFY(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                       QStringLiteral("toolbarButton_call"))
                    .isEmpty());
        QTRY_VERIFY(alicesCalls().isEmpty());
    }

    // Add > Add Contact on a selected result opens a new contact's card
    // filled from the directory, as for any search result.
    void addContactFromAResult()
    {
        QPointer<QML::MainWindow> main;
        QString row;
        STEP_DONE(findAnnaArcher(&main, &row));
        QVERIFY(TestSupport::clickItem(main->view(), row).isEmpty());
        PRESS(main->view(), "addButton");
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        const QString chosen = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("Add Contact"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QPointer<QML::ContactCard> card;
        QTRY_VERIFY((card = shownCard()) != nullptr);
        QVERIFY(card->addMode());
        // Her names, numbers and address in the card's fields (by their kind).
        const QList<QPair<int, QString>> fields{{1, QStringLiteral("Anna")},
                                                {2, QStringLiteral("Archer")},
                                                {3, QStringLiteral("+1 555 0101")},
                                                {5, QStringLiteral("+1 555 0201")},
                                                {11, QStringLiteral("anna.archer@tavo.test")}};
        for (const auto& field : fields) {
            const QString name = QStringLiteral("cardInput%1").arg(field.first);
            QTRY_VERIFY2(TestSupport::findItem(card->view(), name), qPrintable(name));
            QCOMPARE(TestSupport::findItem(card->view(), name)->property("text").toString(), field.second);
        }
        card->close();
        QTRY_VERIFY(card.isNull() || !card->isVisible());
    }

    // Thousands match: the directory's size limit is what comes, and the
    // group of more than ten is drawn closed with that count.
    void thousandsShowTheLimit()
    {
        Vyx::Models::SearchGroup* corporate = nullptr;
        QPointer<QML::MainWindow> main = signInAndFind(&corporate);
        QVERIFY(main);
        QVERIFY(corporate);
        typeInSearch(main, QStringLiteral("Bulk"));
        QTRY_COMPARE_WITH_TIMEOUT(corporate->resultCount(), DirectorySizeLimit, 20000);
        QTRY_VERIFY(!corporate->isSearching());
        QCOMPARE(corporate->model()->rowCount(), DirectorySizeLimit);
        const QString header = QStringLiteral("[Corporate Directory (%1)]").arg(DirectorySizeLimit);
        QTRY_VERIFY2(TestSupport::drawnRows(main->view()).contains(header),
                     qPrintable(TestSupport::drawnRows(main->view()).join(QLatin1String(" | "))));
        // Closed: none of the section's people drawn under it.
        QVERIFY(!TestSupport::drawnRows(main->view()).join(QLatin1Char('|')).contains(QLatin1String("Bulk Person")));
    }

    // The server stops while it is asked: the section's search ends with
    // "No matches found" and the field takes keys all along.
    void serverStoppedDuringTheSearch()
    {
        Vyx::Models::SearchGroup* corporate = nullptr;
        QPointer<QML::MainWindow> main = signInAndFind(&corporate);
        QVERIFY(main);
        QVERIFY(corporate);
        QVERIFY(m_Server.pause());
        typeInSearch(main, QStringLiteral("ann"));
        QTRY_VERIFY_WITH_TIMEOUT(corporate->isSearching(), 10000);
        QVERIFY(
            TestSupport::drawnRows(main->view()).contains(QStringLiteral("[Corporate Directory (0)] Searching...")));
        m_Server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!corporate->isSearching(), 10000);
        QCOMPARE(corporate->resultCount(), 0);
        QTRY_VERIFY2(
            TestSupport::drawnRows(main->view()).contains(QStringLiteral("[Corporate Directory (0)] No matches found")),
            qPrintable(TestSupport::drawnRows(main->view()).join(QLatin1String(" | "))));
        // Typing goes on as before.
        QTest::keyClick(main->view(), Qt::Key_Backspace);
        QTRY_COMPARE(Utils::Search::SearchManager::currentSearchText(), QStringLiteral("an"));
        QTRY_VERIFY_WITH_TIMEOUT(!corporate->isSearching(), 20000);
    }

    // The directory refuses the bind: the error row shows; the password
    // corrected on the Credentials tab serves the next search and the row
    // goes.
    void refusedBindShowsTheErrorRowUntilCorrected()
    {
        struct Restore
        {
            ~Restore()
            {
                Vyx::Settings application(Vyx::Settings::Application);
                application.remove(QStringLiteral("ldap/binddn"));
                application.save();
            }
        } restore;
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("ldap/binddn"), QStringLiteral("uid=%s,dc=tavo,dc=test"));
            QVERIFY(application.save());
        }
        Vyx::Models::SearchGroup* corporate = nullptr;
        QPointer<QML::MainWindow> main = signInAndFind(&corporate);
        QVERIFY(main);
        QVERIFY(corporate);
        const QString error = QStringLiteral("Corporate Directory (LDAP) Error");

        typeDirectoryPassword(main, QStringLiteral("reader"), QStringLiteral("not-the-password"));
        typeInSearch(main, QStringLiteral("Archer"));
        QTRY_COMPARE_WITH_TIMEOUT(shownTitle(main->view(), QStringLiteral("errorInfoTitle0")), error, 15000);
        QTRY_VERIFY(!corporate->isSearching());
        QCOMPARE(corporate->resultCount(), 0);

        typeDirectoryPassword(main, QStringLiteral("reader"), SlapdFixture::readerPassword());
        QVERIFY(TestSupport::activate(main));
        PRESS(main->view(), "searchField");
        QTest::keyClick(main->view(), Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(namesOf(corporate), QStringList{QStringLiteral("Anna Archer")}, 15000);
        QTRY_VERIFY(shownTitle(main->view(), QStringLiteral("errorInfoTitle0")) != error);
        // Bound as the reader, as the server saw it.
        QVERIFY(m_Server.logText().contains(QLatin1String("dn=\"uid=reader,dc=tavo,dc=test\"")));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestLdapSearchField>(argc, argv);
}

#include "tst_e2e_ldap_search.moc"
