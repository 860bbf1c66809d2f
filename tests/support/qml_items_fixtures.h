#pragma once

// Objects the item tests hand to their documents: widget menus, item models
// with the roles the items read, contacts and pictures. The quick tests reach
// them as the QML module "ItemsTest" 1.0.

#include <Vyx/Contacts/IContact.h>

#include <QAbstractItemModel>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVariant>

// A contact of the core library as the menu item reads it.
class FixtureContact : public Vyx::Contacts::IContact
{
    Q_OBJECT
    Q_PROPERTY(QString displayName MEMBER m_DisplayName)
    Q_PROPERTY(int id MEMBER m_Id)

public:
    FixtureContact(const QString& displayName, int id, QObject* parent)
        : Vyx::Contacts::IContact(parent)
        , m_DisplayName(displayName)
        , m_Id(id)
    {}

private:
    QString m_DisplayName;
    int m_Id = 0;
};

// Two widget menus and a model of menu rows.
class MenuFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QMenu* menu READ menu CONSTANT)
    Q_PROPERTY(QMenu* otherMenu READ otherMenu CONSTANT)
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel* otherModel READ otherModel CONSTANT)

public:
    explicit MenuFixture(QObject* parent = nullptr);
    ~MenuFixture() override;

    QMenu* menu() const { return m_Menu; }
    QMenu* otherMenu() const { return m_OtherMenu; }
    QAbstractItemModel* model() const { return m_Model; }
    QAbstractItemModel* otherModel() const { return m_OtherModel; }

    // A row: its text, whether it is ticked, and a contact (none for an id below 0).
    Q_INVOKABLE void addRow(const QString& text, bool ticked = false, const QString& contactName = QString(),
                            int contactId = -1);
    Q_INVOKABLE void setRowText(int row, const QString& text);
    Q_INVOKABLE void addOtherRow(const QString& text);

    Q_INVOKABLE int actionCount(QMenu* menu = nullptr) const;
    Q_INVOKABLE QString actionText(int index, QMenu* menu = nullptr) const;
    Q_INVOKABLE QVariant actionData(int index, QMenu* menu = nullptr) const;
    Q_INVOKABLE bool actionCheckable(int index, QMenu* menu = nullptr) const;
    Q_INVOKABLE bool actionChecked(int index, QMenu* menu = nullptr) const;
    Q_INVOKABLE bool menuVisible(QMenu* menu = nullptr) const;
    // The menu's top-left corner on the screen.
    Q_INVOKABLE QPoint menuPosition(QMenu* menu = nullptr) const;

    // Triggers an entry in code.
    Q_INVOKABLE void trigger(int index, QMenu* menu = nullptr);
    // Chooses an entry of the open menu with the keyboard (Down to it, Return).
    Q_INVOKABLE bool chooseByKeyboard(int index, QMenu* menu = nullptr);
    // Chooses an entry of the open menu with a mouse click.
    Q_INVOKABLE bool chooseByMouse(int index, QMenu* menu = nullptr);
    Q_INVOKABLE void closeMenus();

private:
    QMenu* pick(QMenu* menu) const { return menu ? menu : m_Menu.data(); }

    QPointer<QMenu> m_Menu;
    QPointer<QMenu> m_OtherMenu;
    QStandardItemModel* m_Model;
    QStandardItemModel* m_OtherModel;
};

// A string list model that belongs to the test, not to the combo.
class ListFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model NOTIFY modelChanged)

public:
    explicit ListFixture(QObject* parent = nullptr);

    QAbstractItemModel* model() const { return m_Model; }

    Q_INVOKABLE void setStrings(const QStringList& strings);
    Q_INVOKABLE QStringList strings() const;
    Q_INVOKABLE void removeRow(int row);
    Q_INVOKABLE void destroyModel();

signals:
    void modelChanged();

private:
    QPointer<QStringListModel> m_Model;
};

// A picture of 100 by 50 pixels in three vertical bands: red (x 0 to 24),
// blue (25 to 74) and green (75 to 99).
class PixmapFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QPixmap bands READ bands CONSTANT)
    Q_PROPERTY(QPixmap square READ square CONSTANT)

public:
    explicit PixmapFixture(QObject* parent = nullptr);

    static QPixmap makeBands();
    QPixmap bands() const { return makeBands(); }
    // 40 by 40, all yellow.
    QPixmap square() const;
};

// Registers the fixtures as "ItemsTest" 1.0.
void registerItemsFixtures();
