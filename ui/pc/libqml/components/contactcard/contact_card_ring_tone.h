#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace Models {
class RingerModel;
}
namespace Vyx {
namespace Contacts {
class IContact;
}
} // namespace Vyx

namespace QML {

// The ring tone of the contact a card shows: the rows of the card's ringer
// model to choose from ("Select other..." opens a file chooser for a WAVE
// file of the user's, "Use default ring signal" drops the choice, the
// theme's ring signals), the choice kept in the user's settings for that
// contact, so that the contact's calls ring with it. Only a contact on the
// list has one.
class ContactCardRingTone : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString choiceText READ choiceText NOTIFY changed)
    Q_PROPERTY(int chosenRow READ chosenRow NOTIFY changed)

public:
    using ContactLookup = std::function<Vyx::Contacts::IContact*()>;

    // `window`: the parent of the file chooser and of its refusal.
    ContactCardRingTone(Models::RingerModel* ringers, ContactLookup contact, QWidget* window, QObject* parent);
    // With a ringer model of its own (the card's "ringerModel").
    ContactCardRingTone(ContactLookup contact, QWidget* window, QObject* parent);

    // The ring signals offered.
    Models::RingerModel* ringers() const { return m_Ringers; }

    static constexpr int SelectOtherRow = 0;
    static constexpr int DefaultRow = 1;

    bool available() const;
    // The chosen ring signal's description, the file's path for a file of
    // the user's, or the default row's text.
    QString choiceText() const;
    // The model's row of the choice; -1 for a file of the user's.
    int chosenRow() const;
    // The file chosen for the shown contact (empty: the user's ringer).
    QString chosenFile() const;

    // The text a row of the ringer model is shown with: the choice's text
    // for the first two rows, the description (else the file) of a ring
    // signal; empty outside the model.
    Q_INVOKABLE QString rowText(int row) const;
    // A row of the ringer model chosen; rows outside it are ignored.
    Q_INVOKABLE void choose(int row);

    // The file chooser while it is shown.
    QWidget* fileChooser() const;

public slots:
    // The card shows another contact.
    void refresh() { emit changed(); }

signals:
    void changed();

private:
    int contactId() const;
    void useChosenFile(int contactId, const QString& path);

    Models::RingerModel* m_Ringers;
    ContactLookup m_Contact;
    QPointer<QWidget> m_Window;
    QPointer<QObject> m_Chooser;
};

} // namespace QML
