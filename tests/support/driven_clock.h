#pragma once

// Time for Qt Quick's timers and animations that moves only when the test
// says so. Qt Quick times a Timer on its own while no animation runs, so the
// clock keeps one running in the engine for as long as it is installed.
//
//     TestSupport::DrivenClock clock(view->engine());
//     clock.advanceBy(10000);

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <memory>

namespace TestSupport {

class DrivenClock : public QAnimationDriver
{
public:
    explicit DrivenClock(QQmlEngine* engine)
    {
        install();
        QQmlComponent ticking(engine);
        ticking.setData("import QtQuick 2.15\nItem { NumberAnimation on x { from: 0; to: 1; duration: 100000; "
                        "loops: Animation.Infinite } }",
                        QUrl());
        m_Ticking.reset(ticking.create());
        advanceBy(10);
    }
    ~DrivenClock() override
    {
        m_Ticking.reset();
        uninstall();
    }
    qint64 elapsed() const override { return m_Now; }
    // Moves the clock in 10 ms steps, as frames would.
    void advanceBy(int ms)
    {
        for (int step = 0; step < ms; step += 10) {
            // Timers started since the last frame join it first.
            QCoreApplication::processEvents();
            m_Now += qMin(10, ms - step);
            advance();
        }
        QCoreApplication::processEvents();
    }

private:
    qint64 m_Now = 0;
    std::unique_ptr<QObject> m_Ticking;
};

} // namespace TestSupport
