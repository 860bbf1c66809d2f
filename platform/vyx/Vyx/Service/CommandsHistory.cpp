// The command table: the history and the mailbox, generated rosters, and
// presence requests.

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/CommandParts.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace V = Vyx::Backend::Vocabulary::Timeline;

namespace Vyx {
namespace Service {
namespace CommandParts {

namespace {

// The most contacts one roster-fill adds.
const int MaxRosterFill = 50000;
// The longest party and entry a history line may name.
const int MaxPartyLength = 10000;
// This limit bounds the entry argument of download-fail and media-cut.
const int MaxEntryLength = 64;

} // namespace

// Appends the history, mailbox, roster and presence commands to t in block order. Roster-fill and
// history-fill run without a session, on an account named in the arguments. The rest act on the
// call's account, or on each account accountsFor returns.
void addHistoryCommands(QList<Command>& t)
{
    {
        // Command::None lets roster-fill run without a session, since it names its account itself.
        Command c
            = command(QStringLiteral("roster-fill"), QStringLiteral("<account> <1-50000>"),
                      QStringLiteral("adds that many generated contacts with varied presence to the account's "
                                     "roster, in the group \"Generated\" (seen from the next sign-in)"),
                      Command::None, {Arg::account(), Arg::integer(1, MaxRosterFill)},
                      QStringLiteral("roster-fill needs an account and a number from 1 to %1").arg(MaxRosterFill));
        c.run = [](CommandCall& call) {
            // An empty result means the named account was not found. The command then logs and
            // stops before touching the roster.
            const QString account = Commands::resolveAccount(call.service, call.arguments.at(0));
            if (account.isEmpty()) {
                LOG_WARNING() << "Script: no account \"" << call.arguments.at(0) << "\"; no contacts added";
                return;
            }
            // The number logged is the size of what fillRoster returns, not the number that was
            // requested.
            const int added = call.service->world().fillRoster(account, call.arguments.at(1).toInt()).size();
            LOG_INFO() << "Script: " << added << " generated contacts added to the roster of " << account;
            // The world-change notice comes only after the fill, so listeners see the whole batch
            // at once.
            call.service->notifyWorldChanged();
        };
        t.append(c);
    }
    {
        Command c
            = command(QStringLiteral("missed-call"), QStringLiteral("<from>"),
                      QStringLiteral("a call from the party went unanswered: one more new communication"),
                      Command::NeedsSession, {Arg::word()}, QStringLiteral("missed-call needs the caller's address"));
        c.run = [](CommandCall& call) {
            // The missed call is added only for the call's own account, not for each account
            // accountsFor returns.
            TimelineArea::addMissedCall(call.service, call.account, call.arguments.first());
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("history-entry"), QStringLiteral("<call|missed|chat|voice|video|fax> <from> [seconds]"),
            QStringLiteral("adds an entry to the history (a call of that length, a missed call, a chat, "
                           "a voice, video or fax message from the party)"),
            Command::NeedsSession,
            {Arg::choice({QStringLiteral("call"), QStringLiteral("missed"), QStringLiteral("chat"),
                          QStringLiteral("voice"), QStringLiteral("video"), QStringLiteral("fax")}),
             Arg::text(1, MaxPartyLength)
                 .orSay(QStringLiteral("history-entry needs a party of 1 to %1 characters").arg(MaxPartyLength)),
             Arg::integer(0).optional()},
            QStringLiteral("history-entry needs call, missed, chat, voice, video or fax, the party, and may give "
                           "seconds"));
        c.run = [](CommandCall& call) {
            const QString kind = call.arguments.at(0);
            const QString party = call.arguments.at(1);
            // value(2) is empty when no seconds are given, and toInt of an empty string is 0.
            // Missed calls and calls without a given length therefore record zero seconds.
            const int seconds = call.arguments.value(2).toInt();
            // objectId is overwritten on each pass, so with several accounts it names the entry
            // made for the last one.
            for (const QString& account : accountsFor(call.service, call.account)) {
                // A missed entry is a Call marked Missed and ignores seconds. A call entry is an
                // incoming Call with its seconds. The other kinds pass the typed word as the type,
                // and only a chat carries the "New message" text.
                if (kind == QLatin1String("missed"))
                    call.objectId = HistoryArea::record(call.service, account, V::Value::Call, V::Value::Missed, party);
                else if (kind == QLatin1String("call"))
                    call.objectId = HistoryArea::record(call.service, account, V::Value::Call, V::Value::Incoming,
                                                        party, seconds);
                else
                    call.objectId
                        = HistoryArea::record(call.service, account, kind, V::Value::Incoming, party, seconds,
                                              kind == V::Value::Chat ? QStringLiteral("New message") : QString());
            }
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("voice-mail"), QStringLiteral("<from> [voice|video|fax] [seconds]"),
            QStringLiteral("a new message from the party reaches the mailbox (voice unless named; "
                           "the clip lasts that long: voice 1 to 120 s, video 1 to 10 s); the "
                           "history and the message-waiting counts follow"),
            Command::NeedsSession | Command::MakesObject,
            {Arg::text(1, MaxPartyLength)
                 .orSay(QStringLiteral("voice-mail needs a party of 1 to %1 characters").arg(MaxPartyLength)),
             Arg::choice({V::Value::Voice, V::Value::Video, V::Value::Fax}).optional(),
             Arg::integer(1, 3600).optional().orSay(QStringLiteral("voice-mail needs seconds from 1 to 3600 (not "
                                                                   "\"%1\")"))},
            QStringLiteral("voice-mail needs the party, and may give voice, video or fax and seconds"));
        c.run = [](CommandCall& call) {
            const QStringList& a = call.arguments;
            // Both the kind and the seconds are optional, so the kind counts as given only when
            // the second word is one of the three kind values.
            const bool kindGiven
                = a.size() > 1
                  && (a.at(1) == V::Value::Voice || a.at(1) == V::Value::Video || a.at(1) == V::Value::Fax);
            const QString kind = kindGiven ? a.at(1) : V::Value::Voice;
            // Seconds come from the word after the kind, or right after the party when no kind is
            // given, and default to 5. "voice-mail ann 30" gives a 30-second voice clip, while
            // "voice-mail ann video" gives a 5-second video clip.
            const int seconds = a.value(kindGiven ? 2 : 1, QStringLiteral("5")).toInt();
            for (const QString& account : accountsFor(call.service, call.account))
                call.objectId = HistoryArea::addMessage(call.service, account, kind, a.at(0), seconds);
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("download-fail"), QStringLiteral("<entry> network|disk-full"),
                            QStringLiteral("the next download of the message fails: the mailbox cannot be reached, "
                                           "or the cache folder is full"),
                            Command::NeedsSession,
                            {Arg::text(1, MaxEntryLength), Arg::choice({V::Value::Network, V::Value::DiskFull})},
                            QStringLiteral("download-fail needs an entry and network or disk-full"));
        c.run = [](CommandCall& call) {
            // The failure is armed for each account accountsFor returns. The entry is passed as
            // typed, from 1 to 64 characters.
            for (const QString& account : accountsFor(call.service, call.account))
                HistoryArea::failNextDownload(call.service, account, call.arguments.at(0), call.arguments.at(1));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("media-cut"), QStringLiteral("<entry>"),
                            QStringLiteral("the next download of the message is cut short (a third of its media)"),
                            Command::NeedsSession, {Arg::text(1, MaxEntryLength)},
                            QStringLiteral("media-cut needs an entry"));
        c.run = [](CommandCall& call) {
            // Each account accountsFor returns gets the cut on its next download of that entry.
            for (const QString& account : accountsFor(call.service, call.account))
                HistoryArea::cutNextDownload(call.service, account, call.arguments.at(0));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("history-fail"), QStringLiteral("delete|read|fetch|none"),
                            QStringLiteral("from now on the history refuses to delete entries, to change their read "
                                           "state or to be fetched (none: it works again)"),
                            Command::NeedsSession,
                            {Arg::choice({QStringLiteral("delete"), QStringLiteral("read"), QStringLiteral("fetch"),
                                          QStringLiteral("none")})},
                            QStringLiteral("history-fail needs delete, read, fetch or none"));
        c.run = [](CommandCall& call) {
            // The mode is set for each account and stays in force until a later "none".
            for (const QString& account : accountsFor(call.service, call.account))
                HistoryArea::failFrom(call.service, account, call.arguments.at(0));
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("history-fill"), QStringLiteral("<account> <1-10000>"),
            QStringLiteral("adds that many generated entries of every kind to the account's history"), Command::None,
            {Arg::account(), Arg::integer(1, HistoryArea::MaxFill)},
            QStringLiteral("history-fill needs an account and a number from 1 to %1").arg(HistoryArea::MaxFill));
        c.run = [](CommandCall& call) {
            // Uses the same lookup as roster-fill, but after a successful fill no world-change
            // notice is sent.
            const QString account = Commands::resolveAccount(call.service, call.arguments.at(0));
            if (account.isEmpty()) {
                LOG_WARNING() << "Script: no account \"" << call.arguments.at(0) << "\"; no history added";
                return;
            }
            HistoryArea::fill(call.service, account, call.arguments.at(1).toInt());
        };
        t.append(c);
    }
    {
        Command c = command(
            QStringLiteral("presence-request"), QStringLiteral("<from> [name]"),
            QStringLiteral("someone asks to watch the user's presence (the presence-request window)"),
            Command::NeedsSession,
            {Arg::text(1, 1024).orSay(QStringLiteral("presence-request needs an address of 1 to 1024 characters")),
             Arg::word().optional()},
            QStringLiteral("presence-request needs the address of who asks, and may name them"));
        c.run = [](CommandCall& call) {
            // With no name given, value(1) passes an empty string.
            ContactsArea::addPresenceRequest(call.service, call.account, call.arguments.first(),
                                             call.arguments.value(1));
        };
        t.append(c);
    }
    {
        Command c = command(QStringLiteral("voice-mails"), QStringLiteral("<voice count> [video count]"),
                            QStringLiteral("the mailbox holds this many waiting voice (and video) messages"),
                            Command::NeedsSession, {Arg::integer(0, 9999), Arg::integer(0, 9999).optional()},
                            QStringLiteral("voice-mails needs one or two counts from 0 to 9999"));
        c.run = [](CommandCall& call) {
            // The video count defaults to "0", so giving one number sets the voice messages and
            // zero video messages.
            MessageWaitingArea::setMessages(call.service, call.account, call.arguments.at(0).toInt(),
                                            call.arguments.value(1, QStringLiteral("0")).toInt());
        };
        t.append(c);
    }
}

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
