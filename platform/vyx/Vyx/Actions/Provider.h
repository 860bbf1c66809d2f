#pragma once

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Source.h>

#include <QAbstractListModel>
#include <QSet>
#include <QList>
#include <QPointer>

#include <functional>
#include <utility>

namespace Vyx {
namespace Contacts {
class IContact;
}
namespace Actions {

// A contact as an action source (type 1): chat and calls while it lives.
class ContactActionSource : public Source
{
    Q_OBJECT

public:
    ContactActionSource(Contacts::IContact* contact, QObject* parent);
    QList<Action::Id> getActions() const override;
    int getSourceType() const override { return ContactSource; }
    Contacts::IContact* contact() const;
    // A mail address E-mail may write to: one "@" between a user and a
    // host, at most 254 characters, nothing that would add to a mailto
    // address (no "?", "&", "#", "/", ":", "<", ">", quotes, blanks or
    // control characters).
    static bool isMailAddress(const QString& address);

private:
    QPointer<Contacts::IContact> m_Contact;
};

// The actions one source offers, as a list model (roles "actionId",
// "actionEnabled", "action"): a menu or a button row shows them. The
// source decides which actions exist; setAcceptedActions narrows them.
// Triggering one reports actionTriggered(data, source); an action that
// needs confirmation reports actionConfirmationRequired instead, and runs
// only when the program calls trigger on it.
class Provider : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, EnabledRole, ActionRole };

    explicit Provider(QObject* parent = nullptr);
    ~Provider() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Action* getAction(int row) const;
    Action* getActionById(int id) const;
    // The action of `id` for documents (null when the provider has none).
    Q_INVOKABLE QVariant getActionAsVariant(int id) const;

    // The source the actions act on (not owned; the provider forgets it when
    // it is destroyed). A contact becomes a source of its own, owned here.
    void setActionSource(Source* source);
    void setActionSource(Contacts::IContact* contact);
    Source* getActionSource() const { return m_Source; }

    // Only these ids (accept true) or all but these (accept false).
    void setAcceptedActions(const QList<Action::Id>& ids, bool accept);
    // The QAction runs the offered action of that id and follows its state;
    // false (nothing linked) for a null QAction or an id not offered.
    bool linkQAction(QAction* action, Action::Id id);
    // An enabler votes on an action; an action runs only while every
    // registered enabler allows it.
    void registerActionEnabler(Action::Id id, QObject* enabler, bool allows);
    void unregisterActionEnabler(Action::Id id, QObject* enabler);
    // Ids that ask the user before they run.
    void setConfirmedActions(const QList<Action::Id>& ids) { m_ConfirmIds = ids; }
    // Asked at each run of the others: true asks the user first (a call
    // started while another goes on).
    using ConfirmRule = std::function<bool(Action::Id id, Source* source)>;
    void setConfirmRule(ConfirmRule rule) { m_ConfirmRule = std::move(rule); }

signals:
    void actionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source);
    void actionConfirmationRequired(Vyx::Actions::Action& action, Vyx::Actions::ActionData& data);

private:
    void rebuild();
    void onTriggered(Action* action);

    QPointer<Source> m_Source;
    Source* m_OwnSource = nullptr;
    QList<Action*> m_Actions;
    QList<Action::Id> m_Accepted;
    bool m_AcceptList = false;
    QList<Action::Id> m_ConfirmIds;
    ConfirmRule m_ConfirmRule;
    QHash<int, QList<QPair<QPointer<QObject>, bool>>> m_Enablers;
};

} // namespace Actions
} // namespace Vyx
