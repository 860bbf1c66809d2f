#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVariant>

class QRect;
class QSize;
class QWidget;

namespace Providers {
class Factory;
}
namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

class ContactMouseOver;
class Style;

// The hover pop-up of the contact and history lists of a window: made,
// hidden, the first time it is asked for (never without the action-provider
// factory: most sessions never hover a row), shown beside the pointer while
// the window is the active one, and deleted with this object or by
// deletePopup().
class ContactHoverPopup : public QObject
{
    Q_OBJECT

public:
    // `window` is the window whose lists hover (and the parent); the session
    // finds the party of a history row.
    ContactHoverPopup(Providers::Factory* factory, Style* theme, Vyx::Sessions::SessionManagerBase* session,
                      QWidget* window);
    ~ContactHoverPopup() override;

    // The pop-up, made the first time (null without the factory).
    ContactMouseOver* popup();
    // Shows the pop-up for a contact or history row (QObject in the
    // variant) beside the pointer, while the window is the active one.
    void show(const QVariant& contact);
    void hide();
    // Deletes the pop-up now (it is a window of its own).
    void deletePopup();

    // Where the pop-up of `size` goes for the pointer at `cursor` (global)
    // on a screen whose available area is `available`.
    static QPoint position(const QPoint& cursor, const QRect& available, const QSize& size);

private:
    QPointer<Providers::Factory> m_Factory;
    QPointer<Style> m_Theme;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QWidget* m_Window = nullptr;
    QPointer<ContactMouseOver> m_Popup;
};

} // namespace QML
