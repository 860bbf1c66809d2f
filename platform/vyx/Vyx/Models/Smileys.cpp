/*
 * Turns text smiley codes in chat messages into images in two passes. replaceSmileysWithUid scans
 * plain text and puts one private-use character in place of each recognised code: kFirstUid plus
 * the smiley's index in kImages. replaceUidsWithImgs later swaps each such character for an img
 * tag pointing at the image resource. The same index drives the list model, whose rows are the
 * kImages entries with their codes and image URL.
 */
#include "Smileys.h"

namespace Vyx {
namespace Models {

namespace {
struct Smiley
{
    const char* code;
    const char* image;
};
// Longer codes first, so that ":-)" is not read as ":-" and ")".
const Smiley kSmileys[] = {
    {":-)", "smile"}, {":)", "smile"}, {":-(", "sad"},   {":(", "sad"},
    {";-)", "wink"},  {";)", "wink"},  {":-D", "laugh"}, {":D", "laugh"},
};
// Gives the model's row order and each id's offset from kFirstUid: smiley i becomes the character
// kFirstUid + i.
const char* const kImages[] = {"smile", "sad", "wink", "laugh"};
constexpr ushort kFirstUid = 0xE100;

// Unknown image names map to index 0 rather than failing.
int imageIndex(const char* image)
{
    for (int i = 0; i < int(sizeof(kImages) / sizeof(kImages[0])); ++i) {
        if (qstrcmp(kImages[i], image) == 0)
            return i;
    }
    return 0;
}
} // namespace

SmileysPtr::SmileysPtr(QObject* parent)
    : QAbstractListModel(parent)
{}

int SmileysPtr::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SmileysPtr::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return codes(index.row());
    // The decoration is a map whose fileName key holds the qrc URL of the image.
    case Qt::DecorationRole: return QVariantMap{{QStringLiteral("fileName"), imageUrl(index.row())}};
    default: return QVariant();
    }
}

QString SmileysPtr::codes(int index)
{
    // Collects every code whose image has this index, in table order: for index 0 that gives ":-)
    // :)".
    QStringList out;
    for (const Smiley& smiley : kSmileys)
        if (imageIndex(smiley.image) == index)
            out << QLatin1String(smiley.code);
    return out.join(QLatin1Char(' '));
}

int SmileysPtr::count()
{
    return int(sizeof(kImages) / sizeof(kImages[0]));
}

bool SmileysPtr::isUid(QChar c)
{
    // True for the count() consecutive characters starting at kFirstUid.
    return c.unicode() >= kFirstUid && c.unicode() < kFirstUid + count();
}

QString SmileysPtr::imageUrl(int index)
{
    // Out-of-range indexes are clamped to the first or last image, so index 9 gives the laugh
    // image and -1 gives the smile image.
    return QStringLiteral("qrc:/windows/CommunicationsWindow/Chat/smiley_%1.png")
        .arg(QLatin1String(kImages[qBound(0, index, count() - 1)]));
}

QString SmileysPtr::replaceSmileysWithUid(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    // i advances by the matched code's length or by one, so each input character is consumed
    // exactly once.
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // A private-use character of the text itself is no smiley id.
        if (c.unicode() >= kFirstUid && c.unicode() < kFirstUid + count()) {
            // U+FFFD, the Unicode replacement character, is written in place so that the second
            // pass cannot mistake the user's own character for a smiley.
            result.append(QChar(0xFFFD));
            ++i;
            continue;
        }
        bool matched = false;
        // The first code in table order that matches at i wins, which is why longer codes come
        // first: ":-)" becomes the smile id and advances i by three.
        for (const Smiley& smiley : kSmileys) {
            const QLatin1String code(smiley.code);
            // midRef returns a shorter piece near the end of the text, so a partial code there
            // does not compare equal.
            if (text.midRef(i, code.size()) == code) {
                result.append(QChar(ushort(kFirstUid + imageIndex(smiley.image))));
                i += code.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            result.append(c);
            ++i;
        }
    }
    return result;
}

QString SmileysPtr::replaceUidsWithImgs(const QString& text, int width, int height) const
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Characters below kFirstUid give a negative index, and those past the last id give
        // count() or more; both kinds are copied unchanged.
        const int index = int(c.unicode()) - kFirstUid;
        if (index >= 0 && index < count())
            result += QStringLiteral("<img class='smiley' width=\"%1\" height=\"%2\" src=\"%3\" />")
                          .arg(width)
                          .arg(height)
                          .arg(imageUrl(index));
        else
            result.append(c);
    }
    return result;
}

} // namespace Models
} // namespace Vyx
