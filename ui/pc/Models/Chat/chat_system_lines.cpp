/*
 * Builds the translated texts of the chat transcript's system lines and typing line. Each outside
 * name is passed through Html::escape and then Html::isolate before it fills a template, so markup
 * in a name stays text and its direction stays inside the bdi. The caller's time text fills the
 * last place as given.
 */
#include "Models/Chat/chat_system_lines.h"

#include "Models/Chat/chat_html.h"
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>

namespace Models {
namespace Chat {

namespace {

// Escaping comes first, so the bdi tags added by isolate stay markup; in the other order the tags
// themselves would be escaped.
QString isolatedName(const QString& name)
{
    return Html::isolate(Html::escape(name));
}

QString isolatedNames(const QStringList& names)
{
    QStringList isolated;
    isolated.reserve(names.size());
    for (const QString& name : names)
        isolated.append(isolatedName(name));
    return isolated.join(QStringLiteral(", "));
}

} // namespace

QString ChatSystemLines::participantsAdded(const QStringList& names, bool initialList, const QString& time)
{
    if (names.isEmpty())
        return QString();
    if (initialList)
        return tr("In chat: %1").arg(isolatedNames(names));
    // Outside the initial list only the first name gets a line; any further names are not reported
    // here.
    return tr("%1 joined chat %2").arg(isolatedName(names.first()), time);
}

QString ChatSystemLines::guestPending(const QString& name, const QString& time)
{
    return tr("%1 has requested to join your room %2").arg(isolatedName(name), time);
}

QString ChatSystemLines::guestAccepted(const QString& name, const QString& time)
{
    return tr("%1 has joined your room %2").arg(isolatedName(name), time);
}

QString ChatSystemLines::participantRemoved(const QString& name,
                                            Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                                            Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason,
                                            const QString& time)
{
    const QString escaped = isolatedName(name);
    // Checked in this order: affiliation 2 wins whatever the reason; affiliation 4 with reason 0
    // gives the left-room text, with any other reason the dismissed text; every other affiliation
    // gives the left-chat text.
    if (affiliation == 2)
        return tr("%1's request to join your room has been declined %2").arg(escaped, time);
    if (affiliation == 4 && reason == 0)
        return tr("%1 has left the room %2").arg(escaped, time);
    if (affiliation == 4)
        return tr("%1 has been dismissed %2").arg(escaped, time);
    return tr("%1 has left chat %2").arg(escaped, time);
}

QString ChatSystemLines::joinedShare(const QString& name, const QString& time)
{
    return tr("%1 joined Desktop Share %2").arg(isolatedName(name), time);
}

QString ChatSystemLines::leftShare(const QString& name, const QString& time)
{
    return tr("%1 left Desktop Share %2").arg(isolatedName(name), time);
}

QStringList ChatSystemLines::sharerChanged(const QString& oldName, const QString& newName, const QString& time)
{
    QStringList lines;
    // Either name may be empty, so the list holds zero, one or two lines, a stop before a start.
    if (!oldName.isEmpty())
        lines << tr("%1's share stopped %2").arg(isolatedName(oldName), time);
    if (!newName.isEmpty())
        lines << tr("%1's share started %2").arg(isolatedName(newName), time);
    return lines;
}

QString ChatSystemLines::typingLine(const QStringList& names)
{
    QStringList isolated;
    // StringHelper::isolate rather than Html::escape, since this line is plain text and entities
    // would show as written.
    for (const QString& name : names)
        isolated.append(Utils::StringHelper::isolate(name));
    if (isolated.isEmpty())
        return QString();
    if (isolated.size() == 1)
        return tr("%1 is typing...").arg(isolated.first());
    return tr("%1 are typing...").arg(isolated.join(QStringLiteral(", ")));
}

QString ChatSystemLines::desktopShareDisplayName(const Vyx::Contacts::Contacts* contacts, const QString& text)
{
    // A text with "@" is an address: the part from the first "/" on is dropped and a non-empty
    // contact display name replaces it; otherwise the text returns unchanged.
    if (text.contains(QLatin1Char('@'))) {
        LOG_TRACE() << "Evaluating jid: " << text;
        if (contacts) {
            const QString bare = text.section(QLatin1Char('/'), 0, 0);
            Vyx::Contacts::ContactPtr contact
                = const_cast<Vyx::Contacts::Contacts*>(contacts)->getContactByAddress(bare, true, false);
            if (contact && !contact->getDisplayName().isEmpty())
                return contact->getDisplayName();
        }
    } else if (!text.isEmpty()) {
        LOG_TRACE() << "Evaluating names: " << text;
        const QStringList parts = text.split(QLatin1Char(' '));
        // Two words equal but for case, as in "Ann ann", give the first word "Ann"; other texts
        // stay as given.
        if (parts.size() == 2 && parts.at(0).compare(parts.at(1), Qt::CaseInsensitive) == 0)
            return parts.at(0);
    }
    return text;
}

} // namespace Chat
} // namespace Models
