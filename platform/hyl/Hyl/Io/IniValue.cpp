/*
 * Converts single QVariant values to and from the text QSettings' INI syntax uses. toText picks a
 * spelling by type: plain text for strings and numbers, fixed forms for rect, size, point and byte
 * array, and QDataStream bytes inside "@Variant(...)" for any other type. fromText undoes those
 * forms. Bytes from "@Variant(" or "@DateTime(" are first walked by StreamedValueCheck, and only
 * bytes it accepts reach QDataStream. A text that matches no form comes back as the plain string.
 */
#include "IniValue.h"

#include <QDataStream>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Hyl {
namespace Io {

namespace {

// Splits on spaces and converts each part. `ok` is true only when there are exactly `count` parts
// and each parses as an int: "1 2 3 4" with count 4 gives [1,2,3,4], while "1 2 x 4" gives ok
// false. The list is filled either way, so callers must test ok before indexing it.
QList<int> numbers(const QString& text, int count, bool* ok)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> result;
    *ok = parts.size() == count;
    for (const QString& part : parts) {
        bool good = false;
        result << part.toInt(&good);
        *ok = *ok && good;
    }
    return result;
}

// The values written as "@Variant(...)" are QDataStream's QVariant in the
// version Qt_4_0. Before QDataStream makes anything of such bytes, they are
// walked once here: only the types this program writes pass, nested no
// deeper than MaxValueDepth, and no count or length may claim more than the
// bytes left (QDataStream would reserve room for a claimed 2^31 items first
// and fail to allocate).
const int MaxValueDepth = 32;

// Reads forward through the bytes from position m_Pos and never allocates from a claimed size.
// Only the first failure's text is kept. It holds a reference to the bytes, so it must not outlive
// them.
class StreamedValueCheck
{
public:
    explicit StreamedValueCheck(const QByteArray& bytes)
        : m_Bytes(bytes)
    {}

    // Empty when the bytes hold one value of a type the program writes.
    QString problem()
    {
        variant(0);
        return m_Problem;
    }

private:
    // Type ids as written in the stream. Any id not listed here fails in variant().
    enum Type : quint32 {
        Invalid = 0,
        Bool = 1,
        Int = 2,
        UInt = 3,
        LongLong = 4,
        ULongLong = 5,
        Double = 6,
        Char = 7,
        Map = 8,
        List = 9,
        String = 10,
        StringList = 11,
        ByteArray = 12,
        Date = 14,
        Time = 15,
        DateTime = 16,
        Url = 17,
        Rect = 19,
        RectF = 20,
        Size = 21,
        SizeF = 22,
        Point = 25,
        PointF = 26,
        Hash = 28,
    };

    // Keeps only the first problem and returns false, so callers can end with `return fail(...)`.
    bool fail(const char* text)
    {
        if (m_Problem.isEmpty())
            m_Problem = QString::fromLatin1(text);
        return false;
    }

    qint64 left() const { return m_Bytes.size() - m_Pos; }

    bool skip(qint64 bytes)
    {
        if (bytes > left())
            return fail("a damaged value");
        m_Pos += int(bytes);
        return true;
    }

    // Reads a big-endian 32-bit number, the byte order QDataStream uses by default. For example,
    // 00 00 00 0A gives 10, the String id.
    bool number(quint32* value)
    {
        if (left() < 4)
            return fail("a damaged value");
        const auto* p = reinterpret_cast<const uchar*>(m_Bytes.constData() + m_Pos);
        *value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        m_Pos += 4;
        return true;
    }

    // A count of items, each at least `itemBytes` long.
    bool count(quint32* items, qint64 itemBytes)
    {
        // The product is taken in qint64, so a claimed 0xFFFFFFFF items cannot overflow. Three
        // items of 4 bytes with 5 bytes left fail, because 12 > 5.
        if (!number(items))
            return false;
        if (qint64(*items) * itemBytes > left())
            return fail("a value that claims more than it holds");
        return true;
    }

    // QString and QByteArray: a length in bytes, 0xFFFFFFFF for null.
    bool block(bool utf16)
    {
        quint32 length = 0;
        if (!number(&length))
            return false;
        // A null string or array has a length but no payload.
        if (length == 0xFFFFFFFF)
            return true;
        if (qint64(length) > left())
            return fail("a value that claims more than it holds");
        // UTF-16 text must take an even number of bytes.
        if (utf16 && length % 2)
            return fail("a damaged value");
        return skip(length);
    }

