#pragma once

#include <QAbstractItemModel>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QString>

class QAction;
class QMenu;

namespace QML {

// Fills a widget menu, handed over by the window, from an item model and
// pops it up at a point of the document. Neither the menu nor the model
// belongs to the item.
//
// Model rows (column 0): the display role is the entry's text, role 364
// whether it is ticked, role 327 the row's contact (a Vyx::Contacts::IContact
// object, read through its "displayName" and "id" properties).
class QmlMenu : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QMenu* menu READ menu WRITE setMenu NOTIFY menuChanged)

public:
    enum Roles { ContactRole = 327, TickedRole = 364 };

    explicit QmlMenu(QQuickItem* parent = nullptr);
    ~QmlMenu() override;

    QAbstractItemModel* model() const;
    QMenu* menu() const;
    // Takes the menu (nothing for the menu already set); entries chosen in it
    // are reported once through triggered().
    void setMenu(QMenu* menu);

    QString currentSuffix() const { return m_CurrentSuffix; }
    QString currentEntry() const { return m_CurrentEntry; }
    bool useUiName() const { return m_UseUiName; }

    Q_INVOKABLE void setModel(QAbstractItemModel* model);
    // `pos` is a point of the item's window (scene coordinates).
    Q_INVOKABLE void showPopup(QPoint pos);
    Q_INVOKABLE void setUseUiName(bool b);

signals:
    void modelChanged();
    void menuChanged();
    void triggered(QAction* action);

protected slots:
    // Rebuilds the menu from the model.
    void dataChanged();

protected:
    QString m_CurrentSuffix;
    QString m_CurrentEntry;

private:
    QPointer<QMenu> m_Menu;
    QPointer<QAbstractItemModel> m_Model;
    bool m_ModelSet = false;
    bool m_UseUiName = false;
};

// The menu of the call's security classifications; the class of the current
// call reads "<name> (Current Call)".
class QmlSecurityClassMenu : public QmlMenu
{
    Q_OBJECT

public:
    explicit QmlSecurityClassMenu(QQuickItem* parent = nullptr);

    Q_INVOKABLE void setInCallSecurityClassification(QString inCallClass);
    // Translates the suffix again after a language change.
    Q_INVOKABLE void updateLanguage();
};

} // namespace QML
