/*
 * Shows one contact in a window and lets the user edit it, add it to the contact store and match
 * it against the corporate directory. The constructor picks the contact to show: a listed one from
 * the store, or a temporary copy that the card owns and deletes. Edits to a stored contact are
 * buffered in m_Edits and sent with updateContact on save, while an owned copy is written at once.
 * Directory matching runs through startSync and onSyncDone, and m_AddRequested makes an add wait
 * for the match. Menu entries are shown or hidden by voting from the current modes.
 */
#include "libqml/components/contactcard/contact_card.h"

#include "Utils/kept_connection.h"
#include "libqml/components/contactcard/contact_card_config_ids.h"
#include "Dialogs/message_window.h"
#include "Models/contact_card_fields_model.h"
#include "Models/ringer_model.h"
#include "Providers/Factory/factory.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/presence_helper.h"
#include "Utils/window_geometry.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QQmlContext>
#include <QQuickItem>

namespace QML {

namespace Properties = Vyx::Contacts::Properties;
using Models::FieldData;

namespace {

// The contact property a field type shows.
Properties::Key keyOf(int type)
{
    // Any type not listed gives Properties::None, which fieldValue and setFieldValue treat as no
    // field and ignore.
    switch (type) {
    case FieldData::DisplayNameField: return Properties::Name;
    case FieldData::FirstNameField: return Properties::FirstName;
    case FieldData::LastNameField: return Properties::LastName;
    case FieldData::WorkPhoneField: return Properties::Phone;
    case FieldData::ExtensionField: return Properties::Extension;
    case FieldData::MobilePhoneField: return Properties::Mobile;
    case FieldData::PersonalPhoneField: return Properties::HomePhone;
    case FieldData::StreetField: return Properties::StreetAddress;
    case FieldData::CityField: return Properties::City;
    case FieldData::PostalCodeField: return Properties::PostalCode;
    case FieldData::CountryField: return Properties::Country;
    case FieldData::EmailField: return Properties::Email;
    case FieldData::JidField: return Properties::Jid;
    case FieldData::ConferencePhoneField: return Properties::ConfNumber;
    case FieldData::ConferenceIdField: return Properties::ConfId;
    case FieldData::ConferencePinField: return Properties::SecurityPin;
    case FieldData::WebUrlField: return Properties::Web;
    case FieldData::CollabRoomField: return Properties::RoomWebCollab;
    default: return Properties::None;
    }
}

// The directory's field that a field type is compared by (empty: none).
QString syncKeyOf(int type)
{
    // Only these four fields have a key, so trySyncing returns early for every other field type;
    // editing the city, for example, never starts a directory match.
    switch (type) {
    case FieldData::WorkPhoneField: return QStringLiteral("phone");
    case FieldData::MobilePhoneField: return QStringLiteral("mobile");
    case FieldData::EmailField: return QStringLiteral("email");
    case FieldData::JidField: return QStringLiteral("jid");
    default: return QString();
    }
}

// The type of search that holds the corporate directory.
constexpr int DirectoryType = 7;

} // namespace

// activate loads this document only after it has set the context properties.
const char* const ContactCard::Document = "qrc:/windows/ContactCard/ContactCard.qml";

ContactCard::ContactCard(bool conference, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                         Vyx::Contacts::IContact* contact, const Vyx::Configuration::Config* config,
                         Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                         Vyx::Controllers::Search::SearchController* search, bool alwaysOnTop,
                         Utils::WindowOwner parent)
    : Window(alwaysOnTop, parent)
    , m_Contacts(contacts)
    , m_Config(config)
    , m_Conference(conference)
    , m_Factory(factory)
    , m_Search(search)
{
    setObjectName(QStringLiteral("ContactCard"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    // matchNow is true for a listed contact, for a similar listed contact found in the store, and
    // for a new blank card. It is false when the card copies a temporary or search-result contact.
    bool matchNow = true;
    // A missing, temporary or search-result contact is first looked up in the store, and a similar
    // contact found there is shown instead of a copy.
    if (!contact || contact->isTemporary() || contact->isSearchResult()) {
        const Vyx::Contacts::ContactPtr listed
            = m_Contacts ? m_Contacts->getSimilarContact(contact) : Vyx::Contacts::ContactPtr();
        if (listed) {
            showContact(listed.data());
            matchNow = !listed->isTemporary() && !listed->isSearchResult();
        } else {
            // The card's own contact: new, or a copy of one a store or the session owns.
            auto* made = new Vyx::Contacts::IContact(-1, nullptr);
            // The temporary flag marks the copy as not in the store; updateMenuEntries and
            // toggleFavourite both check it.
            made->setTemporary(true);
            if (contact) {
                // Properties, internal presence and any non-empty avatar are copied into the
                // card's own object.
                const QMap<Properties::Key, QVariant> properties = contact->getProperties();
                for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
                    made->setProperty(it.key(), it.value());
                made->getPresence()->setInternalPresence(contact->getPresence()->internalPresence());
                if (!contact->getPresence()->avatar().isEmpty())
                    made->getPresence()->setAvatar(contact->getPresence()->avatar());
            }
            // m_Owned is what the destructor deletes.
            m_Owned = made;
            showContact(made);
            // Only a blank card starts in add mode. A copied contact is not in add mode, but
            // updateMenuEntries still offers Add Contact because the copy is temporary.
            m_AddMode = !contact;
            matchNow = !contact;
        }
    } else {
        showContact(contact);
    }
    if (matchNow) {
        // Matching needs a writable store, a search controller and an available directory search;
        // without all three no match ever starts.
        setSyncingPossible(m_Contacts && !m_Contacts->isReadOnly() && m_Search
                           && m_Search->isSearchAvailable(DirectoryType));
        // In add mode the first match waits for addContact; only a contact that already exists is
        // matched right away.
        if (m_SyncingPossible && !m_AddMode) {
            LOG_INFO() << "QML::ContactCard::ContactCard";
            startSync(QStringList());
        }
    }
    m_Fields = new Models::ContactCardFieldsModel(m_Config, this);
    // The ring tone and removal helpers read the contact through a callback, so they follow later
    // showContact calls without being rebuilt.
    m_RingTone = new ContactCardRingTone([this] { return getContact(); }, this, this);
    m_Removal = new ContactCardRemoval(
        m_Contacts, [this] { return getContact(); }, m_Factory, this);
    CONNECT4(this, &ContactCard::contactChanged, m_RingTone, &ContactCardRingTone::refresh);
    setWindowTitle();
    if (m_Contacts) {
        CONNECT3(m_Contacts.data(), &Vyx::Contacts::Contacts::contactRemoved, &ContactCard::onContactRemoved);
        CONNECT3(m_Contacts.data(), &Vyx::Contacts::Contacts::favouritesChanged, &ContactCard::favouriteChanged);
    }
    // The favourite state depends on which contact is shown, so a contact change also re-emits
    // favouriteChanged.
    CONNECT3(this, &ContactCard::contactChanged, &ContactCard::favouriteChanged);
    // The menu bar is built after m_AddMode has its final value, because the layout depends on it.
    makeMenuBar(menuActions);
    // The start size equals minimumWindowSize.
    resize(345, 450);
}

void ContactCard::makeMenuBar(Providers::MenuActionProvider* menuActions)
{
    // The text handler is set before the session check, so text field actions exist even when no
    // menu bar is built.
    auto* textHandler = new Utils::TextFieldActionsHandler(this);
    setTextFieldActionsHandler(textHandler);
    Vyx::Sessions::SessionManagerBase* session = m_Factory ? m_Factory->session() : nullptr;
    // Without a session m_MenuBarHandler stays null, and updateMenuEntries then returns at once.
    if (!session) {
        LOG_WARNING() << "QML::ContactCard: no menu bar without a session";
        return;
    }
    // The bar is built once: a card that adds a contact keeps its add bar.
    using Context = Utils::MenuBar::Context;
    Utils::MenuBarLayout layout(m_AddMode ? Context::EContactCardAdd : Context::EContactCard, true);
    // Entries that the config or session does not support are filtered out before the handler
    // creates actions.
    Utils::MenuBarLayoutFilter::filter(m_Config, layout, session);
    m_MenuBarHandler = new Utils::MenuBarHandler(layout, session, menuActions, m_Factory.data(), nullptr, nullptr,
                                                 textHandler, this);
    // The session's actions on the card's contact (chat, call, favourite...).
    if (Vyx::Actions::Provider* provider = m_MenuBarHandler->coreProvider())
        provider->setActionSource(m_Contact.data());
    setMenuBar(m_MenuBarHandler->createMenuBar());
    // Each of these four changes can change a vote, so each one runs updateMenuEntries again; the
    // last call sets the starting state.
    CONNECT3(this, &ContactCard::editModeChanged, &ContactCard::updateMenuEntries);
    CONNECT3(this, &ContactCard::addModeChanged, &ContactCard::updateMenuEntries);
    CONNECT3(this, &ContactCard::contactChanged, &ContactCard::updateMenuEntries);
    CONNECT3(this, &ContactCard::importFromDirectoryPossibleChanged, &ContactCard::updateMenuEntries);
    updateMenuEntries();
}

void ContactCard::updateMenuEntries()
{
    if (!m_MenuBarHandler)
        return;
    using ActionId = Utils::MenuBar::ActionId;
    // listed means a stored contact being viewed or edited: not temporary, not in add mode, the
    // store writable and the id not 0.
    const bool listed = m_Contact && !m_Contact->isTemporary() && !m_AddMode && !readOnlyMode();
    // An action's visibility is the sum of votes from several sources. The card votes under its
    // own key and leaves other voters unchanged.
    const auto vote = [this](int id, bool visible) {
        if (QAction* action = m_MenuBarHandler->getAction(id))
            Utils::MenuActionStore::getCreateAggregator(action)->setVisible(visible, this);
    };
    // The footer's buttons vote too (Add Contact greys out while the rows are
    // empty); without the document the entries still keep to the modes.
    const bool temporary = m_Contact && m_Contact->isTemporary();
    // Example: viewing a stored contact in a writable store shows Edit Profile. After editProfile
    // sets edit mode, Edit hides and Save and Cancel show.
    vote(ActionId::EEditProfile, !m_AddMode && !m_EditMode && !temporary && !readOnlyMode());
    vote(ActionId::EAddContact, (m_AddMode || temporary) && !readOnlyMode());
    vote(ActionId::ESaveProfile, listed && m_EditMode);
    vote(ActionId::ECancelEdit, listed && m_EditMode);
    // Import shows only after a match found directory data for a contact that already exists.
    vote(ActionId::EImportProfile, m_ImportPossible);
}

void ContactCard::editProfile()
{
    setEditMode(true);
}

void ContactCard::addContactFromMenu()
{
    // As the footer's Add: the rows' texts first.
    saveDetails();
    // saveDetails has already left edit mode and cleared buffered edits by the time the add
    // starts.
    addContact();
}

ContactCard::~ContactCard()
{
    // Only what the card made: a contact given to it belongs to its store.
    delete m_Owned.data();
}

bool ContactCard::activate()
{
    // The context properties are set before loadQML, so the document's bindings find them when
    // they are first evaluated.
    if (QQmlContext* context = view() ? view()->rootContext() : nullptr) {
        Utils::PresenceHelper* helper = m_Factory ? m_Factory->getPresenceHelper() : nullptr;
        context->setContextProperty(QStringLiteral("presenceHelper"), helper);
        context->setContextProperty(QStringLiteral("textActionsHandler"), textFieldActionsHandler());
        context->setContextProperty(QStringLiteral("menuBarHandler"), m_MenuBarHandler);
        context->setContextProperty(QStringLiteral("ringerModel"), ringerModel());
        context->setContextProperty(QStringLiteral("ringTone"), m_RingTone);
    }
    const bool loaded = loadQML(QLatin1String(Document));
    if (!loaded)
        LOG_ERROR() << "loadQML(\"" << Document << "\") failed";
    // The window is centred even when loading fails; the return value tells the caller about the
    // failure.
    Utils::WindowGeometry::centerOnOwner(this, Utils::WindowGeometry::mainWindow());
    return loaded;
}

QSize ContactCard::minimumWindowSize() const
{
    return QSize(345, 450);
}

void ContactCard::showContact(Vyx::Contacts::IContact* contact)
{
    // The previous contact's connections are dropped, so a replaced contact can no longer change
    // this card's title or revision.
    disconnect(m_NameConnection);
    disconnect(m_PropertiesConnection);
    m_Contact = Vyx::Contacts::ContactPtr(contact);
    if (contact) {
        m_NameConnection
            = CONNECTION4(contact, &Vyx::Contacts::IContact::nameChanged, this, &ContactCard::setWindowTitle);
        // m_Revision counts contact changes; revisionChanged tells readers that fieldValue results
        // may differ.
        m_PropertiesConnection = CONNECTION4(contact, &Vyx::Contacts::IContact::propertiesChanged, this, [this] {
            ++m_Revision;
            emit revisionChanged();
        });
    }
    // The revision is bumped on every switch, so the fields are read again even when the new
    // contact's properties never change.
    ++m_Revision;
    emit revisionChanged();
    emit contactChanged();
    emit fieldsReloaded();
}

void ContactCard::setAddMode(bool on)
{
    m_AddMode = on;
    setWindowTitle();
    emit addModeChanged();
}

void ContactCard::setEditMode(bool on)
{
    m_EditMode = on;
    // Leaving edit mode throws away buffered edits, so saveDetails sends them before it calls
    // this.
    if (!on)
        m_Edits.clear();
    emit editModeChanged();
    // Queued, so groupingsChanged fires after control returns to the event loop rather than inside
    // this call.
    QMetaObject::invokeMethod(this, "groupingsChanged", Qt::QueuedConnection);
}

bool ContactCard::readOnlyMode() const
{
    // A contact with id 0 counts as read-only, just as a read-only store does.
    return (m_Contacts && m_Contacts->isReadOnly()) || (m_Contact && m_Contact->getId() == 0);
}

bool ContactCard::isFavourite() const
{
    return m_Contacts && m_Contact && m_Contacts->favourites().contains(m_Contact->getId());
}

void ContactCard::toggleFavourite()
{
    // Only a contact the store still holds under its id can be a favourite; temporary,
    // search-result and removed contacts are ignored.
    if (readOnlyMode() || !m_Contacts || !m_Contact || m_Contact->isTemporary() || m_Contact->isSearchResult()
        || !m_Contacts->getContact(m_Contact->getId()))
        return;
    m_Contacts->setFavourite(m_Contact, !isFavourite());
}

bool ContactCard::xmppEnabled() const
{
    return m_Config && m_Config->isSet(ContactCardConfig::XmppEnabled);
}

QAbstractItemModel* ContactCard::fieldsModel() const
{
    return m_Fields;
}

QString ContactCard::fieldValue(int type) const
{
    const Properties::Key key = keyOf(type);
    if (!m_Contact || key == Properties::None)
        return QString();
    // Buffered edits take priority over the stored value, so fields show typed text until save or
    // cancel. The display name comes from getName, not from a property.
    if (m_Edits.contains(key))
        return m_Edits.value(key).toString();
    if (key == Properties::Name)
        return m_Contact->getName();
    return m_Contact->getProperty(key).toString();
}

void ContactCard::setFieldValue(int type, const QString& text)
{
    const Properties::Key key = keyOf(type);
    // The collab room field is never written; unknown types are ignored.
    if (!m_Contact || key == Properties::None || type == FieldData::CollabRoomField)
        return;
    const QString value = fieldText(text);
    // An owned copy is not in the store, so it is written directly and later added with all its
    // properties.
    if (ownsContact()) {
        m_Contact->setProperty(key, value);
        return;
    }
    const QString current = key == Properties::Name ? m_Contact->getName() : m_Contact->getProperty(key).toString();
    // Example: the stored city is "Oslo". Typing "Bergen" buffers it; typing "Oslo" again removes
    // the entry, so an unchanged value is not sent on save.
    if (value == current)
        m_Edits.remove(key);
    else
        m_Edits.insert(key, value);
}

QString ContactCard::fieldText(const QString& typed)
{
    // Example: "a\r\nb" becomes "a b", which is then cut to MaxFieldLength characters.
    QString text = typed;
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.left(MaxFieldLength);
}

QObject* ContactCard::showMessageBox(const QString& message, const QString& title)
{
    return Dialogs::MessageWindow::warning(windowContext(), title, message, m_Factory && m_Factory->isAlwaysOnTop());
}

bool ContactCard::checkIfContactExists()
{
    if (!m_Contacts || !m_Contact)
        return false;
    // Duplicates are matched by JID only. The shown contact itself and temporary matches do not
    // count.
    const Vyx::Contacts::ContactPtr found = m_Contacts->getContactByJid(m_Contact->getJid());
    if (!found || found->isTemporary() || found == m_Contact)
        return false;
    // One message at a time (leaving the field and Add may both ask).
    if (m_ExistsBox)
        return true;
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::information(
        windowContext(), tr("Error Adding Contact"),
        tr("A contact in your contact list with the same IM Address has been found (%1). Please enter a different "
           "IM Address to add a new contact.")
            .arg(found->getName()),
        m_Factory && m_Factory->isAlwaysOnTop());
    box->setObjectName(QStringLiteral("errorAddingContact"));
    m_ExistsBox = box;
    // Only a contact that is not a search result has its JID cleared when the box is accepted.
    if (!m_Contact->isSearchResult())
        CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &ContactCard::clearContactJid);
    return true;
}

void ContactCard::clearContactJid()
{
    if (m_Contact) {
        m_Contact->setProperty(Properties::Jid, QString());
        emit fieldsReloaded();
    }
}

bool ContactCard::automaticDirectoryMode() const
{
    const QString mode = m_Config ? m_Config->getValue(ContactCardConfig::DirectoryMode).toString() : QString();
    // Both "automatic" and "automatic-ldap" count as automatic; any other value, or no config,
    // means manual mode.
    return mode == QLatin1String("automatic") || mode == QLatin1String("automatic-ldap");
}

void ContactCard::addContact()
{
    if (checkIfContactExists())
        return;
    // In automatic mode add mode ends here, so the card becomes a view of the contact.
    if (automaticDirectoryMode())
        setAddMode(false);
    // Adding takes two passes when matching is possible. The first call starts a match and sets
    // m_AddRequested, and the end of that match calls addContact again, which then goes straight
    // to triggerAddContact.
    if (!m_SyncingPossible || m_AddRequested) {
        triggerAddContact();
        return;
    }
    m_AddRequested = true;
    LOG_INFO() << "QML::ContactCard::addContact";
    startSync(QStringList());
    // Matching is switched off so that later field edits start no more matches while the add
    // waits.
    setSyncingPossible(false);
}

void ContactCard::startSync(const QStringList& keys)
{
    Vyx::Controllers::Search::ContactSyncResult* result
        = m_Search && m_Contact ? m_Search->syncContact(m_Contact.data(), keys) : nullptr;
    // Without a search controller or a result, a pending add goes ahead without directory data
    // instead of waiting.
    if (!result) {
        if (m_AddRequested)
            triggerAddContact();
        return;
    }
    CONNECT3(result, &Vyx::Controllers::Search::ContactSyncResult::syncDone, &ContactCard::onSyncDone);
    // The error handler exists only for a pending add: addContact runs again with m_AddRequested
    // set and adds the contact.
    if (m_AddRequested)
        CONNECT4(result, &Vyx::Controllers::Search::ContactSyncResult::syncError, this, [this] { addContact(); });
}

void ContactCard::triggerAddContact()
{
    if (!m_Contacts || !m_Contact)
        return;
    QMap<Properties::Key, QVariant> properties = m_Contact->getProperties();
    // Conference cards mark the properties with one extra key before adding.
    if (m_Conference)
        properties.insert(Properties::Key(48), QStringLiteral("true"));
    // The store answers later; the guarded pointer makes the callback do nothing if the card has
    // been deleted by then.
    QPointer<ContactCard> card = this;
    m_Contacts->addContact(properties, {}, this, [card](int id, const QString& error) {
        if (!card)
            return;
        if (id > 0) {
            emit card->contactAdded();
            if (card->automaticDirectoryMode()) {
                // The card stays and shows the contact once the list has it (the answer may come first).
                card->setAddMode(false);
                card->showAddedContact(id);
                return;
            }
            card->close();
            return;
        }
        // The answer "exists" reuses the duplicate message; any other error appears in a warning
        // box.
        if (error == QLatin1String("exists"))
            card->checkIfContactExists();
        else
            card->showMessageBox(tr("The contact could not be added (%1).").arg(error), tr("Error Adding Contact"));
    });
}

void ContactCard::showAddedContact(int id)
{
    if (!m_Contacts)
        return;
    // The store may answer before it lists the new contact. In that case a child QObject waits for
    // contactAdded with this id, and deleting it ends the wait. Because it is a child of the card,
    // the wait also ends with the card.
    if (const Vyx::Contacts::ContactPtr added = m_Contacts->getContact(id)) {
        showContact(added.data());
        return;
    }
    auto* waiting = new QObject(this);
    const auto arrived = [this, id, waiting](int added) {
        if (added != id)
            return;
        waiting->deleteLater();
        showAddedContact(id);
    };
    CONNECT4(m_Contacts.data(), &Vyx::Contacts::Contacts::contactAdded, waiting, arrived);
}

void ContactCard::saveDetails()
{
    // The QML root's saveDetails runs before m_Edits is sent to the store.
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr) {
        if (!QMetaObject::invokeMethod(root, "saveDetails"))
            LOG_ERROR() << "QMetaObject::invokeMethod( m_DeclarativeView->rootObject(), \"saveDetails\" ) failed";
    }
    // Only a stored contact with changes is updated; an owned copy already holds its values.
    if (!ownsContact() && m_Contact && m_Contacts && !m_Edits.isEmpty())
        m_Contacts->updateContact(m_Contact->getId(), m_Edits);
    setEditMode(false);
}

void ContactCard::cancelEdit()
{
    // Edits are cleared before the QML is told, so any values read back come from the contact.
    m_Edits.clear();
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr) {
        if (!QMetaObject::invokeMethod(root, "editCanceled"))
            LOG_ERROR() << "QMetaObject::invokeMethod( m_DeclarativeView->rootObject(), \"editCanceled\" ) failed";
    }
    setEditMode(false);
}

