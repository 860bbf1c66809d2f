#pragma once

#include <Vyx/Contacts/Contacts.h>

#include <QObject>
#include <QPointer>

#include <functional>

namespace Providers {
class Factory;
}

namespace QML {

class Window;

// The removal of the contact a card shows from the contact list: asked
// first, without blocking, unless the user's setting
// "settings/confirmations/removeContact" is off; once removed, the card
// closes. The question goes with the card (an answer then reaches nobody).
class ContactCardRemoval : public QObject
{
    Q_OBJECT

public:
    using ContactLookup = std::function<Vyx::Contacts::IContact*()>;

    static constexpr int ShownNameLength = 30;

    // `card`: the parent, the question's owner, closed after the removal;
    // `factory` (may be null) tells whether the question stays on top.
    ContactCardRemoval(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, ContactLookup contact,
                       Providers::Factory* factory, Window* card);

    // The contact's name as the question shows it: at most ShownNameLength
    // characters, then "...".
    QString contactName() const;

public slots:
    // Asks (or, without the question, removes at once).
    void request();

private:
    void removeConfirmed();

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    ContactLookup m_Contact;
    QPointer<Providers::Factory> m_Factory;
    Window* m_Card;
};

} // namespace QML
