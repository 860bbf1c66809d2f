#include "Provider.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>

namespace Vyx {
namespace Actions {

ContactActionSource::ContactActionSource(Contacts::IContact* contact, QObject* parent)
    : Source(parent)
    , m_Contact(contact)
{
    // The favourite entries follow the contact's mark; Add Contact and
    // Delete Contact whether it is listed.
    if (auto* manager = contact ? qobject_cast<Contacts::Contacts*>(contact->parent()) : nullptr)
        connect(manager, &Contacts::Contacts::favouritesChanged, this, &Source::actionsChanged);
    if (contact) {
        connect(contact, &Contacts::IContact::temporaryChanged, this, &Source::actionsChanged);
        // Answer while the contact's watched line rings.
        connect(contact, &Contacts::IContact::blfStateChanged, this, &Source::actionsChanged);
    }
}

QList<Action::Id> ContactActionSource::getActions() const
{
    if (!m_Contact)
        return {};
    QList<Action::Id> actions;
    // The calls only where the session's server carries them (the contacts'
    // channel is the session's); video also needs the cameras.
    const auto* contacts = qobject_cast<const Contacts::Contacts*>(m_Contact->parent());
    const Backend::Channel* channel = contacts ? contacts->channel() : nullptr;
    const bool calls = !channel || channel->carries(Backend::Vocabulary::Calls::Area);
    const bool video = calls && (!channel || channel->carries(Backend::Vocabulary::Media::Area));
    // A watched colleague's ringing line can be picked up.
    if (calls && m_Contact->getBlfState() == Contacts::IContact::BlfRinging)
        actions << Action::AnswerCall;
    // A chat goes to the contact's IM address: none, no chat (a directory's
    // person may come with numbers and mail only).
    const bool im = !m_Contact->getProperty(Contacts::Properties::Sip).toString().trimmed().isEmpty()
                    || !m_Contact->getProperty(Contacts::Properties::Jid).toString().trimmed().isEmpty();
    if (im)
        actions << Action::Chat;
    if (calls)
        actions << Action::Call << Action::DapiCall;
    if (video)
        actions << Action::VideoCall;
    // The contact's own room, once its chat address is known; a mail to a
    // plain address.
    if (!m_Contact->getProperty(Contacts::Properties::ConferenceChat).toString().trimmed().isEmpty())
        actions << Action::JoinRoom;
    if (isMailAddress(m_Contact->getProperty(Contacts::Properties::Email).toString().trimmed()))
        actions << Action::Email;
    // The contact card: to see any contact, to edit one of the list.
    actions << Action::ViewProfile;
    const bool listed = !m_Contact->isTemporary() && !m_Contact->isSearchResult() && m_Contact->getId() != 0;
    if (listed)
        actions << Action::EditProfile;
    // The contact's own commands: its phone to copy, the favourite mark,
    // adding one not listed, deleting one listed.
    if (!m_Contact->getProperty(Contacts::Properties::Phone).toString().isEmpty())
        actions << Action::CopyProperty;
    const auto* manager = qobject_cast<const Contacts::Contacts*>(m_Contact->parent());
    const auto does = [channel](const QString& verb) {
        return !channel || channel->offers(Backend::Vocabulary::Contacts::Area, verb);
    };
    if (listed && manager && does(Backend::Vocabulary::Contacts::Verb::AddFavourite))
        actions << (manager->favourites().contains(m_Contact->getId()) ? Action::RemoveFavorite : Action::SetFavorite);
    if (m_Contact->isTemporary() && !m_Contact->getPrimaryText().isEmpty())
        actions << Action::AddContact;
    // Whether a listed contact with an IM address may watch the user's
    // presence is the user's choice, either way.
    if (listed && manager && im && does(Backend::Vocabulary::Contacts::Verb::Subscribe))
        actions << Action::Subscribe << Action::Unsubscribe;
    if (listed && manager)
        actions << Action::DeleteContact;
    return actions;
}

Contacts::IContact* ContactActionSource::contact() const
{
    return m_Contact.data();
}

bool ContactActionSource::isMailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254 || address.count(QLatin1Char('@')) != 1 || address.startsWith('@')
        || address.endsWith('@'))
        return false;
    static const QString refused = QStringLiteral("?&#/\\:<>\"'(),;[]%");
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || refused.contains(c))
            return false;
    }
    return true;
}

Provider::Provider(QObject* parent)
    : QAbstractListModel(parent)
{}

Provider::~Provider() = default;

