#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace BrevClient {

// A display a share can show.
struct Display
{
    qint64 id = 0;
    QString name;
    QSize size;
};

// Captures the displays of this computer: on the X server each screen is
// read (QScreen::grabWindow); where no screen can be read (the offscreen
// platform, no application) a test picture is painted whose moving bar and
// counter change with each tick, so that every frame differs.
class ScreenCapture
{
public:
    // The size of the painted test picture.
    static constexpr int TestWidth = 640;
    static constexpr int TestHeight = 360;

    // Displays plugged in while running (the demo service's scenario) get
    // ids from FirstDemoDisplay to LastDemoDisplay, past the screens; they
    // show a painted picture of their own (demoDisplayImage).
    static constexpr qint64 FirstDemoDisplay = 64;
    static constexpr qint64 LastDemoDisplay = 79;
    static bool isDemoDisplay(qint64 id);
    static QImage demoDisplayImage(qint64 id, quint64 tick = 0);

    // The displays that can be shared (one painted display where none can
    // be read).
    static QList<Display> displays();
    // Whether real screens are read (an X server), not the test picture.
    static bool readsScreens();
    // The display's picture at `tick` (the n-th frame of a share); nothing
    // for an unknown display.
    static std::optional<QImage> getDisplayImage(qint64 display, quint64 tick = 0);
    // The painted test picture at `tick`, with the caption (for example the
    // sharer's name) drawn as plain text.
    static QImage testPicture(quint64 tick, const QString& caption = QString());
};

} // namespace BrevClient
