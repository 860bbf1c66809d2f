// Preview ids ("image://previews/<kind>/<number>[/anything]") that documents
// build from the names and numbers of this desktop's windows and
// applications. Whatever arrives, the parser either refuses it (and the
// provider answers with an empty image) or gives back exactly the kind and
// the decimal number that the id starts with.
#include "fuzz_support.h"

#include "libqml/items/scrape_preview_provider.h"

#include <QStringList>

namespace {

using QML::ScrapePreviewProvider;

bool decimal(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void checkId(const QString& id)
{
    const ScrapePreviewProvider::Id parsed = ScrapePreviewProvider::parseId(id);
    const QStringList parts = id.split(QLatin1Char('/'));
    if (!parsed.valid) {
        // Refused: no picture, and the size says so.
        ScrapePreviewProvider provider(nullptr);
        QSize size(-1, -1);
        QVERIFY(provider.requestImage(id, &size, QSize(-1, -1)).isNull());
        QCOMPARE(size, QSize(0, 0));
        // Its reason is one of the three.
        bool ok = false;
        const quint64 number = parts.size() >= 2 ? parts.at(1).toULongLong(&ok, 10) : 0;
        const bool zeroTarget
            = (parts.at(0) == QLatin1String("windows") || parts.at(0) == QLatin1String("applications")) && ok
              && number == 0;
        QVERIFY(parts.size() < 2 || !decimal(parts.at(1)) || !ok || zeroTarget);
        return;
    }
    QVERIFY(parts.size() >= 2);
    QCOMPARE(parsed.kind, parts.at(0));
    QVERIFY(decimal(parts.at(1)));
    QCOMPARE(QString::number(parsed.number), QString::number(parts.at(1).toULongLong()));
    QVERIFY(!((parsed.kind == QLatin1String("windows") || parsed.kind == QLatin1String("applications"))
              && parsed.number == 0));
    // Whatever follows the number changes nothing.
    const ScrapePreviewProvider::Id again
        = ScrapePreviewProvider::parseId(parts.at(0) + QLatin1Char('/') + parts.at(1) + QStringLiteral("/x/y"));
    QVERIFY(again.valid);
    QCOMPARE(again.kind, parsed.kind);
    QCOMPARE(again.number, parsed.number);
}

} // namespace

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    ensureApplication();
    quietLog();
    const QString id = text(data, size);
    checkId(id);
    // As a kind of its own before a known number, and as the number's place.
    checkId(id + QStringLiteral("/1"));
    checkId(QStringLiteral("windows/") + id);
}
