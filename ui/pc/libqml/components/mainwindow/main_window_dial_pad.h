#pragma once

#include <Vyx/Actions/ActionData.h>

#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemModel;

namespace Providers {
class Factory;
}
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Contacts {
class IContact;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Models {
class DialpadButtonsModel;
}

namespace QML {

class ListSelections;

// The main window's dial pad: its calls act on the number typed there, a
// contact of its own with a provider of the call actions alone (call, call
// from the phone, video call) and the buttons over them; the number is
// kept as the last dialled number. Nothing is made without a session or
// the factory.
class MainWindowDialPad : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    // The number's contact is given to `selections`.
    MainWindowDialPad(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                      ListSelections* selections, const Step& step, QObject* parent);

    // What the call buttons dial (null without a session).
    Vyx::Contacts::IContact* dialContact() const { return m_DialContact; }
    QAbstractItemModel* buttonsModel() const;
    QAbstractItemModel* actionsProvider() const;
    QString lastDialedNumber() const;
    // The pad's number: kept as the last dialled number and made the
    // number the call buttons dial (when it is a phone number).
    void setLastDialedNumber(const QString& number);
    // Runs a call action of the pad on its number (call 4, call from phone
    // 5, video call 6); false when the pad does not offer it now.
    bool triggerAction(int actionId);

signals:
    void actionTriggered(Vyx::Actions::ActionData& data);

private:
    ListSelections* m_Selections;
    QString m_LastDialedNumber;
    Vyx::Contacts::IContact* m_DialContact = nullptr;
    Vyx::Actions::Provider* m_ActionsProvider = nullptr;
    Models::DialpadButtonsModel* m_ButtonsModel = nullptr;
};

} // namespace QML
