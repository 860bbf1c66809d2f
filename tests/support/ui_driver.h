#pragma once

// Drives windows the way a person does: a mouse click on the rendered QML
// item (found by its objectName, its centre mapped into the QQuickWidget,
// press and release sent to the widget, so that Qt Quick's own hit-testing
// decides who gets it), keys typed into whatever has the focus, entries
// chosen from the real menus, shortcuts pressed as keys.
//
// The helpers return an empty string on success and what stood in the way
// otherwise, for QVERIFY2:
//
//     PRESS(view, "signInButton");

#include <QAction>
#include <QDeadlineTimer>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QQuickItem>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QString>
#include <QtTest>

namespace TestSupport {

// The item of that objectName among the visual children of `item` (views
// such as ListView make their delegates without a QObject parent).
inline QQuickItem* findVisualChild(QQuickItem* item, const QString& name)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findVisualChild(child, name))
            return found;
    }
    return nullptr;
}

// The item of that objectName in the view's document (the root included).
inline QQuickItem* findItem(QQuickWidget* view, const QString& name)
{
    QQuickItem* root = view ? view->rootObject() : nullptr;
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (QQuickItem* found = root->findChild<QQuickItem*>(name))
        return found;
    return findVisualChild(root, name);
}

// What `script` gives in a chat pane's transcript page; invalid while the
// page is not there.
inline QVariant inChatPage(QQuickWidget* chatPane, const QString& script)
{
    QQuickItem* page = findItem(chatPane, QStringLiteral("messageView"));
    QVariant result;
    if (!page
        || !QMetaObject::invokeMethod(page, "evaluateJavaScript", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QString, script)))
        return QVariant();
    return result;
}

// Clicks the last file-transfer button (Accept, Decline...) of a chat
// pane's transcript page whose text is `text`, where the page shows it;
// empty on success, else what stood in the way.
inline QString clickInPage(QQuickWidget* chatPane, const QString& text)
{
    const QString where = QStringLiteral("(function(){ var l = document.querySelectorAll('.ft_button'); var e = null;"
                                         " for (var i = 0; i < l.length; ++i) if (l[i].textContent === '%1') e = l[i];"
                                         " if (!e) return ''; var r = e.getBoundingClientRect();"
                                         " return (r.left + r.width / 2) + ',' + (r.top + r.height / 2); })()")
                              .arg(text);
    const QStringList xy = inChatPage(chatPane, where).toString().split(QLatin1Char(','));
    if (xy.size() != 2)
        return QStringLiteral("no ") + text + QStringLiteral(" in the page");
    QQuickItem* page = findItem(chatPane, QStringLiteral("messageView"));
    if (!page)
        return QStringLiteral("no page");
    const QPoint at = page->mapToScene(QPointF(xy[0].toDouble(), xy[1].toDouble())).toPoint();
    QTest::mouseClick(chatPane, Qt::LeftButton, Qt::NoModifier, at);
    return QString();
}

// The messages a person reads in a chat pane's transcript page, oldest
// first (the text of each message block); empty while the page is not
// there.
inline QStringList transcriptMessages(QQuickWidget* chatPane)
{
    return inChatPage(chatPane,
                      QStringLiteral("Array.prototype.map.call(document.querySelectorAll("
                                     "'.local_content, .remote_content'), function(e) { return e.textContent; })"))
        .toStringList();
}

// Whether the item is on screen: visible all the way up, and enabled.
inline QString clickable(QQuickWidget* view, QQuickItem* item)
{
    if (!view || !view->isVisible())
        return QStringLiteral("the view is not on screen");
    if (!item)
        return QStringLiteral("no such item");
    if (!item->isVisible() || item->opacity() <= 0.0)
        return QStringLiteral("the item is not visible");
    if (!item->isEnabled())
        return QStringLiteral("the item is disabled");
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    if (!view->rect().contains(centre))
        return QStringLiteral("the item's centre (%1, %2) lies outside the view").arg(centre.x()).arg(centre.y());
    return QString();
}

