// What the program offers signed in to a real XMPP server (prosody on
// loopback, started by the test), which carries contacts, presence, chats
// and rooms but no calls, video, dial pad, sharing or history: anna walks
// her windows by mouse, as a person exploring them does. The main window's
// menu bar, its Add menu, left pane and the buttons under the list, a
// contact's right-click menu, the hover pop-up, the contact card (its menu
// bar and buttons) and a chat window with the contact (its toolbar, buttons,
// menu bar and options menu): no entry or button of an area the server does
// not carry is offered (each is hidden or disabled); every visible, enabled
// one, chosen, does something a person sees (a window, a dialog, a changed
// check mark, view, list, clipboard or setting); and no choice writes a
// warning, to the program's log or through Qt.

#include "e2e_sign_in.h"
#include "xmpp_windows.h"
#include "fake_opener.h"
#include "log_capture.h"
#include "prosody_fixture.h"
#include "ui_driver.h"
#include "xmpp_test_setup.h"
#include "xmpp_test_user.h"

#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/actions_helper.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Settings.h>

#include <QActionGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <functional>

using Hyl::Core::Logging::ApacheLogger;

namespace {

QString entryText(const QAction* action)
{
    return action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

// What the offscreen platform says of every raise and keyboard grab: no
// message of the program's.
bool platformNotice(const QString& message)
{
    return message.startsWith(QLatin1String("This plugin does not support"));
}

void closePopups()
{
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            menu->close();
}

// The warnings Qt writes while it lives (Qt's own and the program's
// qWarning()), passed on to the handler before it as well.
class QtWarnings
{
public:
    QtWarnings()
    {
        s_Current = this;
        m_Previous = qInstallMessageHandler(&QtWarnings::handle);
    }
    ~QtWarnings()
    {
        qInstallMessageHandler(m_Previous);
        s_Current = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    const QStringList& messages() const { return m_Messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_Current && type != QtDebugMsg && type != QtInfoMsg && !platformNotice(message))
            s_Current->m_Messages << message;
        if (s_Current && s_Current->m_Previous)
            s_Current->m_Previous(type, context, message);
    }

    static QtWarnings* s_Current;
    QtMessageHandler m_Previous = nullptr;
    QStringList m_Messages;
};

QtWarnings* QtWarnings::s_Current = nullptr;

// Stands for the desktop's browser and mail program: the links handed over.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

// A menu entry found on the walk: the texts from the menu's title down.
struct Entry
{
    QStringList path;
    bool enabled = false;
    bool submenu = false;
    // The checked one of a set of exclusive choices: choosing it again
    // keeps it so.
    bool chosen = false;
};

// Opens, by mouse, the sub-menus of an open menu and gathers every visible
// entry in them.
void gather(QMenu* menu, const QStringList& path, QList<Entry>& out, int depth = 0)
{
    QList<QPointer<QAction>> actions;
    for (QAction* action : menu->actions())
        actions << action;
    for (const QPointer<QAction>& action : actions) {
        if (!action || !action->isVisible() || action->isSeparator())
            continue;
        const bool chosen = action->isCheckable() && action->isChecked() && action->actionGroup()
                            && action->actionGroup()->isExclusive();
        Entry entry{path + QStringList{entryText(action)}, action->isEnabled(), action->menu() != nullptr, chosen};
        out << entry;
        QMenu* sub = action->menu();
        if (!sub || !action->isEnabled() || depth > 3 || !menu->isVisible())
            continue;
        const QPoint centre = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        if (QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000))
            gather(sub, entry.path, out, depth + 1);
    }
}

// Follows `path` from the open `menu` by mouse (its first text is the
// menu's own) through its sub-menus: the open menu that holds the last
// entry, or null with the reason in `problem`.
QMenu* openPath(QMenu* opened, const QStringList& path, QString* problem)
{
    QPointer<QMenu> menu = opened;
    if (!menu) {
        *problem = QStringLiteral("the menu did not open");
        return nullptr;
    }
    for (int i = 1; i + 1 < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (!found && action->isVisible() && action->menu() && entryText(action) == path.at(i))
                found = action;
        QMenu* sub = found && found->isEnabled() ? found->menu() : nullptr;
        if (sub) {
            const QPoint centre = menu->actionGeometry(found).center();
            QTest::mouseMove(menu, centre);
            if (!menu) {
                *problem = path.mid(0, i).join(QStringLiteral(" > ")) + QStringLiteral(" went while open");
                return nullptr;
            }
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        }
        QPointer<QMenu> opening = sub;
        if (!sub || !QTest::qWaitFor([opening] { return !opening || opening->isVisible(); }, 3000) || !opening) {
            closePopups();
            *problem = path.mid(0, i + 1).join(QStringLiteral(" > ")) + QStringLiteral(" did not open");
            return nullptr;
        }
        menu = sub;
    }
    return menu;
}

// Clicks the entry of the open `menu` that reads `text`; empty when done.
QString clickEntry(QMenu* opened, const QString& text)
{
    QPointer<QMenu> menu = opened;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator() || entryText(action) != text)
            continue;
        if (!action->isEnabled())
            break;
        const QPoint centre = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, centre);
        if (!menu)
            return QStringLiteral("its menu went while open");
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        return QString();
    }
    closePopups();
    return text + QStringLiteral(" is not offered any more");
}

