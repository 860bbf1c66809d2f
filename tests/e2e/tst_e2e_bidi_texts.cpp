// Texts from outside with bidirectional controls in the running program: a
// message or a status text that opens an override, an embedding or an
// isolate and does not close it, or pops an isolate it did not open, shows
// in every place set apart, with all it opened closed before what follows.

#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"

#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QtTest>

#include <vector>

namespace {

// A pop of an isolate nobody opened, an override, an isolate and an
// embedding left open, a right-to-left mark.
const QString kHostile = QStringLiteral("\u2069\u202Eevil \u2066x\u200F \u202Bend");
// The same set apart: between U+2068 and U+2069, the stray pop gone and
// what it opened closed, innermost first.
const QString kIsolated = QStringLiteral("\u2068\u202Eevil \u2066x\u200F \u202Bend\u202C\u2069\u202C\u2069");

// Whether everything the text opens (embeddings, overrides, isolates) is
// closed by its end, pops that match nothing aside: what follows the text
// on its line is outside all of them.
bool closedAtEnd(const QString& text)
{
    // A stack of what is open, innermost last: true for an isolate, false for an embedding or
    // override.
    std::vector<bool> open; // true: an isolate
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // U+202A, U+202B, U+202D and U+202E open embeddings and overrides; U+2066 to U+2068 open
        // isolates.
        if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E)
            open.push_back(false);
        else if (u >= 0x2066 && u <= 0x2068)
            open.push_back(true);
        else if (u == 0x202C && !open.empty() && !open.back())
            open.pop_back();
        else if (u == 0x2069 && std::find(open.begin(), open.end(), true) != open.end()) {
            while (!open.back())
                open.pop_back();
            open.pop_back();
        } else if (c.direction() == QChar::DirB)
            open.clear();
    }
    return open.empty();
}

} // namespace

class TestBidiTextsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestBidiTextsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // Set afresh by init for each test function.
    QPointer<QML::MainWindow> m_Main;

    static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    static QString textIn(QQuickWidget* view, const QString& name) { return textOf(TestSupport::findItem(view, name)); }

    // The row of the contact list that shows `name`, scrolled into view.
    QQuickItem* contactRow(const QString& name)
    {
        // The contact model is taken from the view's root QML context.
        auto* model = qobject_cast<QAbstractItemModel*>(
            m_Main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
        QQuickItem* list = TestSupport::findItem(m_Main->view(), QStringLiteral("contactList"));
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor([&] {
            // Each poll scrolls the list to the row again, so rows that load or move later are
            // still reached.
            for (int row = 0; model && row < model->rowCount(); ++row) {
                if (model->index(row, 0).data().toString() != name)
                    continue;
                if (list)
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
                found = TestSupport::findItem(m_Main->view(), QStringLiteral("contactRow%1").arg(row));
                // clickable returns an empty string when the item can take a click where it is
                // shown.
                return found && TestSupport::clickable(m_Main->view(), found).isEmpty();
            }
            return false;
        });
        return found;
    }

    // The hover pop-up of a person resting the pointer on bob's row.
    QML::ContactMouseOver* hoverBob()
    {
        QQuickItem* row = contactRow(QStringLiteral("Bob Baker"));
        if (!row)
            return nullptr;
        m_Main->activateWindow();
        QApplication::setActiveWindow(m_Main);
        // The pop-up is sought only once the main window is active; otherwise the result is null.
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == m_Main.data(); }))
            return nullptr;
        // The QML engine's clock is driven by the test, so advanceBy moves it on by a second
        // without real waiting.
        TestSupport::DrivenClock clock(m_Main->view()->engine());
        // Starting at a corner makes the next move an entry onto the row.
        QTest::mouseMove(m_Main->view(), QPoint(2, 2));
        QTest::mouseMove(m_Main->view(), TestSupport::centreOf(row));
        clock.advanceBy(1000);
        QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
        return QTest::qWaitFor([popUp] { return popUp->isVisible(); }) ? popUp : nullptr;
    }

    // Bob's card, opened by View Profile in his row's menu.
    QML::ContactCard* bobsCard()
    {
        QQuickItem* row = contactRow(QStringLiteral("Bob Baker"));
        // A left click on the row, then a right click that opens its menu; either failing gives
        // null.
        if (!row || !TestSupport::clickItem(m_Main->view(), row->objectName()).isEmpty()
            || !TestSupport::clickItem(m_Main->view(), row->objectName(), Qt::RightButton).isEmpty())
            return nullptr;
        QMenu* menu = nullptr;
        if (!QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
            return nullptr;
        const QString problem = TestSupport::clickMenuEntry(menu, QStringLiteral("View Profile"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        QML::ContactCard* card = nullptr;
        (void)QTest::qWaitFor([&card] {
            // A card counts only once its view has a root object, so its QML items can be
            // searched.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QML::ContactCard*>(widget))
                    if (shown->isVisible() && shown->view() && shown->view()->rootObject())
                        card = shown;
            return card != nullptr;
        });
        return card;
    }

    // The titles of the Conversations menu's entries, the menu opened from
    // the menu bar as a person opens it.
    QStringList conversationsEntries()
    {
        QMenuBar* bar = TestSupport::menuBarOf(m_Main);
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Conversations"));
        if (!menu)
            return {};
        // The menu is opened by clicking its title in the bar, as a person does.
        const QPoint at = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return {};
        QStringList titles;
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->menu())
                titles << action->text();
        // Closed so the open menu does not hold on to input for the following steps.
        menu->close();
        return titles;
    }

    // Frank's chat from his message, as its notification shows it.
    QPointer<QML::CommunicationNotification> franksMessage(const QString& text)
    {
        if (!play(QStringLiteral("message sip:frank@demo.tavo \"%1\"\n").arg(text)))
            return nullptr;
        // Waits up to 30 s for exactly one notification to show.
        if (!QTest::qWaitFor([] { return shownPopups().size() == 1; }, 30000))
            return nullptr;
        return shownPopups().first();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        // The checker is tried on both constants: the set-apart form must pass and the raw one
        // must fail.
        QVERIFY(closedAtEnd(kIsolated));
        QVERIFY(!closedAtEnd(kHostile));
    }

    void init()
    {
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
    }

    void cleanup()
    {
        // The scenario is reset on both sides of restoring bob's presence and location without
        // texts. This keeps one place's hostile text from reaching the next row.
        m_Scenario.reset();
        QVERIFY(play(QStringLiteral("presence bob 10\nlocation bob\n")));
        QVERIFY(serviceIdle());
        m_Scenario.reset();
        QVERIFY(TestSupport::signOutByMenu(m_App));
        m_Bob.reset();
    }

    // Each place that shows a message, a status text or a location from
    // outside; what it shows of the hostile text.
    void outsideTextsAreSetApart_data()
    {
        // The place string picks the branch of outsideTextsAreSetApart that reads the text.
        QTest::addColumn<QString>("place");
        QTest::newRow("chat notification: message line") << "notification";
        QTest::newRow("chat page: message") << "page";
        QTest::newRow("hover pop-up: status text") << "hover status";
        QTest::newRow("hover pop-up: location") << "hover location";
        QTest::newRow("contact card: status text") << "card status";
        QTest::newRow("contact card: location") << "card location";
        QTest::newRow("communications window: status text") << "call status";
        QTest::newRow("communications window: location") << "call location";
        QTest::newRow("Conversations menu: entry") << "menu";
    }

    void outsideTextsAreSetApart()
    {
        QFETCH(QString, place);
        QString shown;
        if (place == QLatin1String("notification") || place == QLatin1String("page")) {
            QPointer<QML::CommunicationNotification> popup = franksMessage(kHostile);
            QVERIFY(popup);
            if (place == QLatin1String("notification")) {
                // The message line fills in after the notification shows, so the test waits for
                // it.
                QTRY_VERIFY(!textIn(popup, QStringLiteral("reasonText")).isEmpty());
                shown = textIn(popup, QStringLiteral("reasonText"));
            } else {
                QVERIFY(TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty());
                QTRY_VERIFY(commsWindows().size() == 1 && commsWindows().first()->isVisible());
                QPointer<QQuickWidget> chat = commsWindows().first()->views()->pane(QStringLiteral("ChatWidget"));
                QTRY_VERIFY(chat && TestSupport::transcriptMessages(chat).size() == 1);
                // The page sets the message apart in an element of its own
                // (<bdi>) that holds all of it, and nothing else.
                const QStringList parts
                    = TestSupport::inChatPage(chat,
                                              QStringLiteral("(function() {"
                                                             "  var e = document.querySelector('.remote_content');"
                                                             "  return [e.childNodes.length, "
                                                             "          e.firstChild.nodeName, "
                                                             "          e.firstChild.textContent];"
                                                             "})()"))
                          .toStringList();
                QCOMPARE(parts, (QStringList{QStringLiteral("1"), QStringLiteral("BDI"), kHostile}));
                // The page sets the text apart with an element, not with control characters, so
                // the kIsolated check below does not apply here.
                return;
            }
        } else if (place.startsWith(QLatin1String("hover")) || place.startsWith(QLatin1String("card"))) {
            if (place.endsWith(QLatin1String("status")))
                QVERIFY(play(QStringLiteral("presence bob 10 \"%1\"\n").arg(kHostile)));
            else if (place.endsWith(QLatin1String("location")))
                QVERIFY(play(QStringLiteral("location bob \"%1\"\n").arg(kHostile)));
            // Bob's presence has reached the program's contacts.
            QTRY_VERIFY(contact(QStringLiteral("sip:bob@demo.tavo")));
            const Vyx::Contacts::ContactPtr bob = contact(QStringLiteral("sip:bob@demo.tavo"));
            // Either field may carry the text, depending on which one the row's script set.
            QTRY_VERIFY(bob->getPresence()->statusText().contains(QStringLiteral("evil"))
                        || bob->getPresence()->location().contains(QStringLiteral("evil")));
            if (place.startsWith(QLatin1String("hover"))) {
                QML::ContactMouseOver* popUp = hoverBob();
                QVERIFY(popUp);
                const QString item = place.endsWith(QLatin1String("status")) ? QStringLiteral("mouseOverStatus")
                                                                             : QStringLiteral("mouseOverLocation");
                QTRY_VERIFY(textIn(popUp, item).contains(QStringLiteral("evil")));
                shown = textIn(popUp, item);
                // Moves the pointer off bob's row.
                QTest::mouseMove(m_Main->view(), QPoint(2, 2));
            } else {
                QPointer<QML::ContactCard> card = bobsCard();
                QVERIFY(card);
                const QString item = place.endsWith(QLatin1String("status")) ? QStringLiteral("contactCardStatus")
                                                                             : QStringLiteral("contactCardLocation");
                QTRY_VERIFY(textIn(card->view(), item).contains(QStringLiteral("evil")));
                shown = textIn(card->view(), item);
                QVERIFY(card->close());
                // Closing deletes the card, and the QPointer waits for that.
                QTRY_VERIFY(card.isNull());
            }
        } else if (place.startsWith(QLatin1String("call"))) {
            Vyx::Controllers::CommunicationSession* atBob = nullptr;
            QPointer<QML::CommunicationsWindow> window = callBob(&atBob);
            QVERIFY(window);
            const bool status = place.endsWith(QLatin1String("status"));
            QVERIFY(play(status ? QStringLiteral("presence bob 10 \"%1\"\n").arg(kHostile)
                                : QStringLiteral("location bob \"%1\"\n").arg(kHostile)));
            QPointer<QQuickWidget> pane = window->views()->pane(QStringLiteral("CallWidget"));
            QVERIFY(pane);
            const QString item = status ? QStringLiteral("callPaneStatus") : QStringLiteral("callPaneLocation");
            QTRY_VERIFY(textIn(pane, item).contains(QStringLiteral("evil")));
            shown = textIn(pane, item);
        } else if (place == QLatin1String("menu")) {
            QPointer<QML::CommunicationNotification> popup = franksMessage(QStringLiteral("hello"));
            QVERIFY(popup);
            QVERIFY(TestSupport::clickItem(popup, QStringLiteral("notificationArea")).isEmpty());
            QTRY_VERIFY(commsWindows().size() == 1 && commsWindows().first()->isVisible());
            // Frank's name in the directory changes to the hostile text.
            const Vyx::Contacts::ContactPtr frank = contact(QStringLiteral("sip:frank@demo.tavo"));
            QVERIFY(frank);
            // The name is restored once the menu has been read.
            frank->setProperty(Vyx::Contacts::Properties::Name, kHostile);
            QTRY_VERIFY(commsWindows().first()->windowTitle2().contains(QStringLiteral("evil")));
            QStringList titles;
            // Each retry opens the menu again until an entry shows the new name.
            QTRY_VERIFY(!(titles = conversationsEntries()).filter(QStringLiteral("evil")).isEmpty());
            shown = titles.filter(QStringLiteral("evil")).first();
            frank->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Frank Fischer"));
        }
        // On failure the shown text is printed as hex, since the control characters are invisible.
        QVERIFY2(shown.contains(kIsolated),
                 qPrintable(place + QStringLiteral(": ") + QString::fromLatin1(shown.toUtf8().toHex(' '))));
        // The text is checked as a whole, so whatever the place adds after it stays outside all it
        // opened.
        QVERIFY(closedAtEnd(shown));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestBidiTextsE2E>(argc, argv);
}

#include "tst_e2e_bidi_texts.moc"
