#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QMenu;

namespace QML {
class CommunicationsWindow;
}

namespace Vyx::Configuration {
class Config;
}

namespace Vyx::Sessions {
class SessionManagerBase;
}

namespace Vyx::Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Vyx::Controllers

namespace Utils {

class CommunicationsWindowManager;
class MenuActionStore;

// The "Active communications" part of the main window's Conversations
// menu: one sub-menu per open communications window, titled with the
// window's title and holding that window's Communication menu, built by
// the window's own menu store so that every entry (Show Window among them)
// acts on that window. A hidden window is found again here.
class CurrentCommunicationsHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY sectionTitleChanged)

public:
    // `configuration` and `sessionManager` (the areas its server carries;
    // may be null) filter each window's menu as the window's own;
    // `store` (may be null) holds the section's "Active communications"
    // label, whose text the handler gives.
    CurrentCommunicationsHandler(QMenu* menu, MenuActionStore* store, CommunicationsWindowManager* windowManager,
                                 Vyx::Controllers::CommsSessionController* controller,
                                 const Vyx::Configuration::Config* configuration, QObject* parent,
                                 const Vyx::Sessions::SessionManagerBase* sessionManager = nullptr);
    ~CurrentCommunicationsHandler() override;

    // "Active communications" while sessions exist, else "No active
    // communications".
    QString sectionTitle() const;
    // The sub-menu of a window (null when it has none).
    QMenu* windowMenu(const QObject* window) const;
    void createAction(QML::CommunicationsWindow* window);
    // A window title as a sub-menu title (SectionHandler::menuTitle).
    static QString menuTitle(const QString& title);

signals:
    void sectionTitleChanged();

public slots:
    void onSessionCreated(Vyx::Controllers::CommunicationSession* session);
    void onSessionRemoved(Vyx::Controllers::CommunicationSession* session);
    void onWindowDestroyed(QObject* window);
    void onMenuAboutToShow();
    void onMenuAboutToHide();

protected:
    bool event(QEvent* event) override;

private:
    // Takes a window's sub-menu out (later); hides the section's menu when
    // nothing is left in it.
    void removeMenu(QMenu* sub);

    QPointer<QMenu> m_Menu;
    QPointer<CommunicationsWindowManager> m_WindowManager;
    const Vyx::Configuration::Config* m_Configuration = nullptr;
    QPointer<const Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QSet<QMenu*> m_OpenMenus;
    QList<const Vyx::Controllers::CommunicationSession*> m_Sessions;
    QHash<const QObject*, QPointer<QMenu>> m_WindowMenus;
};

} // namespace Utils