void ContactCard::trySyncing(int fieldType)
{
    // With XMPP enabled, only a JID edit that is not a duplicate can start a match. Without XMPP,
    // any field that has a key can.
    if (xmppEnabled() && (fieldType != FieldData::JidField || checkIfContactExists()))
        return;
    const QString key = syncKeyOf(fieldType);
    if (key.isEmpty())
        return;
    LOG_INFO() << "QML::ContactCard::trySyncing";
    // The directory compares the whole contact and answers with all it knows.
    startSync(QStringList());
}

void ContactCard::onSyncDone()
{
    auto* result = qobject_cast<Vyx::Controllers::Search::ContactSyncResult*>(sender());
    if (!result)
        return;
    m_SyncedProperties = result->getProperties();
    result->deleteLater();
    // Multiple matches import nothing: a pending add goes on, and a card in add mode tells the
    // user to search by name.
    if (result->hasMultipleMatches()) {
        if (m_AddRequested) {
            addContact();
        } else if (m_AddMode) {
            Dialogs::MessageWindow* box = Dialogs::MessageWindow::information(
                windowContext(), tr("Multiple Matches Found"),
                tr("Multiple matching contacts were found in the directory. To make sure you import the correct "
                   "information, please search the directory by name and add a contact from the search results."),
                m_Factory && m_Factory->isAlwaysOnTop());
            box->setObjectName(QStringLiteral("multipleMatches"));
        }
        return;
    }
    // An empty result also lets a pending add continue, and matching stops.
    if (m_SyncedProperties.isEmpty()) {
        // The directory does not know the contact.
        if (m_AddRequested)
            addContact();
        setSyncingPossible(false);
        return;
    }
    // Automatic mode overwrites without asking and then completes a pending add with the imported
    // data. Manual add mode asks first, and an existing contact gets the import menu entry.
    if (automaticDirectoryMode()) {
        matchFoundDialogAnswered(true);
        if (m_AddRequested)
            triggerAddContact();
    } else if (m_AddMode) {
        importFromDirectory();
    } else {
        setImportFromDirectoryPossible(true);
    }
    // After a single match, as after no match, matching is switched off for this card.
    setSyncingPossible(false);
}

