// Stanzas typed into the XMPP debug console or read from a script file.
#include "fuzz_support.h"

#include <Vyx/Controllers/XmppStanzas.h>

#include <QXmlStreamReader>

namespace Stanzas = Vyx::Controllers::XmppStanzas;

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const Stanzas::Parsed parsed = Stanzas::parse(text);
    // Refused as a whole, or read into stanzas: never both, never neither.
    QCOMPARE(parsed.error.isEmpty(), !parsed.stanzas.isEmpty());
    // Nothing declared is ever used: a text with a declaration is refused.
    if (text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive))
        QVERIFY(!parsed.error.isEmpty());
    for (const Stanzas::Stanza& stanza : parsed.stanzas) {
        QVERIFY(stanza.body.size() <= Stanzas::MaxBodyLength);
        QVERIFY(stanza.status.size() <= Stanzas::MaxBodyLength);
        // What the console shows of a stanza read back is well-formed XML.
        Vyx::Backend::Request request{1,
                                      QStringLiteral("chats"),
                                      QStringLiteral("send"),
                                      QString(),
                                      {{QStringLiteral("to"), stanza.to}, {QStringLiteral("text"), stanza.body}}};
        const QString rendered = Stanzas::renderRequest(request, stanza.from);
        QXmlStreamReader reader(rendered);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        const Stanzas::Parsed again = Stanzas::parse(rendered);
        QCOMPARE(again.stanzas.size(), 1);
        QCOMPARE(again.stanzas.first().to, stanza.to);
    }
}
