#pragma once

// Keeps the log records written while it lives, for tests to look at.
//
//     TestSupport::LogCapture log;
//     doSomething();
//     QCOMPARE(log.count(ApacheLogger::EWarning, "not found"), 1);
//
// The sink is removed when the capture is destroyed, or earlier by stop();
// the records taken so far stay readable either way.

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace TestSupport {

class LogCapture
{
public:
    using Record = Hyl::Core::Logging::Record;
    using Match = std::function<bool(const Record&)>;

    LogCapture()
    {
        m_Id = Hyl::Core::Logging::ApacheLogger::addSink([this](const Record& record) { m_Records.append(record); });
    }
    ~LogCapture() { stop(); }

    // The sink points at this object: it can be neither copied nor moved.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Takes no more records; those taken so far are kept.
    void stop()
    {
        if (m_Id < 0)
            return;
        Hyl::Core::Logging::ApacheLogger::removeSink(m_Id);
        m_Id = -1;
    }

    // Forgets the records taken so far and goes on capturing.
    void clear() { m_Records.clear(); }

    const QList<Record>& records() const { return m_Records; }

    QList<Record> where(const Match& match) const
    {
        QList<Record> found;
        for (const Record& record : m_Records)
            if (match(record))
                found.append(record);
        return found;
    }
    int count(const Match& match) const { return where(match).size(); }

    QList<Record> byFunction(const QByteArray& function) const
    {
        return where([&function](const Record& r) { return r.function == function; });
    }
    QList<Record> inCategory(const QByteArray& category) const
    {
        return where([&category](const Record& r) { return r.category == category; });
    }
    QList<Record> withMessage(const QString& message) const
    {
        return where([&message](const Record& r) { return r.message == message; });
    }
    QList<Record> atLevel(quint16 level) const
    {
        return where([level](const Record& r) { return r.level == level; });
    }
    QList<Record> atLeast(quint16 minimumLevel) const
    {
        return where([minimumLevel](const Record& r) { return r.level >= minimumLevel; });
    }

    // The records of exactly this level whose message contains the text.
    QList<Record> find(quint16 level, const QString& text) const
    {
        return where([level, &text](const Record& r) { return r.level == level && r.message.contains(text); });
    }
    int count(quint16 level, const QString& text) const { return find(level, text).size(); }

    // The records of this level or above whose message contains the text.
    QList<Record> findAtLeast(quint16 minimumLevel, const QString& text) const
    {
        return where(
            [minimumLevel, &text](const Record& r) { return r.level >= minimumLevel && r.message.contains(text); });
    }
    int countAtLeast(quint16 minimumLevel, const QString& text) const { return findAtLeast(minimumLevel, text).size(); }

    // The messages of all records, or of those written by one function.
    QStringList messages() const { return messagesOf(m_Records); }
    QStringList messages(const QByteArray& function) const { return messagesOf(byFunction(function)); }

    static QStringList messagesOf(const QList<Record>& records)
    {
        QStringList out;
        for (const Record& record : records)
            out << record.message;
        return out;
    }

private:
    int m_Id = -1;
    QList<Record> m_Records;
};

} // namespace TestSupport
