// The client's presence on demand over the embedded service: the people of
// a result list's rows are watched while they show, their presence changes
// reach the rows' contacts, and they are unwatched once their rows go
// (removed, the list cleared or deleted). Rows with no service id, ids the
// service does not know, and 10,000 rows at once are taken without harm.
// Once a view tells its rows on screen, only those count: rows scrolled out
// are unwatched and watched again when they scroll back, in one request a
// pass however often the view moved.

#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QConcatenateTablesProxyModel>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace Words = Vyx::Backend::Vocabulary::Presence;
using Vyx::Presence::PresenceOnDemandHandler;

namespace {

const QString Bob = QStringLiteral("bob@demo.tavo");
// Directory people who are not on bob's roster.
const int Erin = 5;

} // namespace

class TestPresenceOnDemandHandler : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    Vyx::Sessions::SessionManagerBase* m_Bob = nullptr;
    std::unique_ptr<Vyx::Contacts::ContactsImpl> m_Store;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    PresenceOnDemandHandler* handler() const { return m_Bob->presenceOnDemandHandler(); }

    // A result row of the store for the service's person `id` (0: none).
    Vyx::Contacts::IContact* addRow(int id, bool fetches = true)
    {
        Vyx::Contacts::IContact* contact = m_Store->createContact(-1);
        contact->setIsSearchResult(true);
        contact->setServerId(id);
        contact->setFetchesPresence(fetches);
        m_Store->addContact(contact, false, true);
        return contact;
    }

    // The service's answers and events, then the handler's next pass.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            m_World->run();
        }
    }

    bool watchedAtService(int id) const { return m_World->service()->world().watches(Bob, id); }

    static int stateOf(Vyx::Contacts::IContact* contact)
    {
        return contact->getPresence()->property("internalPresence").toInt();
    }

    // What a view shows: a heading row without contact, then the store's
    // rows (as the main window's directory list does).
    struct Shown
    {
        QStandardItemModel heading;
        QConcatenateTablesProxyModel list;
    };

    std::unique_ptr<Shown> makeShown()
    {
        auto shown = std::make_unique<Shown>();
        shown->heading.appendRow(new QStandardItem(QStringLiteral("Telephony Directory")));
        shown->list.addSourceModel(&shown->heading);
        shown->list.addSourceModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        return shown;
    }

