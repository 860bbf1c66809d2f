// A one-to-one chat started from the main window the way a person starts
// it: a contact's right-click menu, the contact card's Contact menu, the
// contact list's Chat button, a search result's menu, and the contact the
// hover pop-up shows. Each opens the chat window on that person; asked
// again, the same window comes to the front and no second one opens. Call
// and Video Call on two selected contacts make one group call. On an X
// server with a window manager as well (stacking and activation). A
// contact's menu also offers Email, Subscribe and Unsubscribe, each acting.

#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

namespace {

enum class Place { ContactMenu, ContactCard, ChatButton, SearchResult, HoverPopUp };

// Stands for the desktop's mail program: the addresses it was handed.
class MailCatcher : public QObject
{
    Q_OBJECT

public:
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

} // namespace

Q_DECLARE_METATYPE(Place)

class TestChatStartE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    Vyx::Controllers::CommsSessionController* comms() const
    {
        return m_App->client()->currentSession()->commsSessionController();
    }
    // The row of the contact list showing that name, a search result's
    // when `result` (-1 while none does).
    int rowOf(const QString& name, bool result = false) const
    {
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                m->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact && contact->getDisplayName() == name && (!result || contact->isSearchResult()))
                return row;
        }
        return -1;
    }
    // The row's rendered item, scrolled into view.
    QString rowItem(const QString& name, bool result = false) const
    {
        int row = -1;
        if (!QTest::qWaitFor([&] { return (row = rowOf(name, result)) >= 0; }, 10000))
            return QString();
        if (QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList")))
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
        const QString item = QStringLiteral("contactRow%1").arg(row);
        (void)QTest::qWaitFor([this, &item] { return TestSupport::findItem(view(), item) != nullptr; });
        return item;
    }
    // Right-clicks the row and chooses the entry of its menu.
    QString chooseFromRowMenu(const QString& name, const QString& entry, bool result = false) const
    {
        const QString item = rowItem(name, result);
        if (item.isEmpty())
            return QStringLiteral("no row ") + name;
        return TestSupport::chooseFromItemMenu(view(), item, QStringLiteral("contactMenu"), entry);
    }
    // The communications windows on screen whose session is with `peer`.
    static QList<QML::CommunicationsWindow*> windowsWith(const QString& peer)
    {
        QList<QML::CommunicationsWindow*> out;
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window && window->isVisible() && window->getSession() && window->getSession()->getPeerAddress() == peer)
                out << window;
        return out;
    }

    // What is wrong with the bottom bar's buttons: a label cut, or a button
    // outside the window; empty when nothing is.
    QString bottomButtonFaults(QQuickItem* buttons) const
    {
        QStringList faults;
        const int count = buttons->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QVariant found;
            QMetaObject::invokeMethod(buttons, "buttonAt", Q_RETURN_ARG(QVariant, found), Q_ARG(QVariant, i));
            QQuickItem* button = qvariant_cast<QQuickItem*>(found);
            QQuickItem* label = button ? TestSupport::findVisualChild(button, QStringLiteral("buttonLabel")) : nullptr;
            if (!label) {
                faults << QStringLiteral("button %1 not made").arg(i);
                continue;
            }
            const QString text = button->property("label").toString();
            if (text.isEmpty())
                faults << QStringLiteral("button %1 without a label").arg(i);
            if (label->property("truncated").toBool())
                faults << QStringLiteral("\"%1\" cut at %2 px").arg(text).arg(button->width());
            const QRectF onView = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            if (onView.left() < 0 || onView.right() > view()->width())
                faults << QStringLiteral("\"%1\" outside the window").arg(text);
        }
        return faults.join(QStringLiteral("; "));
    }

    // Shows the contacts (or the search) and presses what a person presses
    // at `place` to chat with `name`. Empty when done, else what failed.
    QString startChat(Place place, const QString& name)
    {
        if (!TestSupport::activate(m_Main))
            return QStringLiteral("the main window does not become active");
        switch (place) {
        case Place::ContactMenu: return chooseFromRowMenu(name, QStringLiteral("Chat"));
        case Place::ContactCard: {
            QML::ContactCard* card = shownCard();
            if (!card) {
                const QString opened = chooseFromRowMenu(name, QStringLiteral("View Profile"));
                if (!opened.isEmpty())
                    return opened;
                if (!QTest::qWaitFor([&card] { return (card = shownCard()) != nullptr; }, 10000))
                    return QStringLiteral("no contact card");
            }
            if (!TestSupport::activate(card))
                return QStringLiteral("the card does not become active");
            return TestSupport::chooseMenuEntry(TestSupport::menuBarOf(card), QStringLiteral("Contact"),
                                                QStringLiteral("Chat"));
        }
        case Place::ChatButton: {
            const QString item = rowItem(name);
            if (item.isEmpty())
                return QStringLiteral("no row ") + name;
            const QString clicked = TestSupport::clickItem(view(), item);
            if (!clicked.isEmpty())
                return clicked;
            // The bottom bar's Chat, enabled once the selection offers it.
            const QString button = QStringLiteral("communicationButton_3");
            if (!QTest::qWaitFor(
                    [this, &button] {
                        QQuickItem* chat = TestSupport::findItem(view(), button);
                        return chat && chat->isVisible() && chat->isEnabled();
                    },
                    5000))
                return QStringLiteral("the Chat button is not offered");
            return TestSupport::clickItem(view(), button);
        }
        case Place::SearchResult: {
            const QString typed
                = TestSupport::typeInto(view(), QStringLiteral("searchField"), name.section(QLatin1Char(' '), 0, 0));
            if (!typed.isEmpty())
                return typed;
            if (!QTest::qWaitFor([this] { return m_Main->property("searching").toBool(); }, 5000))
                return QStringLiteral("no search");
            return chooseFromRowMenu(name, QStringLiteral("Chat"), true);
        }
        case Place::HoverPopUp: {
            const QString item = rowItem(name);
            if (item.isEmpty())
                return QStringLiteral("no row ") + name;
            QQuickItem* row = TestSupport::findItem(view(), item);
            QPoint centre;
            const QString unsettled = TestSupport::settle(view(), row, &centre);
            if (!unsettled.isEmpty())
                return unsettled;
            // The pointer rests on the row until the pop-up names the person.
            QTest::mouseMove(view(), centre - QPoint(0, 1));
            QTest::mouseMove(view(), centre);
            QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
            if (!QTest::qWaitFor(
                    [popUp, &name] {
                        QQuickItem* shown
                            = popUp ? TestSupport::findItem(popUp, QStringLiteral("mouseOverName")) : nullptr;
                        return popUp->isVisible() && shown && shown->property("text").toString() == name;
                    },
                    5000))
                return QStringLiteral("the hover pop-up did not show ") + name;
            // A right click where the pointer rests: the person's menu.
            QTest::mouseClick(view(), Qt::RightButton, Qt::NoModifier, centre);
            if (!QTest::qWaitFor([] { return TestSupport::openPopupMenu(QStringLiteral("contactMenu")) != nullptr; },
                                 5000))
                return QStringLiteral("no menu under the hover pop-up");
            if (popUp->isVisible())
                return QStringLiteral("the hover pop-up stays over the menu");
            return TestSupport::clickMenuEntry(TestSupport::openPopupMenu(QStringLiteral("contactMenu")),
                                               QStringLiteral("Chat"));
        }
        }
        return QStringLiteral("unknown place");
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QVERIFY(model());
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
    }

    void cleanup()
    {
        // The chats end, their windows go, the search is cleared.
        if (QML::ContactCard* card = shownCard())
            card->close();
        for (Vyx::Controllers::CommunicationSession* session : comms()->getSessions()) {
            if (session->callActive())
                session->endCall();
            comms()->closeSession(session);
        }
        QTRY_VERIFY(windowsWith(QStringLiteral("sip:bob@demo.tavo")).isEmpty());
        QTRY_VERIFY(windowsWith(QStringLiteral("sip:erin@demo.tavo")).isEmpty());
        // Their calls have ended too: the next row's call is no second call.
        QTRY_VERIFY(!comms()->callController()->hasCallInProgress());
        if (m_Main && !m_Main->property("searching").toBool())
            return;
        if (m_Main && TestSupport::activate(m_Main)) {
            PRESS(view(), "searchField");
            QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view(), Qt::Key_Backspace);
        }
    }

    void cleanupTestCase() { STEP_DONE(signOutAtTheEnd()); }

    void chatOpensOnThePerson_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("peer");
        QTest::newRow("contact menu") << Place::ContactMenu << "Bob Baker"
                                      << "sip:bob@demo.tavo";
        QTest::newRow("contact card") << Place::ContactCard << "Bob Baker"
                                      << "sip:bob@demo.tavo";
        QTest::newRow("chat button") << Place::ChatButton << "Bob Baker"
                                     << "sip:bob@demo.tavo";
        QTest::newRow("search result") << Place::SearchResult << "Erin Ellis"
                                       << "sip:erin@demo.tavo";
        QTest::newRow("hover pop-up") << Place::HoverPopUp << "Bob Baker"
                                      << "sip:bob@demo.tavo";
    }

    // The chat window opens on the person, with its chat shown and nothing
    // sent; the same press again brings that window forward, and it stays
    // the only one with the person.
    void chatOpensOnThePerson()
    {
        QFETCH(Place, place);
        QFETCH(QString, name);
        QFETCH(QString, peer);
        QVERIFY(windowsWith(peer).isEmpty());
        const QString first = startChat(place, name);
        QVERIFY2(first.isEmpty(), qPrintable(first));
        QTRY_COMPARE(windowsWith(peer).size(), 1);
        QPointer<QML::CommunicationsWindow> window = windowsWith(peer).first();
        Vyx::Controllers::CommunicationSession* session = window->getSession();
        QVERIFY(session);
        QTRY_VERIFY(session->chatActive());
        QVERIFY(!session->isGroup());
        QVERIFY(!session->callActive());
        // Its chat pane is there to write in.
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_VERIFY(chat->isVisible());
        QVERIFY(TestSupport::findItem(chat, QStringLiteral("chatInput")));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));

        // The main window (or the card) in front again, and the same press.
        QVERIFY(TestSupport::activate(m_Main));
        QTRY_VERIFY(QApplication::activeWindow() != window.data());
        const QString again = startChat(place, name);
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window.data()));
        QCOMPARE(windowsWith(peer).size(), 1);
        QCOMPARE(windowsWith(peer).first(), window.data());
        QCOMPARE(comms()->getSessions().size(), 1);
    }

    void severalContactsCallOneConference_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("video");
        QTest::newRow("call") << "communicationButton_4" << false;
        QTest::newRow("video call") << "communicationButton_6" << true;
    }

    // Bob and Carol selected, the bottom bar's Call or Video Call: one
    // window, Bob called, and once he answers Carol invited: a group call.
    void severalContactsCallOneConference()
    {
        QFETCH(QString, button);
        QFETCH(bool, video);
        QVERIFY(TestSupport::activate(m_Main));
        const QString bob = rowItem(QStringLiteral("Bob Baker"));
        QVERIFY(!bob.isEmpty());
        QVERIFY2(TestSupport::clickItem(view(), bob).isEmpty(), "Bob's row");
        const QString carol = rowItem(QStringLiteral("Carol Chen"));
        QVERIFY(!carol.isEmpty());
        QVERIFY2(TestSupport::clickItem(view(), carol, Qt::LeftButton, Qt::ControlModifier).isEmpty(), "Carol's row");
        QTRY_VERIFY(TestSupport::findItem(view(), button) && TestSupport::findItem(view(), button)->isEnabled());
        const QString pressed = TestSupport::clickItem(view(), button);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_COMPARE(windowsWith(QStringLiteral("sip:bob@demo.tavo")).size(), 1);
        QCOMPARE(comms()->getSessions().size(), 1);
        Vyx::Controllers::CommunicationSession* session = comms()->getSessions().first();
        QVERIFY(session->getCall());
        QCOMPARE(session->getCall()->isVideo(), video);
        QTRY_VERIFY_WITH_TIMEOUT(session->isGroup(), 15000);
        QVERIFY(session->getParticipants()->contains(QStringLiteral("sip:carol@demo.tavo")));
        QCOMPARE(comms()->getSessions().size(), 1);
        // One window, the group's.
        QCOMPARE(windowsWith(QStringLiteral("sip:bob@demo.tavo")).size(), 1);
        QCOMPARE(windowsWith(QStringLiteral("sip:bob@demo.tavo")).first()->getSession(), session);
    }

    // Bob's menu offers Email, Subscribe and Unsubscribe: Email hands the
    // desktop a mail to his address, Unsubscribe and Subscribe tell the
    // service whether he may watch alice's presence.
    void contactMenuOffersItsOwnCommands()
    {
        // What the program hands the desktop for a "mailto" address.
        MailCatcher opener;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &opener, "open");
        auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); });
        Vyx::Contacts::Contacts* contacts = m_App->client()->currentSession()->contactsManager().data();
        QSignalSpy subscription(contacts, &Vyx::Contacts::Contacts::subscriptionChanged);
        // Bob alone selected.
        QVERIFY(TestSupport::activate(m_Main));
        const QString bob = rowItem(QStringLiteral("Bob Baker"));
        QVERIFY(!bob.isEmpty());
        QVERIFY2(TestSupport::clickItem(view(), bob).isEmpty(), "Bob's row");
        const QString mailed = chooseFromRowMenu(QStringLiteral("Bob Baker"), QStringLiteral("Email"));
        QVERIFY2(mailed.isEmpty(), qPrintable(mailed));
        QTRY_COMPARE(opener.urls, QStringList{QStringLiteral("mailto:bob@demo.tavo")});
        const QString refused = chooseFromRowMenu(QStringLiteral("Bob Baker"), QStringLiteral("Unsubscribe"));
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QTRY_COMPARE(subscription.size(), 1);
        QCOMPARE(subscription.last().at(1).toBool(), false);
        const QString allowed = chooseFromRowMenu(QStringLiteral("Bob Baker"), QStringLiteral("Subscribe"));
        QVERIFY2(allowed.isEmpty(), qPrintable(allowed));
        QTRY_COMPARE(subscription.size(), 2);
        QCOMPARE(subscription.last().at(1).toBool(), true);
        QCOMPARE(subscription.last().at(0).toInt(), subscription.first().at(0).toInt());
        QVERIFY(windowsWith(QStringLiteral("sip:bob@demo.tavo")).isEmpty());
    }

    // The bottom bar's buttons show their whole labels at the window's
    // size, within the window, with one contact or a group selected.
    void bottomButtonsShowWholeLabels_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("one contact") << QStringList{QStringLiteral("Bob Baker")};
        QTest::newRow("two contacts") << QStringList{QStringLiteral("Bob Baker"), QStringLiteral("Erin Ellis")};
    }

    void bottomButtonsShowWholeLabels()
    {
        QFETCH(QStringList, selected);
        QVERIFY(TestSupport::activate(m_Main));
        for (int i = 0; i < selected.size(); ++i) {
            const QString item = rowItem(selected.at(i));
            QVERIFY2(!item.isEmpty(), qPrintable(selected.at(i)));
            QQuickItem* row = TestSupport::findItem(view(), item);
            QPoint centre;
            const QString unsettled = TestSupport::settle(view(), row, &centre);
            QVERIFY2(unsettled.isEmpty(), qPrintable(unsettled));
            QTest::mouseClick(view(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, centre);
        }
        QQuickItem* buttons = TestSupport::findItem(view(), QStringLiteral("mainCommunicationButtons"));
        QVERIFY(buttons);
        QTRY_VERIFY(buttons->isVisible() && buttons->property("count").toInt() > 0);
        QTRY_COMPARE(bottomButtonFaults(buttons), QString());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestChatStartE2e>(argc, argv);
}

#include "tst_e2e_chat_start.moc"
