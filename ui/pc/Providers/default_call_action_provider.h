#pragma once

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Source.h>

#include <QMap>
#include <QPointer>

class QAction;
class QMenu;

namespace Vyx {
namespace Actions {
class ActionsProviderFactory;
class Provider;
} // namespace Actions
} // namespace Vyx

namespace Providers {

// Which kind of call is the default one (the one a double click, Enter in
// the search field or the dial pad places): a call from the program (core
// action 4, "Call"), from the user's phone (5, "Call from Phone") or a
// video call (6, "Video Call"). The choices the account can place are
// checkable actions of the "Default Call Type" menu; the choice is kept in
// the user's setting "settings/defaultCallAction" and announced with
// defaultCallActionChanged. For the core library the provider is an action
// source of type 10.
//
// The application makes it at session open when configuration value 5 is
// true and calls initialize() at once; the menu goes to the tray and to the
// menu bar's "Default Call Type".
class DefaultCallActionProvider : public Vyx::Actions::Source
{
    Q_OBJECT

public:
    // The user setting that keeps the choice (a core action id).
    static const char SettingKey[];

    explicit DefaultCallActionProvider(QObject* parent);
    ~DefaultCallActionProvider() override;

    QList<Vyx::Actions::Action::Id> getActions() const override;
    int getSourceType() const override { return DefaultCallProvider; }

    // Binds the choices to a core provider of the session's factory, drops
    // those the account cannot place and picks the default: the stored one
    // when possible, else the first possible of 4, 5, 6 (0: none). Emits
    // defaultCallActionChanged with it, always.
    void initialize(Vyx::Actions::ActionsProviderFactory* factory);

    // The "Default Call Type" menu (made on the first request, owned by the
    // provider), or null while fewer than two choices are possible.
    QMenu* getMenu();
    // The selected core action id (0: none).
    Vyx::Actions::Action::Id getDefaultCallAction() const { return m_Selected; }
    // The choice's action of a core id (4, 5 or 6), or null when not offered.
    QAction* actionFor(Vyx::Actions::Action::Id id) const;

    // Re-applies the menu's title and the texts, when the menu exists.
    void retranslate();

    // The text of a choice index (0 "Call", 1 "Call from Phone", 2 "Video
    // Call"; empty for any other).
    static QString textOf(int index);
    // The choice index of a core action id (3 for any id but 4, 5 and 6).
    static int indexOf(Vyx::Actions::Action::Id id);

signals:
    void defaultCallActionChanged(Vyx::Actions::Action::Id action);

public slots:
    // A choice was made in the menu.
    void actionTriggered();
    // Checks the selected choice and stores it (only while the menu exists).
    void setSelectedAction();

private:
    void addAction(int index, QAction* action);
    // Whether the account can place calls of that kind.
    static bool canPlace(const Vyx::Actions::ActionsProviderFactory* factory, Vyx::Actions::Action::Id id);

    QPointer<QMenu> m_Menu;
    QMap<int, QAction*> m_Actions;
    QPointer<Vyx::Actions::Provider> m_CoreProvider;
    QList<Vyx::Actions::Action::Id> m_Candidates;
    Vyx::Actions::Action::Id m_Selected = Vyx::Actions::Action::None;
};

} // namespace Providers
