#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace Vyx {
namespace Xmpp {

// The one-to-one messages of a session told to the program, so that each is
// told once. A message is one told before only when it is the same message:
// in the same chat, from the same sender, with the same id and the same body
// (a server's copy of it, or the archive's). Ids are the sender's choice and
// are reused: a message that comes with the id of another but with another
// body is a message of its own, told under an id of its own.
class ToldMessages
{
public:
    // At most `capacity` messages remembered (then forgotten all at once).
    explicit ToldMessages(int capacity = 20000);

    // The id to tell the message under (its own, or one made from it and
    // its body when another message has that id in the chat), or a null
    // string when the same message was told already. Remembers it.
    QString take(const QString& chat, const QString& sender, const QString& id, const QString& body);
    // Remembers a message the user sent from here under its id.
    void remember(const QString& chat, const QString& sender, const QString& id, const QString& body);

    int size() const { return m_Told.size(); }

private:
    void makeRoom();

    int m_Capacity;
    QSet<QByteArray> m_Told;       // digest of chat, sender, id and body
    QHash<QString, int> m_IdsUsed; // chat and id -> messages told with it
};

} // namespace Xmpp
} // namespace Vyx