    // Reads one type id, then that type's payload. Scalar types skip a fixed width, for example
    // Rect 16 and RectF 32. Containers recurse with depth + 1, so nesting is bounded by
    // MaxValueDepth.
    bool variant(int depth)
    {
        if (depth > MaxValueDepth)
            return fail("a value nested too deeply");
        quint32 type = 0;
        if (!number(&type))
            return false;
        quint32 items = 0;
        switch (type) {
        case Invalid: return block(true);
        case Bool: return skip(1);
        case Char: return skip(2);
        case Int:
        case UInt:
        case Date:
        case Time: return skip(4);
        case LongLong:
        case ULongLong:
        case Double:
        case Size:
        case Point: return skip(8);
        case DateTime: return skip(9);
        case Rect:
        case SizeF:
        case PointF: return skip(16);
        case RectF: return skip(32);
        case String: return block(true);
        case ByteArray:
        case Url: return block(false);
        case StringList:
            // Each string in the list takes at least its 4-byte length.
            if (!count(&items, 4))
                return false;
            for (quint32 i = 0; i < items; ++i)
                if (!block(true))
                    return false;
            return true;
        case List:
            if (!count(&items, 4))
                return false;
            for (quint32 i = 0; i < items; ++i)
                if (!variant(depth + 1))
                    return false;
            return true;
        case Map:
        case Hash:
            // Each entry is at least a 4-byte key length plus a 4-byte type id.
            if (!count(&items, 8))
                return false;
            for (quint32 i = 0; i < items; ++i)
                if (!block(true) || !variant(depth + 1))
                    return false;
            return true;
        default: return fail("a value of a type this program does not write");
        }
    }

    // Bound to the caller's array; fromText keeps the checker as a temporary while that array
    // lives.
    const QByteArray& m_Bytes;
    int m_Pos = 0;
    QString m_Problem;
};

} // namespace

QString IniValue::toText(const QVariant& v)
{
    // The userType chooses the spelling. Types without a case here go to the "@Variant" default.
    switch (v.userType()) {
    case QMetaType::UnknownType: return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray a = v.toByteArray();
        // Each byte becomes one Latin-1 character, which fromText turns back with toLatin1.
        return QStringLiteral("@ByteArray(") + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double: {
        QString result = v.toString();
        // Text holding a NUL is wrapped in "@String(...)". Text starting with "@" gets a second
        // "@", so "@home" is written "@@home" and fromText does not take it for a typed value.
        if (result.contains(QChar::Null))
            result = QStringLiteral("@String(") + result + QLatin1Char(')');
        else if (result.startsWith(QLatin1Char('@')))
            result.prepend(QLatin1Char('@'));
        return result;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        QByteArray a;
        {
            // The inner scope ends the stream before `a` is read, after everything has been
            // written into it.
            QDataStream s(&a, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_4_0);
            s << v;
        }
        return QStringLiteral("@Variant(") + QLatin1String(a.constData(), a.size()) + QLatin1Char(')');
    }
    }
}

// A typed value ("@Rect(...)", "@Variant(...)"...) or a plain string. A
// typed value that cannot be read is reported through `problem`.
QVariant IniValue::fromText(const QString& s, QString* problem)
{
    // The order of checks matters. "@@" is tested before any typed prefix, so an escaped string
    // comes back as "@home". Text not closed by ')' stays plain.
    if (!s.startsWith(QLatin1Char('@')))
        return s;
    if (s.startsWith(QLatin1String("@@")))
        return s.mid(1);
    if (!s.endsWith(QLatin1Char(')')))
        return s;
    if (s.startsWith(QLatin1String("@ByteArray(")))
        return QByteArray(s.mid(11, s.size() - 12).toLatin1());
    if (s.startsWith(QLatin1String("@String(")))
        return s.mid(8, s.size() - 9);
    if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
        // 9 and 10 are the lengths of "@Variant(" and "@DateTime(".
        const int offset = s.startsWith(QLatin1String("@Variant(")) ? 9 : 10;
        const QByteArray a = s.mid(offset, s.size() - offset - 1).toLatin1();
        // The check runs before streaming, because QDataStream would reserve room for a claimed
        // count first.
        const QString refused = StreamedValueCheck(a).problem();
        if (!refused.isEmpty()) {
            *problem = refused;
            return QVariant();
        }
        QDataStream stream(a);
        stream.setVersion(QDataStream::Qt_4_0);
        QVariant result;
        stream >> result;
        // A stream error on bytes that passed the check is still reported as damaged.
        if (stream.status() == QDataStream::Ok)
            return result;
        *problem = QStringLiteral("a damaged value");
        return QVariant();
    }
    bool ok = false;
    // Malformed numbers are not a problem. They fall through and return the text unchanged.
    if (s.startsWith(QLatin1String("@Rect("))) {
        const QList<int> n = numbers(s.mid(6, s.size() - 7), 4, &ok);
        if (ok)
            return QRect(n[0], n[1], n[2], n[3]);
    } else if (s.startsWith(QLatin1String("@Size("))) {
        const QList<int> n = numbers(s.mid(6, s.size() - 7), 2, &ok);
        if (ok)
            return QSize(n[0], n[1]);
    } else if (s.startsWith(QLatin1String("@Point("))) {
        const QList<int> n = numbers(s.mid(7, s.size() - 8), 2, &ok);
        if (ok)
            return QPoint(n[0], n[1]);
    } else if (s == QLatin1String("@Invalid()")) {
        return QVariant();
    }
    return s;
}

} // namespace Io
} // namespace Hyl
