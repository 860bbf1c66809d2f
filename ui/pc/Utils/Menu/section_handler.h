#pragma once

// The common part of the handlers that fill a section of a menu at run time
// (the entries depend on what exists: sessions, classifications, windows).
//
// Two lifetimes: a per-menu handler is made each time its section is
// populated and dies with that menu; a per-store handler is made for the
// first menu in which its store meets the section, is a child of that menu
// (which belongs to the store's own window), and is handed every further
// menu that the same store builds with the section (addMenu), so that the
// section shows there too (for example under the main window's "Active
// communications").

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;

namespace Utils {

class SectionHandler : public QObject
{
    Q_OBJECT

public:
    // `menu` is the first menu, where the section's own entries live.
    SectionHandler(QMenu* menu, QObject* parent);
    ~SectionHandler() override;

    QMenu* firstMenu() const { return m_Menu; }
    // The further menus still alive, in the order they were added.
    QList<QMenu*> furtherMenus() const;
    // Shows the section in a further menu as well; a menu added twice (or
    // the first menu) is logged and ignored.
    void addMenu(QMenu* menu);

    // The longest title made from a name (a window's, a participant's),
    // in characters; a longer one is cut to one less and "..." added.
    static constexpr int TitleLimit = 60;
    // A name from outside as a menu title: plain text, control characters
    // removed (direction marks kept), cut as above without splitting a
    // character pair, "&" shown as such.
    static QString menuTitle(const QString& name);

signals:
    // A further menu was taken (after the handler put its entries there).
    void menuAdded(QMenu* menu);

protected:
    // Puts the section's entries into a further menu.
    virtual void showInMenu(QMenu* menu) = 0;

private:
    QPointer<QMenu> m_Menu;
    QList<QPointer<QMenu>> m_Menus;
};

} // namespace Utils