// The item's centre in the view.
inline QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Lets the view draw frames until the item has a size and its centre is
// the same before and after one (a list's row may come before what it
// shows, or move while the list lays out); `centre` gets it. Empty when it
// holds still, else what stood in the way.
inline QString settle(QQuickWidget* view, const QPointer<QQuickItem>& item, QPoint* centre)
{
    QQuickWindow* scene = view->quickWindow();
    QDeadlineTimer deadline(5000);
    QString problem = QStringLiteral("the item keeps moving");
    while (!deadline.hasExpired()) {
        if (!item)
            return QStringLiteral("the item went away");
        const QPoint before = centreOf(item);
        QSignalSpy drawn(scene, &QQuickWindow::afterRendering);
        scene->update();
        if (!drawn.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
            return deadline.hasExpired() ? problem : QStringLiteral("the view draws no frame");
        if (!item)
            return QStringLiteral("the item went away");
        *centre = centreOf(item);
        if (item->width() <= 0 || item->height() <= 0)
            problem = QStringLiteral("the item has no size");
        else if (*centre == before)
            return QString();
        else
            problem = QStringLiteral("the item keeps moving");
    }
    return problem;
}

// Makes the window the active one, as a click on its title bar would.
inline bool activate(QWidget* window)
{
    window->raise();
    window->activateWindow();
    // (A loaded machine's window manager can take longer than the default.)
    return QTest::qWaitForWindowActive(window, 15000);
}

// Drags `mime` onto the item `name` of `view` and lets it go, as Qt delivers
// a drag from the desktop: drag-enter, move and drop events to the widget
// under the pointer that takes drops (or its nearest ancestor that does), at
// the item's centre. (The offscreen platform has no drag of its own: QDrag
// returns at once there.) Empty on success, else what stood in the way;
// *accepted says whether the drop was taken.
inline QString dropOnItem(QQuickWidget* view, const QString& name, QMimeData* mime, bool* accepted)
{
    *accepted = false;
    QQuickItem* item = findItem(view, name);
    const QString problem = clickable(view, item);
    if (!problem.isEmpty())
        return name + QStringLiteral(": ") + problem;
    QWidget* window = view->window();
    const QPoint inView = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    const QPoint inWindow = view->mapTo(window, inView);
    QWidget* target = window->childAt(inWindow);
    if (!target)
        target = window;
    while (!target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target->acceptDrops())
        return QStringLiteral("nothing under the pointer takes drops");
    const QPoint at = target->mapFrom(window, inWindow);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return QString();
    QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(true);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return QString();
    QDropEvent drop(at, actions, mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    *accepted = drop.isAccepted();
    return QString();
}

// A click with the button (and keyboard modifiers held) on the centre of the
// rendered item. A click into a window that is not the active one makes it
// active first, as the window manager does.
inline QString clickItem(QQuickWidget* view, QQuickItem* item, const QString& name,
                         Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QString problem = clickable(view, item);
    if (!problem.isEmpty())
        return name + QStringLiteral(": ") + problem;
    if (!view->window()->isActiveWindow() && !activate(view->window()))
        return name + QStringLiteral(": its window does not become active");
    // Qt Quick places what changed (the rows of a list, the entries of a
    // column that just opened) only when it draws the next frame, and the
    // pointer's move lets that frame come: aim once the item holds still
    // over a frame, and again after the move, so that the press lands where
    // the item is drawn.
    QPointer<QQuickItem> target(item);
    QPoint centre;
    for (int tries = 0;; ++tries) {
        QString unsettled = settle(view, target, &centre);
        if (unsettled.isEmpty())
            unsettled = clickable(view, target);
        if (!unsettled.isEmpty())
            return name + QStringLiteral(": ") + unsettled;
        QTest::mouseMove(view, centre);
        if (!target)
            return name + QStringLiteral(": the item went away");
        if (centreOf(target) == centre)
            break;
        if (tries == 20)
            return name + QStringLiteral(": the item keeps moving under the pointer");
    }
    QTest::mouseClick(view, button, modifiers, centre);
    return QString();
}

inline QString clickItem(QQuickWidget* view, const QString& name, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return clickItem(view, findItem(view, name), name, button, modifiers);
}

// The same on the visual child `name` of `parent` (a row's button, say).
inline QString clickChild(QQuickWidget* view, QQuickItem* parent, const QString& name,
                          Qt::MouseButton button = Qt::LeftButton)
{
    return clickItem(view, parent ? findVisualChild(parent, name) : nullptr, name, button);
}

// Clicks into a text field, selects what it holds and types the text over it.
inline QString typeInto(QQuickWidget* view, const QString& name, const QString& text)
{
    const QString problem = clickItem(view, name);
    if (!problem.isEmpty())
        return problem;
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(view, Qt::Key_Backspace);
    else
        QTest::keyClicks(view, text);
    return QString();
}

// Types `path` into the file name field of an open file chooser and presses
// Return there, as a person does; empty when done, else what stood in the
// way.
inline QString typeFileName(QFileDialog* chooser, const QString& path)
{
    auto* name = chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return QStringLiteral("the file chooser has no file name field");
    name->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(name, path);
    QTest::keyClick(name, Qt::Key_Return);
    return QString();
}

// The menu of the menu bar whose title (without the "&") is `title`.
inline QMenu* barMenu(QMenuBar* bar, const QString& title)
{
    if (!bar)
        return nullptr;
    for (QAction* action : bar->actions()) {
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

// Opens the menu of the menu bar titled `title` with a click on its title;
// the menu once it shows, null when the bar has none or it did not open
// within `timeoutMs`.
inline QMenu* openBarMenu(QMenuBar* bar, const QString& title, int timeoutMs = 5000)
{
    QMenu* menu = barMenu(bar, title);
    if (!menu)
        return nullptr;
    const QPoint titleCentre = bar->actionGeometry(menu->menuAction()).center();
    QTest::mouseMove(bar, titleCentre);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleCentre);
    return QTest::qWaitFor([menu] { return menu->isVisible(); }, timeoutMs) ? menu : nullptr;
}

// The entries of a menu as a person reads them ("" for a separator).
inline QStringList menuEntries(const QMenu* menu)
{
    QStringList out;
    if (!menu)
        return out;
    for (QAction* action : menu->actions()) {
        if (action->isVisible())
            out << (action->isSeparator() ? QString() : action->text().remove(QLatin1Char('&')));
    }
    return out;
}

// The shown top-level window of that class (and, when given, that object
// name): a dialog or box the program opened. Null while none is shown.
template <class Window>
Window* shownWindow(const QString& name = QString())
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<Window*>(widget);
        if (window && window->isVisible() && (name.isNull() || window->objectName() == name))
            return window;
    }
    return nullptr;
}

// The push button of a window whose text, its mnemonic aside, is `text`.
inline QPushButton* buttonOf(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

// The pop-up menu of that object name that is open (null when none is).
inline QMenu* openPopupMenu(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu && menu->objectName() == name && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Clicks the entry of a menu that is open (a context menu, the tray's).
inline QString clickMenuEntry(QMenu* menu, const QString& entry)
{
    if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return QStringLiteral("the menu is not open");
    // The entry a person sees: a hidden one of the same text (an empty
    // sub-menu's title, say) is passed over.
    bool hidden = false;
    for (QAction* action : menu->actions()) {
        const QString text = action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        if (text != entry)
            continue;
        if (!action->isVisible()) {
            hidden = true;
            continue;
        }
        if (!action->isEnabled()) {
            menu->close();
            return entry + QStringLiteral(" is not available");
        }
        const QPoint centre = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
            return QStringLiteral("the menu stayed open");
        return QString();
    }
    menu->close();
    return hidden ? entry + QStringLiteral(" is not available") : QStringLiteral("no entry ") + entry;
}

// Opens the sub-menu `submenu` of the open pop-up `menu` by mouse and
// clicks its `entry`; the pop-up is closed afterwards. Empty when done,
// else what went wrong.
inline QString clickSubMenuEntry(QMenu* menu, const QString& submenu, const QString& entry)
{
    if (!menu)
        return QStringLiteral("no menu");
    QMenu* sub = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() && action->text().remove(QLatin1Char('&')) == submenu)
            sub = action->menu();
    if (!sub) {
        const QString entries = menuEntries(menu).join(QLatin1Char('|'));
        menu->close();
        return QStringLiteral("no submenu ") + submenu + QStringLiteral(" in ") + entries;
    }
    const QPoint centre = menu->actionGeometry(sub->menuAction()).center();
    QTest::mouseMove(menu, centre);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
    if (!QTest::qWaitFor([sub] { return sub->isVisible(); }))
        return QStringLiteral("the submenu ") + submenu + QStringLiteral(" did not open");
    const QString problem = clickMenuEntry(sub, entry);
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
        menu->close();
    return problem;
}

// Right-clicks the item `name` of `view` and chooses `entry` of the pop-up
// menu `menuName` that opens; empty when done, else what went wrong.
inline QString chooseFromItemMenu(QQuickWidget* view, const QString& name, const QString& menuName,
                                  const QString& entry)
{
    const QString problem = clickItem(view, name, Qt::RightButton);
    if (!problem.isEmpty())
        return problem;
    if (!QTest::qWaitFor([&menuName] { return openPopupMenu(menuName) != nullptr; }, 5000))
        return QStringLiteral("no menu opened on ") + name;
    return clickMenuEntry(openPopupMenu(menuName), entry);
}

// The menu bar of a window (null when it has none).
inline QMenuBar* menuBarOf(QWidget* window)
{
    return window ? window->findChild<QMenuBar*>() : nullptr;
}

// Opens a menu of the menu bar with the mouse and clicks its entry whose text
// (without "&" and anything after a tab) is `entry`.
inline QString chooseMenuEntry(QMenuBar* bar, const QString& title, const QString& entry)
{
    if (!barMenu(bar, title))
        return QStringLiteral("no menu ") + title;
    QMenu* menu = openBarMenu(bar, title);
    if (!menu)
        return QStringLiteral("the menu ") + title + QStringLiteral(" did not open");
    const QString problem = clickMenuEntry(menu, entry);
    return problem.isEmpty() ? problem : title + QStringLiteral(": ") + problem;
}

// Opens, with the mouse, the submenu `submenu` of an open menu (a menu of
// the bar or a pop-up) and clicks its entry `entry` (texts without their
// mnemonic "&"); an empty text when it went so, else what went wrong, with
// the open menu's entries. The menu is closed either way.
inline QString clickSubmenuEntry(QMenu* menu, const QString& submenu, const QString& entry)
{
    if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return QStringLiteral("the menu is not open");
    QStringList seen;
    for (QAction* action : menu->actions()) {
        const QString text = action->text().remove(QLatin1Char('&'));
        seen << text;
        if (!action->menu() || text != submenu)
            continue;
        if (!action->isVisible() || !action->isEnabled()) {
            menu->close();
            return submenu + QStringLiteral(" is not available");
        }
        const QPoint centre = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, centre);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
        QMenu* sub = action->menu();
        if (!QTest::qWaitFor([sub] { return sub->isVisible(); })) {
            menu->close();
            return submenu + QStringLiteral(" did not open");
        }
        const QString problem = clickMenuEntry(sub, entry);
        if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
            menu->close();
        return problem;
    }
    menu->close();
    return QStringLiteral("no submenu ") + submenu + QStringLiteral(" in ") + seen.join(QLatin1Char('|'));
}

// Opens a menu of the menu bar with the mouse, then its submenu, and clicks
// the submenu's entry; an empty text when it went so, else what went wrong.
inline QString chooseSubmenuEntry(QMenuBar* bar, const QString& title, const QString& submenu, const QString& entry)
{
    if (!barMenu(bar, title))
        return QStringLiteral("no menu ") + title;
    QMenu* menu = openBarMenu(bar, title);
    if (!menu)
        return title + QStringLiteral(" did not open");
    return clickSubmenuEntry(menu, submenu, entry);
}

} // namespace TestSupport

#define PRESS(view, name)                                                                                              \
    do {                                                                                                               \
        const QString pressProblem = TestSupport::clickItem((view), QStringLiteral(name));                             \
        QVERIFY2(pressProblem.isEmpty(), qPrintable(pressProblem));                                                    \
    } while (0)

#define TYPE_INTO(view, name, text)                                                                                    \
    do {                                                                                                               \
        const QString typeProblem = TestSupport::typeInto((view), QStringLiteral(name), (text));                       \
        QVERIFY2(typeProblem.isEmpty(), qPrintable(typeProblem));                                                      \
    } while (0)

#define CHOOSE(bar, title, entry)                                                                                      \
    do {                                                                                                               \
        const QString chooseProblem                                                                                    \
            = TestSupport::chooseMenuEntry((bar), QStringLiteral(title), QStringLiteral(entry));                       \
        QVERIFY2(chooseProblem.isEmpty(), qPrintable(chooseProblem));                                                  \
    } while (0)

#define CHOOSE_SUB(bar, title, submenu, entry)                                                                         \
    do {                                                                                                               \
        const QString subProblem = TestSupport::chooseSubmenuEntry((bar), QStringLiteral(title),                       \
                                                                   QStringLiteral(submenu), QStringLiteral(entry));    \
        QVERIFY2(subProblem.isEmpty(), qPrintable(subProblem));                                                        \
    } while (0)

// Checks a step that gives an empty text when done and what stood in the
// way otherwise (the helpers here, the fixtures of the tests).
#define STEP_DONE(step)                                                                                                \
    do {                                                                                                               \
        const QString stepProblem = (step);                                                                            \
        QVERIFY2(stepProblem.isEmpty(), qPrintable(stepProblem));                                                      \
    } while (0)