private slots:
    void init()
    {
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Bob = m_World->signIn(Bob);
        QVERIFY(m_Bob);
        QVERIFY(handler());
        m_Store = std::make_unique<Vyx::Contacts::ContactsImpl>(nullptr);
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        m_Tester.reset();
        m_Store.reset();
        m_Bob = nullptr;
        m_World.reset();
    }

    // A row shows Erin: she is watched, her presence comes at once and
    // follows her changes; cleared results unwatch her and her changes stop.
    void shownRowsAreWatchedUntilTheyGo()
    {
        QVERIFY(!watchedAtService(Erin));
        Vyx::Contacts::IContact* erin = addRow(Erin);
        handler()->addModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        settle();
        QTRY_VERIFY(watchedAtService(Erin));
        QCOMPARE(handler()->watchedIds(), QList<int>{Erin});

        Vyx::Service::PresenceArea::change(m_World->service(), Erin, 10, QStringLiteral("In a meeting"), true);
        settle();
        QTRY_COMPARE(stateOf(erin), 10);
        QCOMPARE(erin->getPresence()->property("statusText").toString(), QStringLiteral("In a meeting"));

        QSignalSpy unwatched(handler(), &PresenceOnDemandHandler::unwatchRequested);
        m_Store->reset();
        settle();
        QTRY_VERIFY(!watchedAtService(Erin));
        QCOMPARE(unwatched.size(), 1);
        QCOMPARE(unwatched.first().first().value<QList<int>>(), QList<int>{Erin});
        QVERIFY(handler()->watchedIds().isEmpty());
        // A later change reaches nobody (the contact is gone with the row).
        QSignalSpy events(m_Bob->channel(), &Vyx::Backend::Channel::eventReceived);
        Vyx::Service::PresenceArea::change(m_World->service(), Erin, 5, QString(), true);
        settle();
        for (const QList<QVariant>& each : events) {
            const auto event = each.first().value<Vyx::Backend::Event>();
            QVERIFY(!(event.area == Words::Area && event.objectId == QString::number(Erin)));
        }
    }

    // A person shown by two lists stays watched until both let go; the
    // rows added in one pass go in one request.
    void sharedPeopleAndOneRequestAPass()
    {
        Vyx::Contacts::ContactsImpl other(nullptr);
        QAbstractItemModelTester otherTester(other.getModel(Vyx::Contacts::ContactsImpl::ListModel),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        handler()->addModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        handler()->addModel(other.getModel(Vyx::Contacts::ContactsImpl::ListModel));
        QSignalSpy watched(handler(), &PresenceOnDemandHandler::watchRequested);
        addRow(Erin);
        addRow(1);
        Vyx::Contacts::IContact* elsewhere = other.createContact(-1);
        elsewhere->setServerId(Erin);
        other.addContact(elsewhere, false, true);
        settle();
        QCOMPARE(watched.size(), 1);
        QCOMPARE(watched.first().first().value<QList<int>>(), (QList<int>{1, Erin}));
        QTRY_VERIFY(watchedAtService(Erin));

        m_Store->reset();
        settle();
        QVERIFY(watchedAtService(Erin));
        QCOMPARE(handler()->watchedIds(), QList<int>{Erin});
        Vyx::Service::PresenceArea::change(m_World->service(), Erin, 17, QString(), true);
        settle();
        QTRY_COMPARE(stateOf(elsewhere), 17);
        other.reset();
        settle();
        QTRY_VERIFY(!watchedAtService(Erin));
        // A model deleted is let go too.
        auto gone = std::make_unique<Vyx::Contacts::ContactsImpl>(nullptr);
        Vyx::Contacts::IContact* last = gone->createContact(-1);
        last->setServerId(Erin);
        gone->addContact(last, false, true);
        handler()->addModel(gone->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        settle();
        QTRY_VERIFY(watchedAtService(Erin));
        gone.reset();
        settle();
        QTRY_VERIFY(!watchedAtService(Erin));
        QVERIFY(!handler()->models().contains(nullptr));
    }

    // The visible range of a view over eight result rows (directory people
    // 1 to 8 in store rows 0 to 7, view rows 1 to 8 under the heading).
    void onlyRowsOnScreenAreWatched_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("watched");
        QTest::newRow("top: the heading and three rows") << 0 << 3 << QList<int>{1, 2, 3};
        QTest::newRow("scrolled to the end") << 6 << 8 << QList<int>{6, 7, 8};
        QTest::newRow("middle") << 4 << 5 << QList<int>{4, 5};
        QTest::newRow("the heading only") << 0 << 0 << QList<int>{};
        QTest::newRow("nothing on screen") << 5 << 4 << QList<int>{};
        QTest::newRow("range past the end") << 7 << 1000 << QList<int>{7, 8};
        QTest::newRow("negative first") << -5 << 1 << QList<int>{1};
        QTest::newRow("huge range") << -2147483647 << 2147483647 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("wholly past the end") << 100 << 200 << QList<int>{};
    }

    void onlyRowsOnScreenAreWatched()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QList<int>, watched);
        for (int id = 1; id <= 8; ++id)
            addRow(id);
        std::unique_ptr<Shown> shown = makeShown();
        QAbstractItemModelTester tester(&shown->list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QObject view;
        handler()->addModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        handler()->setVisibleRows(&view, &shown->list, first, last);
        settle();
        QCOMPARE(handler()->watchedIds(), watched);
        QTRY_COMPARE(watchedAtService(Erin), watched.contains(Erin));

        // The view gone: every row counts again.
        QSignalSpy asked(handler(), &PresenceOnDemandHandler::watchRequested);
        const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8};
        {
            QObject gone;
            handler()->setVisibleRows(&gone, &shown->list, 0, 0);
        }
        settle();
        QCOMPARE(handler()->watchedIds(), watched);
        handler()->removeViewer(&view);
        settle();
        QCOMPARE(handler()->watchedIds(), all);
        QCOMPARE(asked.size(), watched == all ? 0 : 1);
    }

    // A view scrolled down and back: the rows that leave are unwatched, the
    // rows that come are watched, in one request each a pass however many
    // positions the view went through; rows that come under the range are
    // read again.
    void scrollingOutAndBack()
    {
        for (int id = 1; id <= 8; ++id)
            addRow(id);
        std::unique_ptr<Shown> shown = makeShown();
        QAbstractItemModelTester tester(&shown->list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QObject view;
        handler()->addModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        QSignalSpy watched(handler(), &PresenceOnDemandHandler::watchRequested);
        QSignalSpy unwatched(handler(), &PresenceOnDemandHandler::unwatchRequested);
        handler()->setVisibleRows(&view, &shown->list, 0, 3);
        settle();
        QCOMPARE(watched.size(), 1);
        QCOMPARE(watched.takeFirst().first().value<QList<int>>(), (QList<int>{1, 2, 3}));
        QVERIFY(unwatched.isEmpty());

        // A flick through every position in one pass.
        for (int top = 0; top <= 5; ++top)
            handler()->setVisibleRows(&view, &shown->list, top, top + 3);
        settle();
        QCOMPARE(watched.size(), 1);
        QCOMPARE(watched.takeFirst().first().value<QList<int>>(), (QList<int>{5, 6, 7, 8}));
        QCOMPARE(unwatched.size(), 1);
        QCOMPARE(unwatched.takeFirst().first().value<QList<int>>(), (QList<int>{1, 2, 3}));
        QTRY_VERIFY(watchedAtService(Erin));

        // Back to the top: Erin scrolls out and is let go.
        handler()->setVisibleRows(&view, &shown->list, 0, 3);
        settle();
        QCOMPARE(handler()->watchedIds(), (QList<int>{1, 2, 3}));
        QTRY_VERIFY(!watchedAtService(Erin));
        QCOMPARE(unwatched.takeFirst().first().value<QList<int>>(), (QList<int>{5, 6, 7, 8}));
        QCOMPARE(watched.takeFirst().first().value<QList<int>>(), (QList<int>{1, 2, 3}));

        // The same range again asks nothing.
        handler()->setVisibleRows(&view, &shown->list, 0, 3);
        settle();
        QVERIFY(watched.isEmpty());
        QVERIFY(unwatched.isEmpty());

        // The results cleared under the range: all let go; new results
        // under it are watched.
        m_Store->reset();
        settle();
        QVERIFY(handler()->watchedIds().isEmpty());
        addRow(Erin);
        settle();
        QCOMPARE(handler()->watchedIds(), QList<int>{Erin});
        QTRY_VERIFY(watchedAtService(Erin));
    }

    // A row that comes for a person already watched (the same person found
    // by a second directory) shows her presence at once.
    void laterRowOfAWatchedPersonShowsHerPresence()
    {
        addRow(Erin);
        handler()->addModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        Vyx::Service::PresenceArea::change(m_World->service(), Erin, 17, QStringLiteral("Busy all day"), true);
        settle();
        QTRY_COMPARE(stateOf(m_Store->contactAt(0)), 17);
        Vyx::Contacts::ContactsImpl other(nullptr);
        handler()->addModel(other.getModel(Vyx::Contacts::ContactsImpl::ListModel));
        Vyx::Contacts::IContact* again = other.createContact(-1);
        again->setServerId(Erin);
        other.addContact(again, false, true);
        settle();
        QCOMPARE(stateOf(again), 17);
        QCOMPARE(again->getPresence()->property("statusText").toString(), QStringLiteral("Busy all day"));
    }

    // The id a directory result carries, from outside: only a positive
    // whole number is taken.
    void resultIdFromOutside_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("id");
        QTest::newRow("number") << QVariant(5) << 5;
        QTest::newRow("whole double") << QVariant(5.0) << 5;
        QTest::newRow("large whole") << QVariant(qint64(2147483647)) << 2147483647;
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("fraction") << QVariant(5.5) << 0;
        QTest::newRow("text") << QVariant(QStringLiteral("5")) << 0;
        QTest::newRow("markup") << QVariant(QStringLiteral("<b>5</b>")) << 0;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("negative") << QVariant(-3) << 0;
        QTest::newRow("too large") << QVariant(1e12) << 0;
        QTest::newRow("not a number") << QVariant(std::nan("")) << 0;
        QTest::newRow("truth value") << QVariant(true) << 0;
        QTest::newRow("list") << QVariant(QVariantList{5}) << 0;
        QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("id"), 5}}) << 0;
    }

    void resultIdFromOutside()
    {
        QFETCH(QVariant, value);
        QFETCH(int, id);
        QVariantMap entry{{QStringLiteral("displayName"), QStringLiteral("Erin Ellis")}};
        if (value.isValid())
            entry.insert(QStringLiteral("contactId"), value);
        const auto result = Vyx::Controllers::Search::ContactSearchResult::fromVariant(entry);
        QCOMPARE(result.contactId(), id);
        QCOMPARE(result.displayName(), QStringLiteral("Erin Ellis"));
    }

    // Rows and events from outside: rows with ids the service does not
    // know, none, or that must not fetch presence; events for people not
    // watched or with states out of range; 10,000 rows at once.
    void hostileRows_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<bool>("fetches");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("unknown ids") << QList<int>{9999, 123456, 2147483647} << true
                                     << QList<int>{9999, 123456, 2147483647};
        QTest::newRow("no id, negative") << QList<int>{0, -1, -5} << true << QList<int>{};
        QTest::newRow("large directory: presence not fetched") << QList<int>{Erin, 1} << false << QList<int>{};
        QList<int> many;
        for (int i = 1; i <= 10000; ++i)
            many << i;
        QTest::newRow("10,000 rows") << many << true << many;
    }

    void hostileRows()
    {
        QFETCH(QList<int>, ids);
        QFETCH(bool, fetches);
        QFETCH(QList<int>, asked);
        QSignalSpy replies(m_Bob->channel(), &Vyx::Backend::Channel::replied);
        handler()->addModel(m_Store->getModel(Vyx::Contacts::ContactsImpl::ListModel));
        m_Store->beginUpdate();
        for (int id : ids)
            addRow(id, fetches);
        m_Store->endUpdate();
        settle();
        QCOMPARE(handler()->watchedIds(), asked);
        // Every request was taken (at most 500 ids each), none refused.
        const int requests = (asked.size() + Words::MaxWatchedIds - 1) / Words::MaxWatchedIds;
        const auto answered = [&replies] {
            int count = 0;
            for (const QList<QVariant>& each : replies)
                count += each.first().value<Vyx::Backend::Reply>().data.contains(Words::Field::Watched);
            return count;
        };
        QTRY_COMPARE(answered(), requests);
        for (const QList<QVariant>& each : replies)
            QVERIFY(each.first().value<Vyx::Backend::Reply>().success);
        // Only directory people are watched at the service.
        for (int id : asked)
            QCOMPARE(watchedAtService(id), m_World->service()->data().findContact(id) != nullptr);
        // Hostile events change nothing: a state out of range, a person
        // not shown, an id that is no number.
        Vyx::Contacts::IContact* first = m_Store->contactAt(0);
        QVERIFY(first);
        const int before = stateOf(first);
        QMetaObject::invokeMethod(
            m_Bob->channel(), "eventReceived",
            Q_ARG(Vyx::Backend::Event,
                  (Vyx::Backend::Event{
                      Words::Area, Words::Event::Changed, QString::number(ids.first()), {{Words::Field::State, 99}}})));
        QMetaObject::invokeMethod(
            m_Bob->channel(), "eventReceived",
            Q_ARG(Vyx::Backend::Event,
                  (Vyx::Backend::Event{
                      Words::Area, Words::Event::Changed, QStringLiteral("<b>5</b>"), {{Words::Field::State, 10}}})));
        QCOMPARE(stateOf(first), before);

        // Cleared: everything asked is let go.
        QSignalSpy unwatched(handler(), &PresenceOnDemandHandler::unwatchRequested);
        m_Store->reset();
        settle();
        QVERIFY(handler()->watchedIds().isEmpty());
        QCOMPARE(unwatched.isEmpty(), asked.isEmpty());
        if (!asked.isEmpty())
            QCOMPARE(unwatched.first().first().value<QList<int>>(), asked);
    }
};

QTEST_GUILESS_MAIN(TestPresenceOnDemandHandler)
#include "tst_presence_on_demand_handler.moc"
