// The stand-ins the communications window's document tests use for the
// session, call, chat, contact and presence (standins/*.qml) declare only
// names the core library's objects have: every property and function of a
// stand-in (but the test's own, named "test...") is a property or method of
// the real class's meta-object, so the documents and the core library
// cannot drift apart behind green document tests.
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Presence/PresenceData.h>

#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtTest>

Q_DECLARE_METATYPE(const QMetaObject*)

class TestCommsStandIns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
    }

    void namesAreTheCoreLibrarys_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<const QMetaObject*>("real");
        QTest::addColumn<int>("least");
        QTest::newRow("call") << "CallStandIn.qml" << &Vyx::MediaEngine::CallBasePtr::staticMetaObject << 8;
        QTest::newRow("session") << "SessionStandIn.qml" << &Vyx::Controllers::CommunicationSession::staticMetaObject
                                 << 19;
        QTest::newRow("chat") << "ChatStandIn.qml" << &Vyx::Controllers::ChatInterface::staticMetaObject << 4;
        QTest::newRow("contact") << "ContactStandIn.qml" << &Vyx::Contacts::IContact::staticMetaObject << 5;
        QTest::newRow("presence") << "PresenceStandIn.qml" << &Vyx::Presence::PresenceData::staticMetaObject << 6;
    }

    void namesAreTheCoreLibrarys()
    {
        QFETCH(QString, file);
        QFETCH(const QMetaObject*, real);
        QFETCH(int, least);
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(STAND_INS_DIR "/") + file));
        QScopedPointer<QObject> standIn(component.create());
        QVERIFY2(standIn, qPrintable(component.errorString()));
        const QMetaObject* meta = standIn->metaObject();
        int checked = 0;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            if (name.startsWith(QLatin1String("test")))
                continue;
            QVERIFY2(real->indexOfProperty(meta->property(i).name()) >= 0,
                     qPrintable(QStringLiteral("%1 has no property %2").arg(real->className(), name)));
            ++checked;
        }
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            const QString name = QString::fromLatin1(method.name());
            if (method.methodType() == QMetaMethod::Signal || name.startsWith(QLatin1String("test")))
                continue;
            bool found = false;
            for (int j = 0; j < real->methodCount() && !found; ++j)
                found = real->method(j).name() == method.name() && real->method(j).access() == QMetaMethod::Public;
            QVERIFY2(found, qPrintable(QStringLiteral("%1 has no method %2").arg(real->className(), name)));
            ++checked;
        }
        // The stand-in declares what the documents read.
        QVERIFY2(checked >= least, qPrintable(QString::number(checked)));
    }

    // The check itself catches a name the real class lacks.
    void aWrongNameIsCaught()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nQtObject { property int stateOfTheCall: 0 }", QUrl());
        QScopedPointer<QObject> standIn(component.create());
        QVERIFY(standIn);
        const QMetaObject* meta = standIn->metaObject();
        const int last = meta->propertyCount() - 1;
        QCOMPARE(QByteArray(meta->property(last).name()), QByteArray("stateOfTheCall"));
        QCOMPARE(Vyx::MediaEngine::CallBasePtr::staticMetaObject.indexOfProperty("stateOfTheCall"), -1);
    }
};

QTEST_MAIN(TestCommsStandIns)
#include "tst_comms_stand_ins.moc"
