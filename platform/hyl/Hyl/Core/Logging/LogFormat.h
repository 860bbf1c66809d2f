#pragma once

// Text forms of values for log records:
//
//     LOG_DEBUG() << "Presence changed: " << LogFormat::toString(map);
//
// bool            "yes" / "no"
// pointer         "0x" and the address in full width (16 lowercase hex digits
//                 on a 64-bit machine), "NULL" for a null pointer
// QString         the text itself
// QDateTime       "2021-03-05 7:04:09:012 (timespec: LocalTime)", "NULL" when null
// QVariant        by type (see toString(const QVariant&))
// lists           "{ 1, 2 }", "{ }" when empty
// hashes, maps    "{ [key, value], [key, value] }", "{ }" when empty
//
// `verbose` is handed on unchanged to nested items; with it, a pointer to a
// Qt object also names the object's class and object name.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

class QObject;

namespace LogFormat {

// The text of a time spec: "LocalTime", "UTC", "OffsetFromUTC", "TimeZone".
QString timeSpecToQS(Qt::TimeSpec spec);

QString toString(bool value, bool verbose = false);
QString toString(const void* pointer, bool verbose = false);
QString toString(const QObject* object, bool verbose = false);
QString toString(const char* text, bool verbose = false);
QString toString(const QString& text, bool verbose = false);
QString toString(const QByteArray& text, bool verbose = false);
QString toString(int value, bool verbose = false);
QString toString(unsigned int value, bool verbose = false);
QString toString(long value, bool verbose = false);
QString toString(unsigned long value, bool verbose = false);
QString toString(long long value, bool verbose = false);
QString toString(unsigned long long value, bool verbose = false);
QString toString(double value, bool verbose = false);
QString toString(const QDateTime& dateTime, bool verbose = false);

// Bool as a bool; Int, UInt, LongLong and ULongLong as the value taken as an
// unsigned 64-bit number (so -1 gives "18446744073709551615"); Map as a map;
// List and StringList as a list of variants; String as its text; DateTime as
// a date-time; any other type, an invalid variant too, as
// "QVariant of type <type number>".
QString toString(const QVariant& value, bool verbose = false);

template <typename T>
QString toString(const QList<T>& list, bool verbose = false);
template <typename T>
QString toString(const QVector<T>& list, bool verbose = false);
template <typename K, typename V>
QString toString(const QMap<K, V>& map, bool verbose = false);
template <typename K, typename V>
QString toString(const QHash<K, V>& hash, bool verbose = false);

namespace Detail {

template <typename Container>
QString listToString(const Container& items, bool verbose)
{
    QString text = QStringLiteral("{");
    bool first = true;
    for (const auto& item : items) {
        if (!first)
            text += QLatin1Char(',');
        first = false;
        text += QLatin1Char(' ');
        text += toString(item, verbose);
    }
    text += QStringLiteral(" }");
    return text;
}

template <typename Container>
QString mapToString(const Container& map, bool verbose)
{
    QString text = QStringLiteral("{");
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            text += QLatin1Char(',');
        first = false;
        text += QStringLiteral(" [");
        text += toString(it.key(), verbose);
        text += QStringLiteral(", ");
        text += toString(it.value(), verbose);
        text += QLatin1Char(']');
    }
    text += QStringLiteral(" }");
    return text;
}

} // namespace Detail

template <typename T>
QString toString(const QList<T>& list, bool verbose)
{
    return Detail::listToString(list, verbose);
}

template <typename T>
QString toString(const QVector<T>& list, bool verbose)
{
    return Detail::listToString(list, verbose);
}

template <typename K, typename V>
QString toString(const QMap<K, V>& map, bool verbose)
{
    return Detail::mapToString(map, verbose);
}

template <typename K, typename V>
QString toString(const QHash<K, V>& hash, bool verbose)
{
    return Detail::mapToString(hash, verbose);
}

} // namespace LogFormat
