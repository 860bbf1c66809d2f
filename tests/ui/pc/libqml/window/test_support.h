#pragma once

// Helpers shared by the QML view and window tests.

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QList>

// Keeps every log record written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        m_Id = Hyl::Core::Logging::ApacheLogger::addSink(
            [this](const Hyl::Core::Logging::Record& record) { m_Records.append(record); });
    }
    ~LogCapture() { Hyl::Core::Logging::ApacheLogger::removeSink(m_Id); }

    const QList<Hyl::Core::Logging::Record>& records() const { return m_Records; }

    // The records of a level whose message contains the text.
    QList<Hyl::Core::Logging::Record> find(quint16 level, const QString& text) const
    {
        QList<Hyl::Core::Logging::Record> found;
        for (const auto& record : m_Records)
            if (record.level == level && record.message.contains(text))
                found.append(record);
        return found;
    }

private:
    int m_Id = 0;
    QList<Hyl::Core::Logging::Record> m_Records;
};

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
