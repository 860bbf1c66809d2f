// The main window's contact commands in the running program, as alice uses
// them with the mouse and the keyboard, while her second client on the same
// service sees each change: a new group from the Contacts menu, removing
// contacts after the question (and signing out while it is open), sorting
// by first and last name, hiding offline contacts, changing and clearing
// the own picture through the file chooser.

#include "application/application.h"
#include "Dialogs/message_window.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/mainwindow/main_window.h"

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include "Utils/selection_handler_base.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<Dialogs::MessageWindow*> shownBoxes(const QString& title)
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible() && box->windowTitle() == title)
                boxes << box;
    return boxes;
}

Widgets::GroupNameInput* shownGroupInput()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* input = qobject_cast<Widgets::GroupNameInput*>(widget))
            if (input->isVisible())
                return input;
    return nullptr;
}

QFileDialog* shownChooser()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

// Opens a menu of the menu bar, then its submenu `title`, with the mouse,
// and clicks the submenu's entry.
QString chooseFromBarSubmenu(QMenuBar* bar, const QString& menuTitle, const QString& title, const QString& entry)
{
    QMenu* menu = TestSupport::barMenu(bar, menuTitle);
    if (!menu)
        return QStringLiteral("no menu ") + menuTitle;
    const QPoint titleCentre = bar->actionGeometry(menu->menuAction()).center();
    QTest::mouseMove(bar, titleCentre);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleCentre);
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return menuTitle + QStringLiteral(" did not open");
    QMenu* sub = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            sub = action->menu();
    if (!sub)
        return QStringLiteral("no submenu ") + title;
    const QPoint centre = menu->actionGeometry(sub->menuAction()).center();
    QTest::mouseMove(menu, centre);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
    if (!QTest::qWaitFor([sub] { return sub->isVisible(); }))
        return QStringLiteral("the submenu ") + title + QStringLiteral(" did not open");
    const QString problem = TestSupport::clickMenuEntry(sub, entry);
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
        menu->close();
    return problem;
}

} // namespace

