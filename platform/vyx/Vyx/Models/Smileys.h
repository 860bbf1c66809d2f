#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Models {

// The smiley codes of chat messages. Codes become ids first (characters of
// the private-use area, which survive HTML escaping), and ids become
// images once the text is HTML.
class SmileysPtr : public QObject
{
    Q_OBJECT

public:
    explicit SmileysPtr(QObject* parent = nullptr);

    QString replaceSmileysWithUid(const QString& text) const;
    QString replaceUidsWithImgs(const QString& text, int width, int height) const;
    // The image of smiley `index`.
    static QString imageUrl(int index);
    // Whether `c` is an id that replaceSmileysWithUid put in place of a code.
    static bool isUid(QChar c);
    static int count();
};

} // namespace Models
} // namespace Vyx
