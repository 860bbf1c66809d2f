/*
 * Turns single values into text for log records. Most overloads ignore `verbose`; the QObject form
 * uses it, and the QVariant form hands it on. The QVariant form picks an overload by the variant's
 * type, including the list and map templates in the header, which call back into these overloads
 * for each item.
 */
#include "LogFormat.h"

#include <QObject>

namespace LogFormat {

QString timeSpecToQS(Qt::TimeSpec spec)
{
    switch (spec) {
    case Qt::LocalTime: return QStringLiteral("LocalTime");
    case Qt::UTC: return QStringLiteral("UTC");
    case Qt::OffsetFromUTC: return QStringLiteral("OffsetFromUTC");
    case Qt::TimeZone: return QStringLiteral("TimeZone");
    }
    // Only the four enumerators have names, so any other value falls through the switch and is
    // shown by its number.
    return QStringLiteral("Unknown time spec %1").arg(int(spec));
}

QString toString(bool value, bool)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString toString(const void* pointer, bool)
{
    if (!pointer)
        return QStringLiteral("NULL");
    // The whole address: half a byte per digit of the pointer's width.
    return QStringLiteral("0x%1").arg(quintptr(pointer), int(sizeof(void*) * 2), 16, QLatin1Char('0'));
}

QString toString(const QObject* object, bool verbose)
{
    QString text = toString(static_cast<const void*>(object), verbose);
    // The class name comes from the meta-object, and the object name is added in quotes only when
    // one is set, e.g. "0x… (QTimer "poll")".
    if (verbose && object) {
        text += QStringLiteral(" (") + QLatin1String(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            text += QStringLiteral(" \"") + object->objectName() + QLatin1Char('"');
        text += QLatin1Char(')');
    }
    return text;
}

QString toString(const char* text, bool)
{
    return text ? QString::fromUtf8(text) : QStringLiteral("NULL");
}

QString toString(const QString& text, bool)
{
    return text;
}

QString toString(const QByteArray& text, bool)
{
    return QString::fromUtf8(text);
}

QString toString(int value, bool)
{
    return QString::number(value);
}
QString toString(unsigned int value, bool)
{
    return QString::number(value);
}
QString toString(long value, bool)
{
    return QString::number(value);
}
QString toString(unsigned long value, bool)
{
    return QString::number(value);
}
QString toString(long long value, bool)
{
    return QString::number(value);
}
QString toString(unsigned long long value, bool)
{
    return QString::number(value);
}
QString toString(double value, bool)
{
    return QString::number(value);
}

QString toString(const QDateTime& dateTime, bool)
{
    if (dateTime.isNull())
        return QStringLiteral("NULL");
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const QLatin1Char zero('0');
    // Year and hour are not padded, while minutes and seconds take two digits and milliseconds
    // three, so 12 ms shows as ":012".
    return QStringLiteral("%1-%2-%3 %4:%5:%6:%7 (timespec: %8)")
        .arg(date.year())
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero)
        .arg(time.hour())
        .arg(time.minute(), 2, 10, zero)
        .arg(time.second(), 2, 10, zero)
        .arg(time.msec(), 3, 10, zero)
        .arg(timeSpecToQS(dateTime.timeSpec()));
}

QString toString(const QVariant& value, bool verbose)
{
    switch (value.userType()) {
    case QMetaType::Bool: return toString(value.toBool(), verbose);
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Negative numbers wrap, as an unsigned 64-bit number does.
        return QString::number(quint64(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    // A variant map formats through the map template, one bracketed pair per key, and each value
    // comes back here.
    case QMetaType::QVariantMap: return toString(value.toMap(), verbose);
    case QMetaType::QVariantList:
    // A string list is read as a list of variants, so each item is formatted by the String case.
    case QMetaType::QStringList: return toString(value.toList(), verbose);
    case QMetaType::QString: return value.toString();
    case QMetaType::QDateTime: return toString(value.toDateTime(), verbose);
    // An invalid variant also lands here.
    default: return QStringLiteral("QVariant of type %1").arg(value.userType());
    }
}

} // namespace LogFormat
