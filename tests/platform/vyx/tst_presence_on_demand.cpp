// Presence on demand against the embedded service: a session watches
// directory people outside its roster ("watch {ids}") and hears their
// presence changes until it stops ("unwatch {ids}"); ids that are no
// directory contact's are passed over.

#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Service/Areas/PresenceArea.h>

#include <QSignalSpy>
#include <QtTest>

namespace Words = Vyx::Backend::Vocabulary::Presence;

// Each test gets a fresh world with bob signed in by init and torn down by cleanup, so no watch
// carries from one test to the next.
class TestPresenceOnDemand : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // Set to null in cleanup before the world is reset, so no test can reach bob's session after
    // it is gone.
    Vyx::Sessions::SessionManagerBase* m_Bob = nullptr;

    // Sends one presence request as bob and blocks until its callback fires or five seconds pass.
    // If no answer comes, it returns a default-constructed Reply.
    Vyx::Backend::Reply ask(const QString& verb, const QVariant& ids)
    {
        Vyx::Backend::Reply answer;
        bool answered = false;
        QVariantMap arguments;
        // An invalid QVariant leaves the Ids field out altogether. This is how the "missing" row
        // reaches the service with no ids.
        if (ids.isValid())
            arguments.insert(Words::Field::Ids, ids);
        m_Bob->channel()->request(Words::Area, verb, QString(), arguments, this, [&](const Vyx::Backend::Reply& reply) {
            answer = reply;
            answered = true;
        });
        // Drives the service once, so the callback normally fires before the wait starts.
        m_World->run();
        (void)QTest::qWaitFor([&answered] { return answered; }, 5000);
        return answer;
    }

    // The presence events bob's session hears for contact `id`.
    static int changesFor(const QSignalSpy& events, int id)
    {
        int count = 0;
        for (const QList<QVariant>& each : events) {
            const auto event = each.first().value<Vyx::Backend::Event>();
            // Counts only Changed events of the presence area whose object id is the decimal form
            // of `id`. For example, 5 matches "5".
            if (event.area == Words::Area && event.kind == Words::Event::Changed
                && event.objectId == QString::number(id))
                ++count;
        }
        return count;
    }

private slots:
    void init()
    {
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
        QVERIFY(m_Bob);
    }

    void cleanup()
    {
        m_Bob = nullptr;
        m_World.reset();
    }

    // Erin (5) is in the directory, not on bob's roster: watched, her
    // changes reach bob; unwatched, they stop.
    void watchAndUnwatch()
    {
        QSignalSpy events(m_Bob->channel(), &Vyx::Backend::Channel::eventReceived);
        // Erin is not on bob's roster and not yet watched, so this change must reach bob zero
        // times.
        Vyx::Service::PresenceArea::change(m_World->service(), 5, 17, QString(), true);
        m_World->run();
        QCOMPARE(changesFor(events, 5), 0);

        const Vyx::Backend::Reply watched = ask(Words::Verb::Watch, QVariantList{5});
        QVERIFY(watched.success);
        QCOMPARE(watched.data.value(Words::Field::Watched).toList(), QVariantList{5});
        // Her presence now, at once.
        QTRY_COMPARE(changesFor(events, 5), 1);
        Vyx::Service::PresenceArea::change(m_World->service(), 5, 10, QString(), false);
        m_World->run();
        // The count goes from 1 to 2: one event is the snapshot sent on watch, and the other is
        // this change.
        QTRY_COMPARE(changesFor(events, 5), 2);

        QVERIFY(ask(Words::Verb::Unwatch, QVariantList{5}).success);
        Vyx::Service::PresenceArea::change(m_World->service(), 5, 5, QString(), false);
        m_World->run();
        // A plain compare suffices here because the world has already run. The count stays at 2
        // once unwatched.
        QCOMPARE(changesFor(events, 5), 2);

        // A roster contact stays watched whatever unwatch says.
        QVERIFY(ask(Words::Verb::Unwatch, QVariantList{3}).success);
        // Contact 3 is on bob's roster, so the unwatch above had no effect and this change arrives
        // once.
        Vyx::Service::PresenceArea::change(m_World->service(), 3, 17, QString(), false);
        m_World->run();
        QTRY_COMPARE(changesFor(events, 3), 1);
    }

    void hostileIds_data()
    {
        QTest::addColumn<QVariant>("ids");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing") << QVariant() << false;
        QTest::newRow("not a list") << QVariant(QStringLiteral("5")) << false;
        QVariantList many;
        // 501 copies of an id that is otherwise accepted, so only the count can be what gets the
        // request refused.
        for (int i = 0; i < 501; ++i)
            many.append(5);
        QTest::newRow("too many") << QVariant(many) << false;
        // The request succeeds, yet the reply check below requires the Watched list to be empty
        // for this mix.
        QTest::newRow("text, markup, fractions, unknown ids") << QVariant(
            QVariantList{QStringLiteral("5"), QStringLiteral("<b>5</b>"), 5.5, 9999, -1, QVariantMap{{"id", 5}}})
                                                              << true;
    }

    void hostileIds()
    {
        QFETCH(QVariant, ids);
        QFETCH(bool, accepted);
        const Vyx::Backend::Reply reply = ask(Words::Verb::Watch, ids);
        QCOMPARE(reply.success, accepted);
        if (accepted)
            QCOMPARE(reply.data.value(Words::Field::Watched).toList(), QVariantList());
        // The spy is made after the watch request, so a change for Erin counts only if the request
        // above left her watched.
        QSignalSpy events(m_Bob->channel(), &Vyx::Backend::Channel::eventReceived);
        Vyx::Service::PresenceArea::change(m_World->service(), 5, 17, QString(), true);
        m_World->run();
        QCOMPARE(changesFor(events, 5), 0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestPresenceOnDemand)
#include "tst_presence_on_demand.moc"
