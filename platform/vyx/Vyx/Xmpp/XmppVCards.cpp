/*
 * Names roster contacts that have no name of their own, using their vCards. Each unnamed contact
 * is asked once (m_Asked), queued, and requested BatchSize at a time per turn of the event loop.
 * onVCard() keeps the first usable name in m_Names and has the channel refresh that contact.
 */
#include "XmppVCards.h"

#include "XmppChannel.h"
#include "XmppText.h"

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <QXmppClient.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>
#include <QXmppVCardIq.h>
#include <QXmppVCardManager.h>

namespace Vyx {
namespace Xmpp {

XmppVCards::XmppVCards(QXmppClient* client, XmppChannel* channel, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Channel(channel)
{
    CHECK_RETURN(client);
    m_Roster = client->findExtension<QXmppRosterManager>();
    // A vCard manager already on the client is reused; otherwise one is added.
    m_Manager = client->findExtension<QXmppVCardManager>();
    if (!m_Manager) {
        m_Manager = new QXmppVCardManager;
        client->addExtension(m_Manager);
    }
    connect(m_Manager, &QXmppVCardManager::vCardReceived, this, &XmppVCards::onVCard);
    if (m_Roster) {
        connect(m_Roster, &QXmppRosterManager::rosterReceived, this, &XmppVCards::askUnnamed);
        connect(m_Roster, &QXmppRosterManager::itemAdded, this, &XmppVCards::ask);
        connect(m_Roster, &QXmppRosterManager::itemChanged, this, &XmppVCards::ask);
        // A roster received before this object existed is gone through on the next turn.
        if (m_Roster->isRosterReceived())
            QTimer::singleShot(0, this, &XmppVCards::askUnnamed);
    }
}

QString XmppVCards::nameFrom(const QXmppVCardIq& card)
{
    for (const QString& candidate :
         {card.fullName(), card.nickName(), QString(card.firstName() + QLatin1Char(' ') + card.lastName())}) {
        // oneLine() folds and trims, so joining an empty first and last name gives a single space,
        // which becomes empty. First 'Ann' with last '' gives 'Ann'.
        const QString name = Text::oneLine(candidate, MaxNameLength);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

void XmppVCards::askUnnamed()
{
    if (!m_Roster)
        return;
    for (const QString& jid : m_Roster->getRosterBareJids())
        ask(jid);
}

void XmppVCards::ask(const QString& bareJid)
{
    const QString jid = bareJid.toLower();
    // Skipped when already asked or when the roster entry has a name. m_Asked holds lowercased
    // JIDs, while the roster is read with the JID as given.
    if (!m_Roster || jid.isEmpty() || m_Asked.contains(jid) || !m_Roster->getRosterEntry(bareJid).name().isEmpty())
        return;
    m_Asked.insert(jid);
    m_Queue.append(jid);
    // Only one send is pending at a time; later asks in the same turn join the queue.
    if (!m_SendQueued) {
        m_SendQueued = true;
        QTimer::singleShot(0, this, &XmppVCards::sendQueued);
    }
}

void XmppVCards::sendQueued()
{
    m_SendQueued = false;
    if (!m_Client || !m_Client->isConnected()) {
        // Asked again once signed in (the roster comes anew).
        for (const QString& jid : qAsConst(m_Queue))
            m_Asked.remove(jid);
        m_Queue.clear();
        return;
    }
    // At most BatchSize requests go per turn and the rest wait for the next turn, so a large
    // roster is not asked all at once.
    for (int sent = 0; sent < BatchSize && !m_Queue.isEmpty(); ++sent)
        m_Manager->requestVCard(m_Queue.takeFirst());
    if (!m_Queue.isEmpty()) {
        m_SendQueued = true;
        QTimer::singleShot(0, this, &XmppVCards::sendQueued);
    }
}

void XmppVCards::onVCard(const QXmppVCardIq& card)
{
    const QString jid = QXmppUtils::jidToBareJid(card.from()).toLower();
    // Only answers to what was asked: not the own card, not a stranger's.
    if (jid.isEmpty() || !m_Asked.contains(jid))
        return;
    const QString name = nameFrom(card);
    // An unchanged name does not refresh the contact again.
    if (name.isEmpty() || name == m_Names.value(jid))
        return;
    m_Names.insert(jid, name);
    LOG_INFO() << "XMPP: the vCard of " << jid.left(256) << " names the contact";
    if (m_Channel)
        m_Channel->refreshContact(jid);
}

} // namespace Xmpp
} // namespace Vyx
