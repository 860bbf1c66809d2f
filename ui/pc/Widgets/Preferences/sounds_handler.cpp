/*
 * Fills the sounds part of the Audio tab from the user settings and writes them back when the
 * preferences widget saves. Each row of the event list keeps, in Qt::UserRole, an index into
 * m_Files, the file that row previews. Each row of a ring combo box keeps a two-item list of an
 * index into that box's file list and the path. Row 0 of a box is "Select other...", which opens a
 * chooser that does not block; a chosen file takes row 1, marked with CustomRole. The event list
 * and the call ring box share m_Files, while the team telephony box has its own list and row.
 * Previews switch the ring device to the one chosen in the form, and cancelSettings() puts back
 * the device seen before the first preview.
 */
#include "Widgets/Preferences/sounds_handler.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/sound_file_choice.h"
#include "Utils/Sounds/ring_signals.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Settings.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace Preferences {

namespace {

namespace Keys = Utils::Sounds::Keys;

// A function-local static, so a test can replace the path before a handler is built.
QString& ringSignalsFile()
{
    static QString path = QString::fromLatin1(Utils::Sounds::RingSignalsFile);
    return path;
}

// Qt resource paths, the form the theme's ring signals use. Such a path is never shown as a custom
// row and never opens the chooser's folder.
bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:/"));
}

// Empty when the key is missing.
QString userString(const char* key)
{
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(key), QString()).toString();
}

// Marks the row of a custom file (a file of the user's, not the theme's).
constexpr int CustomRole = Qt::UserRole + 1;

// The rows of the event list.
constexpr int IncomingCallRow = 0;
// The constructor and saveSettings() find the rows by position and skip a row that is missing.
constexpr int IncomingMessageRow = 1;

} // namespace

// An empty path goes back to the theme's list.
void SoundsHandler::setRingSignalsFileForTests(const QString& path)
{
    ringSignalsFile() = path.isEmpty() ? QString::fromLatin1(Utils::Sounds::RingSignalsFile) : path;
}

SoundsHandler::SoundsHandler(Ui_preferencesForm* form, Vyx::MediaEngine::CallControllerBase* callController,
                             bool teamTelephony, QObject* parent, bool messageSounds)
    : QObject(parent)
    , m_Form(form)
    , m_CallController(callController)
    , m_Audio(callController ? callController->GetMediaHandlerAudio() : nullptr)
    , m_TeamTelephony(teamTelephony)
{
    // The ring-signal group is disabled again below when the theme offers
    // no ring signal.
    m_Form->ringSignalBox->setEnabled(true);
    // The ring-signal group may be disabled again in setRingerComponents().
    m_Form->soundBox->setEnabled(true);
    // The save, cancel and enable-save connections exist only when the parent is the preferences
    // widget.
    if (auto* widget = qobject_cast<::Widgets::PreferencesWidget*>(parent)) {
        CONNECT4(this, &SoundsHandler::enableSave, widget, &::Widgets::PreferencesWidget::enableSave);
        CONNECT4(widget, &::Widgets::PreferencesWidget::saveSettings, this, &SoundsHandler::saveSettings);
        CONNECT4(widget, &::Widgets::PreferencesWidget::cancelSettings, this, &SoundsHandler::cancelSettings);
    }
    Vyx::Settings settings(Vyx::Settings::User);
    QListWidget* events = m_Form->soundEventsWidget;
    // A missing key counts as enabled.
    if (QListWidgetItem* message = events->item(IncomingMessageRow)) {
        message->setCheckState(
            settings.value(QLatin1String(Keys::IncomingMessageEnabled), true).toBool() ? Qt::Checked : Qt::Unchecked);
        // Row data is the index of the entry appended next, which is the file this row previews.
        message->setData(Qt::UserRole, m_Files.size());
        m_Files << QString::fromLatin1(Utils::Sounds::IncomingMessageFile);
        // A hidden row keeps its check state, and saveSettings() still writes it.
        message->setHidden(!messageSounds);
    }
    if (QListWidgetItem* call = events->item(IncomingCallRow)) {
        call->setCheckState(settings.value(QLatin1String(Keys::IncomingCallEnabled), true).toBool() ? Qt::Checked
                                                                                                    : Qt::Unchecked);
        call->setData(Qt::UserRole, m_Files.size());
        // The call row previews the stored ringer; saveSettings() replaces this entry with the
        // ring that is saved.
        m_Files << userString(Keys::DefaultRinger);
    }
    CONNECT4(events, &QListWidget::itemChanged, this, &SoundsHandler::changed);
    CONNECT4(events, &QListWidget::itemClicked, this, &SoundsHandler::soundEventSelected);
    CONNECT4(events, &QListWidget::itemActivated, this, &SoundsHandler::playSoundEvent);
    CONNECT4(m_Form->previewSoundEvent, &QPushButton::pressed, this, &SoundsHandler::playSoundEvent);
    if (m_CallController)
        CONNECT4(m_CallController.data(), &Vyx::MediaEngine::CallControllerBase::activeCalls, this,
                 &SoundsHandler::onActiveCalls);

    // Called after the event rows, so the box's indices continue m_Files. With both rows present,
    // m_Files begins with the message file and the stored ringer, so the box's first file gets
    // index 2.
    setRingerComponents(m_Form->ringSignalSelect, m_Files, m_RingSignalRow, m_Form->previewRingSignal);
    // The team list is separate; its index 0 holds the stored team ring, so that box's first file
    // gets index 1.
    if (m_TeamTelephony) {
        m_TeamTelephonyFiles << userString(Keys::DefaultTeamTelephony);
        setRingerComponents(m_Form->teamTelephonyRingSelect, m_TeamTelephonyFiles, m_TeamTelephonyRow,
                            m_Form->previewTeamTelephonyRingSignal);
    }
}

