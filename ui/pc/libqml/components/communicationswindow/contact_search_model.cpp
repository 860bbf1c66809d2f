/*
 * A filter proxy over the contact list that offers contacts while the user types. setSearchText
 * cleans and stores the text, then re-runs the filter. filterAcceptsRow keeps top-level contact
 * rows that have a nonzero id and whose display name holds the text, ignoring case, and keeps only
 * the first row of each id. data answers the extra roles from the contact object behind a row, and
 * roleNames exposes them to QML.
 */
#include "libqml/components/communicationswindow/contact_search_model.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/ContactListModel.h>

using Vyx::Models::ContactListModel;
namespace Properties = Vyx::Contacts::Properties;

namespace QML {

namespace {

// The search text as compared: no control characters, blanks folded.
QString cleaned(const QString& text)
{
    // The text is cut to MaxSearchLength before cleaning. Control characters and line/paragraph
    // separators become spaces, then simplified trims and folds runs of blanks. For example, "
    // Ann\tLee\n" becomes "Ann Lee".
    QString out = text.left(ContactSearchModel::MaxSearchLength);
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out.simplified();
}

} // namespace

ContactSearchModel::ContactSearchModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ContactSearchModel::setSearchText(const QString& text)
{
    const QString next = cleaned(text);
    // Text that cleans to the same value, such as "ann" and "ann ", does not re-run the filter.
    if (next == m_Text)
        return;
    m_Text = next;
    invalidateFilter();
}

bool ContactSearchModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Empty text rejects every row, and child rows are never offered.
    if (m_Text.isEmpty() || sourceParent.isValid() || !sourceModel())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0);
    if (index.data(ContactListModel::ItemTypeRole).toInt() != ContactListModel::ContactItem)
        return false;
    const auto* contact
        = qobject_cast<const Vyx::Contacts::IContact*>(index.data(ContactListModel::ContactRole).value<QObject*>());
    if (!contact || contact->getId() == 0 || !contact->getDisplayName().contains(m_Text, Qt::CaseInsensitive))
        return false;
    // A contact in several groups is offered once: at its first row.
    const int id = contact->getId();
    // Each accepted match scans all earlier source rows by ContactIdRole, so one id in several
    // groups is shown only at its first row.
    for (int row = 0; row < sourceRow; ++row)
        if (sourceModel()->index(row, 0).data(ContactListModel::ContactIdRole).toInt() == id)
            return false;
    return true;
}

QVariant ContactSearchModel::data(const QModelIndex& index, int role) const
{
    // Roles outside the added range are answered by the base proxy.
    if (role < NameRole || role > PresenceRole)
        return QSortFilterProxyModel::data(index, role);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const auto* contact = qobject_cast<const Vyx::Contacts::IContact*>(
        mapToSource(index).data(ContactListModel::ContactRole).value<QObject*>());
    // A row without a contact object yields an empty string, or a null object for presence.
    if (!contact)
        return role == PresenceRole ? QVariant::fromValue<QObject*>(nullptr) : QVariant(QString());
    switch (role) {
    case NameRole: return contact->getDisplayName();
    case WorkRole: return contact->getProperty(Properties::Phone).toString();
    case ExtensionRole: return contact->getProperty(Properties::Extension).toString();
    case MobileRole: return contact->getProperty(Properties::Mobile).toString();
    case PersonalRole: return contact->getProperty(Properties::HomePhone).toString();
    case UriRole: {
        const QString sip = contact->getProperty(Properties::Sip).toString();
        // The SIP address is used when present; otherwise the contact's primary text is used.
        return sip.isEmpty() ? contact->getPrimaryText() : sip;
    }
    case PresenceRole: return QVariant::fromValue<QObject*>(contact->property("presence").value<QObject*>());
    default: return QVariant();
    }
}

QHash<int, QByteArray> ContactSearchModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    // The delegates read the contact list's id whatever the source names.
    names.insert(ContactListModel::ContactIdRole, "contactId");
    names.insert(NameRole, "name");
    names.insert(WorkRole, "work");
    names.insert(ExtensionRole, "extension");
    names.insert(MobileRole, "mobile");
    names.insert(PersonalRole, "personal");
    names.insert(UriRole, "uri");
    names.insert(PresenceRole, "presence");
    return names;
}

} // namespace QML
