#pragma once

// The X server's own pointer and mouse buttons, driven through the XTEST
// extension the way a person's mouse drives them: the motion and the clicks
// come to the program from the server, so what lies under the pointer
// (which window the window manager stacks on top, which menu holds the
// grab) decides who gets them, and a rest of the pointer is a real rest (no
// synthetic event per step). For tests under Xvfb (the *_x11 tests); the
// libraries are loaded when the pointer is made, so nothing links them.

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QtTest>

#include <dlfcn.h>

namespace TestSupport {

class XPointer : public QObject
{
public:
    XPointer()
    {
        m_X11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_Xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_X11 || !m_Xtst)
            return;
        m_Open = reinterpret_cast<OpenDisplay>(dlsym(m_X11, "XOpenDisplay"));
        m_Close = reinterpret_cast<CloseDisplay>(dlsym(m_X11, "XCloseDisplay"));
        m_Sync = reinterpret_cast<Sync>(dlsym(m_X11, "XSync"));
        m_Motion = reinterpret_cast<FakeMotion>(dlsym(m_Xtst, "XTestFakeMotionEvent"));
        m_Button = reinterpret_cast<FakeButton>(dlsym(m_Xtst, "XTestFakeButtonEvent"));
        if (m_Open && m_Close && m_Sync && m_Motion && m_Button)
            m_Display = m_Open(nullptr);
        // What the program receives of the pointer: its moves, to know when
        // a move has arrived before the next one.
        qApp->installEventFilter(this);
    }

    ~XPointer() override
    {
        qApp->removeEventFilter(this);
        if (m_Display)
            m_Close(m_Display);
        if (m_Xtst)
            dlclose(m_Xtst);
        if (m_X11)
            dlclose(m_X11);
    }

    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // Whether there is an X server with the XTEST extension to drive.
    bool isReady() const { return m_Display != nullptr; }

    // The pointer jumps to a point of the screen; true once the program has
    // seen it there (a point over none of its windows is never seen).
    bool jumpTo(const QPoint& global, int timeoutMs = 2000)
    {
        if (!m_Display)
            return false;
        m_Seen = false;
        m_Target = global;
        m_Motion(m_Display, -1, global.x(), global.y(), 0);
        m_Sync(m_Display, 0);
        return QTest::qWaitFor([this] { return m_Seen; }, timeoutMs);
    }

    // The pointer moves from where it is to a point as a hand moves it: a
    // path of small moves, each seen by the program before the next (a
    // step over no window of the program is given a moment only); true
    // once the program has seen it at the point.
    // A point over a window manager's frame (a title bar) is none of the
    // program's: give it a short `timeoutMs` there.
    bool glideTo(const QPoint& global, int steps = 8, int timeoutMs = 2000)
    {
        const QPoint from = QCursor::pos();
        for (int i = 1; i < steps; ++i)
            jumpTo(from + (global - from) * i / steps, qMin(200, timeoutMs));
        return jumpTo(global, timeoutMs);
    }

    // A press and a release of the button where the pointer is.
    void click(int button = 1)
    {
        if (!m_Display)
            return;
        m_Button(m_Display, unsigned(button), 1, 0);
        m_Sync(m_Display, 0);
        m_Button(m_Display, unsigned(button), 0, 0);
        m_Sync(m_Display, 0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window under the pointer hears every move (its widgets only
        // while they track the mouse or a button is held).
        Q_UNUSED(watched)
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->globalPos() == m_Target)
            m_Seen = true;
        return false;
    }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using Sync = int (*)(void*, int);
    using FakeMotion = int (*)(void*, int, int, int, unsigned long);
    using FakeButton = int (*)(void*, unsigned, int, unsigned long);

    void* m_X11 = nullptr;
    void* m_Xtst = nullptr;
    void* m_Display = nullptr;
    OpenDisplay m_Open = nullptr;
    CloseDisplay m_Close = nullptr;
    Sync m_Sync = nullptr;
    FakeMotion m_Motion = nullptr;
    FakeButton m_Button = nullptr;
    QPoint m_Target;
    bool m_Seen = false;
};

} // namespace TestSupport
