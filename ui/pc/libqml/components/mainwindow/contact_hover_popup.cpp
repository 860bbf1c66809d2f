/*
 * Shows one shared contact pop-up beside the pointer for the rows of a window's contact and
 * history lists. popup() makes the ContactMouseOver on first use, loaded and hidden, and holds it
 * through a QPointer, so after deletePopup() or any other deletion the next request builds a new
 * one. show() picks the screen under the pointer and gives the pop-up either a contact or a
 * history entry plus that entry's party from the session's contacts. It then sizes the pop-up and
 * places it with position().
 */
#include "libqml/components/mainwindow/contact_hover_popup.h"

#include "Providers/Factory/factory.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>

namespace QML {

ContactHoverPopup::ContactHoverPopup(Providers::Factory* factory, Style* theme,
                                     Vyx::Sessions::SessionManagerBase* session, QWidget* window)
    : QObject(window)
    , m_Factory(factory)
    , m_Theme(theme)
    , m_Session(session)
    , m_Window(window)
{}

ContactHoverPopup::~ContactHoverPopup()
{
    // The pop-up has no parent widget, so without this explicit delete it would outlive this
    // object.
    deletePopup();
}

void ContactHoverPopup::deletePopup()
{
    delete m_Popup.data();
}

// Example: pointer at (100,200) on a 1920x1040 area at (0,0), with a 300x150 pop-up. 100+300+5
// fits, so dx=5; 200+150 fits, so dy=0; the result is (105,200). With the pointer at x=1800, 2105
// overflows, so dx=-305 and the left edge lands at 1495.
QPoint ContactHoverPopup::position(const QPoint& cursor, const QRect& available, const QSize& size)
{
    // The pointer measured from the available area's top left corner.
    int x = cursor.x();
    int y = cursor.y();
    if (x > available.left())
        x -= available.left();
    if (y > available.top())
        y -= available.top();
    const int w = size.width();
    const int h = size.height();
    // Right of the pointer, else left of it, else pinned 5 px from the
    // left edge and 5 px lower; below the pointer, else above it.
    int dx = 5;
    int base = 0;
    if (x + w + 5 > available.width()) {
        dx = -(w + 5);
        // Example: a 200 px wide area, a 300 px pop-up and x=100 give dx=-305, which is off the
        // left edge. So dx becomes -95, putting the pop-up 5 px from the left, and base=5 moves it
        // down as well.
        if (x + dx < 5) {
            dx = 5 - x;
            base = 5;
        }
    }
    int dy = base;
    if (y + h + base > available.height())
        dy = -(h + base);
    return cursor + QPoint(dx, dy);
}

ContactMouseOver* ContactHoverPopup::popup()
{
    // The hover pop-up of the lists, kept hidden until a row asks for it.
    if (!m_Popup && m_Factory) {
        // It is made without a parent, so it is a top-level window of its own.
        m_Popup = new ContactMouseOver(m_Factory.data(), m_Theme.data(), nullptr);
        m_Popup->activate();
        m_Popup->hide();
    }
    return m_Popup.data();
}

void ContactHoverPopup::show(const QVariant& contact)
{
    // Pop-ups are shown only for the window that has focus, so hovering a background window shows
    // nothing.
    if (QApplication::activeWindow() != m_Window)
        return;
    QObject* object = contact.value<QObject*>();
    if (!object || !popup())
        return;
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // For a history row, the party is looked up by the entry's address. It is null without a
    // session, so the pop-up then shows the entry alone.
    if (auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object)) {
        m_Popup->setTimelineEntry(entry);
        Vyx::Sessions::SessionManagerBase* s = m_Session.data();
        const Vyx::Contacts::ContactPtr party
            = s && s->contactsManager() ? s->contactsManager()->getContactByAddress(entry->contact(), true, false)
                                        : Vyx::Contacts::ContactPtr();
        m_Popup->setContact(party.data());
    } else {
        m_Popup->setTimelineEntry(nullptr);
        m_Popup->setContact(object);
    }
    // Holding Ctrl while hovering shows the extended pop-up.
    m_Popup->setExtended(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    m_Popup->resize(m_Popup->sizeHint());
    m_Popup->move(position(cursor, available, m_Popup->size()));
    m_Popup->show();
}

void ContactHoverPopup::hide()
{
    if (m_Popup)
        m_Popup->hide();
}

} // namespace QML
