/*
 * Presents the contact list as one flat list model made of sections, one per group in the order
 * Contacts::groups() gives them, each a group row followed by its contacts' ids. A full rebuild
 * resets the model and recomputes sections and cached sort keys; a roster slice is instead merged
 * into the sorted sections with row insertions, and under AllContacts a presence change only
 * reports dataChanged for the rows it touches. Rows are kept ordered by (cached key, rank), which
 * lets find() and the merge binary-search them, so any change that could alter keys or membership
 * rebuilds. Groups lists the same groups and forwards a filter to the contact list.
 */
#include "ContactListModel.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceData.h>

#include <algorithm>

namespace Vyx {
namespace Models {

ContactListModel::ContactListModel(Contacts::Contacts* contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    using Contacts::Contacts;
    connect(contacts, &Contacts::contactsAdded, this, &ContactListModel::onContactsAdded);
    connect(contacts, &Contacts::presenceChanged, this, &ContactListModel::onPresenceChanged);
    connect(contacts, &Contacts::presencesChanged, this, &ContactListModel::onPresencesChanged);
    connect(contacts, &Contacts::groupAdded, this, &ContactListModel::rebuild);
    connect(contacts, &Contacts::groupRemoved, this, &ContactListModel::rebuild);
    connect(contacts, &Contacts::groupRenamed, this, &ContactListModel::rebuild);
    connect(contacts, &Contacts::groupsReordered, this, &ContactListModel::rebuild);
    connect(contacts, &Contacts::favouritesChanged, this, &ContactListModel::rebuild);
    connect(contacts, &Contacts::groupsReceived, this, &ContactListModel::rebuild);
    // Contact commands: added, removed, regrouped, renamed contacts.
    connect(contacts, &Contacts::membershipsChanged, this, &ContactListModel::rebuild);
    connect(contacts, &Contacts::contactChanged, this, &ContactListModel::rebuild);
    rebuild();
}

void ContactListModel::rebuild()
{
    m_SortKeys.clear();
    rebuildKeepingKeys();
}

void ContactListModel::rebuildKeepingKeys()
{
    beginResetModel();
    m_Sections.clear();
    m_Grouped.clear();
    if (m_Contacts) {
        const QList<Contacts::GroupPtr> groups = m_Contacts->groups();
        // The groups come before their contacts during sign-in: until the
        // first slice of the roster, every member would be looked up in vain.
        const bool anyContact = m_Contacts->count() > 0;
        for (const Contacts::GroupPtr& group : groups) {
            // Members of every group except favourites and all contacts; onContactsAdded reads
            // this set to decide which new contacts fall into the others section.
            if (group->getId() != Contacts::IGroup::FavoritesId && group->getId() != Contacts::IGroup::AllContactsId) {
                for (int id : group->members())
                    m_Grouped.insert(id);
            }
        }
        for (const Contacts::GroupPtr& group : groups) {
            Section section;
            section.group = group;
            section.others = group->getId() == Contacts::IGroup::AllContactsId;
            const QList<int> members
                = group->getId() == Contacts::IGroup::FavoritesId ? m_Contacts->favourites() : group->members();
            section.rank.reserve(members.size());
            for (int id : members) {
                if (section.rank.contains(id))
                    continue;
                // The rank is given before the visibility checks, so a member that is hidden or
                // not yet loaded still keeps its place in the group's order when it turns up
                // later.
                section.rank.insert(id, section.nextRank++);
                if (!anyContact && id != 0)
                    continue;
                const Contacts::IContact* contact = m_Contacts->contactById(id);
                if (contact && !contact->isTemporary() && shows(id))
                    section.rows.append(id);
            }
            arrange(section);
            m_Sections.append(section);
        }
    }
    endResetModel();
}

void ContactListModel::onContactsAdded(const QList<int>& ids)
{
    if (!m_Contacts)
        return;
    struct Entry
    {
        const QString* key;
        int rank;
        int id;
    };
    const auto less = [](const Entry& a, const Entry& b) {
        const int order = a.key->compare(*b.key);
        return order < 0 || (order == 0 && a.rank < b.rank);
    };
    for (int s = 0; s < m_Sections.size(); ++s) {
        Section& section = m_Sections[s];
        QVector<Entry> add;
        for (int id : ids) {
            // The others section takes any id that is in no group of its own; every other section
            // takes only ids it already ranked as members.
            if (section.others ? m_Grouped.contains(id) : !section.rank.contains(id))
                continue;
            const Contacts::IContact* contact = m_Contacts->contactById(id);
            if (!contact || contact->isTemporary() || !shows(id))
                continue;
            // A newly seen ungrouped contact gets the next rank, so it loses ties to the contacts
            // already in the section.
            if (section.others && !section.rank.contains(id))
                section.rank.insert(id, section.nextRank++);
            // A row the section has already is found where it would go, below.
            add.append({&keyOf(id), section.rank.value(id), id});
        }
        if (add.isEmpty())
            continue;
        std::sort(add.begin(), add.end(), less);
        // Duplicate ids share key and rank, so after sorting they are adjacent and unique() keeps
        // one of each.
        add.erase(std::unique(add.begin(), add.end(), [](const Entry& a, const Entry& b) { return a.id == b.id; }),
                  add.end());
        // Each run of new rows that fall between the same two rows goes in
        // at once; the next run is looked for after it.
        const int base = offset(s) + 1;
        int from = 0;
        for (int i = 0; i < add.size();) {
            // The search starts past the last match or insertion, since both the new entries and
            // the rows are in the same order.
            const int at = int(std::lower_bound(section.rows.begin() + from, section.rows.end(), add.at(i).id,
                                                [this, &section](int row, int id) { return before(section, row, id); })
                               - section.rows.begin());
            if (at < section.rows.size() && section.rows.at(at) == add.at(i).id) {
                from = at + 1;
                ++i;
                continue;
            }
            int end = i + 1;
            // Past the last row, every remaining entry goes in with one insertion at the end.
            if (at == section.rows.size()) {
                end = add.size();
            } else {
                const int next = section.rows.at(at);
                // The run grows while entries come before the existing row next; none of them can
                // already be in the section, since no existing row lies between rows[at-1] and
                // next. With rows [A, C] and new [B1, B2, D], B1 and B2 go in together at
                // positions 1 and 2, then D is searched from 3 and goes in alone at the end.
                while (end < add.size() && before(section, add.at(end).id, next))
                    ++end;
            }
            const int count = end - i;
            beginInsertRows(QModelIndex(), base + at, base + at + count - 1);
            // The rows are opened with placeholder zeros and filled before endInsertRows(), so
            // views only ever see the real ids.
            section.rows.insert(at, count, 0);
            for (int k = 0; k < count; ++k)
                section.rows[at + k] = add.at(i + k).id;
            endInsertRows();
            from = at + count;
            i = end;
        }
    }
}

void ContactListModel::onPresenceChanged(int contactId)
{
    if (m_Filter != AllContacts) {
        rebuild(); // the contact may come or go
        return;
    }
    // A contact in several groups has a row in each section, so every section is searched.
    for (int s = 0; s < m_Sections.size(); ++s) {
        const int at = find(m_Sections.at(s), contactId);
        if (at < 0)
            continue;
        const QModelIndex changed = index(offset(s) + 1 + at, 0);
        emit dataChanged(changed, changed, {OnlineRole, PresenceStateRole, StatusTextRole});
    }
}

void ContactListModel::onPresencesChanged(const QList<int>& contactIds)
{
    if (m_Filter != AllContacts) {
        rebuild();
        return;
    }
    int first = -1;
    int last = -1;
    for (int s = 0; s < m_Sections.size(); ++s) {
        const int base = offset(s) + 1;
        for (int id : contactIds) {
            const int at = find(m_Sections.at(s), id);
            if (at < 0)
                continue;
            const int row = base + at;
            // Changes at rows 3 and 40 give one dataChanged over rows 3 to 40, unchanged rows
            // between them included.
            first = first < 0 ? row : qMin(first, row);
            last = qMax(last, row);
        }
    }
    if (first < 0)
        return;
    emit dataChanged(index(first, 0), index(last, 0), {OnlineRole, PresenceStateRole, StatusTextRole});
}

void ContactListModel::setPrimarySortField(int field)
{
    // Anything other than FirstName or LastName keeps the service's order; the rebuild clears the
    // keys, which depend on the field.
    field = field == FirstName || field == LastName ? field : ServiceOrder;
    if (field == m_SortField)
        return;
    m_SortField = field;
    rebuild();
}

void ContactListModel::setFilter(int filter)
{
    // Any value other than OnlineOnly shows every contact.
    filter = filter == OnlineOnly ? OnlineOnly : AllContacts;
    if (filter == m_Filter)
        return;
    m_Filter = filter;
    rebuild();
}

namespace {

// Printable ASCII with single blanks between words and none at either end:
// text that simplified() and trimmed() leave as it is, and whose case
// folding is lowering A to Z (most names; the key is then made in one step).
bool plainAscii(const QString& text)
{
    const QChar* chars = text.constData();
    const int size = text.size();
    // An empty string passes. Rejecting a leading blank here also ensures the loop below never
    // reads chars[i - 1] at i == 0.
    if (size > 0 && (chars[0] == QLatin1Char(' ') || chars[size - 1] == QLatin1Char(' ')))
        return false;
    for (int i = 0; i < size; ++i) {
        const ushort u = chars[i].unicode();
        if (u < 0x20 || u > 0x7e || (u == ' ' && chars[i - 1] == QLatin1Char(' ')))
            return false;
    }
    return true;
}

QChar* putFolded(QChar* out, QStringView text)
{
    // Only A to Z are lowered; this matches full case folding for the text plainAscii() accepts.
    // Returns the position after the last character written.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        *out++ = QChar(u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u);
    }
    return out;
}

} // namespace

QString ContactListModel::sortKey(const QString& name, const QString& firstName, const QString& lastName, int field)
{
    // ServiceOrder or an unknown field gives an empty key, so keys tie and ranks decide.
    if (field != FirstName && field != LastName)
        return QString();
    if (plainAscii(name) && plainAscii(firstName) && plainAscii(lastName)) {
        // For plain ASCII input this builds in one buffer the same key the general path below
        // would build.
        QStringView first = field == FirstName ? QStringView(firstName) : QStringView(lastName);
        if (first.isEmpty() && field == LastName)
            first = QStringView(name).mid(name.lastIndexOf(QLatin1Char(' ')) + 1);
        // FirstName without a first name gives just the name; LastName always puts a word and a
        // blank in front. For "Ada King" without properties: 4 + 1 + 8 = 13 characters, "king ada
        // king".
        const bool withFirst = !first.isEmpty() || field == LastName;
        QString key(int(withFirst ? first.size() + 1 : 0) + name.size(), Qt::Uninitialized);
        QChar* out = key.data();
        if (withFirst) {
            out = putFolded(out, first);
            *out++ = QLatin1Char(' ');
        }
        putFolded(out, name);
        return key;
    }
    // General path: blanks in the name are collapsed, the properties trimmed, and the result fully
    // case folded.
    const QString simplified = name.simplified();
    if (field == FirstName)
        return (firstName.trimmed().isEmpty() ? simplified : firstName.trimmed() + QLatin1Char(' ') + simplified)
            .toCaseFolded();
    if (field == LastName) {
        QString last = lastName.trimmed();
        if (last.isEmpty())
            last = simplified.section(QLatin1Char(' '), -1);
        return (last + QLatin1Char(' ') + simplified).toCaseFolded();
    }
    return QString();
}

bool ContactListModel::shows(int id) const
{
    if (m_Filter == AllContacts)
        return true;
    const Contacts::IContact* contact = m_Contacts ? m_Contacts->contactById(id) : nullptr;
    return contact && contact->isOnline();
}

const QString& ContactListModel::keyOf(int id) const
{
    // Under ServiceOrder every id shares one empty string, so the reference never dangles.
    static const QString none;
    if (m_SortField == ServiceOrder)
        return none;
    auto key = m_SortKeys.constFind(id);
    if (key == m_SortKeys.constEnd()) {
        const Contacts::IContact* contact = m_Contacts ? m_Contacts->contactById(id) : nullptr;
        // The key is made from getName() and the name properties; an id with no contact caches an
        // empty key, which sorts first.
        key = m_SortKeys.insert(
            id, contact ? sortKey(contact->getName(), contact->getProperty(Contacts::Properties::FirstName).toString(),
                                  contact->getProperty(Contacts::Properties::LastName).toString(), m_SortField)
                        : QString());
    }
    return key.value();
}

bool ContactListModel::before(const Section& section, int a, int b) const
{
    if (m_SortField != ServiceOrder) {
        // The keys are already folded, so a plain code-unit comparison is used, not a locale-aware
        // one.
        const int order = keyOf(a).compare(keyOf(b));
        if (order != 0)
            return order < 0;
    }
    // An id without a rank counts as -1 and goes before every ranked id.
    return section.rank.value(a, -1) < section.rank.value(b, -1);
}

int ContactListModel::find(const Section& section, int id) const
{
    // Ids outside the section return at once; the search relies on the rows still being in
    // before() order under the cached keys.
    if (!section.rank.contains(id))
        return -1;
    const auto it = std::lower_bound(section.rows.begin(), section.rows.end(), id,
                                     [this, &section](int row, int wanted) { return before(section, row, wanted); });
    return it != section.rows.end() && *it == id ? int(it - section.rows.begin()) : -1;
}

void ContactListModel::arrange(Section& section) const
{
    if (section.rows.size() < 2)
        return;
    struct Entry
    {
        const QString* key;
        int rank;
        int id;
    };
    // All keys are fetched before sorting, so the sort itself adds no cache entries.
    QVector<Entry> keyed;
    keyed.reserve(section.rows.size());
    for (int id : section.rows)
        keyed.append({&keyOf(id), section.rank.value(id), id});
    // The same order as before(); under ServiceOrder every key is the shared empty string, so rank
    // alone decides.
    std::sort(keyed.begin(), keyed.end(), [](const Entry& a, const Entry& b) {
        const int order = a.key->compare(*b.key);
        return order < 0 || (order == 0 && a.rank < b.rank);
    });
    for (int i = 0; i < keyed.size(); ++i)
        section.rows[i] = keyed.at(i).id;
}

int ContactListModel::offset(int section) const
{
    int row = 0;
    // Each earlier section adds its group row plus its contacts: with sections of 2 and 3
    // contacts, offset(1) is 3 and offset(2) is 7.
    for (int s = 0; s < section; ++s)
        row += 1 + m_Sections.at(s).rows.size();
    return row;
}

bool ContactListModel::locate(int row, int* section, int* position) const
{
    if (row < 0)
        return false;
    for (int s = 0; s < m_Sections.size(); ++s) {
        const int size = 1 + m_Sections.at(s).rows.size();
        // With sections of 2 and 3 contacts, row 3 is section 1's group row (position -1) and row
        // 5 is section 1's second contact (position 1).
        if (row < size) {
            *section = s;
            *position = row - 1; // -1: the group row
            return true;
        }
        row -= size;
    }
    return false;
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The offset past the last section is the total number of rows.
    return offset(m_Sections.size());
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    int s = 0;
    int position = 0;
    if (!index.isValid() || index.column() != 0 || !locate(index.row(), &s, &position))
        return QVariant();
    const Section& section = m_Sections.at(s);
    // Group rows answer only the roles listed; online, presence and status text are left empty.
    if (position < 0) {
        switch (role) {
        case Qt::DisplayRole: return section.group ? section.group->getName() : QString();
        case ItemTypeRole: return int(GroupItem);
        case ContactIdRole: return 0;
        case GroupRole: return QVariant::fromValue<QObject*>(section.group.data());
        case ContactRole: return QVariant::fromValue<QObject*>(nullptr);
        default: return QVariant();
        }
    }
    const Contacts::IContact* contact = m_Contacts ? m_Contacts->contactById(section.rows.at(position)) : nullptr;
    // A contact row whose contact can no longer be found gives an empty value for every role.
    if (!contact)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return contact->getDisplayName();
    case ContactIdRole: return contact->getId();
    // Read without the presence object, which most rows never need.
    case OnlineRole: return contact->isOnline();
    case PresenceStateRole: return contact->presenceState();
    case StatusTextRole: return contact->presenceStatusText();
    case ItemTypeRole: return int(ContactItem);
    case GroupRole: return QVariant::fromValue<QObject*>(section.group.data());
    case ContactRole: return QVariant::fromValue<QObject*>(const_cast<Contacts::IContact*>(contact));
    default: return QVariant();
    }
}