// Every item of a view, depth first.
void itemsOf(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item)
        return;
    out << item;
    for (QQuickItem* child : item->childItems())
        itemsOf(child, out);
}

// The views of a window (the window itself when it is one).
QList<QQuickWidget*> viewsOf(QWidget* window)
{
    QList<QQuickWidget*> out = window->findChildren<QQuickWidget*>();
    if (auto* view = qobject_cast<QQuickWidget*>(window))
        out.prepend(view);
    return out;
}

// The visible, enabled buttons of a window's views a person can click, by
// object name: those whose name passes `wanted` (under the item named
// `under` when one is).
QStringList shownButtons(QWidget* window, const std::function<bool(const QString&)>& wanted,
                         const QString& under = QString())
{
    QStringList out;
    for (QQuickWidget* view : viewsOf(window)) {
        QList<QQuickItem*> items;
        itemsOf(under.isEmpty() ? view->rootObject() : TestSupport::findItem(view, under), items);
        for (QQuickItem* item : items)
            if (wanted(item->objectName()) && TestSupport::clickable(view, item).isEmpty() && item->width() > 0)
                out << item->objectName();
    }
    out.removeDuplicates();
    return out;
}

// The view of the window that holds the item of that name.
QQuickWidget* viewWith(QWidget* window, const QString& name)
{
    for (QQuickWidget* view : viewsOf(window))
        if (view->isVisible() && TestSupport::findItem(view, name))
            return view;
    return nullptr;
}

// Whether the item of that name is offered: shown, wide and enabled.
bool offered(QWidget* window, const QString& name)
{
    QQuickWidget* view = viewWith(window, name);
    QQuickItem* item = view ? TestSupport::findItem(view, name) : nullptr;
    return item && TestSupport::clickable(view, item).isEmpty() && item->width() > 0;
}

// Those of the items named that are offered in the window.
QStringList offeredOf(QWidget* window, const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        if (offered(window, name))
            out << name;
    return out;
}

// The checkable entries of a menu and its sub-menus with their marks.
void checkMarks(const QMenu* menu, const QString& path, QStringList& out, int depth = 0)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString here = path + QStringLiteral(" > ") + entryText(action);
        if (action->isCheckable())
            out << here + (action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
        if (action->menu() && depth < 4)
            checkMarks(action->menu(), here, out, depth + 1);
    }
}