// Any box other than the team box maps to the call ring's list.
QStringList& SoundsHandler::filesOf(QComboBox* select)
{
    return select == m_Form->teamTelephonyRingSelect ? m_TeamTelephonyFiles : m_Files;
}

// As in filesOf(), only the team box has its own remembered row.
int& SoundsHandler::rowOf(QComboBox* select)
{
    return select == m_Form->teamTelephonyRingSelect ? m_TeamTelephonyRow : m_RingSignalRow;
}

// Row 0 ("Select other...") and a row outside the box have no two-item list, so they give an empty
// path.
QString SoundsHandler::pathOf(QComboBox* select, int row)
{
    const QVariantList data = select->itemData(row).toList();
    return data.size() == 2 ? data.at(1).toString() : QString();
}

void SoundsHandler::setRingerComponents(QComboBox* select, QStringList& files, int& row, QPushButton* preview)
{
    // Keeps currentIndexChanged from reaching ringerChanged() while the rows are rebuilt.
    const QSignalBlocker blocker(select);
    select->clear();
    select->addItem(tr("Select other..."));
    const bool team = select == m_Form->teamTelephonyRingSelect;
    const QString current = userString(team ? Keys::DefaultTeamTelephony : Keys::DefaultRinger);
    LOG_INFO() << "file.filePath() : " << current;
    // A stored path outside the resources is the user's own file. It takes row 1 and is marked
    // custom, while resource paths are matched against the theme's rings below.
    if (!current.isEmpty() && !isResourcePath(current)) {
        select->addItem(current, QVariantList{files.size(), current});
        select->setItemData(1, true, CustomRole);
        files << current;
        select->setCurrentIndex(1);
        row = 1;
    }

    QList<Utils::Sounds::RingSignal> rings;
    // When the list cannot be read, `rings` offers nothing and the call ring group is disabled
    // below.
    const bool read = Utils::Sounds::RingSignals::read(ringSignalsFile(), rings);
    int offered = 0;
    for (const Utils::Sounds::RingSignal& ring : rings) {
        QString reason;
        // An unplayable ring gets no row and takes no index in `files`.
        if (!Utils::Sounds::isPlayableRingFile(ring.file, &reason)) {
            LOG_WARNING() << "SoundsHandler: the ring signal " << ring.file << " is left out: " << reason;
            continue;
        }
        QString description = ring.description;
        // Only this one English description is translated; the others show as the list gives them.
        if (description.compare(QLatin1String("standard ring signal"), Qt::CaseInsensitive) == 0)
            description = tr("Standard ring signal");
        select->addItem(description, QVariantList{files.size(), ring.file});
        files << ring.file;
        ++offered;
        const bool isDefault = ring.isDefault || ring.isDefaultTeamTelephony;
        // With nothing stored, a default ring is chosen; otherwise only an exact path match is. A
        // later match overrides an earlier one, so of two default rings the second is selected.
        if ((isDefault && current.isEmpty()) || ring.file == current) {
            row = select->count() - 1;
            select->setCurrentIndex(row);
        }
    }
    // Only the call ring box can disable its group; the team box never does.
    if (!team && (!read || offered == 0))
        m_Form->ringSignalBox->setEnabled(false);

    CONNECT4(select, qOverload<int>(&QComboBox::currentIndexChanged), this, &SoundsHandler::ringerChanged);
    CONNECT4(preview, &QPushButton::pressed, this, &SoundsHandler::playRingSignal);
    // Previews are refused while calls exist. Without a call controller they are allowed.
    preview->setEnabled(!m_CallController || m_CallController->getCalls().isEmpty());
}

