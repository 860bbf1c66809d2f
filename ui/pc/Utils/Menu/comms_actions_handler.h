#pragma once

// The communication entries of a communications window's Communication
// menu (chat, call, call from a phone, video call), bound to the core
// actions of the window's provider: each entry triggers its core action and
// is visible while the provider offers it and enabled while that action is.
// Re-bound whenever the session's state, its call's video or its chat
// changes; every pass first drops the old links, so an entry keeps one link
// however often the pass runs. One per store, child of the store.

#include "Utils/Menu/menu_bar_layout.h"

#include <QObject>
#include <QPointer>

namespace Vyx::Actions {
class Provider;
}
namespace Vyx::Controllers {
class CommunicationSession;
}

namespace Utils {

class MenuActionStore;

class CommsActionsHandler : public QObject
{
    Q_OBJECT

public:
    // `layout` is the section's description (as filtered for the window);
    // `provider` (may be null) the window's core actions.
    CommsActionsHandler(MenuActionStore* store, const MenuBarLayout& layout,
                        Vyx::Controllers::CommunicationSession* session, Vyx::Actions::Provider* provider,
                        QObject* parent);
    ~CommsActionsHandler() override;

public slots:
    void onCheckActions();

private:
    MenuActionStore* m_Store;
    MenuBarLayout m_Layout;
    QPointer<Vyx::Actions::Provider> m_ActionsProvider;
};

} // namespace Utils
