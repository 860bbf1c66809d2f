/*
 * Converts between Hyl::Bytes and QString while keeping null apart from empty in both directions;
 * UTQS renders a URI through BTQS.
 */
#include "Conversions.h"

QString BTQS(const Hyl::Bytes& bytes)
{
    if (bytes.isNull())
        return QString();
    if (bytes.isEmpty())
        return QLatin1String("");
    return QString::fromUtf8(bytes.Ptr(), bytes.Length());
}

Hyl::Bytes QSTB(const QString& text)
{
    if (text.isNull())
        return Hyl::Bytes();
    QByteArray utf8 = text.toUtf8();
    // Keeps empty text from turning into null bytes.
    if (utf8.isNull())
        utf8 = QByteArray("");
    return Hyl::Bytes::fromByteArray(utf8);
}

QString UTQS(const Hyl::Sip::UriPtr* uri)
{
    if (!uri)
        return QString();
    return BTQS(uri->toString(false));
}

QString UTQS(const Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>& uri)
{
    return UTQS(uri.get());
}
