// The core library's property notifier: the readers of a watched property in
// each form, the change notification of the property, of a followed source
// and of the watched object's destruction.

#include <Vyx/Utils/PropertyNotifier.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Watched has a notifying int property, a notifying QObject* property, and silent, which has no
// NOTIFY signal.
class Watched : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QObject* child READ child WRITE setChild NOTIFY childChanged)
    Q_PROPERTY(QString silent READ silent WRITE setSilent)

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
    QString silent() const { return m_Silent; }
    void setSilent(const QString& text) { m_Silent = text; }

signals:
    void stateChanged();
    void childChanged();

private:
    int m_State = 0;
    QObject* m_Child = nullptr;
    QString m_Silent;
};

// Receiver counts calls to onChanged, so tests can check a connection made through
// connectNotifier.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void onChanged() { ++calls; }
};

} // namespace

using Vyx::Utils::PropertyNotifier;

class TestPropertyNotifier : public QObject
{
    Q_OBJECT

private slots:
    void readers_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<bool>("asBool");
        // getAsBool is false only for zero, so -1 reads as true.
        QTest::newRow("zero") << 0 << "0" << false;
        QTest::newRow("ringing") << 3 << "3" << true;
        QTest::newRow("negative") << -1 << "-1" << true;
    }
    void readers()
    {
        QFETCH(int, state);
        Watched watched;
        watched.setState(state);
        // The notifier takes the object, the property name and the metatype to read the property
        // as.
        PropertyNotifier notifier(&watched, "state", QMetaType::Int);
        QCOMPARE(notifier.getAsInt(), state);
        QTEST(notifier.getAsString(), "asString");
        QTEST(notifier.getAsBool(), "asBool");
        QCOMPARE(notifier.getAsVariant().userType(), int(QMetaType::Int));
        // getAsObject is null because the property holds an int, not an object.
        QCOMPARE(notifier.getAsObject(), nullptr);
    }

    void typeConvertsTheValue()
    {
        Watched watched;
        watched.setSilent(QStringLiteral("42"));
        // silent holds the text "42". Reading it as Int turns it into the number 42.
        PropertyNotifier notifier(&watched, "silent", QMetaType::Int);
        QCOMPARE(notifier.getAsVariant(), QVariant(42));
        QCOMPARE(notifier.getAsInt(), 42);
    }

    void unknownPropertyAndNoObjectAnswerEmpty()
    {
        Watched watched;
        // An unknown property name and a null object both give an invalid variant, 0, false and a
        // null object pointer.
        PropertyNotifier unknown(&watched, "noSuchProperty", QMetaType::Int);
        QVERIFY(!unknown.getAsVariant().isValid());
        QCOMPARE(unknown.getAsInt(), 0);
        PropertyNotifier none(static_cast<const QObject*>(nullptr), "state", QMetaType::Int);
        QVERIFY(!none.getAsVariant().isValid());
        QVERIFY(!none.getAsBool());
        QCOMPARE(none.getAsObject(), nullptr);
    }

    void changeOfThePropertyNotifies()
    {
        Watched watched;
        PropertyNotifier notifier(&watched, "state", QMetaType::Int);
        Receiver receiver;
        // connectNotifier uses the string-based SLOT form. It returns false for a null receiver or
        // a null slot, as the last two checks show.
        QVERIFY(notifier.connectNotifier(&receiver, SLOT(onChanged())));
        QSignalSpy spy(&notifier, &PropertyNotifier::changed);
        watched.setState(5);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(receiver.calls, 1);
        QCOMPARE(notifier.getAsInt(), 5);
        QVERIFY(!notifier.connectNotifier(nullptr, SLOT(onChanged())));
        QVERIFY(!notifier.connectNotifier(&receiver, nullptr));
    }

    void destroyedObjectNotifiesAndEmpties()
    {
        auto* watched = new Watched;
        watched->setState(7);
        PropertyNotifier notifier(watched, "state", QMetaType::Int);
        QSignalSpy spy(&notifier, &PropertyNotifier::changed);
        // Deleting the watched object emits changed once, clears object() and makes reads return
        // 0.
        delete watched;
        QCOMPARE(spy.count(), 1);
        QCOMPARE(notifier.object(), nullptr);
        QCOMPARE(notifier.getAsInt(), 0);
    }

    void followsTheObjectASourceReports()
    {
        Watched outer;
        Watched first;
        Watched second;
        first.setState(1);
        second.setState(2);
        outer.setChild(&first);
        auto* source = new PropertyNotifier(&outer, "child", QMetaType::QObjectStar);
        // A notifier can watch another notifier. chained reads state on whatever object source's
        // child property currently holds, and it becomes a child of source.
        auto* chained = new PropertyNotifier(source, "state", QMetaType::Int);
        QCOMPARE(chained->parent(), source);
        QCOMPARE(source->getAsObject(), &first);
        QCOMPARE(chained->getAsInt(), 1);

        QSignalSpy spy(chained, &PropertyNotifier::changed);
        first.setState(10);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(chained->getAsInt(), 10);

        // Replacing the child emits changed and moves the watch, so only the new object's state
        // changes count from then on.
        outer.setChild(&second);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(chained->getAsInt(), 2);
        // The old object no longer reaches the chained notifier.
        first.setState(11);
        QCOMPARE(spy.count(), 2);
        second.setState(20);
        QCOMPARE(spy.count(), 3);

        // With no child object, the chained read falls back to 0.
        outer.setChild(nullptr);
        QCOMPARE(chained->getAsInt(), 0);
        QPointer<PropertyNotifier> guard(chained);
        // Deleting source also deletes chained, its child, which the QPointer guard confirms.
        delete source;
        QVERIFY(guard.isNull());
    }
};

QTEST_GUILESS_MAIN(TestPropertyNotifier)
#include "tst_property_notifier.moc"
