// The menu bar's contact entries in the running program, as alice uses them
// with the mouse: two contacts selected in the main window and the Contacts
// menu names them and offers the group entries; a contact's card and its
// Contact menu act on the card's contact, and so does the main window's
// section while the card is the window in use.

#include "application/application.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/selection_handler_base.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

namespace {

// Opens a menu of the bar with the mouse and gives what it shows; the menu
// is closed again with Escape, as a person would.
QStringList openAndRead(QMenuBar* bar, const QString& title, QMenu** submenuOut = nullptr,
                        const QString& submenu = QString())
{
    QMenu* menu = TestSupport::barMenu(bar, title);
    if (!menu)
        return {QStringLiteral("no menu ") + title};
    const QPoint centre = bar->actionGeometry(menu->menuAction()).center();
    QTest::mouseMove(bar, centre);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre);
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return {title + QStringLiteral(" did not open")};
    QStringList entries = TestSupport::menuEntries(menu);
    if (submenuOut) {
        for (QAction* action : menu->actions())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == submenu)
                *submenuOut = action->menu();
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    (void)QTest::qWaitFor([menu] { return !menu->isVisible(); });
    return entries;
}

} // namespace

class TestSelectionMenusE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    Utils::SelectionHandlerBase* selection() const
    {
        return qobject_cast<Utils::SelectionHandlerBase*>(context("selectionHandler"));
    }
    int rowOf(const QString& name) const
    {
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row)
            if (m->index(row, 0).data().toString() == name)
                return row;
        return -1;
    }
    QString clickRow(const QString& name, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        if (QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList")))
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, rowOf(name)), Q_ARG(int, 1));
        // While the roster first fills, a row's content is made a pass or
        // two after its place: it answers to its name once it shows.
        (void)QTest::qWaitFor([this, &name] {
            return TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(rowOf(name))) != nullptr;
        });
        return TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(rowOf(name)), button, modifiers);
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (QObject* object : selection()->selection())
            names << object->property("uiName").toString();
        return names;
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QVERIFY(model() && selection());
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        QTRY_VERIFY(rowOf(QStringLiteral("Carol Chen")) >= 0);
    }

    void init()
    {
        QVERIFY(m_Main);
        QVERIFY(TestSupport::activate(m_Main));
        selection()->clearSelection();
    }

    void cleanupTestCase()
    {
        if (QML::ContactCard* card = shownCard())
            card->close();
        STEP_DONE(signOutAtTheEnd());
    }

    // Nobody selected, one, two: the Contacts menu's label and its entries.
    void contactsMenuNamesTheSelection_data()
    {
        QTest::addColumn<QStringList>("clicked"); // the second and later with Ctrl held
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("deleteContacts");
        QTest::newRow("nobody") << QStringList() << QStringLiteral("No contact(s) selected") << false;
        QTest::newRow("one") << QStringList{QStringLiteral("Bob Baker")} << QStringLiteral("Bob Baker") << true;
        QTest::newRow("two") << QStringList{QStringLiteral("Bob Baker"), QStringLiteral("Carol Chen")}
                             << QStringLiteral("Bob Baker and Carol Chen") << true;
    }

    void contactsMenuNamesTheSelection()
    {
        QFETCH(QStringList, clicked);
        QFETCH(QString, label);
        QFETCH(bool, deleteContacts);
        for (int i = 0; i < clicked.size(); ++i) {
            const QString problem
                = clickRow(clicked.at(i), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTRY_COMPARE(selectedNames().size(), clicked.size());
        QMenuBar* bar = TestSupport::menuBarOf(m_Main);
        QMenu* profile = nullptr;
        QStringList entries;
        QTRY_VERIFY2((entries = openAndRead(bar, QStringLiteral("Contacts"), &profile, QStringLiteral("Profile")))
                         .contains(label),
                     qPrintable(entries.join(QLatin1Char('|'))));
        if (clicked.isEmpty()) {
            // Nothing to act on: no chat, no call, no profile entries.
            QVERIFY(!entries.contains(QStringLiteral("Chat")));
            QVERIFY(!entries.contains(QStringLiteral("Profile")));
            return;
        }
        QVERIFY(entries.contains(QStringLiteral("Profile")));
        QVERIFY(profile);
        const QStringList inProfile = TestSupport::menuEntries(profile);
        // The group entries and Delete Contacts for saved contacts; the
        // core Delete Contact is not offered beside it.
        QVERIFY2(inProfile.contains(QStringLiteral("Add to Group")), qPrintable(inProfile.join('|')));
        QCOMPARE(inProfile.contains(QStringLiteral("Delete Contacts")), deleteContacts);
        QVERIFY(!inProfile.contains(QStringLiteral("Delete Contact")));
    }

    // A contact's card: its Contact menu acts on its contact, and the main
    // window's section follows the card while the card is in use.
    void cardActsOnItsContact()
    {
        // Bob's card, opened from his row's menu; then Bob and Carol selected
        // in the main window.
        const QString clicked = clickRow(QStringLiteral("Bob Baker"), Qt::RightButton);
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked));
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("contactMenu")));
        const QString opened
            = TestSupport::clickMenuEntry(TestSupport::openPopupMenu(QStringLiteral("contactMenu")), "View Profile");
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = shownCard());
        QVERIFY(TestSupport::activate(card));
        QStringList entries;
        QTRY_VERIFY((entries = openAndRead(TestSupport::menuBarOf(card), QStringLiteral("Contact")))
                        .contains(QStringLiteral("Bob Baker")));
        QVERIFY2(entries.contains(QStringLiteral("Chat")), qPrintable(entries.join('|')));
        // The main window's Contacts section acts on the card's contact while
        // the card is the window in use.
        Utils::MenuLabel* mainLabel = m_Main->menuBarHandler()->getLabel(Utils::MenuBar::TextId::ESelectedContactName);
        QVERIFY(mainLabel);
        QTRY_COMPARE(mainLabel->text(), QStringLiteral("Bob Baker"));
        // A person clicks back into the main window and adds Carol to the
        // selection: the section follows the main window again.
        const QString added = clickRow(QStringLiteral("Carol Chen"), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY2(added.isEmpty(), qPrintable(added));
        QTRY_COMPARE(selectedNames().size(), 2);
        QTRY_COMPARE(mainLabel->text(), QStringLiteral("Bob Baker and Carol Chen"));
        // The card in use again: its contact alone, not the two selected.
        QVERIFY(TestSupport::activate(card));
        QTRY_COMPARE(mainLabel->text(), QStringLiteral("Bob Baker"));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestSelectionMenusE2e>(argc, argv);
}

#include "tst_e2e_selection_menus.moc"