void SoundsHandler::changed()
{
    emit enableSave(true);
}

void SoundsHandler::soundEventSelected()
{
    m_Form->previewSoundEvent->setEnabled(true);
}

void SoundsHandler::onActiveCalls(bool anyCalls)
{
    m_Form->previewRingSignal->setEnabled(!anyCalls);
}

// Index -1 comes from an empty box and is ignored. Index 0 opens the chooser, and any other row is
// remembered and enables saving.
void SoundsHandler::ringerChanged()
{
    auto* select = qobject_cast<QComboBox*>(sender());
    if (!select)
        return;
    const int index = select->currentIndex();
    if (index < 0)
        return;
    if (index != 0) {
        rowOf(select) = index;
        emit enableSave(true);
        return;
    }
    chooseOtherFile(select);
}

void SoundsHandler::chooseOtherFile(QComboBox* select)
{
    // The chooser does not block: the box shows the remembered row until an
    // answer comes, and an answer for a page that is gone is dropped.
    {
        // Without the blocker, going back to the remembered row would re-enter ringerChanged().
        const QSignalBlocker blocker(select);
        select->setCurrentIndex(rowOf(select));
    }
    // One chooser per box; a second request while it is open does nothing more.
    for (const QPointer<QComboBox>& open : m_Choosing)
        if (open == select)
            return;
    // Row 1 gives the starting folder only when it holds a file outside the resources.
    const QString start = pathOf(select, 1);
    // Parented to the box and deleted by `finish`.
    auto* dialog = new Dialogs::FileDialog(select, Dialogs::FileDialog::OpenFile, QString());
    if (!start.isEmpty() && !isResourcePath(start))
        dialog->setInitialDir(QFileInfo(start).absolutePath());
    QPointer<QComboBox> guarded(select);
    m_Choosing.append(guarded);
    // Also drops null pointers left by boxes that were destroyed. deleteLater() is used because
    // `finish` runs inside the dialog's own signals.
    const auto finish = [this, guarded, dialog] {
        m_Choosing.removeAll(guarded);
        m_Choosing.removeAll(QPointer<QComboBox>());
        dialog->deleteLater();
    };
    // `finish` runs first, and the path is used only if the box still exists.
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, this, ([this, guarded, finish](const QString& path) {
                 finish();
                 if (guarded)
                     useChosenFile(guarded, path);
             }));
    dialog->start();
    // A chooser closed without a file only runs `finish`; the box keeps its remembered row.
    if (QFileDialog* chooser = dialog->chooser()) {
        Dialogs::SoundFileChoice::prepare(chooser);
        CONNECT4(chooser, &QFileDialog::rejected, this, finish);
    }
}

