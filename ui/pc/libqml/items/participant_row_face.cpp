/*
 * Turns one session participant into the texts and flags of a list row. setParticipant hooks the
 * participant's change signals to readContact and readState. readContact also follows the
 * contact's uiName notify signal. readState copies the participant's values into the m_ fields and
 * does nothing when none changed. Both end in showTexts, which sets the name, place, glyph and
 * label from the look's text table, and lookApplied reruns it when the look changes. setCommon
 * follows the shared object's handler and look properties through readCommon, which hooks the
 * selection handler so readSelected can mark the row from m_RowIndex.
 */
#include "libqml/items/participant_row_face.h"

#include "Utils/kept_connection.h"

#include "Utils/selection_handler_base.h"

#include <Vyx/Data/CommsSessionParticipant.h>

#include <QMetaMethod>
#include <QMetaProperty>

namespace QML {

using Participant = Vyx::Data::CommsSessionParticipant;

namespace {

// The call state's glyphs: talking, muted, in the call.
const QString kTalkingGlyph = QStringLiteral("\u25C9");
const QString kMutedGlyph = QStringLiteral("\u2715");
const QString kCallGlyph = QStringLiteral("\u260E");

// Calls `slot` of `receiver` whenever `object`'s property `name` announces a
// change (nothing for a property without a change signal).
QMetaObject::Connection followProperty(QObject* object, const char* name, QObject* receiver, const char* slot)
{
    // The property is looked up by name at run time, so any QObject with such a property will do.
    // A missing property, or one without a NOTIFY signal, gives an empty connection, which the
    // later disconnect calls accept.
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    const QMetaMethod notify = index >= 0 ? meta->property(index).notifySignal() : QMetaMethod();
    if (!notify.isValid())
        return {};
    const QMetaObject* target = receiver->metaObject();
    // The slot is found by its normalized signature, such as "readCommon()".
    return CONNECTION4(object, notify, receiver, target->method(target->indexOfSlot(slot)));
}

} // namespace

ParticipantRowFace::ParticipantRowFace(QQuickItem* parent)
    : ListRowFace(parent)
{}

ParticipantRowFace::~ParticipantRowFace() = default;

QObject* ParticipantRowFace::participantObject() const
{
    return m_Participant.data();
}

void ParticipantRowFace::setParticipant(QObject* object)
{
    // Any object that is not a CommsSessionParticipant casts to null, so passing one clears the
    // row just like passing null.
    auto* participant = qobject_cast<Participant*>(object);
    if (participant == m_Participant)
        return;
    // Drops every connection from the old participant to this row, the destroyed handler included,
    // before the new participant is hooked up.
    if (m_Participant)
        m_Participant->disconnect(this);
    m_Participant = participant;
    if (participant) {
        // Affiliation, state, mute and talker changes all go to readState, which compares all five
        // values at once; only the contact goes to readContact.
        CONNECT4(participant, &Participant::contactChanged, this, &ParticipantRowFace::readContact);
        CONNECT4(participant, &Participant::chatAffiliationChanged, this, &ParticipantRowFace::readState);
        CONNECT4(participant, &Participant::stateChanged, this, &ParticipantRowFace::readState);
        CONNECT4(participant, &Participant::participantMuteChanged, this, &ParticipantRowFace::readState);
        CONNECT4(participant, &Participant::activeTalkerChanged, this, &ParticipantRowFace::readState);
        // A participant that goes leaves the row without one.
        CONNECT4(participant, &QObject::destroyed, this, [this]() {
            readContact();
            readState();
        });
    }
    // Clearing the remembered contact makes readContact treat the new participant's contact as
    // new, so its uiName connection is made again even when both participants share that contact.
    m_Contact.clear();
    readContact();
    // Both reads run even with no participant, so the row falls back to an empty name and zero
    // state.
    readState();
}

QString ParticipantRowFace::name() const
{
    return m_Participant ? m_Participant->name() : QString();
}

void ParticipantRowFace::readContact()
{
    // The contact is asked of the participant on each call. Only a different contact object swaps
    // the uiName connection; a name change of the same contact just redraws.
    QObject* contact = m_Participant ? m_Participant->contactObject() : nullptr;
    if (contact != m_Contact) {
        disconnect(m_ContactNameConnection);
        m_Contact = contact;
        // The contact's name, as the contact announces it.
        if (contact) {
            const QMetaObject* meta = contact->metaObject();
            const int index = meta->indexOfProperty("uiName");
            const QMetaMethod notify = index >= 0 ? meta->property(index).notifySignal() : QMetaMethod();
            if (notify.isValid()) {
                m_ContactNameConnection = CONNECTION4(contact, notify, this,
                                                      metaObject()->method(metaObject()->indexOfSlot("readContact()")));
            }
        }
    }
    showTexts();
    // Emitted on every call, since the contact's name may have changed even when the contact
    // object is the same.
    emit participantChanged();
}

void ParticipantRowFace::readState()
{
    const Participant* p = m_Participant.data();
    const int affiliation = p ? p->getChatAffiliation() : 0;
    const int callRole = p ? p->getCallRole() : 0;
    const int state = p ? p->getState() : 0;
    const bool muted = p && p->isMuted();
    const bool talking = p && p->isActiveTalker();
    // A signal that changes none of the five values repaints nothing and emits no stateChanged.
    if (affiliation == m_Affiliation && callRole == m_CallRole && state == m_State && muted == m_Muted
        && talking == m_Talking)
        return;
    m_Affiliation = affiliation;
    m_CallRole = callRole;
    m_State = state;
    m_Muted = muted;
    m_Talking = talking;
    showTexts();
    emit stateChanged();
}

bool ParticipantRowFace::pendingGuest() const
{
    return m_Affiliation == Participant::GuestPending;
}

bool ParticipantRowFace::inCall() const
{
    // m_State is a bit set. The Call bit puts the participant in the call, but a pending guest
    // never counts.
    return (m_State & Participant::Call) != 0 && !pendingGuest();
}

bool ParticipantRowFace::isGuest() const
{
    return m_Affiliation == Participant::Guest || pendingGuest();
}

QString ParticipantRowFace::text(LookText which) const
{
    const ListRowLook* look = sharedLook();
    // Empty while the row has no shared look; lookApplied redraws once one is applied.
    return look ? look->text(which) : QString();
}

QString ParticipantRowFace::workedOutPlace() const
{
    // The checks run in order: the just-added contact first, then the chat affiliation, and the
    // call role only for an affiliation not listed here. For example, an Owner shows OwnerText
    // whatever its call role, while an unlisted affiliation with RolePending shows
    // PendingCallText.
    if (m_Added && m_Contact)
        return text(ContactAddedText);
    switch (m_Affiliation) {
    case Participant::GuestPending:
    case Participant::GuestDeclined: return text(PendingChatText);
    case Participant::Owner: return text(OwnerText);
    case Participant::Administrator: return text(ModeratorText);
    case Participant::Member:
    case Participant::Guest: return text(ParticipantText);
    default: break;
    }
    if (m_CallRole == Participant::RolePending)
        return text(PendingCallText);
    if (m_CallRole == Participant::RoleModerator)
        return text(ModeratorText);
    return text(ParticipantText);
}

void ParticipantRowFace::showTexts()
{
    QString shownName = name();
    // The contact's uiName wins over the participant's name unless it is empty.
    if (m_Contact) {
        const QString contactName = m_Contact->property("uiName").toString();
        if (!contactName.isEmpty())
            shownName = contactName;
    }
    setNameText(shownName);
    setPlaceText(workedOutPlace());
    // Only a participant in the call gets a glyph: talking is shown over muted, and muted over the
    // plain call glyph.
    setGlyph(!inCall() ? QString() : m_Talking ? kTalkingGlyph : m_Muted ? kMutedGlyph : kCallGlyph);
    // No label outside the chat or for a pending guest. With both the Chat and Webcollab bits set,
    // InShareText wins over InChatText.
    setLabel((m_State & Participant::Chat) == 0 || pendingGuest() ? QString()
             : (m_State & Participant::Webcollab) != 0            ? text(InShareText)
                                                                  : text(InChatText));
}

void ParticipantRowFace::lookApplied()
{
    // The texts come with the look (and change with the language).
    showTexts();
}

QString ParticipantRowFace::callTip() const
{
    if (!inCall())
        return QString();
    // The tip names an action only when the shared values allow muting: ParticipantTipText's %1
    // becomes UnmuteText for a muted participant and MuteText otherwise. Without mayMute the tip
    // just describes the state.
    if (m_Common && m_Common->property("mayMute").toBool())
        return text(ParticipantTipText).arg(m_Muted ? text(UnmuteText) : text(MuteText));
    return m_Muted ? text(MutedParticipantText) : text(InCallText);
}

void ParticipantRowFace::setCommon(QObject* common)
{
    if (common == m_Common)
        return;
    disconnect(m_CommonHandlerConnection);
    disconnect(m_CommonLookConnection);
    m_Common = common;
    if (common) {
        m_CommonHandlerConnection = followProperty(common, "handler", this, "readCommon()");
        m_CommonLookConnection = followProperty(common, "look", this, "readCommon()");
    }
    readCommon();
    emit commonChanged();
}

void ParticipantRowFace::readCommon()
{
    QObject* common = m_Common.data();
    // A look set on the row stands when the shared values have none.
    const QVariant look = common ? common->property("look") : QVariant();
    if (look.isValid())
        setLook(qobject_cast<ListRowLook*>(look.value<QObject*>()));
    auto* handler
        = common ? qobject_cast<Utils::SelectionHandlerBase*>(common->property("handler").value<QObject*>()) : nullptr;
    // The selection connection is rebuilt only when the handler object changes; readSelected runs
    // either way, so the selected state is recomputed on every read.
    if (handler != m_Handler) {
        disconnect(m_SelectionConnection);
        m_Handler = handler;
        if (handler) {
            m_SelectionConnection = CONNECTION4(handler, &Utils::SelectionHandlerBase::selectionChanged, this,
                                                &ParticipantRowFace::readSelected);
        }
    }
    readSelected();
}

void ParticipantRowFace::readSelected()
{
    // No handler, or a row index of -1 (none given yet), leaves the row unselected.
    setSelected(m_Handler && m_RowIndex >= 0 && m_Handler->isSelected(m_RowIndex));
}

void ParticipantRowFace::setRowIndex(int index)
{
    if (index == m_RowIndex)
        return;
    m_RowIndex = index;
    readSelected();
    emit rowIndexChanged();
}

void ParticipantRowFace::setAdded(bool added)
{
    if (added == m_Added)
        return;
    m_Added = added;
    showTexts();
    emit addedChanged();
}

} // namespace QML
