#pragma once

#include <Vyx/Actions/Action.h>

#include <QList>
#include <QObject>

namespace Vyx {
namespace Actions {

// What actions act on: a contact, a communication session, a composite of
// them, a menu provider. Types: 1 a contact, 2 a communication session,
// 5 contact composite, 6 active-communications composite, 9 the
// application menu provider, 10 the default-call provider.
class Source : public QObject
{
    Q_OBJECT

public:
    enum SourceType {
        Unknown = 0,
        ContactSource = 1,
        SessionSource = 2,
        ContactComposite = 5,
        ActiveCommsComposite = 6,
        MenuProvider = 9,
        DefaultCallProvider = 10
    };

    explicit Source(QObject* parent = nullptr)
        : QObject(parent)
    {}

    // The actions this source offers.
    virtual QList<Action::Id> getActions() const = 0;
    virtual int getSourceType() const = 0;

signals:
    void actionsChanged();
};

} // namespace Actions
} // namespace Vyx