// A window's own properties (those of its classes above QWidget), as text.
QString ownProperties(const QObject* object)
{
    QStringList out;
    const QMetaObject* meta = object->metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Where the pointer is follows the test's own moves.
        if (qstrcmp(property.name(), "mousePos") == 0)
            continue;
        const QVariant value = property.read(object);
        if (value.canConvert<QString>())
            out << QString::fromLatin1(property.name()) + QLatin1Char('=') + value.toString();
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestXmppAreasE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    Vyx::Sessions::SessionManagerBase* session() const { return m_App->client()->currentSession(); }

    // The texts of the entries of the areas the server does not carry:
    // calls and their menus, video, the dial pads, sharing, the history
    // views and voice mail.
    QSet<QString> notCarried() const
    {
        namespace Menu = Utils::MenuBar;
        using Id = Vyx::Actions::Action::Id;
        using Provider = Providers::MenuActionProvider;
        QSet<QString> out;
        for (Menu::ActionId::Value id :
             {Menu::ActionId::EMuteMicrophone, Menu::ActionId::EVolumeUp, Menu::ActionId::EVolumeDown,
              Menu::ActionId::EShowDialpad, Menu::ActionId::EShowInCallDialpad, Menu::ActionId::EShowCalls,
              Menu::ActionId::EMarkCallAsViewed, Menu::ActionId::EShowChats, Menu::ActionId::EMarkChatAsViewed,
              Menu::ActionId::EShowVoiceMails, Menu::ActionId::EMarkVoiceMailAsViewed,
              Menu::ActionId::EMarkAllMessagesAsViewed, Menu::ActionId::EShowAllChatHistory,
              Menu::ActionId::EStartShare, Menu::ActionId::EStopShare, Menu::ActionId::ELockAudioConference,
              Menu::ActionId::EMuteAllParticipants, Menu::ActionId::ETransferToExecutive})
            out << plain(Utils::MenuActionStore::getText(id));
        for (Menu::MenuId::Value id :
             {Menu::MenuId::ECalls, Menu::MenuId::EVoiceMail, Menu::MenuId::EExecutiveAssistant,
              Menu::MenuId::ETransferTo, Menu::MenuId::EConferenceWith, Menu::MenuId::ECallSecurity,
              Menu::MenuId::ECallRecording, Menu::MenuId::EDefaultCallType, Menu::MenuId::ERetrieveParkedCall,
              Menu::MenuId::ESharing, Menu::MenuId::EShowOrMarkCalls, Menu::MenuId::EShowOrMarkChats,
              Menu::MenuId::EShowOrMarkVoiceMails})
            out << plain(Utils::MenuActionStore::getText(id));
        for (Id id : {Id::Call, Id::DapiCall, Id::VideoCall, Id::Share, Id::AnswerCall, Id::TestCall})
            out << plain(Utils::ActionsHelper::getActionText(id, nullptr, false));
        for (int id : {Provider::TestCall, Provider::RetrieveParkedCall, Provider::PullCall, Provider::CallSettings})
            if (const QAction* entry = action(id))
                out << entryText(entry);
        out.remove(QString());
        return out;
    }

    // The names of the contact rows of the list, in order.
    QStringList contactRows() const
    {
        QStringList names;
        QAbstractItemModel* model = contactModel();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            names << QString::number(index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt()) + QLatin1Char(':')
                         + index.data().toString();
        }
        return names;
    }
    QAbstractItemModel* contactModel() const
    {
        return m_Main ? qobject_cast<QAbstractItemModel*>(
                   m_Main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>())
                      : nullptr;
    }
    // Ben's row item, in view; empty when there is none.
    QString benRow() const
    {
        const QString wanted = QStringLiteral("1:Ben Brook");
        int row = -1;
        if (!QTest::qWaitFor([&] { return (row = contactRows().indexOf(wanted)) >= 0; }, 10000))
            return QString();
        if (QQuickItem* list = TestSupport::findItem(m_Main->view(), QStringLiteral("contactList")))
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
        const QString item = QStringLiteral("contactRow%1").arg(row);
        (void)QTest::qWaitFor([this, &item] { return TestSupport::findItem(m_Main->view(), item) != nullptr; });
        return item;
    }

    // Ben's row right-clicked: his menu, open; null when none opened.
    QMenu* benMenu()
    {
        if (!m_Main || !TestSupport::activate(m_Main))
            return nullptr;
        const QString row = benRow();
        if (row.isEmpty() || !TestSupport::clickItem(m_Main->view(), row, Qt::RightButton).isEmpty())
            return nullptr;
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor([&menu] { return (menu = TestSupport::openPopupMenu(QStringLiteral("contactMenu"))); },
                              5000);
        return menu;
    }

    // Ben's chat window on screen, opened from his menu when none shows.
    QPointer<QML::CommunicationsWindow> benChat()
    {
        // A window whose chat has ended goes: it is not his chat any more.
        const auto shown = [] {
            for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
                if (window && window->isVisible() && window->getSession() && window->getSession()->chatActive())
                    return window;
            return QPointer<QML::CommunicationsWindow>();
        };
        if (QPointer<QML::CommunicationsWindow> window = shown())
            return window;
        // Its chat under way and the window in front before anything is
        // chosen in it.
        const auto ready = [&shown] {
            const QPointer<QML::CommunicationsWindow> window = shown();
            return window && QApplication::activeWindow() == window;
        };
        if (QMenu* menu = benMenu(); menu && clickEntry(menu, QStringLiteral("Chat")).isEmpty())
            (void)QTest::qWaitFor(ready, 10000);
        return shown();
    }

    // Ben's card, opened with View Profile from his menu when none shows.
    QPointer<QML::ContactCard> benCard()
    {
        if (QML::ContactCard* card = shownCard())
            return card;
        if (QMenu* menu = benMenu(); menu && clickEntry(menu, QStringLiteral("View Profile")).isEmpty())
            (void)QTest::qWaitFor([] { return shownCard() != nullptr; }, 10000);
        return shownCard();
    }

    // What a person can see change: the windows on screen (their state,
    // their views, their own properties) and the active one, every check
    // mark of their menu bars, the contact list, the main window's view,
    // the clipboard, the links handed to the desktop and the settings.
    QString seen() const
    {
        QStringList windows;
        QStringList marks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The hover pop-up comes and goes with the pointer.
            if (!w->isVisible() || qobject_cast<QMenu*>(w) || w->windowType() == Qt::ToolTip
                || qobject_cast<QML::ContactMouseOver*>(w))
                continue;
            QStringList views;
            for (QQuickWidget* view : w->findChildren<QQuickWidget*>())
                if (view->isVisible())
                    views << view->objectName() + QLatin1Char(' ') + QString::number(view->width()) + QLatin1Char('x')
                                 + QString::number(view->height());
            views.sort();
            windows << QStringLiteral("%1#%2 \"%3\" state %4 on top %5 views [%6] %7")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle())
                           .arg(int(w->windowState()))
                           .arg(bool(w->windowFlags() & Qt::WindowStaysOnTopHint))
                           .arg(views.join(QStringLiteral(", ")), ownProperties(w));
            if (QMenuBar* bar = TestSupport::menuBarOf(w))
                for (QAction* top : bar->actions())
                    if (top->menu())
                        checkMarks(top->menu(), w->objectName() + QLatin1Char(':') + entryText(top), marks);
        }
        windows.sort();
        QStringList out = windows + marks;
        if (QWidget* active = QApplication::activeWindow())
            out << QStringLiteral("active ") + QString::fromLatin1(active->metaObject()->className()) + QLatin1Char('#')
                       + active->objectName();
        if (QWidget* focus = QApplication::focusWidget()) {
            QString where
                = QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char('#') + focus->objectName();
            if (auto* view = qobject_cast<QQuickWidget*>(focus))
                for (QQuickItem* item = view->quickWindow()->activeFocusItem(); item; item = item->parentItem())
                    if (!item->objectName().isEmpty())
                        where += QLatin1Char('/') + item->objectName();
            out << QStringLiteral("focus ") + where;
        }
        out << QStringLiteral("rows ") + contactRows().join(QLatin1Char('|'));
        if (m_Main && m_Main->view()->rootObject()) {
            QQuickItem* view = TestSupport::findItem(m_Main->view(), QStringLiteral("activeView"));
            out << QStringLiteral("view ") + (view ? view->property("state").toString() : QString());
        }
        out << QStringLiteral("clipboard ") + QGuiApplication::clipboard()->text();
        out << QStringLiteral("links ") + m_Links.urls.join(QLatin1Char(' '));
        if (m_Opener)
            out << QStringLiteral("opened ") + m_Opener->urls().join(QLatin1Char(' '));
        for (int type : {Vyx::Settings::User, Vyx::Settings::Application}) {
            const Vyx::Settings settings(type);
            for (const QString& key : settings.allKeys())
                out << key + QLatin1Char('=') + settings.value(key).toString();
        }
        return out.join(QLatin1Char('\n'));
    }

    // After a choice: every window it opened closed again and the main
    // window back as it was, in front.
    void putBack(const QList<QWidget*>& keep)
    {
        closePopups();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !keep.contains(w) && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
                w->close();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        if (m_Main && (!m_Main->isVisible() || m_Main->isMinimized()))
            m_Main->showNormal();
        // The contact list shown, with no search.
        QQuickItem* view = m_Main ? TestSupport::findItem(m_Main->view(), QStringLiteral("activeView")) : nullptr;
        if (view && view->property("state").toString() != QLatin1String("contactsView"))
            QCOMPARE(TestSupport::clickItem(m_Main->view(), QStringLiteral("contactsButton")), QString());
        if (m_Main && m_Main->property("searching").toBool()) {
            QCOMPARE(TestSupport::clickItem(m_Main->view(), QStringLiteral("searchField")), QString());
            QTest::keyClick(m_Main->view(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(m_Main->view(), Qt::Key_Backspace);
            QTRY_VERIFY(!m_Main->property("searching").toBool());
        }
    }

    // One choice: `reach` brings it under the pointer (opens its menu, its
    // window) and `choose` clicks it, each empty when it could; then
    // something a person sees must change, and no warning be written. The
    // problems found, with `name`, go into m_Problems.
    void tryChoice(const QString& name, const std::function<QString()>& reach, const std::function<QString()>& choose,
                   const QList<QWidget*>& keep)
    {
        const int logged = m_Log->atLeast(ApacheLogger::EWarning).size();
        const int warned = m_QtWarnings->messages().size();
        QString problem = reach();
        fprintf(stderr, "choosing %s\n", qPrintable(name));
        const QString before = seen();
        if (problem.isEmpty())
            problem = choose();
        if (!problem.isEmpty()) {
            m_Problems << name + QStringLiteral(": ") + problem;
        } else if (name.endsWith(QLatin1String("Edit > Select All"))) {
            // Offered for the focused field, as desktop programs do: in an
            // empty field it selects nothing a person could see; it must
            // only write no warning.
            ++m_Acted;
        } else if (!QTest::qWaitFor([&] { return seen() != before; }, 5000)) {
            m_Problems << name + QStringLiteral(": acts on nothing");
        } else {
            ++m_Acted;
        }
        for (const auto& record : m_Log->atLeast(ApacheLogger::EWarning).mid(logged))
            if (!platformNotice(record.message))
                m_Problems << name + QStringLiteral(": logged ") + QString::fromUtf8(record.function)
                                  + QStringLiteral(": ") + record.message;
        for (const QString& message : m_QtWarnings->messages().mid(warned))
            m_Problems << name + QStringLiteral(": Qt warned ") + message;
        putBack(keep);
    }

    // The entries of a menu `open` opens: those of areas the server does not
    // carry must not be offered, and every other one is chosen in turn
    // (each from a menu opened again), except those that end the session
    // or the program.
    void walkMenu(const QString& where, const std::function<QMenu*()>& open, const QList<QWidget*>& keep)
    {
        QMenu* menu = open();
        if (!menu) {
            m_Problems << where + QStringLiteral(": the menu did not open");
            return;
        }
        QList<Entry> entries;
        gather(menu, {where}, entries);
        closePopups();
        for (const Entry& entry : qAsConst(entries)) {
            const QString path = entry.path.join(QStringLiteral(" > "));
            m_Walked << path + (entry.enabled ? QString() : QStringLiteral(" (disabled)"))
                            + (entry.chosen ? QStringLiteral(" (chosen)") : QString());
            if (!entry.enabled)
                continue;
            if (m_NotCarried.contains(entry.path.last())) {
                m_Problems << path + QStringLiteral(": offered, of an area the server does not carry");
                continue;
            }
            if (entry.submenu || entry.chosen || m_Ending.contains(entry.path.last()))
                continue;
            QMenu* holder = nullptr;
            tryChoice(
                path,
                [&] {
                    QString problem;
                    holder = openPath(open(), entry.path, &problem);
                    return problem;
                },
                [&] { return clickEntry(holder, entry.path.last()); }, keep);
        }
    }

    // Every menu of the menu bar of the window `window` gives (again before
    // each choice): a menu of an area the server does not carry must not be
    // offered, and the others are walked.
    void walkBar(const QString& where, const std::function<QWidget*()>& window, const QList<QWidget*>& keep)
    {
        QMenuBar* bar = TestSupport::menuBarOf(window());
        if (!bar) {
            m_Problems << where + QStringLiteral(": no menu bar");
            return;
        }
        QStringList titles;
        for (QAction* top : bar->actions())
            if (top->menu() && top->isVisible())
                titles << entryText(top);
        for (const QString& title : qAsConst(titles)) {
            const QString path = where + QStringLiteral(": ") + title;
            if (m_NotCarried.contains(title) && TestSupport::barMenu(bar, title)->menuAction()->isEnabled()) {
                m_Problems << path + QStringLiteral(": offered, of an area the server does not carry");
                continue;
            }
            walkMenu(
                path,
                [window, title]() -> QMenu* {
                    QPointer<QWidget> shown = window();
                    if (!shown || !TestSupport::activate(shown))
                        return nullptr;
                    return TestSupport::openBarMenu(TestSupport::menuBarOf(shown), title, 3000);
                },
                keep);
        }
    }

    // The buttons of `window` whose name passes `wanted`, each clicked in
    // turn (in the window `reopen` gives again).
    void walkButtons(const QString& where, const std::function<QWidget*()>& reopen,
                     const std::function<bool(const QString&)>& wanted, const QList<QWidget*>& keep,
                     const QString& under = QString())
    {
        QWidget* window = reopen();
        if (!window) {
            m_Problems << where + QStringLiteral(": no window");
            return;
        }
        for (const QString& name : shownButtons(window, wanted, under)) {
            m_Walked << where + QStringLiteral(" > ") + name;
            QQuickWidget* view = nullptr;
            tryChoice(
                where + QStringLiteral(" > ") + name,
                [&]() -> QString {
                    QWidget* again = reopen();
                    view = again ? viewWith(again, name) : nullptr;
                    if (!view)
                        return QStringLiteral("not there any more");
                    return TestSupport::activate(again) ? QString() : QStringLiteral("its window is not active");
                },
                [&] { return TestSupport::clickItem(view, name); }, keep);
        }
    }

    QPointer<QML::MainWindow> m_Main;
    LinkCatcher m_Links;
    QSet<QString> m_NotCarried;
    QStringList m_Problems;
    QStringList m_Walked;
    int m_Acted = 0;
    TestSupport::LogCapture* m_Log = nullptr;
    QtWarnings* m_QtWarnings = nullptr;
    TestSupport::FakeOpener* m_Opener = nullptr;
    QStringList m_Ending;

private slots:
    void initTestCase()
    {
        START_SERVER_OR_SKIP(annaAndBen());
        // Ben and anna see each other.
        STEP_DONE(writeRosterOfOne(QStringLiteral("anna"), QStringLiteral("ben"), QStringLiteral("Ben Brook")));
        STEP_DONE(writeRosterOfOne(QStringLiteral("ben"), QStringLiteral("anna"), QStringLiteral("Anna Ash")));
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::pointProgramAt(m_Server));
        for (const char* scheme : {"http", "https", "mailto", "file", "xmpp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_Links, "open");
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase()
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "xmpp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        m_Server.stop();
    }

    void nothingOfferedActsOnNothing()
    {
        if (!m_Running)
            QSKIP("no server");
        TestSupport::XmppPeer ben; // online, so that his row shows
        QVERIFY(ben.signIn(m_Server, QStringLiteral("ben"), QStringLiteral("ben-pw")));
        m_Main = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(m_Main);
        QTRY_VERIFY(m_Main->view()->rootObject());
        QVERIFY(!Vyx::Sessions::SessionOffers(session()).isCallingAvailable());
        QVERIFY(!Vyx::Sessions::SessionOffers(session()).isHistoryAvailable());
        QVERIFY(!Vyx::Sessions::SessionOffers(session()).isSharingAvailable());
        QVERIFY(!benRow().isEmpty());
        m_NotCarried = notCarried();
        QVERIFY(m_NotCarried.contains(QStringLiteral("Call")));
        QVERIFY(m_NotCarried.contains(QStringLiteral("Video Call")));

        TestSupport::LogCapture log;
        QtWarnings qtWarnings;
        m_Log = &log;
        m_QtWarnings = &qtWarnings;
        const QList<QWidget*> mainOnly{m_Main.data()};
        // Exit ends the program and Sign Out the session, in every window
        // that offers them: Sign Out ends the walk.
        m_Ending = QStringList{plain(Utils::MenuActionStore::getText(Utils::MenuBar::ActionId::EQuit)),
                               plain(Utils::MenuActionStore::getText(Utils::MenuBar::ActionId::ESignOut))};
        // The desktop's opener, which takes every help address.
        TestSupport::FakeOpener opener(0);
        m_Opener = &opener;

        // The main window: buttons of areas the server does not carry are
        // not offered; its menu bar, Add menu and left pane.
        const QStringList underTheList{"communicationButton_4", "communicationButton_5", "communicationButton_6",
                                       "communicationButton_7"};
        QCOMPARE(offeredOf(m_Main, QStringList{"dialpadButton", "historyButton", "callSettingsButton"} + underTheList),
                 QStringList());
        walkBar(
            QStringLiteral("main"), [this] { return m_Main.data(); }, mainOnly);
        QVERIFY2(m_Main, qPrintable(QStringLiteral("the main window went:\n") + m_Problems.join('\n')));
        QVERIFY2(m_Walked.contains(QStringLiteral("main: File > Sign Out")), qPrintable(m_Walked.join('\n')));
        walkMenu(
            QStringLiteral("main: Add"),
            [this]() -> QMenu* {
                if (!TestSupport::activate(m_Main)
                    || !TestSupport::clickItem(m_Main->view(), QStringLiteral("addButton")).isEmpty())
                    return nullptr;
                QMenu* menu = nullptr;
                (void)QTest::qWaitFor(
                    [&menu] { return (menu = TestSupport::openPopupMenu(QStringLiteral("addMenu"))); }, 5000);
                return menu;
            },
            mainOnly);
        walkButtons(
            QStringLiteral("main: left pane"), [this] { return m_Main.data(); },
            [](const QString& name) { return name.endsWith(QLatin1String("Button")) && name != "contactsButton"; },
            mainOnly, QStringLiteral("leftPaneButtons"));

        // Ben's row: the hover pop-up names him; the buttons under the list
        // with his row selected; his menu.
        const QString row = benRow();
        QVERIFY(!row.isEmpty());
        QVERIFY(TestSupport::activate(m_Main));
        QPoint centre;
        QCOMPARE(TestSupport::settle(m_Main->view(), TestSupport::findItem(m_Main->view(), row), &centre), QString());
        QTest::mouseMove(m_Main->view(), centre - QPoint(0, 1));
        QTest::mouseMove(m_Main->view(), centre);
        QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
        QTRY_VERIFY(popUp && popUp->isVisible());
        const auto shownName = [popUp] {
            QQuickItem* name = TestSupport::findItem(popUp, QStringLiteral("mouseOverName"));
            return name ? name->property("text").toString() : QString();
        };
        QTRY_COMPARE(shownName(), QStringLiteral("Ben Brook"));
        QVERIFY(
            shownButtons(popUp, [](const QString& name) { return name.contains(QLatin1String("Button")); }).isEmpty());
        QCOMPARE(TestSupport::clickItem(m_Main->view(), row), QString());
        QCOMPARE(offeredOf(m_Main, underTheList), QStringList());
        walkButtons(
            QStringLiteral("main: under the list"),
            [this]() -> QWidget* {
                if (!TestSupport::activate(m_Main) || !TestSupport::clickItem(m_Main->view(), benRow()).isEmpty())
                    return nullptr;
                return m_Main.data();
            },
            [](const QString& name) { return name.startsWith(QLatin1String("communicationButton_")); }, mainOnly);
        walkMenu(
            QStringLiteral("contact"), [this] { return benMenu(); }, mainOnly);

        // His card: its menu bar and buttons.
        QPointer<QML::ContactCard> card = benCard();
        QVERIFY(card);
        walkBar(
            QStringLiteral("card"), [this] { return benCard().data(); }, mainOnly);
        walkButtons(
            QStringLiteral("card"), [this] { return benCard().data(); },
            [](const QString& name) { return name.startsWith(QLatin1String("card")); }, mainOnly);

        // A chat with him: his window's toolbar, buttons, menu bar and
        // options menu.
        QPointer<QML::CommunicationsWindow> chat = benChat();
        QVERIFY(chat);
        QTRY_VERIFY(chat->getSession() && chat->getSession()->chatActive());
        QCOMPARE(offeredOf(chat,
                           {"toolbarButton_call", "toolbarButton_dapi_call", "toolbarButton_videocall",
                            "toolbarButton_webcollab", "footerDialpadButton", "footerMuteButton", "footerShareButton"}),
                 QStringList());
        const auto withChat = [this] { return QList<QWidget*>{m_Main.data(), benChat().data()}; };
        walkBar(
            QStringLiteral("chat"), [this] { return benChat().data(); }, withChat());
        walkButtons(
            QStringLiteral("chat"), [this] { return benChat().data(); },
            [](const QString& name) {
                return name.startsWith(QLatin1String("toolbarButton_"))
                       || (name.startsWith(QLatin1String("footer")) && name.endsWith(QLatin1String("Button"))
                           && name != QLatin1String("footerOptionsButton"));
            },
            withChat());
        if (offered(benChat(), QStringLiteral("footerOptionsButton")))
            walkMenu(
                QStringLiteral("chat options"),
                [this]() -> QMenu* {
                    QPointer<QML::CommunicationsWindow> window = benChat();
                    QQuickWidget* view = window ? viewWith(window, QStringLiteral("footerOptionsButton")) : nullptr;
                    if (!view || !TestSupport::clickItem(view, QStringLiteral("footerOptionsButton")).isEmpty())
                        return nullptr;
                    QMenu* menu = nullptr;
                    (void)QTest::qWaitFor(
                        [&menu] {
                            return (menu = TestSupport::openPopupMenu(QStringLiteral("communicationsOptionsMenu")));
                        },
                        5000);
                    return menu;
                },
                withChat());

        // Sign Out ends the walk at the login window.
        const QString signedOut = TestSupport::signOutFrom(m_Main, m_App);
        if (!signedOut.isEmpty())
            m_Problems << QStringLiteral("main: File > Sign Out: ") + signedOut;
        for (const auto& record : log.atLeast(ApacheLogger::EWarning))
            if (!platformNotice(record.message) && !m_Problems.join(QLatin1Char('\n')).contains(record.message))
                m_Problems << QStringLiteral("logged ") + QString::fromUtf8(record.function) + QStringLiteral(": ")
                                  + record.message;
        m_Log = nullptr;
        m_QtWarnings = nullptr;
        m_Opener = nullptr;

        qInfo().noquote() << QStringLiteral("Walked:\n") + m_Walked.join(QLatin1Char('\n'));
        // Every problem in full (a failure's message is cut at some length).
        if (!m_Problems.isEmpty())
            qInfo().noquote() << QStringLiteral("Problems:\n") + m_Problems.join(QLatin1Char('\n'));
        QVERIFY2(m_Problems.isEmpty(), qPrintable(m_Problems.join(QLatin1Char('\n'))));
        // The walk reached what the server carries: the main road's entries
        // were offered and chosen.
        for (const QString& path : {QStringLiteral("main: File > Preferences..."), QStringLiteral("contact > Chat"),
                                    QStringLiteral("contact > View Profile"), QStringLiteral("chat: File > Close")})
            QVERIFY2(m_Walked.contains(path), qPrintable(path + QStringLiteral(" was not walked")));
        // Neither offered nor shown enabled: what the server does not do with
        // a contact (favourite marks, watch permissions), a view to come back
        // from where there is no other.
        for (const QString& path : {QStringLiteral("contact > Set as Favorite"), QStringLiteral("contact > Subscribe"),
                                    QStringLiteral("contact > Unsubscribe"), QStringLiteral("main: Window > Contacts")})
            QVERIFY2(!m_Walked.contains(path), qPrintable(path + QStringLiteral(" is offered")));
        QVERIFY(m_Acted > 0);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppAreasE2E>(argc, argv);
}

#include "tst_e2e_xmpp_areas.moc"