Qt::ItemFlags ContactListModel::flags(const QModelIndex& index) const
{
    int s = 0;
    int position = 0;
    if (!index.isValid() || !locate(index.row(), &s, &position))
        return Qt::NoItemFlags;
    // Group rows are enabled but neither selectable nor draggable.
    if (position < 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QHash<int, QByteArray> ContactListModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},   {ContactIdRole, "contactId"},
            {OnlineRole, "online"},         {PresenceStateRole, "presenceState"},
            {StatusTextRole, "statusText"}, {ItemTypeRole, "itemType"},
            {GroupRole, "group"},           {ContactRole, "contact"}};
}

Groups::Groups(Contacts::Contacts* contacts, QObject* parent)
    : QAbstractListModel(parent)
    , m_Contacts(contacts)
{
    using Contacts::Contacts;
    connect(contacts, &Contacts::groupAdded, this, &Groups::rebuild);
    connect(contacts, &Contacts::groupRemoved, this, &Groups::rebuild);
    connect(contacts, &Contacts::groupRenamed, this, &Groups::rebuild);
    connect(contacts, &Contacts::groupsReordered, this, &Groups::rebuild);
    connect(contacts, &Contacts::rosterComplete, this, &Groups::rebuild);
    connect(contacts, &Contacts::groupsReceived, this, &Groups::rebuild);
    rebuild();
}

void Groups::setFilter(int filter)
{
    // Only forwards when Contacts hands back a ContactListModel; otherwise the call does nothing.
    if (auto* list = m_Contacts
                         ? qobject_cast<ContactListModel*>(m_Contacts->getModel(Contacts::Contacts::ContactListModel))
                         : nullptr)
        list->setFilter(filter);
}

void Groups::rebuild()
{
    beginResetModel();
    // Without a contacts object the list is empty.
    m_Groups = m_Contacts ? m_Contacts->groups() : QList<Contacts::GroupPtr>();
    endResetModel();
}

int Groups::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Groups.size();
}

QVariant Groups::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_Groups.size() || index.column() != 0)
        return QVariant();
    const Contacts::GroupPtr& group = m_Groups.at(index.row());
    // A null group pointer gives an empty value for every role.
    if (!group)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return group->getName();
    case GroupRole: return QVariant::fromValue<QObject*>(group.data());
    case GroupIdRole: return group->getId();
    default: return QVariant();
    }
}

QHash<int, QByteArray> Groups::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {GroupRole, "group"}, {NameRole, "name"}, {GroupIdRole, "groupId"}};
}

} // namespace Models
} // namespace Vyx
