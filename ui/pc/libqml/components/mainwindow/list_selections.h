#pragma once

#include <QHash>
#include <QItemSelection>
#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Actions {
class Source;
class SourceComposite;
} // namespace Actions
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
class ActiveSelectionHandler;
class ContactSelectionHandler;
class TimelineSelectionHandler;
} // namespace Utils

namespace QML {

// What the communication buttons of the main window act on: the selected
// contacts or history rows (and the number typed), and the selected
// communications; and the rules between the window's lists: a selection in
// one clears the others' (Ctrl keeps them between the contacts and the
// active communications). The lists' handlers are told as they are made.
class ListSelections : public QObject
{
    Q_OBJECT

public:
    // The session finds the party of a history row.
    ListSelections(Vyx::Sessions::SessionManagerBase* session, QObject* parent);

    Vyx::Actions::SourceComposite* contactComposite() const { return m_ContactComposite; }
    Vyx::Actions::SourceComposite* activeComposite() const { return m_ActiveComposite; }

    Utils::ContactSelectionHandler* contactHandler() const { return m_Contact; }
    Utils::TimelineSelectionHandler* timelineHandler() const { return m_Timeline; }
    Utils::ActiveSelectionHandler* activeHandler() const { return m_Active; }
    void setContactHandler(Utils::ContactSelectionHandler* handler) { m_Contact = handler; }
    void setTimelineHandler(Utils::TimelineSelectionHandler* handler) { m_Timeline = handler; }
    void setActiveHandler(Utils::ActiveSelectionHandler* handler) { m_Active = handler; }
    // What the dial pad's and the search field's number is (may be null):
    // a selection of contacts takes its place.
    void setDialContact(QObject* contact) { m_DialContact = contact; }

    // The action source of a contact, a history row (its party) or an
    // active communication (its party): one per contact, made on demand;
    // null for anything else.
    Vyx::Actions::Source* sourceOf(QObject* object);

    // The lists' selections feed the composites.
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void roomsSelectionChanged();
    // The Up and Down keys in the contact list (contact), the history
    // (timeline) or the active communications (neither).
    void moveSelection(bool up, bool contact, bool timeline);
    // A new view starts without a selection of contacts or history rows.
    void clearForNewView();

private:
    QList<Vyx::Actions::Source*> sourcesOf(const QItemSelection& selection, int role);
    void updateComposite(Vyx::Actions::SourceComposite* composite, const QItemSelection& selected,
                         const QItemSelection& deselected, int role);

    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    Vyx::Actions::SourceComposite* m_ContactComposite = nullptr;
    Vyx::Actions::SourceComposite* m_ActiveComposite = nullptr;
    Utils::ContactSelectionHandler* m_Contact = nullptr;
    Utils::TimelineSelectionHandler* m_Timeline = nullptr;
    Utils::ActiveSelectionHandler* m_Active = nullptr;
    QPointer<QObject> m_DialContact;
    // One action source per contact shown in a selection, made on demand.
    QHash<QObject*, QPointer<Vyx::Actions::Source>> m_ContactSources;
};

} // namespace QML