// A file refused by SoundFileChoice::accept() changes nothing.
void SoundsHandler::useChosenFile(QComboBox* select, const QString& path)
{
    if (!Dialogs::SoundFileChoice::accept(path, select->window()))
        return;
    QStringList& files = filesOf(select);
    // When row 1 is already custom, its index in `files` is reused. Example: with files [message,
    // ringer, a, b] and the custom file at index 2, the new path overwrites index 2 and the list
    // does not grow. Without a custom row the path is appended at index 4.
    const bool customRow = select->itemData(1, CustomRole).toBool();
    int index = files.size();
    if (customRow) {
        // The earlier custom file gives way; the theme's ring signals stay.
        index = select->itemData(1).toList().value(0).toInt();
        select->removeItem(1);
        files[index] = path;
    } else {
        files << path;
    }
    select->insertItem(1, path, QVariantList{index, path});
    select->setItemData(1, true, CustomRole);
    // Not blocked, so ringerChanged() remembers row 1 and enables saving.
    select->setCurrentIndex(1);
}

void SoundsHandler::playSoundEvent()
{
    const QList<QListWidgetItem*> selected = m_Form->soundEventsWidget->selectedItems();
    for (QListWidgetItem* item : selected) {
        // value() gives an empty path for an index out of range, and such a row plays nothing.
        const QString file = m_Files.value(item->data(Qt::UserRole).toInt());
        if (!file.isEmpty())
            Utils::Sounds::playPreview(file, m_Audio.data(), true);
    }
}

void SoundsHandler::playRingSignal()
{
    // A sender other than the team preview button plays the call ring.
    const bool team = sender() == m_Form->previewTeamTelephonyRingSignal;
    QComboBox* select = team ? m_Form->teamTelephonyRingSelect : m_Form->ringSignalSelect;
    const QVariantList data = select->currentData().toList();
    // Row 0 has no two-item list, so it plays nothing.
    if (data.size() != 2)
        return;
    if (m_Audio) {
        // The device is saved only before the first preview, so later previews do not overwrite
        // it; cancelSettings() restores it.
        if (!m_RingDeviceOverridden) {
            m_SavedRingDevice = m_Audio->ringDevice();
            m_RingDeviceOverridden = true;
        }
        QByteArray device = m_Form->ringDeviceSelect->currentData().toByteArray();
        // With no ring device chosen, the playback device is used.
        if (device.isEmpty())
            device = m_Form->playbackSelect->currentData().toByteArray();
        m_Audio->setRingDevice(device);
    }
    const QString file = filesOf(select).value(data.at(0).toInt());
    if (!file.isEmpty())
        Utils::Sounds::playPreview(file, m_Audio ? static_cast<QObject*>(m_Audio.data()) : this, true, true);
}

void SoundsHandler::cancelSettings()
{
    // The flag is cleared even without an audio handler.
    if (m_RingDeviceOverridden && m_Audio)
        m_Audio->setRingDevice(m_SavedRingDevice);
    m_RingDeviceOverridden = false;
}

// Writes the event check states and the selected ring paths.
void SoundsHandler::saveSettings()
{
    Vyx::Settings settings(Vyx::Settings::User);
    QListWidget* events = m_Form->soundEventsWidget;
    if (QListWidgetItem* message = events->item(IncomingMessageRow))
        settings.setValue(QLatin1String(Keys::IncomingMessageEnabled), message->checkState() == Qt::Checked);
    if (QListWidgetItem* call = events->item(IncomingCallRow)) {
        settings.setValue(QLatin1String(Keys::IncomingCallEnabled), call->checkState() == Qt::Checked);
        // Row 0 gives an empty path, and an empty path is what gets stored.
        const QString ringer = pathOf(m_Form->ringSignalSelect, m_Form->ringSignalSelect->currentIndex());
        settings.setValue(QLatin1String(Keys::DefaultRinger), ringer);
        const int index = call->data(Qt::UserRole).toInt();
        if (index >= 0 && index < m_Files.size())
            m_Files[index] = ringer;
    }
    if (m_TeamTelephony)
        settings.setValue(QLatin1String(Keys::DefaultTeamTelephony),
                          pathOf(m_Form->teamTelephonyRingSelect, m_Form->teamTelephonyRingSelect->currentIndex()));
}

} // namespace Preferences
