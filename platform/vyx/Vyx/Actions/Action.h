#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>

class QAction;

namespace Vyx {
namespace Actions {

class ActionData;

// An action of the action framework: a thing the user can do (call, chat,
// add a contact, ...) on the action source of its provider. Its id is what
// requests and signals carry (the add-in API's createCall). An action is
// enabled while its provider offers it and every enabler registered for it
// allows it; a linked QAction runs it and follows its state.
class Action : public QObject
{
    Q_OBJECT
    // What documents read of an action (a provider's role "action").
    Q_PROPERTY(int id READ getIdValue CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabled)

public:
    // The core actions' numbers.
    enum Id {
        None = 0,
        AnswerCall = 1,
        AnswerCallFromPhone = 2,
        Chat = 3,
        Call = 4,
        DapiCall = 5, // call from a phone
        VideoCall = 6,
        Share = 7,
        JoinRoom = 8,
        JoinHangout = 9,
        Filetransfer = 10,
        Email = 11,
        CopyProperty = 12,
        SetFavorite = 13,
        RemoveFavorite = 14,
        ViewProfile = 15,
        EditProfile = 16,
        AddContact = 17,
        Subscribe = 18,
        Unsubscribe = 19,
        DeleteContact = 20,
        RetrieveParkedCall = 22,
        RetrieveParkedCallFromPhone = 23,
        PullCall = 24,
        TestCall = 25,
        EndAllCalls = 26,
        EndAllChats = 27,
        Conference = 28,
        Transfer = 29,
        CopyGuestJoinLink = 30,
        ResetGuestJoinLink = 31,
        CallCentre = 32,
        UpdatePassword = 33,
    };
    Q_ENUM(Id)

    explicit Action(QObject* parent = nullptr)
        : QObject(parent)
    {}
    Action(Id id, QObject* parent);

    static bool isValid(int id);
    static QString enumToString(int id);
    // Calls, chats, sharing, rooms and transfers (what a communication is).
    static bool isCommunicationAction(int id);

    Id getId() const { return m_Id; }
    int getIdValue() const { return m_Id; }
    bool isEnabled() const { return m_Enabled && isEnabledByEnablers(); }
    bool isEnabledByEnablers() const { return m_EnablerVotes == 0; }
    const ActionData* getActionData() const { return nullptr; }
    // The QAction triggers this action and follows its enabled state
    // (and, with `followVisibility`, shows only while it is enabled).
    void linkQAction(QAction* action, bool followVisibility = false);
    // Runs the action (its provider reports actionTriggered) with the
    // data's property kind; data whose confirmation was asked runs it as
    // confirmed (the provider does not ask again).
    void trigger(const ActionData& data);
    // While a run of trigger(data) is under way: its property kind, and
    // whether it is a confirmed run.
    int runPropertyType() const { return m_RunPropertyType; }
    bool isConfirmedRun() const { return m_ConfirmedRun; }
    Q_INVOKABLE void trigger();

    // Used by providers and enablers.
    void setEnabled(bool enabled);
    void setEnablerVote(bool allows);

signals:
    void enabled(bool enabled);
    void triggered(Vyx::Actions::Action* action);

private:
    void update(bool wasEnabled);

    Id m_Id = None;
    bool m_Enabled = true;
    int m_EnablerVotes = 0;
    int m_RunPropertyType = 0;
    bool m_ConfirmedRun = false;
    QList<QPointer<QAction>> m_Linked;
};

} // namespace Actions
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Actions::Action::Id)
