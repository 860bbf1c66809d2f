#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QMenu;
class QWidget;

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class ParticipantSelectionHandler;
namespace Actions {
class ParticipantMenuActions;
}
} // namespace Utils
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Configuration {
class Config;
}
namespace Controllers {
class CommunicationSession;
}
namespace Data {
class CommsSessionParticipants;
}
namespace Models {
class CommsSessionParticipantsSort;
class SelectionHandler;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

class ContactMouseOver;
class Style;
class View;

// The participants of a communications window's session: their list, in
// the contact list's order, and its selection, the participants' menus (a selection's and the own
// entry's) and a row's action, the hover pop-up of a participant, a room's
// answers to guests, who wrote in a group's transcript, and the strip's
// search for contacts to add. Made by the window, its child; `window` is
// only asked whether it is the active window (the pop-up shows there).
class CommsParticipants : public QObject
{
    Q_OBJECT

public:
    CommsParticipants(Vyx::Sessions::SessionManagerBase* sessionManager,
                      Vyx::Controllers::CommunicationSession* session, Providers::Factory* factory,
                      Providers::MenuActionProvider* applicationActions, Style* theme, QWidget* window,
                      QObject* parent);
    ~CommsParticipants() override;

    // The list (the window manager's; null until given), the rows the
    // documents and the menu bar show (the list sorted as the contact list
    // is, rows of kind 3; null until a list is given) and a selection over
    // those rows, made anew with each list.
    Vyx::Data::CommsSessionParticipants* participants() const;
    void setParticipants(Vyx::Data::CommsSessionParticipants* participants);
    QAbstractItemModel* model() const;
    Vyx::Models::CommsSessionParticipantsSort* sort() const { return m_Sort; }
    Utils::ParticipantSelectionHandler* selection() const;
    // The contact list's sort changed ("contactlist/sort"): the rows sort
    // again by the field it names.
    void followContactListSort();
    // Whether the rows put the call's moderators first: the account's
    // conferences name them (values 433 and 435).
    static bool moderatorsFirst(const Vyx::Configuration::Config* configuration);

    // The provider of a row's actions (made with the window's toolbar's).
    void makeActionsProvider();
    // The menus' actions, given to `pane` as "participantActions", and a
    // room's answers to guests.
    void makeMenuActions(View* pane);
    Utils::Actions::ParticipantMenuActions* menuActions() const { return m_MenuActions; }
    QMenu* ownMenu() const;
    QMenu* menu() const;
    void showPopupMenu(const QList<QObject*>& participants);
    void showOwnPopupMenu(const QString& selectedText);
    // A participant row's action: the row provider acts on the contact.
    void triggerAction(const QVariant& participant, int actionId);

    // The hover pop-up of a participant, one per hover, while the window is
    // active: its contact and chat role beside the pointer.
    void showMouseOver(const QVariant& participant);
    void hideMouseOver();
    ContactMouseOver* mouseOver() const;
    // Takes the hover pop-up down at once (the window being taken apart).
    void deleteMouseOver();
    // Where a pop-up of `size` goes for the pointer at `cursor` on a screen
    // whose available area is `available`: 5 px right of the pointer or its
    // width + 5 left of it, at the pointer's height or its height above.
    static QPoint mouseOverPosition(const QPoint& cursor, const QRect& available, const QSize& size);

    // A group's transcript: each party who wrote in it (bare address, not
    // the user, not the room itself) becomes a participant once.
    void addFromTranscript(Models::Chat::MessageModel* model);

    // The contacts to add, filtered by the strip's text (made once).
    QAbstractItemModel* contactModel() const;
    void makeContactModel();
    void searchTextChanged(const QString& text);
    void addParticipantClicked(const QString& uri, int contactId);

    // The user's place in the session's room (0 without a room).
    int ownAffiliation() const;

signals:
    void participantsChanged();
    void ownMenuVisibleChanged();
    void contactModelChanged();
    void addParticipant(Vyx::Controllers::CommunicationSession* session, const QString& uri, const int contactId);

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Providers::Factory> m_Factory;
    QPointer<Providers::MenuActionProvider> m_ApplicationActions;
    QPointer<Style> m_Theme;
    QPointer<QWidget> m_Window;
    QPointer<Vyx::Data::CommsSessionParticipants> m_Participants;
    Vyx::Models::CommsSessionParticipantsSort* m_Sort = nullptr;
    Vyx::Models::SelectionHandler* m_Rows = nullptr;
    QPointer<Utils::ParticipantSelectionHandler> m_Selection;
    Vyx::Actions::Provider* m_RowActions = nullptr;
    Utils::Actions::ParticipantMenuActions* m_MenuActions = nullptr;
    QPointer<QMenu> m_OwnMenu;
    QPointer<QMenu> m_Menu;
    QPointer<ContactMouseOver> m_MouseOver;
    QPointer<QAbstractItemModel> m_ContactModel;
};

} // namespace QML
