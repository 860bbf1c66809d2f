/*
 * Sets up the dial pad's calls on the number typed there. A temporary contact with id -1 holds the
 * typed number, normalized, as its address. A provider accepts only the plain, phone and video
 * call actions and takes that contact as its source. A buttons model shows the provider's actions,
 * sorted. `setLastDialedNumber` keeps the contact's address in step with the text and adds the
 * contact's source to the selections' contact composite. `triggerAction` fires an action only when
 * it is enabled and an address is set.
 */
#include "libqml/components/mainwindow/main_window_dial_pad.h"

#include "Models/dialpad_buttons_model.h"
#include "Providers/Factory/factory.h"
#include "libqml/components/mainwindow/list_selections.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/PhoneNumberParser.h>

namespace QML {

MainWindowDialPad::MainWindowDialPad(Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                                     ListSelections* selections, const Step& step, QObject* parent)
    : QObject(parent)
    , m_Selections(selections)
{
    // Without either one, every member but `m_Selections` stays null: the getters return null,
    // `setLastDialedNumber` only stores the text, and `triggerAction` returns false.
    if (!factory || !session)
        return;
    step("dialpad buttons model");
    // Id -1 and the temporary flag keep this contact apart from real ones; it exists only to carry
    // the typed number as an action source.
    m_DialContact = new Vyx::Contacts::IContact(-1, this);
    m_DialContact->setTemporary(true);
    m_Selections->setDialContact(m_DialContact);
    m_ActionsProvider = factory->createActionsProvider(this, true);
    m_ActionsProvider->setAcceptedActions(
        {Vyx::Actions::Action::Call, Vyx::Actions::Action::DapiCall, Vyx::Actions::Action::VideoCall}, true);
    m_ActionsProvider->setActionSource(m_DialContact);
    CONNECT4(m_ActionsProvider, &Vyx::Actions::Provider::actionTriggered, this, &MainWindowDialPad::actionTriggered);
    m_ButtonsModel = new Models::DialpadButtonsModel(this);
    m_ButtonsModel->setSourceModel(m_ActionsProvider);
    // Sorted once here on column 0, ascending; the proxy then keeps that order as the provider's
    // actions change.
    m_ButtonsModel->sort(0, Qt::AscendingOrder);
}

QAbstractItemModel* MainWindowDialPad::buttonsModel() const
{
    return m_ButtonsModel;
}

QAbstractItemModel* MainWindowDialPad::actionsProvider() const
{
    return m_ActionsProvider;
}

QString MainWindowDialPad::lastDialedNumber() const
{
    LOG_TRACE() << "Last dialed: " << m_LastDialedNumber;
    return m_LastDialedNumber;
}

void MainWindowDialPad::setLastDialedNumber(const QString& number)
{
    LOG_TRACE() << "Dialpad text: " << number;
    m_LastDialedNumber = number;
    if (!m_DialContact)
        return;
    // A text that does not parse as a valid phone number clears the address rather than keeping
    // the previous one. That empty address is what makes `triggerAction` refuse later.
    const QString normalized = Vyx::Utils::PhoneNumberParser::normalizePhoneNumber(number);
    m_DialContact->setProperty(Vyx::Contacts::Properties::Address,
                               Vyx::Utils::PhoneNumberParser::isValidPhoneNumber(normalized) ? normalized : QString());
    // The buttons act on the number typed (an empty one leaves the
    // composite as it is).
    if (!number.isEmpty())
        if (Vyx::Actions::Source* dial = m_Selections->sourceOf(m_DialContact))
            m_Selections->contactComposite()->addSource(dial);
}

bool MainWindowDialPad::triggerAction(int actionId)
{
    Vyx::Actions::Action* action = m_ActionsProvider ? m_ActionsProvider->getActionById(actionId) : nullptr;
    // Four cases return false: an unknown id, a disabled action, a missing contact, or no valid
    // number typed. The caller then falls back to a plain call or to the selection.
    if (!action || !action->isEnabled() || !m_DialContact
        || m_DialContact->getProperty(Vyx::Contacts::Properties::Address).toString().isEmpty()) {
        LOG_INFO() << "Dialpad: nothing to call with action " << actionId;
        return false;
    }
    action->trigger();
    return true;
}

} // namespace QML
