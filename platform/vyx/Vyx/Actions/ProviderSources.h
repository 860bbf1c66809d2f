#pragma once

#include <Vyx/Actions/Source.h>

#include <QList>

namespace Vyx {
namespace Actions {

// The application's own menu provider as an action source (type 9): it
// offers the core actions its menu entries stand for. The application sets
// the list whenever its session's services change; a real change is
// announced with actionsChanged(), so a provider over it rebuilds.
class MenuProviderSource : public Source
{
    Q_OBJECT

public:
    explicit MenuProviderSource(QObject* parent = nullptr);

    QList<Action::Id> getActions() const override;
    int getSourceType() const override { return MenuProvider; }

    // Replaces the offered ids; ids that name no action are dropped and
    // logged, repeats are kept once, the order is kept.
    void setActions(const QList<int>& ids);

private:
    QList<Action::Id> m_Ids;
};

// The default-call provider as an action source (type 10): it offers the
// kinds of call a user may choose as the default one, in the order Call,
// Video Call, Call from Phone. A provider over it tells which of them the
// session allows.
class DefaultCallProviderSource : public Source
{
    Q_OBJECT

public:
    explicit DefaultCallProviderSource(QObject* parent = nullptr);

    QList<Action::Id> getActions() const override;
    int getSourceType() const override { return DefaultCallProvider; }
};

} // namespace Actions
} // namespace Vyx
