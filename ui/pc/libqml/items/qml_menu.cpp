/*
 * Mirrors the rows of a model into a QMenu as actions and passes the menu's triggered() on as this
 * item's. The menu is rebuilt from the model when the model reports changed data, and again right
 * before each pop-up. No rebuild happens until a non-null model has been set at least once; after
 * that, a null model leaves the menu empty. The security-class variant adds a translated suffix to
 * the entry that matches the current call's classification.
 */
#include "libqml/items/qml_menu.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QQuickWindow>

namespace QML {

QmlMenu::QmlMenu(QQuickItem* parent)
    : QQuickItem(parent)
{}

QmlMenu::~QmlMenu() = default;

QAbstractItemModel* QmlMenu::model() const
{
    return m_Model.data();
}

QMenu* QmlMenu::menu() const
{
    return m_Menu.data();
}

// Setting a menu does not fill it; its entries appear at the next rebuild or pop-up.
void QmlMenu::setMenu(QMenu* menu)
{
    if (menu == m_Menu)
        return;
    // An earlier menu must not report its entries here any more.
    if (m_Menu)
        disconnect(m_Menu, &QMenu::triggered, this, &QmlMenu::triggered);
    m_Menu = menu;
    emit menuChanged();
    if (m_Menu)
        CONNECT4(m_Menu, &QMenu::triggered, this, &QmlMenu::triggered);
}

void QmlMenu::setModel(QAbstractItemModel* model)
{
    if (model == m_Model)
        return;
    // An earlier model stays connected: a change of it rebuilds the menu from
    // the current model, which shows the same entries again.
    m_Model = model;
    emit modelChanged();
    if (m_Model) {
        // Each model set adds another connection, including a model set again later, so one change
        // can rebuild the menu more than once.
        CONNECT4(m_Model.data(), &QAbstractItemModel::dataChanged, this, &QmlMenu::dataChanged);
        m_ModelSet = true;
    }
    dataChanged();
}

void QmlMenu::showPopup(QPoint pos)
{
    // Only the application's active window pops up menus.
    if (!QGuiApplication::focusWindow())
        return;
    QQuickWindow* view = window();
    if (!view) {
        LOG_WARNING() << "The menu item is not in a window; no pop-up";
        return;
    }
    // `pos` is in the window's coordinates; popup() needs screen coordinates.
    const QPoint global = view->mapToGlobal(pos);
    if (!m_Menu)
        return;
    dataChanged();
    m_Menu->popup(global);
}

void QmlMenu::setUseUiName(bool b)
{
    m_UseUiName = b;
}

void QmlMenu::dataChanged()
{
    if (!m_Menu || !m_ModelSet)
        return;
    m_Menu->clear();
    if (!m_Model)
        return;

    const int rows = m_Model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        const bool ticked = index.data(TickedRole).toBool();
        const QString text = index.data(Qt::DisplayRole).toString();

        QAction* action = nullptr;
        // The shown text gets the suffix, e.g. "Secret (Current Call)", while the action's data
        // keeps the bare "Secret".
        if (!m_CurrentSuffix.isEmpty() && text == m_CurrentEntry) {
            action = m_Menu->addAction(text + QLatin1Char(' ') + m_CurrentSuffix);
            action->setData(text);
        } else {
            action = m_Menu->addAction(text);
            QObject* object = index.data(ContactRole).value<QObject*>();
            // Only contact rows get data, their integer id; with m_UseUiName the display name
            // replaces the row text unless it is empty.
            if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object)) {
                const QString name = contact->property("displayName").toString();
                if (m_UseUiName && !name.isEmpty())
                    action->setText(name);
                action->setData(contact->property("id").toInt());
            }
        }
        // Ticked rows become checkable and checked; other rows are plain actions.
        action->setCheckable(ticked);
        action->setChecked(ticked);
    }
}

QmlSecurityClassMenu::QmlSecurityClassMenu(QQuickItem* parent)
    : QmlMenu(parent)
{
    // A non-empty suffix turns on the current-entry marking in dataChanged().
    m_CurrentSuffix = tr("(Current Call)");
}

void QmlSecurityClassMenu::setInCallSecurityClassification(QString inCallClass)
{
    m_CurrentEntry = inCallClass;
    dataChanged();
}

void QmlSecurityClassMenu::updateLanguage()
{
    m_CurrentSuffix = tr("(Current Call)");
    // Rebuilding is needed because existing actions keep the suffix from the old language.
    dataChanged();
}

} // namespace QML