class TestContactCommandsE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestContactCommandsE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> m_Main;
    std::unique_ptr<Vyx::Client> m_Elsewhere;
    QTemporaryDir m_Folder;

    QQuickWidget* view() const { return m_Main->view(); }
    QObject* context(const char* name) const
    {
        return view()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
    }
    QAbstractItemModel* model() const { return qobject_cast<QAbstractItemModel*>(context("contactModel")); }
    Utils::SelectionHandlerBase* selection() const
    {
        return qobject_cast<Utils::SelectionHandlerBase*>(context("selectionHandler"));
    }
    Vyx::Contacts::Contacts* elsewhere() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_Elsewhere ? m_Elsewhere->currentSession() : nullptr;
        return session ? session->contactsManager().data() : nullptr;
    }
    Vyx::Contacts::Contacts* mine() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client() ? m_App->client()->currentSession() : nullptr;
        return session ? session->contactsManager().data() : nullptr;
    }
    // The names of the list's rows in order ("group:" before a group's).
    QStringList rows() const
    {
        QStringList names;
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, 0);
            names << (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 0 ? QStringLiteral("group:")
                                                                                           : QString())
                         + index.data().toString();
        }
        return names;
    }
    int rowOf(const QString& name) const { return rows().indexOf(name); }
    // Whether the list draws the contact's row (the view follows the model
    // from the event loop).
    bool rowShown(const QString& name) const
    {
        const int row = rowOf(name);
        QQuickItem* item = row < 0 ? nullptr : TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(row));
        QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName")) : nullptr;
        // The row shows a name as plain text: markup reaches it escaped.
        return text
               && (text->property("text").toString() == name
                   || text->property("text").toString() == name.toHtmlEscaped());
    }
    QString clickRow(const QString& name) const
    {
        // Scrolled into view first, as a person scrolls to a row below the fold.
        if (QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList")))
            (void)QTest::qWaitFor([this, list, name] {
                const int row = rowOf(name);
                if (row >= 0)
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
                return rowShown(name);
            });
        if (!QTest::qWaitFor([this, name] { return rowShown(name); }))
            return name + QStringLiteral(" is not in the list");
        return TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(rowOf(name)));
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (QObject* object : selection()->selection())
            if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
                names << contact->getDisplayName();
        return names;
    }
    // Right button on the own picture: its menu, open.
    QMenu* ownPictureMenu()
    {
        if (!TestSupport::clickItem(view(), QStringLiteral("ownAvatar"), Qt::RightButton).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_Folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QVERIFY(model() && selection());
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        // Her second client, on the same service.
        m_Elsewhere.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        QVERIFY(m_Elsewhere->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                                    QStringLiteral("demo.tavo"), nullptr));
        QTRY_VERIFY(elsewhere() && elsewhere()->rosterReceived());
    }

    void init()
    {
        QVERIFY(m_Main);
        QVERIFY(TestSupport::activate(m_Main));
        if (m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        selection()->clearSelection();
    }

    void cleanupTestCase()
    {
        m_Elsewhere.reset();
        if (m_Main) {
            CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
        }
    }

    // Contacts > New Group asks for a name; OK waits for one; the group
    // shows in the list and on the other client.
    void newGroupFromTheContactsMenu()
    {
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Group");
        Widgets::GroupNameInput* input = nullptr;
        QTRY_VERIFY(input = shownGroupInput());
        QLineEdit* edit = input->findChild<QLineEdit*>();
        QPushButton* ok = buttonOf(input, QStringLiteral("OK"));
        QVERIFY(edit && ok);
        QVERIFY(!ok->isEnabled()); // no name yet
        QTest::keyClicks(edit, QStringLiteral("   "));
        QVERIFY(!ok->isEnabled()); // blanks are no name
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Project <b>Blue</b>"));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!shownGroupInput());
        QTRY_VERIFY(rowOf(QStringLiteral("group:Project <b>Blue</b>")) >= 0);
        const auto seen = [this] {
            for (const Vyx::Contacts::GroupPtr& group : elsewhere()->groups())
                if (group->getName() == QLatin1String("Project <b>Blue</b>"))
                    return true;
            return false;
        };
        QTRY_VERIFY(seen());
    }

    // The removal question names one contact (cut after 30 characters)
    // or speaks of the selection; Yes removes, No keeps.
    void removeAsksFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("yes");
        const QString thirty = QStringLiteral("Abcdefghij Klmnopqrst Uvwxyzabc");
        QCOMPARE(thirty.size(), 31);
        QTest::newRow("30 characters, shown whole, No")
            << thirty.left(30) << QStringLiteral("thirty@example.org") << thirty.left(30) << false;
        QTest::newRow("31 characters, cut, Yes")
            << thirty << QStringLiteral("thirtyone@example.org") << (thirty.left(30) + QStringLiteral("...")) << true;
        QTest::newRow("markup, shown as text, Yes")
            << QStringLiteral("<i>Ivy</i> &amp;") << QStringLiteral("ivy@example.org")
            << QStringLiteral("<i>Ivy</i> &amp;") << true;
    }

    void removeAsksFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QFETCH(bool, yes);
        QVERIFY(play(QStringLiteral("@alice contact-added \"%1\" %2\n").arg(name, address)));
        QTRY_VERIFY(rowOf(name) >= 0);
        QTRY_VERIFY(elsewhere()->getContactByJid(address));
        const QString clicked = clickRow(name);
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked));
        QTRY_COMPARE(selectedNames(), QStringList{name});
        // Ctrl+Delete, the shortcut of Contacts > Profile > Delete Contacts.
        QTest::keyClick(view(), Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        Dialogs::MessageWindow* question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        QCOMPARE(question->text(),
                 QStringLiteral("Are you sure you want to remove %1 from your contact list?").arg(shown));
        QPushButton* answer = question->buttonBox()->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
        QVERIFY(answer);
        // No has the focus: Return or Space keep the contact.
        QCOMPARE(question->focusWidget(), question->buttonBox()->button(QDialogButtonBox::No));
        QTest::mouseClick(answer, Qt::LeftButton);
        QTRY_VERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
        if (yes) {
            QTRY_VERIFY(rowOf(name) < 0);
            QTRY_VERIFY(!elsewhere()->getContactByJid(address));
        } else {
            QVERIFY(serviceIdle());
            QVERIFY(rowOf(name) >= 0);
            QVERIFY(elsewhere()->getContactByJid(address));
        }
    }

    // Sorting by first or last name orders each group's contacts.
    void sortByFirstAndLastName()
    {
        QVERIFY(play(QStringLiteral("@alice contact-added \"Zed Adams\" zed@example.org\n"
                                    "@alice contact-added \"Amy Zorn\" amy@example.org\n")));
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) >= 0 && rowOf(QStringLiteral("Amy Zorn")) >= 0);
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Sort by First Name");
        QTRY_VERIFY(rowOf(QStringLiteral("Amy Zorn")) < rowOf(QStringLiteral("Help Desk")));
        QVERIFY(rowOf(QStringLiteral("Help Desk")) < rowOf(QStringLiteral("Zed Adams")));
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("contactlist/sort")).toString(),
                 QStringLiteral("first name"));
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Sort by Last Name");
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) < rowOf(QStringLiteral("Help Desk")));
        QVERIFY(rowOf(QStringLiteral("Help Desk")) < rowOf(QStringLiteral("Amy Zorn")));
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("contactlist/sort")).toString(),
                 QStringLiteral("last name"));
    }

    // Hiding offline contacts leaves Erin and Grace (offline) out and clears
    // the selection; showing them brings them back.
    void hideOfflineContacts()
    {
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(clickRow(QStringLiteral("Bob Baker")).isEmpty());
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Bob Baker")});
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Show Offline Contacts");
        QTRY_VERIFY(rowOf(QStringLiteral("Erin Ellis")) < 0);
        QVERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 1)
                QVERIFY2(index.data(Vyx::Models::ContactListModel::OnlineRole).toBool(),
                         qPrintable(index.data().toString()));
        }
        QVERIFY(selectedNames().isEmpty());
        QVERIFY(!m_Main->showOfflineContacts());
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Show Offline Contacts");
        QTRY_VERIFY(rowOf(QStringLiteral("Erin Ellis")) >= 0);
        QVERIFY(m_Main->showOfflineContacts());
    }

    // Change Profile Photo opens the chooser; the chosen picture becomes the
    // own picture on both clients; a file that is no picture is refused on
    // screen; Clear Profile Photo removes it on both.
    void changeAndClearOwnPicture()
    {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        const QString good = writeFile(QStringLiteral("me.png"), png);
        const QString bad = writeFile(QStringLiteral("me-too.png"), QByteArray("<svg onload=alert(1)>"));
        QVERIFY(!good.isEmpty() && !bad.isEmpty());
        Vyx::Presence::PresenceData* there = elsewhere()->ownContact()->getPresence();

        for (const QString& path : {bad, good}) {
            QMenu* menu = ownPictureMenu();
            QVERIFY(menu);
            const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Change Profile Photo"));
            QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
            QFileDialog* chooser = nullptr;
            QTRY_VERIFY(chooser = shownChooser());
            QTest::keyClicks(chooser->focusWidget(), path);
            QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!shownChooser());
            if (path == bad) {
                QTRY_COMPARE(shownBoxes(QStringLiteral("Profile Photo")).size(), 1);
                QVERIFY(shownBoxes(QStringLiteral("Profile Photo")).first()->text().contains(QStringLiteral("no PNG")));
                QTest::mouseClick(
                    shownBoxes(QStringLiteral("Profile Photo")).first()->buttonBox()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
                QTRY_VERIFY(shownBoxes(QStringLiteral("Profile Photo")).isEmpty());
                QVERIFY(serviceIdle());
                QCOMPARE(there->avatar(), QString());
            }
        }
        QTRY_VERIFY(there->avatar().startsWith(QStringLiteral("data:image/png;base64,")));
        QQuickItem* frame = TestSupport::findItem(view(), QStringLiteral("ownAvatar"));
        QVERIFY(frame);
        QQuickItem* image = frame->childItems().value(0);
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready: the picture is drawn
        QCOMPARE(image->property("source").toUrl().toString(), there->avatar());

        QMenu* menu = ownPictureMenu();
        QVERIFY(menu);
        const QString cleared = TestSupport::clickMenuEntry(menu, QStringLiteral("Clear Profile Photo"));
        QVERIFY2(cleared.isEmpty(), qPrintable(cleared));
        QTRY_COMPARE(there->avatar(), QString());
        QTRY_VERIFY(!image->isVisible());
    }

    // Signing out while the removal question is open: the window goes, the
    // question with it, nothing is removed and nothing crashes.
    void signOutWhileTheRemovalQuestionIsOpen()
    {
        QVERIFY(clickRow(QStringLiteral("Carol Chen")).isEmpty());
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Carol Chen")});
        const QString deleted = chooseFromBarSubmenu(TestSupport::menuBarOf(m_Main), QStringLiteral("Contacts"),
                                                     QStringLiteral("Profile"), QStringLiteral("Delete Contacts"));
        QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        QPointer<Dialogs::MessageWindow> question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QTRY_VERIFY(question.isNull() || !question->isVisible());
        QVERIFY(serviceIdle());
        QVERIFY(elsewhere()->getContact(3));
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestContactCommandsE2e>(argc, argv);
}

#include "tst_e2e_contact_commands.moc"
