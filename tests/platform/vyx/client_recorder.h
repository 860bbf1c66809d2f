/*
 * Subscribes to a Vyx::Client's signals and stores each report as a text plus the manager it
 * concerned, in arrival order, while state changes are also kept as plain ints in states. A test
 * wraps its own calls into the client in during(); any report that arrives while such a call runs
 * raises reportedDuringCalls. That lets the test assert that reports come only later, from the
 * event loop. The query helpers read the stored texts, clear() empties events and states but keeps
 * the counter, and onEvent, when set, runs after each entry is stored.
 */
#pragma once

// Records what a Vyx::Client reports, in order, and whether anything was
// reported inside a call that the test made (which must never happen: the
// service answers from the event loop only).

#include <Vyx/Client.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDir>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class ClientRecorder : public QObject
{
public:
    using Manager = Vyx::Sessions::SessionManagerBase;

    // Both a QPointer and the raw address are kept. The QPointer turns null once the manager is
    // destroyed, so lastManager skips dead managers, while managerAddress still lets of() match
    // that manager's earlier events.
    struct Event
    {
        QString text;
        QPointer<Manager> manager;
        const Manager* managerAddress = nullptr;
    };

    explicit ClientRecorder(Vyx::Client* client)
    {
        // The state goes into states before the text is recorded, so an onEvent handler already
        // sees it there.
        connect(client, &Vyx::Client::sessionStateChange, this, [this](Manager* manager, Manager::State state) {
            states.append(state);
            record(QStringLiteral("state:") + Manager::stateToString(state), manager);
        });
        // Opened and closed hand over a reference; its address is stored so of() can match it
        // against the pointer-carrying reports.
        connect(client, &Vyx::Client::sessionOpened, this,
                [this](Manager& manager) { record(QStringLiteral("opened"), &manager); });
        connect(client, &Vyx::Client::sessionClosed, this,
                [this](Manager& manager) { record(QStringLiteral("closed"), &manager); });
        connect(client, &Vyx::Client::sessionError, this,
                [this](Manager* manager, Manager::State state, Manager::Error error) {
                    // Gives texts such as "error:<state>:<error>" built from the enums' own string
                    // forms, so a test can compare one string.
                    record(
                        QStringLiteral("error:%1:%2").arg(Manager::stateToString(state), Manager::errorToString(error)),
                        manager);
                });
        // Reports that concern no manager are stored with a null manager: of(nullptr) returns
        // exactly these, and lastManager passes over them.
        connect(client, &Vyx::Client::quit, this, [this] { record(QStringLiteral("quit"), nullptr); });
        connect(client, &Vyx::Client::ensureUserSettingsDirExists, this,
                [this](QDir&, const QString& folder) { record(QStringLiteral("folder:") + folder, nullptr); });
        connect(client, &Vyx::Client::credentialsUpdateNeeded, this,
                [this](int days) { record(QStringLiteral("expiry:%1").arg(days), nullptr); });
        connect(client, &Vyx::Client::newVersionFound, this, [this](bool mandatory, const QUrl& url) {
            record(QStringLiteral("version:%1:%2").arg(mandatory ? "mandatory" : "optional", url.toString()), nullptr);
        });
    }

    // Runs a call of the test; anything reported during it is counted.
    template <typename F>
    auto during(F call) -> decltype(call())
    {
        // The flag is set before the call, and Reset's destructor clears it both on return and
        // when the call throws. Reports delivered later from the event loop are therefore not
        // counted. The return type follows call(), so void calls work too.
        m_InCall = true;
        struct Reset
        {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_InCall};
        return call();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Event& event : events)
            result.append(event.text);
        return result;
    }

    // Both rebuild the whole text list on each call and match whole texts only.
    int count(const QString& text) const { return texts().count(text); }
    bool has(const QString& text) const { return texts().contains(text); }
    // The texts after the first `text` (inclusive).
    QStringList from(const QString& text) const
    {
        const QStringList all = texts();
        // Only the first occurrence counts. For example, with texts [opened, quit, closed, quit],
        // from("quit") gives [quit, closed, quit]; an absent text gives an empty list.
        const int index = all.indexOf(text);
        return index < 0 ? QStringList() : all.mid(index);
    }
    // Events reported with a given manager.
    QStringList of(const Manager* manager) const
    {
        QStringList result;
        for (const Event& event : events) {
            // Compares the stored address, not the QPointer, so events of a manager destroyed
            // since still match.
            if (event.managerAddress == manager)
                result.append(event.text);
        }
        return result;
    }
    Manager* lastManager() const
    {
        // Walks from the newest event back and returns the first manager that is still alive, or
        // null if none is.
        for (int i = events.size() - 1; i >= 0; --i) {
            if (events.at(i).manager)
                return events.at(i).manager.data();
        }
        return nullptr;
    }

    void clear()
    {
        events.clear();
        states.clear();
    }

    QList<Event> events;
    QList<int> states;
    // Never reset by clear(); it counts every report seen inside during() over the recorder's
    // whole life.
    int reportedDuringCalls = 0;
    // Called with the text after the event is appended, so the handler can already read it in
    // events.
    std::function<void(const QString&)> onEvent;

private:
    void record(const QString& text, Manager* manager)
    {
        if (m_InCall)
            ++reportedDuringCalls;
        events.append(Event{text, manager, manager});
        if (onEvent)
            onEvent(text);
    }

    bool m_InCall = false;
};
