#pragma once

// The history's "Mark ... as Viewed" entries of a menu store (Window > Mark
// All Messages as Viewed, the History menus' Mark Calls, Chats and
// Voicemail as Viewed) are enabled only while there is something new to
// mark: missed calls, unread chats or unread voice mails, as the history's
// badges count them.

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Models {
class Timeline;
}
} // namespace Vyx

namespace Utils {

class MenuActionStore;

class HistoryMarkEntries : public QObject
{
    Q_OBJECT

public:
    // Votes on the store's entries while both live; a child of the store.
    HistoryMarkEntries(MenuActionStore* store, Vyx::Models::Timeline* timeline);

    // Whether each entry has something to mark, by the history's counts.
    struct Counts
    {
        int calls = 0;
        int chats = 0;
        int voiceMails = 0;
    };
    static bool offersAll(const Counts& counts) { return counts.calls + counts.chats + counts.voiceMails > 0; }

private:
    void apply();

    QPointer<MenuActionStore> m_Store;
    QPointer<Vyx::Models::Timeline> m_Timeline;
};

} // namespace Utils
