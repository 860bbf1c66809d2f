/*
 * Fills the camera list and the capture sizes of the Video tab and stores the chosen camera and
 * size. fill() lists the cameras from the video handler and selects the wanted one.
 * captureDeviceChanged() rebuilds one radio button per profile level of the selected camera.
 * saveSettings() stores the checked level together with the camera. m_Touched is set once the user
 * activates a camera row. It decides whether a change in plugged devices keeps the user's choice
 * or goes back to the stored camera, and whether saving may replace the stored camera.
 */
#include "Widgets/Preferences/video_handler.h"

#include "Utils/string_helper.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/Settings.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace Preferences {

namespace {

// The device key holds the camera's name(), which is also the item data of each camera row.
const char* const CaptureDeviceKey = "settings/video/capturedevice";
const char* const CaptureResolutionKey = "settings/video/captureresolution";
// A dynamic property on each size button holding its level, which saveSettings() reads back.
const char* const LevelProperty = "profileLevel";

using Camera = Vyx::MediaEngine::IMediaHandlerVideo::Camera;

} // namespace

VideoHandler::VideoHandler(Ui_preferencesForm* form, Vyx::MediaEngine::IMediaHandlerVideo* video, QObject* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Video(video)
{
    m_Form->videoCaptureBox->setEnabled(true);
    m_Form->videoSizeBox->setEnabled(true);
    // Plugging or unplugging a camera refills the list.
    if (m_Video)
        CONNECT4(m_Video.data(), &Vyx::MediaEngine::IMediaHandlerVideo::videoDeviceAvailabilityChanged, this,
                 &VideoHandler::captureDevicesChanged);
    if (auto* widget = qobject_cast<::Widgets::PreferencesWidget*>(parent)) {
        CONNECT4(this, &VideoHandler::enableSave, widget, &::Widgets::PreferencesWidget::enableSave);
        CONNECT4(widget, &::Widgets::PreferencesWidget::saveSettings, this, &VideoHandler::saveSettings);
    }
    CONNECT4(m_Form->videoCaptureSelect, qOverload<int>(&QComboBox::currentIndexChanged), this,
             &VideoHandler::captureDeviceChanged);
    // activated comes only from the user, never from setCurrentIndex(), so fills done in code do
    // not count as a choice.
    CONNECT4(m_Form->videoCaptureSelect, qOverload<int>(&QComboBox::activated), this, [this] { m_Touched = true; });
    fill(storedCamera());
}

QByteArray VideoHandler::storedCamera()
{
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(CaptureDeviceKey), QByteArray()).toByteArray();
}

void VideoHandler::changed()
{
    emit enableSave(true);
}

// clear() and the first addItem() already call captureDeviceChanged() through currentIndexChanged.
// With no cameras the box stays at index -1, and the size buttons are only removed.
void VideoHandler::fill(const QByteArray& wanted)
{
    QComboBox* select = m_Form->videoCaptureSelect;
    select->clear();
    QList<Camera> cameras;
    if (m_Video)
        m_Video->getCameras(cameras);
    for (const Camera& camera : cameras) {
        LOG_INFO() << "device name: " << camera.dispname();
        select->addItem(camera.dispname(), camera.name());
    }
    // A camera that is not present, or an empty name, gives -1 and so selects row 0.
    const int index = select->findData(wanted);
    LOG_INFO() << "selected index: " << index;
    select->setCurrentIndex(index >= 0 ? index : 0);
    // The sizes follow the camera even when the current row stayed row 0.
    captureDeviceChanged(select->currentIndex());
}

void VideoHandler::captureDevicesChanged()
{
    // The user's choice survives while its camera is present; untouched,
    // the stored camera is wanted again, so it comes back when replugged.
    fill(m_Touched ? m_Form->videoCaptureSelect->currentData().toByteArray() : storedCamera());
}

// Sizes are rebuilt from scratch for row `idx`; only radio buttons are removed from the layout.
void VideoHandler::captureDeviceChanged(int idx)
{
    QGridLayout* layout = m_Form->videoSizeLayout;
    // Walks backwards so each removal leaves the items still to visit where they were.
    for (int i = layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* button = qobject_cast<QRadioButton*>(item->widget())) {
            layout->removeWidget(button);
            delete button;
        }
    }
    // With no handler or no row, the box keeps its visibility and stays empty.
    if (!m_Video || idx < 0)
        return;
    const Camera camera = m_Video->camera(m_Form->videoCaptureSelect->itemData(idx).toByteArray());
    if (camera.isNull())
        return;
    // A QMap is ordered by key, so the buttons go top to bottom in rising level.
    const QMap<int, QSize> levels = camera.getProfileLevels();
    m_Form->videoSizeBox->setVisible(!levels.isEmpty());
    QRadioButton* checked = nullptr;
    QRadioButton* last = nullptr;
    int row = 0;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        auto* button = new QRadioButton(Utils::StringHelper::videoSizeName(it.key()), m_Form->videoSizeBox);
        button->setProperty(LevelProperty, it.key());
        button->setObjectName(QStringLiteral("videoSize%1").arg(it.key()));
        layout->addWidget(button, row++, 0);
        if (it.key() == camera.selectedProfileLevel())
            checked = button;
        last = button;
    }
    // If the camera's selected level is not offered, the highest level is checked instead.
    // Example: with levels 1, 2 and 3 and a selected level of 5, level 3 is checked.
    if (checked)
        checked->setChecked(true);
    else if (last)
        last->setChecked(true);
}

void VideoHandler::saveSettings()
{
    // Stays -1 when no size button is checked, and -1 is then what is stored.
    int level = -1;
    QGridLayout* layout = m_Form->videoSizeLayout;
    for (int i = 0; i < layout->count(); ++i) {
        auto* button = qobject_cast<QRadioButton*>(layout->itemAt(i)->widget());
        if (button && button->isChecked()) {
            level = button->property(LevelProperty).toInt();
            break;
        }
    }
    Vyx::Settings settings(Vyx::Settings::User);
    QList<Camera> cameras;
    if (m_Video)
        m_Video->getCameras(cameras);
    if (cameras.isEmpty()) {
        // With no camera plugged in the stored choice stays: the user's
        // camera is chosen again when it comes back.
        LOG_INFO() << "VideoHandler: no camera; the stored capture device is kept";
        return;
    }
    const QByteArray current = m_Form->videoCaptureSelect->currentData().toByteArray();
    const QByteArray stored = storedCamera();
    // With nothing stored, even an untouched first camera is stored.
    if (!m_Touched && !stored.isEmpty() && current != stored) {
        // The first camera shows because the stored one is unplugged: the
        // user's camera stays stored until the user chooses another.
        LOG_INFO() << "VideoHandler: the stored camera " << stored << " is unplugged and stays stored";
        return;
    }
    // Writes only when the current row's camera is among those present; an empty selection writes
    // nothing.
    for (Camera& camera : cameras) {
        if (camera.name() != current)
            continue;
        LOG_INFO() << "device name: " << camera.name();
        // The size is the chosen camera's only: another camera may not
        // offer it.
        camera.setSelectedProfileLevel(level);
        settings.setValue(QLatin1String(CaptureResolutionKey), level);
        settings.setValue(QLatin1String(CaptureDeviceKey), camera.name());
    }
}

} // namespace Preferences
