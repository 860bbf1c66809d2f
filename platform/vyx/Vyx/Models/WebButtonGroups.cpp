/*
 * Turns the web button's groups of links into one flat list model for views. setGroups() builds
 * WebButtonGroup objects, each owning its WebButtonLink objects, and rowsOf() flattens them into
 * m_Rows: a group row, then its link rows while the group is expanded. A group's setExpanded()
 * emits expandedChanged, and onExpandedChanged() turns that into row insertions or removals under
 * that group's row. m_Rows is the one list that rowCount() and data() read.
 */
#include <Vyx/Models/WebButtonGroups.h>

#include <Vyx/Backend/Vocabulary/WebLinks.h>

namespace WebLinksWords = Vyx::Backend::Vocabulary::WebLinks;

namespace Vyx {
namespace Models {

WebButtonLink::WebButtonLink(const QString& title, const QString& description, const QString& url,
                             const QString& target, QObject* parent)
    : QObject(parent)
    , m_Title(title)
    , m_Description(description)
    , m_Url(url)
    , m_Target(target)
{}

WebButtonGroup::WebButtonGroup(const QVariantMap& names, QObject* parent)
    : QObject(parent)
    , m_Names(names)
{}

QString WebButtonGroup::getName(const QString& activeLang, const QString& defaultLang) const
{
    // Tries the active language first, then the default one; a language with no entry or an empty
    // text falls through to the next.
    for (const QString& lang : {activeLang, defaultLang}) {
        const QString name = m_Names.value(lang).toString();
        if (!name.isEmpty())
            return name;
    }
    // m_Names is a QMap, so first() is the entry with the lowest language key, not the first one
    // received.
    return m_Names.isEmpty() ? QString() : m_Names.first().toString();
}

void WebButtonGroup::setExpanded(bool expanded)
{
    // Without this guard a repeated value would still emit expandedChanged, and the model would
    // announce inserting rows that are already there.
    if (expanded == m_Expanded)
        return;
    m_Expanded = expanded;
    emit expandedChanged();
}

WebButtonGroups::WebButtonGroups(QObject* parent)
    : QAbstractListModel(parent)
{}

void WebButtonGroups::setGroups(const QVariantList& groups)
{
    beginResetModel();
    // deleteLater() rather than delete, so views that still hold the old objects during the reset
    // do not touch freed memory; the links go with their group, their parent.
    for (WebButtonGroup* group : qAsConst(m_Groups))
        group->deleteLater();
    m_Groups.clear();
    for (const QVariant& item : groups) {
        const QVariantMap map = item.toMap();
        // A group with no name map gets an empty one, and its getName() then returns an empty
        // string.
        auto* group = new WebButtonGroup(map.value(WebLinksWords::Field::Name).toMap(), this);
        for (const QVariant& entry : map.value(WebLinksWords::Field::Links).toList()) {
            const QVariantMap link = entry.toMap();
            group->addLink(new WebButtonLink(link.value(WebLinksWords::Field::Title).toString(),
                                             link.value(WebLinksWords::Field::Description).toString(),
                                             link.value(WebLinksWords::Field::Url).toString(),
                                             link.value(WebLinksWords::Field::Target).toString(), group));
        }
        // Each group reports its own expand or collapse; the model finds it again through
        // sender().
        connect(group, &WebButtonGroup::expandedChanged, this, &WebButtonGroups::onExpandedChanged);
        m_Groups.append(group);
    }
    // m_Rows must be rebuilt before endResetModel(), because views read rowCount() and data() as
    // soon as the reset ends.
    m_Rows = rowsOf();
    endResetModel();
}

QList<WebButtonGroups::Row> WebButtonGroups::rowsOf() const
{
    QList<Row> rows;
    for (WebButtonGroup* group : m_Groups) {
        // Example: group A expanded with 3 links, group B collapsed with 2, gives 5 rows: A, its 3
        // links, then B.
        rows.append(Row{TypeGroup, group});
        if (group->isExpanded())
            for (WebButtonLink* link : group->links())
                rows.append(Row{TypeLink, link});
    }
    return rows;
}

void WebButtonGroups::onExpandedChanged()
{
    auto* group = qobject_cast<WebButtonGroup*>(sender());
    int at = -1;
    for (int i = 0; i < m_Rows.size(); ++i)
        if (m_Rows.at(i).item == group)
            at = i;
    // A group with no links adds or removes no rows, so nothing is announced.
    if (at < 0 || group->getLinkCount() == 0)
        return;
    // Example: a group at row 4 with 2 links covers rows 5 to 6 while it is expanded.
    const int first = at + 1;
    const int last = at + group->getLinkCount();
    if (group->isExpanded()) {
        beginInsertRows(QModelIndex(), first, last);
        m_Rows = rowsOf();
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), first, last);
        m_Rows = rowsOf();
        endRemoveRows();
    }
}

int WebButtonGroups::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant WebButtonGroups::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& row = m_Rows.at(index.row());
    switch (role) {
    case TypeRole: return int(row.type);
    case ItemRole: return QVariant::fromValue(row.item);
    case Qt::DisplayRole:
        if (row.type == TypeLink)
            return static_cast<WebButtonLink*>(row.item)->getTitle();
        // No languages are given, so both lookups fail and the name comes from the map's first
        // entry.
        return static_cast<WebButtonGroup*>(row.item)->getName(QString(), QString());
    default: return QVariant();
    }
}

QHash<int, QByteArray> WebButtonGroups::roleNames() const
{
    // Starts from the default roles so that "display" stays available next to "type" and "item".
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TypeRole, "type");
    names.insert(ItemRole, "item");
    return names;
}

} // namespace Models
} // namespace Vyx