void ContactCard::importFromDirectory()
{
    const QString name = m_SyncedProperties.value(Properties::Name).toString();
    QString title;
    QString text;
    if (m_AddMode) {
        title = tr("Match Found");
        text = xmppEnabled() ? tr("A matching contact with the same IM Address was found in the directory. Do you "
                                  "want to overwrite this contact's information with the information of %1 %2 from "
                                  "the directory?")
                             : tr("A matching contact with the same contact information was found in the directory. "
                                  "Do you want to overwrite this contact's information with the information of %1 "
                                  "%2 from the directory?");
        // Example: the name "Ann Lee Smith" gives "Ann" and "Lee Smith".
        text = text.arg(name.section(QLatin1Char(' '), 0, 0), name.section(QLatin1Char(' '), 1));
    } else {
        title = tr("Import Information");
        text = tr("Do you want to overwrite this contact's information with the information from the directory?");
    }
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        windowContext(), title, text, m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::No);
    box->setObjectName(QStringLiteral("matchFound"));
    box->addButton(tr("Overwrite"), QDialogButtonBox::YesRole, true);
    CONNECT4(box, &Dialogs::MessageWindow::accepted, this,
             [this](bool accepted, bool) { matchFoundDialogAnswered(accepted); });
}

void ContactCard::matchFoundDialogAnswered(bool accept)
{
    // Declining the overwrite still lets a pending add continue.
    if (!accept) {
        if (m_AddRequested)
            addContact();
        return;
    }
    if (!m_Contact)
        return;
    // An owned copy takes the directory properties directly; a stored contact is updated through
    // the store.
    if (ownsContact()) {
        QMap<Properties::Key, QVariant> changed;
        m_Contact->setProperties(m_SyncedProperties, changed, true);
    } else if (m_Contacts) {
        m_Contacts->updateContact(m_Contact->getId(), m_SyncedProperties);
    }
    emit fieldsReloaded();
    QMetaObject::invokeMethod(this, "groupingsChanged", Qt::QueuedConnection);
}

