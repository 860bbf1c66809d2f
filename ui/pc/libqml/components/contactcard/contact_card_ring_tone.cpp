/*
 * Keeps the ring tone chosen for the contact a card shows, stored per contact id through
 * RingChoice, and maps it onto the ringer model's rows. Row 0 opens a file chooser, row 1 clears
 * the choice, and later rows hold a ring signal's file under Qt::UserRole. choose writes the
 * setting and emits changed, after which choiceText and chosenRow are read again. The file
 * chooser's answer goes to useChosenFile with the id taken when the chooser opened, so switching
 * contacts meanwhile does not redirect it.
 */
#include "libqml/components/contactcard/contact_card_ring_tone.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/sound_file_choice.h"
#include "Models/ringer_model.h"
#include "Utils/Sounds/ring_choice.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>

#include <QFileDialog>
#include <QFileInfo>

namespace QML {

namespace {
// The role under which each ring signal row holds its file path, and under which the first two
// rows hold their own text.
constexpr int FileRole = Qt::UserRole;
}

ContactCardRingTone::ContactCardRingTone(Models::RingerModel* ringers, ContactLookup contact, QWidget* window,
                                         QObject* parent)
    : QObject(parent)
    , m_Ringers(ringers)
    , m_Contact(std::move(contact))
    , m_Window(window)
{}

ContactCardRingTone::ContactCardRingTone(ContactLookup contact, QWidget* window, QObject* parent)
    : ContactCardRingTone(new Models::RingerModel(nullptr), std::move(contact), window, parent)
{
    // The model was made without a parent; taking it here makes it be deleted with this object.
    m_Ringers->setParent(this);
}

int ContactCardRingTone::contactId() const
{
    const Vyx::Contacts::IContact* contact = m_Contact ? m_Contact() : nullptr;
    // A temporary contact or a non-positive id gives 0, which makes the ring tone unavailable and
    // makes choose do nothing.
    return contact && !contact->isTemporary() && contact->getId() > 0 ? contact->getId() : 0;
}

bool ContactCardRingTone::available() const
{
    return contactId() > 0;
}

QString ContactCardRingTone::chosenFile() const
{
    return Utils::Sounds::RingChoice::contactRinger(contactId());
}

int ContactCardRingTone::chosenRow() const
{
    const QString file = chosenFile();
    // No stored file means the default ring signal.
    if (file.isEmpty())
        return DefaultRow;
    // The search starts at the first ring signal row. A file that matches none of them, such as
    // one the user picked, gives -1, and choiceText then shows its path.
    for (int row = DefaultRow + 1; row < m_Ringers->rowCount(); ++row)
        if (m_Ringers->index(row, 0).data(FileRole).toString() == file)
            return row;
    return -1;
}

QString ContactCardRingTone::choiceText() const
{
    const int row = chosenRow();
    return row < 0 ? chosenFile() : rowText(row);
}

QString ContactCardRingTone::rowText(int row) const
{
    if (row < 0 || row >= m_Ringers->rowCount())
        return QString();
    const QModelIndex index = m_Ringers->index(row, 0);
    if (row <= DefaultRow)
        return index.data(FileRole).toString();
    const QString description = index.data(Qt::DisplayRole).toString();
    return description.isEmpty() ? index.data(FileRole).toString() : description;
}

void ContactCardRingTone::choose(int row)
{
    const int id = contactId();
    if (id <= 0 || row < 0 || row >= m_Ringers->rowCount())
        return;
    if (row == DefaultRow) {
        Utils::Sounds::RingChoice::setContactRinger(id, QString());
        emit changed();
        return;
    }
    if (row > DefaultRow) {
        Utils::Sounds::RingChoice::setContactRinger(id, m_Ringers->index(row, 0).data(FileRole).toString());
        emit changed();
        return;
    }
    // Select other...: one chooser at a time; its answer is for the
    // contact shown when it opened.
    if (m_Chooser)
        return;
    auto* dialog = new Dialogs::FileDialog(m_Window, Dialogs::FileDialog::OpenFile, QString());
    m_Chooser = dialog;
    const QString chosen = chosenFile();
    // A resource path (starting with ':') has no folder to open in; any other stored file makes
    // the chooser start in that file's folder.
    if (!chosen.isEmpty() && !chosen.startsWith(QLatin1Char(':')))
        dialog->setInitialDir(QFileInfo(chosen).absolutePath());
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, this, ([this, dialog, id](const QString& path) {
                 dialog->deleteLater();
                 useChosenFile(id, path);
             }));
    dialog->start();
    // Without a chooser the dialog is released; m_Chooser then becomes null and a later choice may
    // open a new one.
    if (QFileDialog* chooser = dialog->chooser()) {
        Dialogs::SoundFileChoice::prepare(chooser);
        CONNECT4(chooser, &QFileDialog::rejected, dialog, &QObject::deleteLater);
    } else {
        dialog->deleteLater();
    }
}

QWidget* ContactCardRingTone::fileChooser() const
{
    auto* dialog = qobject_cast<Dialogs::FileDialog*>(m_Chooser.data());
    return dialog ? dialog->chooser() : nullptr;
}

void ContactCardRingTone::useChosenFile(int contactId, const QString& path)
{
    // A file that SoundFileChoice refuses leaves the stored choice unchanged; the refusal is shown
    // over the card's top-level window.
    if (!Dialogs::SoundFileChoice::accept(path, m_Window ? m_Window->window() : nullptr))
        return;
    Utils::Sounds::RingChoice::setContactRinger(contactId, path);
    emit changed();
}

} // namespace QML
