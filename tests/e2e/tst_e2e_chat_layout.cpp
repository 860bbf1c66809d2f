// The chat pane as a person sees it in the running program: a chat that
// becomes a video call (Communication > Add Video from the window's menu
// bar) keeps a chat pane wide enough to write in, with its buttons and
// lines whole or elided; a transcript longer than the pane, and a contact
// list longer than the main window, show the theme's scroll bar; the chat
// line's right-click menu cuts, copies, pastes and selects.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Widgets/Notifications/communication_notification.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>

#include <QBoxLayout>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationNotification;
using QML::CommunicationsWindow;

class TestChatLayoutE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestChatLayoutE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    // The panes of the content row that show, left to right ("Border" for
    // a divider).
    static QString shownPanes(CommunicationsWindow* window)
    {
        auto* row = qobject_cast<QBoxLayout*>(window->property("contentLayout").value<QObject*>());
        QStringList out;
        for (int i = 0; row && i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget(); w && !w->isHidden())
                out << (w->objectName().startsWith(QLatin1String("Border")) ? QStringLiteral("Border")
                                                                            : w->objectName());
        return out.join(QLatin1Char('|'));
    }

    // Whether a text shows whole, or elided where it does not fit.
    static QString textFits(QQuickItem* text)
    {
        if (!text)
            return QStringLiteral("no such text");
        const QString name = text->objectName();
        if (text->property("implicitWidth").toReal() <= text->width() + 0.5)
            return QString();
        if (text->property("elide").toInt() != 0 /* Text.ElideNone */ && text->property("truncated").toBool())
            return QString();
        return QStringLiteral("%1 is cut: %2 of %3 px shown, without an ellipsis")
            .arg(name)
            .arg(text->width())
            .arg(text->property("implicitWidth").toReal());
    }

    // Right-clicks the chat line: the menu that opened, or null.
    static QMenu* openTextMenu(QQuickWidget* chat)
    {
        if (!TestSupport::clickItem(chat, QStringLiteral("chatInput"), Qt::RightButton).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QStringList entries(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
        return out;
    }

    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // Gone, not only closing: cleanup() looks for a main window left over.
        QTRY_VERIFY(m_App->mainWindow().isNull());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // A test that stopped half-way leaves the next one a login window.
    void cleanup()
    {
        m_Scenario.reset();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            if (main->isVisible())
                signOut(main);
        }
    }

    // The security bar's chat line as the window shows it: its text while
    // the bar's view and the line show, else empty.
    static QString shownChatSecurity(CommunicationsWindow* window)
    {
        for (QQuickWidget* view : window->findChildren<QQuickWidget*>()) {
            QQuickItem* root = view->rootObject();
            if (!root || root->objectName() != QLatin1String("securityBar"))
                continue;
            QQuickItem* text = TestSupport::findVisualChild(root, QStringLiteral("chatSecurityText"));
            if (view->isVisible() && text && text->isVisible() && text->height() > 0)
                return text->property("text").toString();
        }
        return QString();
    }

    // Alice's account classifies chats: a chat from bob shows "Chat
    // Security:" with the class the network gives it, and no line while it
    // has none.
    void chatSecurityLineShowsTheClassOrNothing()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = openChat(QStringLiteral("message sip:bob@demo.tavo \"Hi\"\n"));
        QVERIFY(window);
        QTRY_VERIFY(window->getSession() && window->getSession()->getChatSecurityClassificationsEnabled());
        QCOMPARE(shownChatSecurity(window), QString());
        // The network classifies the chat (named by its id on the service).
        QVERIFY(window->getSession()->getChat());
        const QString chat = window->getSession()->getChat()->objectId();
        QVERIFY(!chat.isEmpty());
        QVERIFY(play(QStringLiteral("classify %1 Secret\n").arg(chat)));
        QTRY_COMPARE(shownChatSecurity(window), QStringLiteral("Chat Security: Secret"));
        QVERIFY(play(QStringLiteral("classify %1\n").arg(chat)));
        QTRY_COMPARE(shownChatSecurity(window), QString());
        QVERIFY(window->getSession()->getChatSecurityClassification().isEmpty());
    }

    // A video call beside a chat: the chat pane keeps its least width
    // (240 px), the buttons give room to the line first, and the line holds
    // a useful amount of text.
    void chatPaneStaysUsableInAVideoCall()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = openChat(QStringLiteral("message sip:bob@demo.tavo \"Video?\"\n"));
        QVERIFY(window);
        QCOMPARE(shownPanes(window), QStringLiteral("ChatWidget"));

        CHOOSE(TestSupport::menuBarOf(window), "Communication", "Add Video");
        QTRY_COMPARE(shownPanes(window), QStringLiteral("ChatWidget|Border|VideoCallWidget"));
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_VERIFY(TestSupport::findItem(chat, QStringLiteral("chatCallBar"))->isVisible());

        // The pane is as wide as the arrangement's least width for a chat
        // beside a video, in the window as laid out.
        QTRY_VERIFY2(chat->width() >= 240, qPrintable(QString::number(chat->width())));
        QQuickItem* root = chat->rootObject();
        QVERIFY(root);
        QTRY_COMPARE(int(root->width()), chat->width());

        // The buttons shrink to their text; the message line keeps at least
        // 20 characters' room (12 px text: 6 px a character).
        QQuickItem* input = TestSupport::findItem(chat, QStringLiteral("chatInput"));
        QVERIFY(input);
        QVERIFY2(input->width() >= 120, qPrintable(QString::number(input->width())));
        for (const char* button : {"sendFileButton", "sendButton"}) {
            QQuickItem* item = TestSupport::findItem(chat, QString::fromLatin1(button));
            QVERIFY2(item && item->isVisible(), button);
            QQuickItem* label = TestSupport::findItem(chat, QString::fromLatin1(button) + QStringLiteral("Label"));
            QVERIFY2(label, button);
            const QString problem = textFits(label);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            // Nothing overlaps the line, and the button lies inside the pane.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRectF line = input->mapRectToScene(QRectF(0, 0, input->width(), input->height()));
            QVERIFY2(!box.intersects(line), button);
            QVERIFY2(QRectF(0, 0, root->width(), root->height()).contains(box), button);
        }
        for (const char* text : {"chatCallState", "typingLine"}) {
            const QString problem = textFits(TestSupport::findItem(chat, QString::fromLatin1(text)));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // Send still sends what is typed in the narrow pane.
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, QStringLiteral("Narrow but fine"));
        PRESS(chat, "sendButton");
        QTRY_VERIFY(TestSupport::transcriptMessages(chat).contains(QStringLiteral("Narrow but fine")));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // A transcript longer than the pane: the theme's scroll bar shows, its
    // handle as long as the part in view, and a press on its track pages
    // the transcript.
    void longTranscriptShowsTheScrollBar()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        QVERIFY(main);
        QString lines;
        for (int i = 1; i <= 40; ++i)
            lines += QStringLiteral("message sip:carol@demo.tavo \"Line %1 of a long talk\"\n").arg(i);
        QPointer<CommunicationsWindow> window = openChat(lines);
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QTRY_COMPARE(TestSupport::transcriptMessages(chat).size(), 40);
        QQuickItem* flick = TestSupport::findItem(chat, QStringLiteral("transcriptFlick"));
        QVERIFY(flick);
        QTRY_VERIFY(flick->property("contentHeight").toReal() > flick->height());
        QQuickItem* bar = TestSupport::findItem(chat, QStringLiteral("transcriptScrollBar"));
        QVERIFY2(bar, "the transcript has no scroll bar");
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->width() > 0 && bar->height() > 0);
        // The bar lies on the transcript, at its right edge.
        const QRectF onScene = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QRectF flickOnScene = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()));
        QVERIFY(flickOnScene.contains(onScene));
        QCOMPARE(onScene.right(), flickOnScene.right());
        QQuickItem* handle = TestSupport::findVisualChild(bar, QStringLiteral("scrollHandle"));
        QVERIFY(handle);
        QVERIFY(handle->height() < bar->height());
        // The newest line is in view: the handle sits at the end. A press on
        // the track above it goes back a page.
        QTRY_COMPARE(handle->y() + handle->height(), bar->height());
        const qreal before = flick->property("contentY").toReal();
        QVERIFY(before > 0);
        const QPoint above = bar->mapToScene(QPointF(bar->width() / 2, handle->y() / 2)).toPoint();
        QTest::mouseClick(chat, Qt::LeftButton, Qt::NoModifier, above);
        QTRY_VERIFY(flick->property("contentY").toReal() < before);

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }

    // The contact list of a main window too short for it shows the theme's
    // scroll bar; the list makes room for it.
    void shortMainWindowShowsTheContactScrollBar()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        QVERIFY(main);
        QQuickWidget* view = main->view();
        QQuickItem* list = TestSupport::findItem(view, QStringLiteral("contactList"));
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() > 0);
        // Shorter than the list: half of it in view.
        QTRY_VERIFY(list->height() > 0 && list->property("contentHeight").toReal() > 0);
        const int chrome = main->height() - int(list->height());
        main->resize(main->width(), chrome + int(list->property("contentHeight").toReal() / 2));
        QTRY_VERIFY2(list->property("contentHeight").toReal() > list->height(),
                     qPrintable(QStringLiteral("%1 contacts, %2 px high in %3 px")
                                    .arg(list->property("count").toInt())
                                    .arg(list->property("contentHeight").toReal())
                                    .arg(list->height())));
        QQuickItem* bar = TestSupport::findItem(view, QStringLiteral("contactScrollBar"));
        QVERIFY2(bar, "the contact list has no scroll bar");
        QTRY_VERIFY(bar->isVisible());
        const QRectF barOnScene = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QRectF listOnScene = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        QVERIFY(!barOnScene.intersects(listOnScene));
        QVERIFY(barOnScene.right() <= view->width());
        // A click on the handle gives the bar the keyboard focus; End then
        // shows the last contact.
        QQuickItem* handle = TestSupport::findVisualChild(bar, QStringLiteral("scrollHandle"));
        QVERIFY(handle);
        QVERIFY2(handle->height() < bar->height(),
                 qPrintable(QStringLiteral("handle %1 px on a %2 px track; list %3 of %4 px; window %5")
                                .arg(handle->height())
                                .arg(bar->height())
                                .arg(list->height())
                                .arg(list->property("contentHeight").toReal())
                                .arg(main->height())));
        QVERIFY(!list->property("atYEnd").toBool());
        const QPoint centre = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(bar->hasActiveFocus());
        // End shows the last contact. The roster may still grow while the
        // list glides (presence and groups arrive from the service), which
        // leaves the end further down: End again, as a person would.
        QTest::keyClick(view, Qt::Key_End);
        const bool atEnd = QTest::qWaitFor(
            [&] {
                if (list->property("atYEnd").toBool())
                    return true;
                if (list->property("moving").toBool() || list->property("flicking").toBool())
                    return false;
                QTest::keyClick(view, Qt::Key_End);
                return list->property("atYEnd").toBool();
            },
            15000);
        QVERIFY2(atEnd, qPrintable(QStringLiteral("at %1 of %2 px, %3 px shown, bar focused: %4")
                                       .arg(list->property("contentY").toReal())
                                       .arg(list->property("contentHeight").toReal())
                                       .arg(list->height())
                                       .arg(bar->hasActiveFocus())));

        signOut(main);
    }

    // The chat line's right-click menu offers what can be done with the
    // line's text and the clipboard, and each entry does it; text pasted
    // from another program (markup, "&") arrives as plain text.
    void chatLineTextMenu_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fromOutside");
        QTest::newRow("plain") << QStringLiteral("Meet at three") << QStringLiteral("Or at four");
        QTest::newRow("markup and &") << QStringLiteral("<b>Tom & Jerry</b>")
                                      << QStringLiteral("<img src=x onerror=alert(1)> & <i>more</i>");
    }

    void chatLineTextMenu()
    {
        QFETCH(QString, typed);
        QFETCH(QString, fromOutside);
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, QStringLiteral("alice"), QStringLiteral("alice"));
        QVERIFY(main);
        QPointer<CommunicationsWindow> window = openChat(QStringLiteral("message sip:bob@demo.tavo \"Menu?\"\n"));
        QVERIFY(window);
        QQuickWidget* chat = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(chat);
        QQuickItem* input = TestSupport::findItem(chat, QStringLiteral("chatInput"));
        QVERIFY(input);
        QApplication::clipboard()->clear();
        QTRY_VERIFY(QApplication::clipboard()->text().isEmpty());
        QVERIFY(TestSupport::clickItem(chat, QStringLiteral("chatInput")).isEmpty());
        QTest::keyClicks(chat, typed);
        QTRY_COMPARE(input->property("text").toString(), typed);

        // Nothing selected, nothing to paste.
        QMenu* menu = openTextMenu(chat);
        QVERIFY(menu);
        QCOMPARE(entries(menu), (QStringList{QStringLiteral("-"), QStringLiteral("Select All")}));
        QVERIFY(TestSupport::clickMenuEntry(menu, QStringLiteral("Select All")).isEmpty());
        QTRY_COMPARE(input->property("selectedText").toString(), typed);

        menu = openTextMenu(chat);
        QVERIFY(menu);
        QCOMPARE(entries(menu), (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("-"),
                                             QStringLiteral("Select All")}));
        QVERIFY(TestSupport::clickMenuEntry(menu, QStringLiteral("Copy")).isEmpty());
        QTRY_COMPARE(QApplication::clipboard()->text(), typed);
        QCOMPARE(input->property("text").toString(), typed);

        menu = openTextMenu(chat);
        QVERIFY(menu);
        QCOMPARE(entries(menu), (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                             QStringLiteral("-"), QStringLiteral("Select All")}));
        QVERIFY(TestSupport::clickMenuEntry(menu, QStringLiteral("Cut")).isEmpty());
        QTRY_COMPARE(input->property("text").toString(), QString());
        QCOMPARE(QApplication::clipboard()->text(), typed);

        menu = openTextMenu(chat);
        QVERIFY(menu);
        QCOMPARE(entries(menu),
                 (QStringList{QStringLiteral("Paste"), QStringLiteral("-"), QStringLiteral("Select All")}));
        QVERIFY(TestSupport::clickMenuEntry(menu, QStringLiteral("Paste")).isEmpty());
        QTRY_COMPARE(input->property("text").toString(), typed);

        // Another program's text over the whole line.
        QApplication::clipboard()->setText(fromOutside);
        menu = openTextMenu(chat);
        QVERIFY(menu);
        QVERIFY(TestSupport::clickMenuEntry(menu, QStringLiteral("Select All")).isEmpty());
        QTRY_COMPARE(input->property("selectedText").toString(), typed);
        menu = openTextMenu(chat);
        QVERIFY(menu);
        QVERIFY(TestSupport::clickMenuEntry(menu, QStringLiteral("Paste")).isEmpty());
        QTRY_COMPARE(input->property("text").toString(), fromOutside);

        // The window's Edit menu acts on the line as well.
        CHOOSE(TestSupport::menuBarOf(window), "Edit", "Select All");
        QTRY_COMPARE(input->property("selectedText").toString(), fromOutside);
        CHOOSE(TestSupport::menuBarOf(window), "Edit", "Cut");
        QTRY_COMPARE(input->property("text").toString(), QString());
        CHOOSE(TestSupport::menuBarOf(window), "Edit", "Paste");
        QTRY_COMPARE(input->property("text").toString(), fromOutside);
        PRESS(chat, "sendButton");
        QTRY_VERIFY(TestSupport::transcriptMessages(chat).contains(fromOutside));

        signOut(main);
        QTRY_VERIFY(window.isNull());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestChatLayoutE2E>(argc, argv);
}

#include "tst_e2e_chat_layout.moc"