void ContactCard::setWindowTitle()
{
    // The add title is used only when the store is writable; otherwise the contact's name is the
    // title.
    if (m_AddMode && !(m_Contacts && m_Contacts->isReadOnly())) {
        setWindowTitle2(m_Conference ? tr("Add Conference Contact") : tr("Add Contact"));
        return;
    }
    if (m_Contact)
        setWindowTitle2(m_Contact->getName());
}

void ContactCard::onContactRemoved(int id)
{
    // The card closes only when its stored contact is removed; an owned copy is never the store's.
    if (m_Contact && !ownsContact() && m_Contact->getId() == id)
        close();
}

void ContactCard::setSyncingPossible(bool possible)
{
    m_SyncingPossible = possible;
    emit syncingPossibleChanged();
}

void ContactCard::setImportFromDirectoryPossible(bool possible)
{
    // The guard stops a repeated emit, which would run updateMenuEntries again.
    if (possible == m_ImportPossible)
        return;
    m_ImportPossible = possible;
    emit importFromDirectoryPossibleChanged();
}

void ContactCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle();
        if (m_Fields) {
            // The same event is forwarded so the fields model receives LanguageChange as well.
            QEvent languageChange(QEvent::LanguageChange);
            QCoreApplication::sendEvent(m_Fields, &languageChange);
        }
    }
    // The menu bar's contact entries follow the window in use.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_MenuBarHandler)
        m_MenuBarHandler->setWindow(this);
    Window::changeEvent(event);
}

} // namespace QML
