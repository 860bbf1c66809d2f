#pragma once

#include "libqml/components/contactcard/contact_card_removal.h"
#include "libqml/components/contactcard/contact_card_ring_tone.h"
#include "libqml/window/qml_window.h"

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Contacts/Contacts.h>

#include <QMap>
#include <QPointer>
#include <QVariant>

class QAbstractItemModel;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Controllers {
namespace Search {
class SearchController;
}
} // namespace Controllers
} // namespace Vyx

namespace Models {
class ContactCardFieldsModel;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class MenuBarHandler;
}

namespace QML {

// The window of one contact: shown (view), edited (edit), or new (add,
// also for a conference contact), with the comparison against the
// corporate directory. A new contact is a temporary contact of the card's
// own until the service adds it; a directory result or a temporary contact
// of elsewhere is copied, never taken over, so that the card deletes only
// what it made. Questions (deletion, the directory's data) do not block.
class ContactCard : public Window
{
    Q_OBJECT
    Q_PROPERTY(bool addMode READ addMode WRITE setAddMode NOTIFY addModeChanged)
    Q_PROPERTY(bool editMode READ editMode WRITE setEditMode NOTIFY editModeChanged)
    Q_PROPERTY(bool readOnlyMode READ readOnlyMode NOTIFY contactChanged)
    Q_PROPERTY(bool xmppEnabled READ xmppEnabled CONSTANT)
    Q_PROPERTY(bool conference READ isConference CONSTANT)
    Q_PROPERTY(bool syncingPossible READ syncingPossible NOTIFY syncingPossibleChanged)
    Q_PROPERTY(
        bool importFromDirectoryPossible READ importFromDirectoryPossible NOTIFY importFromDirectoryPossibleChanged)
    Q_PROPERTY(QAbstractItemModel* fieldsModel READ fieldsModel CONSTANT)
    Q_PROPERTY(Vyx::Contacts::IContact* contact READ getContact NOTIFY contactChanged)
    // Grows whenever the shown contact's properties change (the rows re-read).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // Whether the shown contact is one of the user's favourites.
    Q_PROPERTY(bool favourite READ isFavourite NOTIFY favouriteChanged)

public:
    ContactCard(bool conference, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                Vyx::Contacts::IContact* contact, const Vyx::Configuration::Config* config, Providers::Factory* factory,
                Providers::MenuActionProvider* menuActions, Vyx::Controllers::Search::SearchController* search,
                bool alwaysOnTop, Utils::WindowOwner parent);
    ~ContactCard() override;

    static const char* const Document;
    static constexpr int MaxFieldLength = 100;

    bool activate();
    // The card's menu bar: its description (view or add), the application's
    // menu actions, the session's actions on the shown contact and the
    // card's own commands (null without a session).
    Utils::MenuBarHandler* menuBarHandler() const { return m_MenuBarHandler; }
    // The ring signals offered for the contact (the document's "ringerModel")
    // and the contact's choice among them (its "ringTone").
    Models::RingerModel* ringerModel() const { return m_RingTone->ringers(); }
    ContactCardRingTone* ringTone() const { return m_RingTone; }
    QSize minimumWindowSize() const override;

    bool addMode() const { return m_AddMode; }
    void setAddMode(bool on);
    bool editMode() const { return m_EditMode; }
    void setEditMode(bool on);
    bool readOnlyMode() const;
    bool xmppEnabled() const;
    bool isConference() const { return m_Conference; }
    bool syncingPossible() const { return m_SyncingPossible; }
    bool importFromDirectoryPossible() const { return m_ImportPossible; }
    QAbstractItemModel* fieldsModel() const;
    Vyx::Contacts::IContact* getContact() const { return m_Contact.data(); }
    int revision() const { return m_Revision; }
    // Whether the card made the shown contact (and so deletes it).
    bool ownsContact() const { return m_Owned && m_Owned == m_Contact.data(); }

    // The text of a field type (Models::FieldData) of the shown contact.
    Q_INVOKABLE QString fieldValue(int type) const;
    // Writes a field: into the card's own contact at once; for a listed
    // contact it waits for saveDetails, which sends the edits.
    Q_INVOKABLE void setFieldValue(int type, const QString& text);
    // What a field takes of typed or pasted text: carriage returns left
    // out, line feeds made blanks, at most MaxFieldLength characters.
    Q_INVOKABLE static QString fieldText(const QString& typed);
    Q_INVOKABLE QObject* showMessageBox(const QString& message, const QString& title);
    Q_INVOKABLE bool checkIfContactExists();
    bool isFavourite() const;
    // The header's star: asks the service to make the shown list contact a
    // favourite or no longer one; nothing for a read-only card or a contact
    // that is not on the list.
    Q_INVOKABLE void toggleFavourite();

public slots:
    void addContact();
    void saveDetails();
    void cancelEdit();
    // Contact > Edit Profile: the card goes into edit mode.
    void editProfile();
    // Contact > Add Contact: as the footer's Add button.
    void addContactFromMenu();
    void importFromDirectory();
    // Contact > Delete Contact (see ContactCardRemoval).
    void deleteContact() { m_Removal->request(); }
    void setWindowTitle();
    void onContactRemoved(int id);
    void trySyncing(int fieldType);
    void onSyncDone();
    void matchFoundDialogAnswered(bool accept);
    void clearContactJid();

signals:
    void addModeChanged();
    void editModeChanged();
    void syncingPossibleChanged();
    void importFromDirectoryPossibleChanged();
    void contactChanged();
    void revisionChanged();
    void favouriteChanged();
    // The card's contact joined the contact list.
    void contactAdded();
    void groupingsChanged();
    // The rows take the contact's values again, also while editing (the
    // directory's data written, the IM address cleared).
    void fieldsReloaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setSyncingPossible(bool possible);
    void makeMenuBar(Providers::MenuActionProvider* menuActions);
    // The card's own commands shown only in the modes they act in.
    void updateMenuEntries();
    void setImportFromDirectoryPossible(bool possible);
    void showContact(Vyx::Contacts::IContact* contact);
    void triggerAddContact();
    // Shows the listed contact `id` once the contact list has it.
    void showAddedContact(int id);
    void startSync(const QStringList& keys);
    bool automaticDirectoryMode() const;

    Vyx::Contacts::ContactPtr m_Contact;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    const Vyx::Configuration::Config* m_Config;
    bool m_AddMode = false;
    bool m_EditMode = false;
    bool m_Conference = false;
    QPointer<Providers::Factory> m_Factory;
    Models::ContactCardFieldsModel* m_Fields = nullptr;
    bool m_SyncingPossible = false;
    bool m_ImportPossible = false;
    QPointer<Vyx::Controllers::Search::SearchController> m_Search;
    QMap<Vyx::Contacts::Properties::Key, QVariant> m_SyncedProperties;
    bool m_AddRequested = false;
    // The contact the card made (a new or copied one); the only one it deletes.
    QPointer<Vyx::Contacts::IContact> m_Owned;
    // Edits of a listed contact, sent by saveDetails.
    QMap<Vyx::Contacts::Properties::Key, QVariant> m_Edits;
    int m_Revision = 0;
    // The "Error Adding Contact" message while it is shown.
    QPointer<QObject> m_ExistsBox;
    Utils::MenuBarHandler* m_MenuBarHandler = nullptr;
    ContactCardRingTone* m_RingTone = nullptr;
    ContactCardRemoval* m_Removal = nullptr;
    QMetaObject::Connection m_NameConnection;
    QMetaObject::Connection m_PropertiesConnection;
};

} // namespace QML
