#include "XmppToldMessages.h"

#include <QCryptographicHash>

namespace Vyx {
namespace Xmpp {

namespace {

QByteArray digestOf(const QString& chat, const QString& sender, const QString& id, const QString& body)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString* part : {&chat, &sender, &id}) {
        const QByteArray bytes = part->toUtf8();
        hash.addData(QByteArray::number(bytes.size()));
        hash.addData(":", 1);
        hash.addData(bytes);
    }
    hash.addData(body.toUtf8());
    return hash.result();
}

QString idKey(const QString& chat, const QString& id)
{
    return chat + QLatin1Char('\n') + id;
}

} // namespace

ToldMessages::ToldMessages(int capacity)
    : m_Capacity(qMax(1, capacity))
{}

void ToldMessages::makeRoom()
{
    if (m_Told.size() < m_Capacity)
        return;
    m_Told.clear();
    m_IdsUsed.clear();
}

QString ToldMessages::take(const QString& chat, const QString& sender, const QString& id, const QString& body)
{
    const QByteArray digest = digestOf(chat, sender, id, body);
    if (m_Told.contains(digest))
        return QString(); // the same message again
    makeRoom();
    m_Told.insert(digest);
    int& used = m_IdsUsed[idKey(chat, id)];
    ++used;
    if (used == 1)
        return id;
    // Another message under an id told before: an id of its own, the same
    // each time this message comes (its copies then find it told).
    return id + QStringLiteral("~") + QString::fromLatin1(digest.toHex().left(16));
}

void ToldMessages::remember(const QString& chat, const QString& sender, const QString& id, const QString& body)
{
    makeRoom();
    m_Told.insert(digestOf(chat, sender, id, body));
    ++m_IdsUsed[idKey(chat, id)];
}

} // namespace Xmpp
} // namespace Vyx
