#pragma once

// A single-shot view timer on a clock the test moves: start(ms) fires
// when the clock has moved ms past the start, stop() cancels.

#include "libqml/window/qml_view.h"

class DrivenViewTimer : public QML::ViewTimer
{
public:
    using QML::ViewTimer::ViewTimer;

    void start(int msec) override
    {
        m_Active = true;
        m_Due = m_Now + msec;
    }
    void stop() override { m_Active = false; }
    bool isActive() const override { return m_Active; }

    // Moves the clock; the timer fires once when its time has come.
    void advanceBy(int ms)
    {
        m_Now += ms;
        if (m_Active && m_Now >= m_Due) {
            m_Active = false;
            emit timeout();
        }
    }
    qint64 now() const { return m_Now; }

private:
    bool m_Active = false;
    qint64 m_Now = 0;
    qint64 m_Due = 0;
};
