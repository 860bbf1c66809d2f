#pragma once

#include <QAbstractListModel>
#include <QString>

namespace Vyx {
namespace Models {

// The smiley codes of chat messages. Codes become ids first (characters of
// the private-use area, which survive HTML escaping), and ids become
// images once the text is HTML. As a list model it offers one row a
// smiley for the chat line's selector: its codes, the first one first
// (display), and its image as {fileName} (decoration).
class SmileysPtr : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SmileysPtr(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The codes of smiley `index`, separated by spaces.
    static QString codes(int index);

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
