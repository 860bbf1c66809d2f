#pragma once

// Helpers shared by the QML view and window tests.

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include "log_capture.h"

using TestSupport::LogCapture;

// A timer the test fires by hand.
class ManualTimer : public QML::ViewTimer
{
public:
    using QML::ViewTimer::ViewTimer;

    void start(int msec) override
    {
        m_Active = true;
        m_Interval = msec;
        ++m_Starts;
    }
    void stop() override { m_Active = false; }
    bool isActive() const override { return m_Active; }

    // Fires like a single-shot timer: only while running, then stops.
    bool fire()
    {
        if (!m_Active)
            return false;
        m_Active = false;
        emit timeout();
        return true;
    }

    int interval() const { return m_Interval; }
    int starts() const { return m_Starts; }

private:
    bool m_Active = false;
    int m_Interval = -1;
    int m_Starts = 0;
};
