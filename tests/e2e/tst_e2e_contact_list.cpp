// The contact list's documents in the running program, as alice uses them
// with the mouse and the keyboard: the rows show names and presence; a
// click selects, Ctrl and Shift extend, the arrows and Tab move; a double
// click calls bob and his profile answers; a group header closes and
// opens its group; the right button selects the row and opens its menu.

#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include "Utils/Windows/menu_handler.h"
#include "Utils/selection_handler_base.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Script.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSet>
#include <QtTest>

class TestContactListE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    Utils::SelectionHandlerBase* selection() const
    {
        return qobject_cast<Utils::SelectionHandlerBase*>(context("selectionHandler"));
    }
    // The names of the selected contacts, sorted.
    QStringList selectedNames() const
    {
        QStringList names;
        for (QObject* object : selection()->selection())
            if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
                names << contact->getDisplayName();
        names.sort();
        return names;
    }
    QString clickRow(const QString& name, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        const int row = rowOf(name);
        if (row < 0)
            return name + QStringLiteral(" is not in the list");
        return TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(row), button, modifiers);
    }
    QString itemText(const QString& rowName, const QString& child) const
    {
        QQuickItem* row = TestSupport::findItem(view(), rowName);
        QQuickItem* item = row ? TestSupport::findVisualChild(row, child) : nullptr;
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QVERIFY(model());
        QVERIFY(selection());
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        QTRY_VERIFY(TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(rowOf("Bob Baker"))));
    }

    void init()
    {
        QVERIFY(TestSupport::activate(m_Main));
        if (m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        selection()->clearSelection();
    }

    void cleanupTestCase() { STEP_DONE(signOutAtTheEnd()); }

    // The rows show the names as plain text and the presence icons.
    void rowsShowNameAndPresence()
    {
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int bob = rowOf(QStringLiteral("Bob Baker"));
        const QString row = QStringLiteral("contactRow%1").arg(bob);
        QCOMPARE(itemText(row, QStringLiteral("contactName")), QStringLiteral("Bob Baker"));
        QQuickItem* icon
            = TestSupport::findVisualChild(TestSupport::findItem(view(), row), QStringLiteral("contactPresenceIcon"));
        QVERIFY(icon);
        QVERIFY(!icon->property("source").toUrl().isEmpty());
        // A group header heads the list with its name and count.
        QVERIFY(TestSupport::findItem(view(), QStringLiteral("groupRow0")));
        QVERIFY(itemText(QStringLiteral("groupRow0"), QStringLiteral("groupTitle")).contains(QLatin1Char('(')));
    }

    void clicksSelect_data()
    {
        QTest::addColumn<QStringList>("clicks"); // names, a prefix "^" for Ctrl, "+" for Shift
        QTest::addColumn<QStringList>("selected");

        QTest::newRow("one click") << QStringList{"Bob Baker"} << QStringList{"Bob Baker"};
        QTest::newRow("another click replaces") << QStringList{"Bob Baker", "Carol Chen"} << QStringList{"Carol Chen"};
        QTest::newRow("Ctrl adds") << QStringList{"Bob Baker", "^Carol Chen"} << QStringList{"Bob Baker", "Carol Chen"};
        QTest::newRow("Ctrl takes away") << QStringList{"Bob Baker", "^Carol Chen", "^Bob Baker"}
                                         << QStringList{"Carol Chen"};
    }

    void clicksSelect()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        for (QString click : clicks) {
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            if (click.startsWith(QLatin1Char('^')))
                modifiers = Qt::ControlModifier;
            else if (click.startsWith(QLatin1Char('+')))
                modifiers = Qt::ShiftModifier;
            if (modifiers != Qt::NoModifier)
                click.remove(0, 1);
            const QString problem = clickRow(click, Qt::LeftButton, modifiers);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTRY_COMPARE(selectedNames(), selected);
        // The selected rows are drawn selected, the others not.
        for (const QString& name : {QStringLiteral("Bob Baker"), QStringLiteral("Carol Chen")}) {
            QQuickItem* row = TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(rowOf(name)));
            QVERIFY(row);
            QQuickItem* delegate = row->childItems().value(0);
            QVERIFY(delegate);
            QCOMPARE(delegate->property("selected").toBool(), selected.contains(name));
        }
    }

    // Shift extends from the current row over every row between.
    void shiftClickSelectsTheRange()
    {
        const int bob = rowOf(QStringLiteral("Bob Baker"));
        const int carol = rowOf(QStringLiteral("Carol Chen"));
        QVERIFY(bob >= 0 && carol > bob);
        QVERIFY(clickRow(QStringLiteral("Bob Baker")).isEmpty());
        QVERIFY(clickRow(QStringLiteral("Carol Chen"), Qt::LeftButton, Qt::ShiftModifier).isEmpty());
        QStringList expected;
        for (int row = bob; row <= carol; ++row) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                model()->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact && !expected.contains(contact->getDisplayName()))
                expected << contact->getDisplayName();
        }
        expected.sort();
        QTRY_COMPARE(selectedNames(), expected);
    }

    void keysMoveTheSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("step");

        QTest::newRow("Down") << int(Qt::Key_Down) << 1;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 1;
        QTest::newRow("Up") << int(Qt::Key_Up) << -1;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << -1;
    }

    void keysMoveTheSelection()
    {
        QFETCH(int, key);
        QFETCH(int, step);
        const int start = rowOf(QStringLiteral("Carol Chen"));
        QVERIFY(clickRow(QStringLiteral("Carol Chen")).isEmpty());
        QTRY_COMPARE(selection()->currentIndex(), start);
        QTest::keyClick(view(), Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // The next selectable row that way: group rows are stepped over;
        // at either end the selection stays.
        int expected = start + step;
        while (expected >= 0 && expected < model()->rowCount()
               && !(model()->flags(model()->index(expected, 0)) & Qt::ItemIsSelectable))
            expected += step;
        if (expected < 0 || expected >= model()->rowCount())
            expected = start;
        QTRY_COMPARE(selection()->currentIndex(), expected);
        QCOMPARE(selection()->selection().size(), 1);
    }

    void searchBarKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("howCleared"); // "escape" or "image"
        QTest::addColumn<QString>("held");       // what the field holds before

        QTest::newRow("escape") << "bob"
                                << "escape"
                                << "bob";
        QTest::newRow("clear image") << "carol"
                                     << "image"
                                     << "carol";
        QTest::newRow("markup") << "<b>x</b>"
                                << "escape"
                                << "<b>x</b>";
        QTest::newRow("60 characters keep 50")
            << QString(60, QLatin1Char('7')) << "image" << QString(50, QLatin1Char('7'));
    }

    // The search bar holds at most 50 characters; Escape and the clear
    // image empty it, and the whole list comes back at once.
    void searchBarKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, howCleared);
        QFETCH(QString, held);
        const int rows = model()->rowCount();
        PRESS(view(), "searchField");
        QTest::keyClicks(view(), typed);
        QQuickItem* input = TestSupport::findItem(view(), QStringLiteral("searchInput"));
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), held);
        QTRY_VERIFY(m_Main->isSearching());
        if (howCleared == QLatin1String("escape"))
            QTest::keyClick(view(), Qt::Key_Escape);
        else
            PRESS(view(), "searchClearArea");
        QCOMPARE(input->property("text").toString(), QString());
        // Back at once, without waiting for the search's second.
        QVERIFY(!m_Main->isSearching());
        QCOMPARE(model()->rowCount(), rows);
    }

    // A double click on bob's row calls him; his profile answers.
    void doubleClickCallsBob()
    {
        QVERIFY(commsWindows().isEmpty());
        QQuickItem* row = TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(rowOf("Bob Baker")));
        QVERIFY(row);
        // Right of the avatar: the name.
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseMove(view(), at);
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QCOMPARE(window->sessionState()->peerName(), QStringLiteral("Bob Baker"));
        QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), 10000);
        QVERIFY(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                       QStringLiteral("toolbarButton_call"))
                    .isEmpty());
        QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
    }

    // A click on a group header closes the group: its contacts' rows go;
    // a second click brings them back.
    void groupHeaderClosesAndOpens()
    {
        const int bob = rowOf(QStringLiteral("Bob Baker"));
        int header = bob - 1;
        while (header >= 0 && !TestSupport::findItem(view(), QStringLiteral("groupRow%1").arg(header)))
            --header;
        QVERIFY(header >= 0);
        const QString bobRow = QStringLiteral("contactRow%1").arg(bob);
        QVERIFY(TestSupport::findItem(view(), bobRow)->isVisible());
        // The open row's height, which it gets back when the group opens.
        const qreal bobHeight = TestSupport::findItem(view(), bobRow)->height();
        QVERIFY(bobHeight > 0);
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("groupRow%1").arg(header)).isEmpty());
        QTRY_VERIFY(!TestSupport::findItem(view(), bobRow)->isVisible());
        QCOMPARE(itemText(QStringLiteral("groupRow%1").arg(header), QStringLiteral("groupArrow")),
                 QStringLiteral("\u25BA"));
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("groupRow%1").arg(header)).isEmpty());
        QTRY_VERIFY(TestSupport::findItem(view(), bobRow)->isVisible());
        QCOMPARE(itemText(QStringLiteral("groupRow%1").arg(header), QStringLiteral("groupArrow")),
                 QStringLiteral("\u25BC"));
        QTRY_COMPARE(TestSupport::findItem(view(), bobRow)->height(), bobHeight);
    }

    void rightClickOpensAMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("contact") << "Bob Baker";
        QTest::newRow("other contact") << "Carol Chen";
    }

    void rightClickOpensAMenu()
    {
        QFETCH(QString, item);
        auto* menus = qobject_cast<Utils::MenuHandler*>(context("menuHandler"));
        QVERIFY(menus);
        const QString problem = clickRow(item, Qt::RightButton);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(menus->currentMenu() && menus->currentMenu()->isVisible());
        QVERIFY(!menus->currentMenu()->actions().isEmpty());
        QCOMPARE(selectedNames(), QStringList{item});
        menus->currentMenu()->close();
        QTRY_VERIFY(!menus->currentMenu() || !menus->currentMenu()->isVisible());
    }

    // A long list keeps the rows that scroll out for the rows that scroll
    // in: after scrolling far and back, every shown row names its own
    // contact, and no kept row answers to a row's name.
    void rowsKeptForReuseShowTheirOwnContacts()
    {
        // The roster is read at sign-in.
        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QString error;
        QVERIFY2(Vyx::Service::Script(service()).run(QStringLiteral("roster-fill alice 400"), nullptr, &error),
                 qPrintable(error));
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
        init();
        QTRY_VERIFY_WITH_TIMEOUT(model()->rowCount() > 400, 20000);
        QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList"));
        QVERIFY(list);
        // While the roster arrives the contact rows are made over several
        // passes, each in its place at its height from the start; then the
        // list makes its rows as it needs them.
        QQuickItem* container = list->parentItem();
        QVERIFY(container);
        auto* content = list->property("contentItem").value<QQuickItem*>();
        QVERIFY(content);
        QStringList moved;
        // QQuickItem tells whether an item is complete to its subclasses only.
        struct CompleteItem : QQuickItem
        {
            using QQuickItem::isComponentComplete;
        };
        const auto complete = &CompleteItem::isComponentComplete;
        auto settled = [&] {
            const qreal height = container->property("contactRowHeight").toReal();
            for (QQuickItem* each : content->childItems()) {
                // A row the list is still making (its bindings not yet in
                // place) already stands among the children, 0 high, but is
                // not laid out until it is complete.
                if (!(each->*complete)() || !each->isVisible() || each->property("kept").toBool()
                    || each->property("groupRow").toBool())
                    continue;
                if (each->height() != height)
                    moved << QStringLiteral("%1 high, status %2")
                                 .arg(each->height())
                                 .arg(each->property("status").toInt());
            }
            return container->property("rowsLoading").toInt() == 0 && !container->property("rowsInPasses").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral(", "))));
        const int rows = model()->rowCount();
        for (const int target : {rows - 1, rows / 2, 0, rows - 1}) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, target), Q_ARG(int, 1 /* Center */));
            QTRY_VERIFY(TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(target))
                        || TestSupport::findItem(view(), QStringLiteral("groupRow%1").arg(target)));
            int checked = 0;
            QSet<QString> seen;
            // The list's rows, kept ones included.
            for (QQuickItem* each : list->property("contentItem").value<QQuickItem*>()->childItems()) {
                const QString name = each->objectName();
                // A kept row answers to no name.
                if (!name.startsWith(QLatin1String("contactRow")))
                    continue;
                QVERIFY2(!seen.contains(name), qPrintable(name + QStringLiteral(" twice")));
                seen.insert(name);
                const int row = name.mid(10).toInt();
                auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                    model()->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
                QVERIFY(contact);
                QQuickItem* text = TestSupport::findVisualChild(each, QStringLiteral("contactName"));
                QVERIFY(text);
                QVERIFY2(text->property("text").toString().startsWith(contact->getDisplayName().toHtmlEscaped()),
                         qPrintable(text->property("text").toString() + QStringLiteral(" for ")
                                    + contact->getDisplayName()));
                ++checked;
            }
            QVERIFY(checked > 0);
        }
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestContactListE2e>(argc, argv);
}

#include "tst_e2e_contact_list.moc"
