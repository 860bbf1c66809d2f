// Room link payloads: the input as the payload itself, and as the text a
// payload carries (encoded here). The decoder's answers must agree with
// each other whatever comes.
#include "fuzz_support.h"

#include "Utils/Windows/tavo_url_handler.h"

namespace {

using Utils::TavoLink;
using Utils::TavoUrlHandler;

bool same(const TavoLink& a, const TavoLink& b)
{
    return a.call == b.call && a.chat == b.chat && a.webCollab == b.webCollab && a.jid == b.jid;
}

bool empty(const TavoLink& link)
{
    return link.call.isEmpty() && link.chat.isEmpty() && link.webCollab.isEmpty() && link.jid.isEmpty();
}

void checkPayload(const QByteArray& payload)
{
    TavoLink link;
    QString text;
    const TavoUrlHandler::DecodeError error = TavoUrlHandler::decode(payload, &link, &text);
    // The same answer every time.
    TavoLink again;
    QString againText;
    QVERIFY(TavoUrlHandler::decode(payload, &again, &againText) == error);
    QVERIFY(same(link, again) && text == againText);
    // A refusal says why, and yields nothing.
    QVERIFY((error == TavoUrlHandler::NoDecodeError) == TavoUrlHandler::decodeErrorText(error).isEmpty());
    if (error != TavoUrlHandler::NoDecodeError) {
        QVERIFY(empty(link));
        QVERIFY(error != TavoUrlHandler::NotBase64 || text.isEmpty());
        return;
    }
    // A link names a room, and every address comes from its own text.
    QVERIFY(!link.chat.isEmpty() || !link.jid.isEmpty());
    QVERIFY(link.chat == TavoUrlHandler::attribute(text, QStringLiteral("chat")));
    QVERIFY(link.jid == TavoUrlHandler::attribute(text, QStringLiteral("jid")));
    QVERIFY(text.contains(link.call) && text.contains(link.webCollab));
    // The text written again reads the same.
    TavoLink reread;
    QVERIFY(TavoUrlHandler::decode(text.toUtf8().toBase64(), &reread) == TavoUrlHandler::NoDecodeError);
    QVERIFY(same(link, reread));
    // The text form of the payload reads the same as its bytes.
    TavoLink asText;
    QVERIFY(TavoUrlHandler::decode(QString::fromLatin1(payload), &asText) == error && same(link, asText));
}

void checkText(const QByteArray& input)
{
    // Readable text, encoded, is never refused for its encoding.
    const QString text = QString::fromUtf8(input);
    if (text.toUtf8() != input || input.isEmpty())
        return;
    TavoLink link;
    const TavoUrlHandler::DecodeError error = TavoUrlHandler::decode(input.toBase64(), &link);
    QVERIFY(error == TavoUrlHandler::NoDecodeError || error == TavoUrlHandler::NoRoomAddress);
    // A vCard's conference-chat value is read back as the text it carries.
    const QString chat = TavoUrlHandler::vCardConferenceChat(QString::fromLatin1(input.toBase64()));
    QVERIFY(chat.isEmpty() || chat == text);
}

} // namespace

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QByteArray input = FuzzSupport::bytes(data, size);
    checkPayload(input);
    checkText(input);
    // Whatever a vCard carries, a chat address read from it is text that
    // reads back the same when written as a vCard value again.
    const QString chat = TavoUrlHandler::vCardConferenceChat(QString::fromLatin1(input));
    QVERIFY(chat.isEmpty()
            || TavoUrlHandler::vCardConferenceChat(QString::fromLatin1(chat.toUtf8().toBase64())) == chat);
}