int Provider::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Actions.size();
}

QVariant Provider::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    Action* action = m_Actions.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return Action::enumToString(action->getId());
    case IdRole: return int(action->getId());
    case EnabledRole: return action->isEnabled();
    case ActionRole: return QVariant::fromValue(static_cast<QObject*>(action));
    default: return QVariant();
    }
}

QHash<int, QByteArray> Provider::roleNames() const
{
    return {{IdRole, "actionId"}, {EnabledRole, "actionEnabled"}, {ActionRole, "action"}};
}

Action* Provider::getAction(int row) const
{
    return row >= 0 && row < m_Actions.size() ? m_Actions.at(row) : nullptr;
}

Action* Provider::getActionById(int id) const
{
    for (Action* action : m_Actions) {
        if (action->getId() == id)
            return action;
    }
    return nullptr;
}

QVariant Provider::getActionAsVariant(int id) const
{
    return QVariant::fromValue(static_cast<QObject*>(getActionById(id)));
}

void Provider::setActionSource(Source* source)
{
    if (m_Source)
        disconnect(m_Source, nullptr, this, nullptr);
    if (m_OwnSource && m_OwnSource != source) {
        m_OwnSource->deleteLater();
        m_OwnSource = nullptr;
    }
    m_Source = source;
    if (source) {
        connect(source, &Source::actionsChanged, this, &Provider::rebuild);
        connect(source, &QObject::destroyed, this, &Provider::rebuild);
    }
    rebuild();
}

void Provider::setActionSource(Contacts::IContact* contact)
{
    auto* source = contact ? new ContactActionSource(contact, this) : nullptr;
    setActionSource(source);
    m_OwnSource = source;
}

void Provider::setAcceptedActions(const QList<Action::Id>& ids, bool accept)
{
    m_Accepted = ids;
    m_AcceptList = accept;
    rebuild();
}

bool Provider::linkQAction(QAction* action, Action::Id id)
{
    Action* own = getActionById(id);
    if (!action || !own)
        return false;
    own->linkQAction(action);
    return true;
}

void Provider::registerActionEnabler(Action::Id id, QObject* enabler, bool allows)
{
    m_Enablers[id].append({enabler, allows});
    // A vote that allows takes nothing back from another enabler's refusal.
    if (Action* action = getActionById(id); action && !allows)
        action->setEnablerVote(false);
}

void Provider::unregisterActionEnabler(Action::Id id, QObject* enabler)
{
    auto& list = m_Enablers[id];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).first == enabler) {
            const bool allowed = list.at(i).second;
            list.removeAt(i);
            if (Action* action = getActionById(id); action && !allowed)
                action->setEnablerVote(true);
            return;
        }
    }
}

void Provider::rebuild()
{
    QList<Action::Id> ids = m_Source ? m_Source->getActions() : QList<Action::Id>();
    if (!m_Accepted.isEmpty() || m_AcceptList) {
        QList<Action::Id> kept;
        for (Action::Id id : ids) {
            if (m_Accepted.contains(id) == m_AcceptList)
                kept.append(id);
        }
        ids = kept;
    }
    beginResetModel();
    qDeleteAll(m_Actions);
    m_Actions.clear();
    for (Action::Id id : ids) {
        auto* action = new Action(id, this);
        for (const auto& vote : m_Enablers.value(id)) {
            if (vote.first && !vote.second)
                action->setEnablerVote(false);
        }
        connect(action, &Action::triggered, this, &Provider::onTriggered);
        m_Actions.append(action);
    }
    endResetModel();
}

void Provider::onTriggered(Action* action)
{
    if (!m_Source)
        return;
    // Copy Phone Number copies the contact's phone unless the run names
    // another property.
    int property = action->runPropertyType();
    if (property == 0 && action->getId() == Action::CopyProperty)
        property = Contacts::Properties::Phone;
    ActionData data(action->getId(), property);
    // Asked every time: only the run that the answer starts goes through.
    const bool ask
        = m_ConfirmIds.contains(action->getId()) || (m_ConfirmRule && m_ConfirmRule(action->getId(), m_Source));
    if (ask && !action->isConfirmedRun()) {
        data.setConfirmState(ActionData::ConfirmationRequired);
        emit actionConfirmationRequired(*action, data);
        return;
    }
    if (action->isConfirmedRun())
        data.setConfirmState(ActionData::Confirmed);
    emit actionTriggered(data, *m_Source);
}

} // namespace Actions
} // namespace Vyx
