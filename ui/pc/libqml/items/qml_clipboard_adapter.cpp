/*
 * Wraps the application's QClipboard for QML. setText writes the clipboard and, where the platform
 * supports it, the selection too. The readers take the clipboard text and pass it through the
 * static cleaners, which share two helpers: keepOnly filters characters by a predicate, and
 * plusOnlyFirst then strips any "+" after the first character.
 */
#include "libqml/items/qml_clipboard_adapter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The characters of `text` that `allowed` accepts, in order.
template <typename Allowed>
QString keepOnly(const QString& text, Allowed allowed)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (allowed(c))
            result.append(c);
    }
    return result;
}

// A "+" survives only as the first character: "++4+2" gives "+42", "4+2"
// gives "42".
QString plusOnlyFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The first character is kept whatever it is, so only a leading "+" can survive.
    QString result(text.at(0));
    result.reserve(text.size());
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('+'))
            result.append(text.at(i));
    }
    return result;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAddress(const QString& text)
{
    return text.startsWith(QLatin1String("sip:")) || text.startsWith(QLatin1String("sips:"))
           || text.startsWith(QLatin1String("tel:"));
}

} // namespace

QmlClipboardAdapter::QmlClipboardAdapter(QObject* parent)
    : QObject(parent)
    , m_Clipboard(QGuiApplication::clipboard())
{}

void QmlClipboardAdapter::setText(const QString& text)
{
    m_Clipboard->setText(text, QClipboard::Clipboard);
    if (m_Clipboard->supportsSelection())
        m_Clipboard->setText(text, QClipboard::Selection);
}

QString QmlClipboardAdapter::getText() const
{
    return m_Clipboard->text(QClipboard::Clipboard);
}

QString QmlClipboardAdapter::getDialpadText(bool allowDtmf) const
{
    return dialpadText(getText(), allowDtmf);
}

QString QmlClipboardAdapter::getDialpadText() const
{
    return getDialpadText(true);
}

QString QmlClipboardAdapter::getPhoneNumberOrTelUri() const
{
    return phoneNumberOrTelUri(getText());
}

QString QmlClipboardAdapter::dialpadText(const QString& text, bool allowDtmf)
{
    const QString dtmf = allowDtmf ? QStringLiteral("#*,") : QString();
    // Filtering comes first, so a "+" behind dropped characters becomes first and stays: " +1 (2)"
    // gives "+12". With allowDtmf "1#2,3" stays as it is, without it becomes "123".
    return plusOnlyFirst(
        keepOnly(text, [&dtmf](QChar c) { return isAsciiDigit(c) || c == QLatin1Char('+') || dtmf.contains(c); }));
}

QString QmlClipboardAdapter::phoneNumberOrTelUri(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The prefix test is case-sensitive and runs after trimming, so "SIP:1" takes the number path
    // and gives "1".
    if (isAddress(trimmed)) {
        const QString punctuation = QStringLiteral("@.+;=:-");
        return keepOnly(trimmed, [&punctuation](QChar c) {
            return isAsciiLetter(c) || isAsciiDigit(c) || punctuation.contains(c);
        });
    }
    // For example, " 0 12-34 " trims to "0 12-34" and gives "012-34".
    const QString punctuation = QStringLiteral("+#*-");
    return plusOnlyFirst(
        keepOnly(trimmed, [&punctuation](QChar c) { return isAsciiDigit(c) || punctuation.contains(c); }));
}
