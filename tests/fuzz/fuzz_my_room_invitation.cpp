// The my-room invitation composer: the input's lines are the room's name,
// dial-in number, conference id, security PIN, collaboration address, chat
// address, IM address and the guest link.
#include "fuzz_support.h"

#include "Utils/my_room_helper.h"
#include "Utils/Windows/tavo_url_handler.h"

#include <QRegularExpression>
#include <QUrlQuery>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QStringList lines = FuzzSupport::text(data, size).split(QLatin1Char('\n'));
    Utils::MyRoomData room;
    room.exists = true;
    room.name = lines.value(0);
    room.keys = {
        {53, lines.value(1)}, {54, lines.value(2)}, {55, lines.value(3)}, {57, lines.value(4)}, {58, lines.value(5)}};
    room.jid = lines.value(6);
    const QString guest = lines.value(7);
    Utils::MyRoomOptions options;
    options.call = options.chat = options.webCollab = true;

    const QString plain = Utils::MyRoomHelper::composeInvitation(room, options, false, guest);
    const QString html = Utils::MyRoomHelper::composeInvitation(room, options, true, guest);
    // The plain form carries the guest link whole; the HTML form holds no
    // markup but its own.
    if (!guest.isEmpty())
        QVERIFY(plain.contains(guest));
    static const QRegularExpression marks(QStringLiteral("<(b|/b|br/|br /|/a|a href=\"[^\"<>]*\")>"));
    const QString rest = QString(html).remove(marks);
    QVERIFY(!rest.contains(QLatin1Char('<')));
    QVERIFY(!rest.contains(QLatin1Char('>')));

    // The e-mail brings the body whole.
    const QUrl mail = Utils::MyRoomHelper::mailtoUrl(QStringLiteral("Join"), plain);
    QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), plain);

    // The room link comes back through its reader (quotes are left out; a
    // value ending in "<name>=" would read as the attribute's opening).
    const QStringList values = Utils::MyRoomHelper::linkAttributes(room, options);
    const QString link = Utils::MyRoomHelper::roomLink(values.at(0), values.at(1), values.at(2), values.at(3));
    QVERIFY(link.startsWith(QLatin1String("tavo:")));
    bool readable = !values.at(1).isEmpty() || !values.at(3).isEmpty();
    for (const QString& value : values)
        readable = readable && !value.contains(QLatin1Char('"')) && !value.endsWith(QLatin1Char('='));
    if (readable) {
        Utils::TavoLink read;
        QCOMPARE(Utils::TavoUrlHandler::decode(link.mid(5), &read), Utils::TavoUrlHandler::NoDecodeError);
        QCOMPARE(read.call, values.at(0));
        QCOMPARE(read.chat, values.at(1));
        QCOMPARE(read.webCollab, values.at(2));
        QCOMPARE(read.jid, values.at(3));
    }
}
