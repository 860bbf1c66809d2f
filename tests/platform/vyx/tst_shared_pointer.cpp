/*
 * Checks that SharedPointer and Const::SharedPointer handles watch a Qt object without owning it.
 * Every handle to an object reads empty once that object is destroyed, whether by delete, by a
 * deferred delete, or from another thread. Ending a handle leaves the object alive. Other slots
 * cover reassignment and reset, handles typed as a const QObject or as an interface that is not
 * itself a QObject, and ContactPtr as a registered meta type, held in a QVariant and carried
 * through queued signal connections.
 */
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QThread>
#include <QtTest>

using Vyx::Contacts::ContactPtr;
using Vyx::Contacts::IContact;
using Vyx::Utils::SharedPointer;

namespace {

// Smallest concrete IContact the tests can create and destroy; the name goes into objectName so it
// can be read back through a handle.
class Contact : public IContact
{
    Q_OBJECT
public:
    explicit Contact(const QString& name) { setObjectName(name); }
};

// An interface that is not a Qt object, implemented by one.
class Named
{
public:
    virtual ~Named() = default;
    virtual QString name() const = 0;
};

// Pairs QObject with the plain Named interface, so a handle can be built from a Named pointer
// whose object is still a QObject, and can be seen to empty when that object is deleted.
class NamedObject : public QObject, public Named
{
    Q_OBJECT
public:
    QString name() const override { return QStringLiteral("named"); }
};

// Emits and receives contact handles.
class Relay : public QObject
{
    Q_OBJECT
public:
    // Every ContactPtr that reached onContact, in the order it arrived; travelsInQueuedSignals
    // counts the empty ones.
    QList<ContactPtr> received;
signals:
    void contact(const Vyx::Contacts::ContactPtr& contact);
public slots:
    void onContact(const Vyx::Contacts::ContactPtr& contact) { received << contact; }
};

} // namespace

class TestSharedPointer : public QObject
{
    Q_OBJECT

private slots:
    void defaultIsEmpty()
    {
        const SharedPointer<IContact> handle;
        QVERIFY(handle.isNull());
        QVERIFY(!handle);
        QCOMPARE(handle.data(), static_cast<IContact*>(nullptr));
        const Vyx::Utils::Const::SharedPointer<QObject> constHandle;
        QVERIFY(constHandle.isNull());
    }

    void readsEmptyAfterTheObjectDies()
    {
        auto* contact = new Contact(QStringLiteral("alice"));
        ContactPtr handle(contact);
        // copy and constCopy both start from handle, so all three refer to one object; deleting it
        // must empty each of them, not only the first.
        ContactPtr copy(handle);
        Vyx::Utils::Const::SharedPointer<IContact> constCopy(handle);
        QCOMPARE(handle.data(), static_cast<IContact*>(contact));
        QCOMPARE(copy->objectName(), QStringLiteral("alice"));
        QCOMPARE(constCopy.data(), static_cast<const IContact*>(contact));
        delete contact;
        QVERIFY(handle.isNull());
        QVERIFY(copy.isNull());
        QVERIFY(constCopy.isNull());
        // A copy of an empty handle is empty too.
        const ContactPtr late(handle);
        QVERIFY(late.isNull());
    }

    void destructionWhileObservedByManyHandles()
    {
        auto* contact = new Contact(QStringLiteral("bob"));
        QList<ContactPtr> handles;
        // Ten handles are built from the same raw pointer rather than copied from one another;
        // after the first and last are removed, eight remain watching.
        for (int i = 0; i < 10; ++i)
            handles << ContactPtr(contact);
        // Handles that die first leave the others watching.
        handles.removeFirst();
        handles.removeLast();
        contact->deleteLater();
        // deleteLater only posts an event, so until the deferred-delete event is sent the object
        // lives and the handles still reach it.
        QVERIFY(!handles.first().isNull());
        // Sending the posted DeferredDelete events runs the deletion here, with no event loop
        // running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const ContactPtr& h : handles)
            QVERIFY(h.isNull());
    }

    void handleOutlivedByTheObject()
    {
        // The object lives on the stack and outlives the inner scope that holds the handle.
        Contact contact(QStringLiteral("carol"));
        {
            ContactPtr handle(&contact);
            QVERIFY(!handle.isNull());
        }
        // The handle's end leaves the object alone and disconnected: its
        // destruction later must not reach the dead handle.
        QCOMPARE(contact.objectName(), QStringLiteral("carol"));
    }

