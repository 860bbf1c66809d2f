#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QXmppClient;
class QXmppRosterManager;
class QXmppVCardIq;
class QXmppVCardManager;

namespace Vyx {
namespace Xmpp {

class XmppChannel;

// Names from vCards: for every roster contact the roster gives no name, the
// contact's vCard is asked once (at most BatchSize requests per pass of the
// event loop); its full name, else its nickname, else its given and family
// names become the contact's name, told to the channel as a contact change.
// A name set in the roster later wins; a vCard without a name changes
// nothing.
class XmppVCards : public QObject
{
    Q_OBJECT

public:
    static constexpr int BatchSize = 50;

    XmppVCards(QXmppClient* client, XmppChannel* channel, QObject* parent = nullptr);

    // The name a contact's vCard gave (empty: none, or not known yet).
    QString nameOf(const QString& bareJid) const { return m_Names.value(bareJid.toLower()); }
    // The name a vCard gives, as shown: full name, nickname, or given and
    // family names; plain text of at most 1,024 characters, without control
    // characters, line breaks and tabs as single spaces.
    static QString nameFrom(const QXmppVCardIq& card);

private:
    void askUnnamed();
    void ask(const QString& bareJid);
    void sendQueued();
    void onVCard(const QXmppVCardIq& card);

    QPointer<QXmppClient> m_Client;
    QPointer<XmppChannel> m_Channel;
    QXmppRosterManager* m_Roster = nullptr;
    QXmppVCardManager* m_Manager = nullptr;
    QHash<QString, QString> m_Names;
    QSet<QString> m_Asked;
    QStringList m_Queue;
    bool m_SendQueued = false;
};

} // namespace Xmpp
} // namespace Vyx
