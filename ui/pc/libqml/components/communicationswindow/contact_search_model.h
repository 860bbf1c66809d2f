#pragma once

#include <QSortFilterProxyModel>

namespace QML {

// The contacts the communications window's strip offers while the user
// types: the contact rows of the contact list (each contact once, whatever
// its groups) whose name holds the typed text, none while nothing is typed.
// Each row also gives the contact's numbers and address for the strip's
// number selector.
class ContactSearchModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // Roles beyond the contact list's own.
    enum Role {
        NameRole = Qt::UserRole + 500,
        WorkRole,
        ExtensionRole,
        MobileRole,
        PersonalRole,
        UriRole,
        PresenceRole,
    };
    // Longer search text is cut to this many characters.
    static constexpr int MaxSearchLength = 256;

    explicit ContactSearchModel(QObject* parent = nullptr);

    void setSearchText(const QString& text);
    QString searchText() const { return m_Text; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_Text;
};

} // namespace QML
