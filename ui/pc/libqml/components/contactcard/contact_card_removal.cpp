/*
 * Removes the contact a card shows from the contact list, after asking unless the user's setting
 * turns the question off. request reads the setting and either removes at once or shows a
 * MessageWindow; accepting it calls removeConfirmed. removeConfirmed looks the contact up at that
 * moment, removes its list entry and closes the card. The open question is tied to this object's
 * lifetime and is deleted with it.
 */
#include "libqml/components/contactcard/contact_card_removal.h"

#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QDialogButtonBox>

namespace QML {

namespace {
// The question is shown unless this user setting is false; a missing value counts as true.
const QString ConfirmRemovalKey = QStringLiteral("settings/confirmations/removeContact");
}

ContactCardRemoval::ContactCardRemoval(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                       ContactLookup contact, Providers::Factory* factory, Window* card)
    : QObject(card)
    , m_Contacts(contacts)
    , m_Contact(std::move(contact))
    , m_Factory(factory)
    , m_Card(card)
{}

QString ContactCardRemoval::contactName() const
{
    const Vyx::Contacts::IContact* contact = m_Contact ? m_Contact() : nullptr;
    QString name = contact ? contact->getName() : QString();
    // Example: a 40-character name keeps its first 30 characters and gets "...", making 33 in all.
    if (name.size() > ShownNameLength)
        name = name.left(ShownNameLength) + QStringLiteral("...");
    return name;
}

void ContactCardRemoval::request()
{
    if (!Vyx::Settings(Vyx::Settings::User).value(ConfirmRemovalKey, true).toBool()) {
        removeConfirmed();
        return;
    }
    // Not blocking: the card may close meanwhile (the contact removed
    // elsewhere, the session closed); the answer then reaches nobody.
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        m_Card ? m_Card->windowContext() : Utils::WindowContext(), tr("Confirm Deletion"),
        tr("Are you sure you want to remove %1 from your contact list?").arg(contactName()),
        m_Factory && m_Factory->isAlwaysOnTop());
    box->setObjectName(QStringLiteral("confirmCardDeletion"));
    box->setFocusButton(QDialogButtonBox::No);
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, [this] { removeConfirmed(); });
    QPointer<Dialogs::MessageWindow> question = box;
    // Once this object is destroyed, the open question is deleted too, so a later answer cannot
    // reach it; the QPointer skips a box that is already gone.
    CONNECT4(this, &QObject::destroyed, box, [question] {
        if (question)
            question->deleteLater();
    });
}

void ContactCardRemoval::removeConfirmed()
{
    // The contact is looked up again on the answer, not when the question opened; with no lookup
    // or no contact, only the card closes.
    Vyx::Contacts::IContact* contact = m_Contact ? m_Contact() : nullptr;
    if (contact && m_Contacts)
        m_Contacts->removeContact(m_Contacts->getContactEntry(contact));
    if (m_Card)
        m_Card->close();
}

} // namespace QML
