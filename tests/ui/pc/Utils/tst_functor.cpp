// The functor (a slot that runs a callable, alive as long as its parent) and
// the property notifier whose boolean and object answers come from callables.

#include "Utils/functor.h"
#include "Utils/property_notifier11.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Watched has two notifying properties that PropertyNotifier11 can follow by name. Each setter
// emits its change signal on every call, even when the value is the same, so a spy counts exactly
// one signal per set.
class Watched : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QObject* child READ child WRITE setChild NOTIFY childChanged)

public:
    int state() const { return m_State; }
    void setState(int state)
    {
        m_State = state;
        emit stateChanged();
    }
    QObject* child() const { return m_Child; }
    void setChild(QObject* child)
    {
        m_Child = child;
        emit childChanged();
    }

signals:
    void stateChanged();
    void childChanged();

private:
    int m_State = 0;
    QObject* m_Child = nullptr;
};

} // namespace

class TestFunctor : public QObject
{
    Q_OBJECT

private slots:
    // The string-based SIGNAL/SLOT connect only succeeds if exec() is registered as a slot in the
    // functor's meta-object. QAction emits changed() for the new text and again for the enabled
    // flag turning off, so the callable runs twice.
    void signalRunsTheCallableThroughAStringConnection()
    {
        QAction action(nullptr);
        int runs = 0;
        auto* functor = new Utils::Functor([&runs] { ++runs; }, &action);
        QVERIFY(connect(&action, SIGNAL(changed()), functor, SLOT(exec())));
        action.setText(QStringLiteral("one"));
        action.setEnabled(false);
        QCOMPARE(runs, 2);
    }

    // The functor is a child of parent. Resetting the unique_ptr deletes parent, which deletes the
    // functor and its connection, so the second setText leaves runs at 1.
    void connectionLivesAsLongAsTheParent()
    {
        QAction action(nullptr);
        int runs = 0;
        auto parent = std::make_unique<QObject>();
        auto* functor = new Utils::Functor([&runs] { ++runs; }, parent.get());
        QVERIFY(connect(&action, SIGNAL(changed()), functor, SLOT(exec())));
        action.setText(QStringLiteral("one"));
        QCOMPARE(runs, 1);
        parent.reset();
        action.setText(QStringLiteral("two"));
        QCOMPARE(runs, 1);
    }

    // The lambda holds its own copy of the shared_ptr. After held.reset() the functor's callable
    // is the only owner: exec() raises the count to 1 through that copy, and only deleting the
    // functor drops the last reference, which expires watch.
    void destroyingTheFunctorReleasesTheCallable()
    {
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watch = held;
        auto* functor = new Utils::Functor([held] { ++*held; }, nullptr);
        held.reset();
        functor->exec();
        QCOMPARE(*watch.lock(), 1);
        delete functor;
        QVERIFY(watch.expired());
    }

    // A default-constructed std::function is passed in, and exec() must return without calling it.
    // The slot must also be found by its normalized signature, which string connections depend on.
    void emptyCallableDoesNothing()
    {
        Utils::Functor functor(std::function<void()>(), nullptr);
        functor.exec();
        QVERIFY(functor.metaObject()->indexOfSlot("exec()") >= 0);
    }

    // With no getter set, the answers come from the property itself: state 3 reads as true, and
    // the object answer is the very QObject* that was set.
    void withoutGettersTheBaseAnswers()
    {
        Watched watched;
        Watched child;
        watched.setState(3);
        watched.setChild(&child);
        Utils::PropertyNotifier11 state(&watched, "state", QMetaType::Int, nullptr);
        QVERIFY(state.getAsBool());
        Utils::PropertyNotifier11 object(&watched, "child", QMetaType::QObjectStar, nullptr);
        QCOMPARE(object.getAsObject(), &child);
    }

    // Each row pairs a state with the answer the getter should give, which is true only for 2.
    void gettersAnswerAndChangesStillNotify_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("member") << 2 << true;
        QTest::newRow("owner") << 1 << false;
        QTest::newRow("none") << 0 << false;
    }
    // The getter reads the notifier's own int value, so it already sees the new state once
    // changed() fires. For example, the "owner" row sets 1, getAsInt() is 1 and the getter answers
    // false.
    void gettersAnswerAndChangesStillNotify()
    {
        QFETCH(int, state);
        Watched watched;
        Utils::PropertyNotifier11 notifier(&watched, "state", QMetaType::Int, nullptr);
        // The entry is enabled for members only: the callable reads the
        // watched value through the notifier.
        notifier.setBoolGetter([&notifier] { return notifier.getAsInt() == 2; });
        QSignalSpy spy(&notifier, &Vyx::Utils::PropertyNotifier::changed);
        watched.setState(state);
        QCOMPARE(spy.count(), 1);
        QTEST(notifier.getAsBool(), "enabled");
        QCOMPARE(notifier.getAsInt(), state);
        // Readers through the base class reach the override.
        const Vyx::Utils::PropertyNotifier& base = notifier;
        // The call goes through a base-class reference, so getAsBool must dispatch to the derived
        // override.
        QTEST(base.getAsBool(), "enabled");
    }

    // The object getter replaces what getAsObject answers. A notifier built on the source then
    // reads "state" from the replacement (9) rather than from watched's empty child. Deleting the
    // source also destroys the chained notifier, as the QPointer turning null shows.
    void objectGetterReplacesTheObjectAndFeedsAChain()
    {
        Watched watched;
        Watched replacement;
        replacement.setState(9);
        auto* source = new Utils::PropertyNotifier11(&watched, "child", QMetaType::QObjectStar, nullptr);
        source->setObjectGetter([&replacement]() -> QObject* { return &replacement; });
        QCOMPARE(source->getAsObject(), &replacement);
        // A notifier following the source watches what the getter answers.
        QPointer<Utils::PropertyNotifier11> chained = new Utils::PropertyNotifier11(source, "state", QMetaType::Int);
        QCOMPARE(chained->getAsInt(), 9);
        QSignalSpy spy(chained.data(), &Vyx::Utils::PropertyNotifier::changed);
        replacement.setState(12);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(chained->getAsInt(), 12);
        delete source;
        QVERIFY(chained.isNull());
    }

    // Each setBoolGetter call replaces the previous getter. An empty std::function removes it, so
    // the base answer returns: state 4 reads as true.
    void settingAGetterAgainReplacesIt()
    {
        Watched watched;
        Utils::PropertyNotifier11 notifier(&watched, "state", QMetaType::Int, nullptr);
        notifier.setBoolGetter([] { return true; });
        QVERIFY(notifier.getAsBool());
        notifier.setBoolGetter([] { return false; });
        QVERIFY(!notifier.getAsBool());
        notifier.setBoolGetter(std::function<bool()>());
        watched.setState(4);
        QVERIFY(notifier.getAsBool());
    }

    // Both getters keep copies of held, so it stays alive after reset. Deleting the notifier
    // destroys both copies, and only then does watch expire.
    void destroyingTheNotifierReleasesTheGetters()
    {
        Watched watched;
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watch = held;
        auto* notifier = new Utils::PropertyNotifier11(&watched, "state", QMetaType::Int, nullptr);
        notifier->setBoolGetter([held] { return *held > 0; });
        notifier->setObjectGetter([held]() -> QObject* { return nullptr; });
        held.reset();
        QVERIFY(!watch.expired());
        delete notifier;
        QVERIFY(watch.expired());
    }
};

QTEST_MAIN(TestFunctor)
#include "tst_functor.moc"
