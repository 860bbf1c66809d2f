#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace linphone {
class Core;
} // namespace linphone

namespace Vyx {
namespace Sip {

// The video of a SIP core's calls, drawn without OpenGL into the native
// windows the program hands over (the communications window's video pane
// and its own preview), under any X server (Xvfb has no video adaptor, so
// the library's own X11 display cannot be used) and recorded elsewhere.
//
// The library decodes; a display filter of this class's own (registered in
// the core's media factory as DisplayFilter) takes each decoded picture on
// the media thread, turns it into an RGB image and leaves it in the target
// of its window. A timer of this object's thread (the SIP core's) then
// paints the newest picture of each target into its X window with XCB,
// scaled to the window with its shape kept, and keeps it for inspection.
// The library is handed a target, not the window itself: the targets live
// as long as this object, which outlives the core's streams (SipCore stops
// the core first).
class SipVideo : public QObject
{
    Q_OBJECT

public:
    // The display filter's name in the media factory.
    static constexpr const char* DisplayFilter = "TavoVideoDisplay";
    // The static-picture camera of the library: a file's picture, sent as
    // a camera's frames (tests, and machines without a camera).
    static constexpr const char* StaticPictureCamera = "StaticImage: Static picture";
    // How often new pictures are painted.
    static constexpr int PaintMs = 40;

    // Where one window's pictures go, written by the media thread and read
    // by this object's.
    class Target
    {
    public:
        explicit Target(quintptr window)
            : m_Window(window)
        {}
        quintptr window() const { return m_Window; }
        // Called on the media thread with each decoded picture.
        void present(const QImage& image);
        // The newest picture not taken yet (null when none came since).
        QImage take();

    private:
        const quintptr m_Window;
        QMutex m_Lock;
        QImage m_Fresh;
    };

    // What a window showed last.
    struct Shown
    {
        QImage image;
        int count = 0;
        // The picture reached the X window (false: recorded only).
        bool painted = false;
    };

    explicit SipVideo(QObject* parent = nullptr);
    ~SipVideo() override;

    // Registers the display filter in `core`'s media factory and makes it
    // the core's display, the preview in a window of its own. Call before
    // the core starts.
    static void install(const std::shared_ptr<linphone::Core>& core);

    // The target of a native window, made on first use (null for 0). The
    // library takes it as a native window id.
    void* targetOf(quintptr window);

    // What `window` showed last (empty before its first picture).
    Shown shown(quintptr window) const { return m_Shown.value(window); }
    // Paints every new picture now (the timer does it every PaintMs).
    void paint();

signals:
    void shownChanged(quintptr window);

private:
    bool paintNative(quintptr window, const QImage& image, bool* painted);

    QHash<quintptr, std::shared_ptr<Target>> m_Targets;
    QHash<quintptr, Shown> m_Shown;
    QTimer m_Timer;
    // This object's own connection to the X server (null elsewhere).
    void* m_Connection = nullptr;
};

} // namespace Sip
} // namespace Vyx
