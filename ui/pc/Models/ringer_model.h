#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace Models {

// The ring signals a contact's ring tone can be chosen from: "Select
// other..." and "Use default ring signal" first, then one row per ring
// signal of the theme's list, in its order. Display role: the description;
// user role: the file (for the first two rows, the choice's text). Built
// once; it does not follow theme or language changes.
class RingerModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RingerModel(QObject* parent);
    // Reads another list than the theme's (tests).
    RingerModel(const QString& ringSignalsFile, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void build(const QString& ringSignalsFile);

    QStringList m_Display;
    QStringList m_Values;
};

} // namespace Models
