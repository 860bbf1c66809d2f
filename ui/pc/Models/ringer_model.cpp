/*
 * Lists ring signal choices as two parallel string lists, where row i's display text and user-role
 * value sit at index i in each. The list holds two fixed choice rows followed by the signals read
 * from a file. It is built once in the constructor and only read afterwards.
 */
#include "Models/ringer_model.h"

#include "Utils/Sounds/ring_signals.h"
#include "Utils/Sounds/temporary_file_player.h"

namespace Models {

RingerModel::RingerModel(QObject* parent)
    : RingerModel(QString::fromLatin1(Utils::Sounds::RingSignalsFile), parent)
{}

RingerModel::RingerModel(const QString& ringSignalsFile, QObject* parent)
    : QAbstractListModel(parent)
{
    build(ringSignalsFile);
}

void RingerModel::build(const QString& ringSignalsFile)
{
    // The two choice rows get an empty display text while their translated text goes into the
    // values, so both lists keep the same length and row indexes line up.
    m_Display << QString() << QString();
    m_Values << tr("Select other...") << tr("Use default ring signal");
    QList<Utils::Sounds::RingSignal> rings;
    Utils::Sounds::RingSignals::read(ringSignalsFile, rings);
    for (const Utils::Sounds::RingSignal& ring : rings) {
        m_Display << ring.description;
        m_Values << ring.file;
    }
}

int RingerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Display.size();
}

QVariant RingerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0 || index.row() < 0
        || index.row() >= m_Display.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_Display.at(index.row());
    if (role == Qt::UserRole)
        return m_Values.at(index.row());
    return QVariant();
}

} // namespace Models