    void assignmentFollowsTheNewObject()
    {
        auto* first = new Contact(QStringLiteral("first"));
        Contact second(QStringLiteral("second"));
        ContactPtr a(first);
        ContactPtr b(&second);
        // After assignment, a watches second, the same object as b.
        a = b;
        QCOMPARE(a.data(), static_cast<IContact*>(&second));
        delete first; // no longer watched through a
        QCOMPARE(a.data(), static_cast<IContact*>(&second));
        // reset empties a only; b keeps watching second.
        a.reset();
        QVERIFY(a.isNull());
        QVERIFY(!b.isNull());
    }

    void constQObjectHandle()
    {
        auto* object = new QObject;
        Vyx::Utils::Const::SharedPointer<const QObject> constHandle(object);
        SharedPointer<const QObject> handle(object);
        QCOMPARE(constHandle.data(), static_cast<const QObject*>(object));
        delete object;
        QVERIFY(constHandle.isNull());
        QVERIFY(handle.isNull());
    }

    void interfaceThatIsNoQtObject()
    {
        auto* object = new NamedObject;
        SharedPointer<Named> handle(object);
        QCOMPARE(handle->name(), QStringLiteral("named"));
        delete object;
        QVERIFY(handle.isNull());
    }

    void objectDestroyedInAnotherThread()
    {
        auto* contact = new Contact(QStringLiteral("remote"));
        ContactPtr handle(contact);
        QThread thread;
        contact->moveToThread(&thread);
        thread.start();
        // BlockingQueuedConnection runs the lambda in the worker thread and waits for it, so the
        // delete has finished there before quit; the handle is then read in the test thread.
        QMetaObject::invokeMethod(
            contact, [contact] { delete contact; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QVERIFY(handle.isNull());
    }

    void registeredMetaType()
    {
        const int id = Vyx::Contacts::registerContactPtrMetaType();
        // Registering twice gives the same id, and a lookup by the qualified type name finds that
        // id too.
        QCOMPARE(Vyx::Contacts::registerContactPtrMetaType(), id);
        QCOMPARE(QMetaType::type("Vyx::Contacts::ContactPtr"), id);
        QVERIFY(QMetaType::isRegistered(id));

        auto* contact = new Contact(QStringLiteral("dave"));
        const QVariant value = QVariant::fromValue(ContactPtr(contact));
        QCOMPARE(value.userType(), id);
        QCOMPARE(value.value<ContactPtr>().data(), static_cast<IContact*>(contact));
        delete contact;
        // The handle inside the variant observes too.
        QVERIFY(value.value<ContactPtr>().isNull());
    }

    void travelsInQueuedSignals()
    {
        Vyx::Contacts::registerContactPtrMetaType();
        Relay relay;
        // This connection and the string-based one below join the same signal to the same slot, so
        // each emit is delivered twice.
        connect(&relay, &Relay::contact, &relay, &Relay::onContact, Qt::QueuedConnection);
        // The string-based form resolves the type by its registered name.
        QVERIFY(connect(&relay, SIGNAL(contact(Vyx::Contacts::ContactPtr)), &relay,
                        SLOT(onContact(Vyx::Contacts::ContactPtr)), Qt::QueuedConnection));
        auto* alive = new Contact(QStringLiteral("erin"));
        auto* doomed = new Contact(QStringLiteral("frank"));
        emit relay.contact(ContactPtr(alive));
        emit relay.contact(ContactPtr(doomed));
        // Both emissions are still queued, so doomed is deleted before either of its deliveries
        // runs.
        delete doomed; // before delivery
        // Two emits times two connections makes four deliveries; QTRY_COMPARE spins the event loop
        // until all have arrived. The two that carry doomed read empty, hence exactly two empty
        // handles.
        QTRY_COMPARE(relay.received.size(), 4);
        QCOMPARE(relay.received.at(0).data(), static_cast<IContact*>(alive));
        QVERIFY(relay.received.at(2).isNull() || relay.received.at(3).isNull());
        int empty = 0;
        for (const ContactPtr& h : relay.received)
            empty += h.isNull() ? 1 : 0;
        QCOMPARE(empty, 2);
        delete alive;
    }
};

QTEST_GUILESS_MAIN(TestSharedPointer)
#include "tst_shared_pointer.moc"
