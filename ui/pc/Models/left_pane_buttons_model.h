#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace Models {

// The view buttons of the main window's left pane: which exist (from the
// service's configuration), in which order, their images, tool tips and
// types (a view whose area the session lacks has none); the view shown at start and the last active view, stored in the
// user's settings ("mainWindow/leftpane") when the model goes.
class LeftPaneButtonsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int lastActiveView READ lastActiveView WRITE setLastActiveView)

public:
    enum LeftPaneButtonType {
        ContactsButton = 0,
        RoomsButton = 1,
        HistoryButton = 2,
        DialpadButton = 3,
        DirectoryButton = 4,
        WebButton = 5
    };
    Q_ENUM(LeftPaneButtonType)

    enum Role { ButtonTypeRole = 292, PositionRole = 360 };

    // Without a configuration the model has no buttons. `absent`: the types
    // whose area the session's server does not carry (history over XMPP):
    // they get no button, whatever the configuration says.
    LeftPaneButtonsModel(const Vyx::Configuration::Config* config, QObject* parent,
                         const QList<int>& absent = QList<int>());
    ~LeftPaneButtonsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int lastActiveView() const { return m_LastActiveView; }
    void setLastActiveView(int type) { m_LastActiveView = type; }

    Q_INVOKABLE QString getToolTip(int type) const;
    Q_INVOKABLE QString getConfDefaultButtonAsString() const;
    Q_INVOKABLE int confNameToButtonType(const QString& name) const;

    // The button names by type ("contacts", "rooms", ...).
    static QString buttonName(int type);

private:
    struct Button
    {
        int type;
        int position;
        QString name;
    };
    void buildButtons();
    int startView() const;

    QList<Button> m_Buttons;
    QList<int> m_Absent;
    int m_LastActiveView = 0;
    QPointer<const Vyx::Configuration::Config> m_Config;
};

// The buttons in the order of their positions (ties keep the model's order).
class LeftPaneButtonsSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit LeftPaneButtonsSortModel(QObject* parent);
};

} // namespace Models
