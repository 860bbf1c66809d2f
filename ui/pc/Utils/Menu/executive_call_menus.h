#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QAction;
class QMenu;

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// Whom the user's calls go out as, where the executive menus meet the main
// window: the list of the user first, then each executive the user assists
// (null without the session's executive support or its executives' list),
// the one chosen (the own contact until an executive is chosen), and the
// menus handed to the document, whose entries choose by contact id. The
// menus handed out go with this object.
class ExecutiveCallMenus : public QObject
{
    Q_OBJECT

public:
    ExecutiveCallMenus(Vyx::Sessions::SessionManagerBase* session, QObject* parent);
    ~ExecutiveCallMenus() override;

    QAbstractItemModel* executivesModel() const { return m_ExecutivesModel; }
    // The executive chosen, else the own contact; null without the
    // session's executive support.
    QObject* executiveCallContact() const;
    // A new menu (the caller's to fill) whose entries call
    // callAsExecutiveMenuTriggered(); kept by this object, not by the
    // document's engine.
    QMenu* callAsExecutiveMenu();

public slots:
    // An entry of an executive menu: its data is the contact id of the
    // executive (0: the user) the next calls go out as. Data that is no id,
    // or an id that names nobody, changes nothing.
    void callAsExecutiveMenuTriggered(QAction* action);

signals:
    void executiveCallContactChanged();

private:
    QObject* ownContact() const;

    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QAbstractItemModel* m_ExecutivesModel = nullptr;
    QList<QPointer<QMenu>> m_Menus;
};

} // namespace Utils
