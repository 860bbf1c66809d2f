// The main window's relays on their own: the count of waiting voice mails
// reaches the document's root item (hostile values included), nothing
// without a document, and the voice-mail check without the communications
// windows does nothing; a new sort of the contact list reaches the
// communications windows' manager. A call taken on another device of the
// user (the service's "background-active") asks for the window to come
// forward, and brings the window given forward, unless the server's value
// 81 lets the calls' windows come forward alone.

#include "Utils/Windows/communications_window_manager.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window_relays.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include "demo_session.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using QML::MainWindowRelays;

class TestMainWindowRelays : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Theme = nullptr;
    TestSupport::DemoSignIn m_Demo;
    QTemporaryDir m_Folder;

    QUrl document()
    {
        QFile file(m_Folder.filePath(QStringLiteral("Count.qml")));
        if (!file.open(QIODevice::WriteOnly))
            return QUrl();
        file.write("import QtQuick 2.15\nItem { property var voiceMailMessagesCount: 0 }\n");
        return QUrl::fromLocalFile(file.fileName());
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        QVERIFY(m_Folder.isValid());
        m_Theme = new QML::Style(this);
    }

    void countReachesTheDocument_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::newRow("none") << QVariant(0);
        QTest::newRow("three") << QVariant(3);
        QTest::newRow("negative") << QVariant(-1);
        QTest::newRow("huge") << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("text") << QVariant(QStringLiteral("<b>7</b>"));
        QTest::newRow("nothing") << QVariant();
    }

    void countReachesTheDocument()
    {
        QFETCH(QVariant, count);
        QML::View view(m_Theme);
        view.setSource(document());
        QVERIFY(view.rootObject());
        Vyx::Sessions::MessageWaiting waiting;
        MainWindowRelays relays(nullptr, &waiting, &view, nullptr);
        emit waiting.messages(count, QVariant(1));
        QCOMPARE(view.rootObject()->property("voiceMailMessagesCount"), count);
    }

    void callTakenElsewhereAsksForTheWindow_data()
    {
        QTest::addColumn<QString>("value81"); // "" none
        QTest::addColumn<bool>("follows");
        QTest::newRow("no value 81") << QString() << true;
        QTest::newRow("value 81 false") << QStringLiteral("false") << true;
        QTest::newRow("value 81 true") << QStringLiteral("true") << false;
        QTest::newRow("value 81 as 1") << QStringLiteral("1") << false;
        QTest::newRow("value 81 markup") << QStringLiteral("<b>true</b>") << true;
    }

    void callTakenElsewhereAsksForTheWindow()
    {
        QFETCH(QString, value81);
        QFETCH(bool, follows);
        if (!m_Demo.session)
            m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        Vyx::Controllers::CommsSessionController* comms = m_Demo.session->commsSessionController();
        QVERIFY(comms);
        QByteArray xml = "<configuration name=\"Test\">";
        if (!value81.isEmpty())
            xml += "<value id=\"81\">" + value81.toHtmlEscaped().toUtf8() + "</value>";
        xml += "</configuration>";
        const Vyx::Configuration::Config config(xml, QString());
        MainWindowRelays relays(nullptr, nullptr, nullptr, nullptr);
        QML::Window window(false, Utils::WindowContext(nullptr, m_Theme));
        QCOMPARE(relays.followBackgroundActivation(comms, &config, &window), follows);
        QSignalSpy asked(&relays, &MainWindowRelays::backgroundActivationRequested);
        QVERIFY(!window.isVisible());

        // A call rings; the user takes it on another device.
        Vyx::Service::Script script(m_Demo.service);
        QVERIFY(script.run(QStringLiteral("incoming-call sip:bob@demo.tavo"), nullptr, nullptr));
        m_Demo.service->scheduler()->runUntilIdle();
        QString call;
        for (const Vyx::Service::WorldObject& object : m_Demo.service->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo")
                && object.state != QLatin1String("ended"))
                call = object.id;
        QVERIFY(!call.isEmpty());
        QVERIFY(script.run(QStringLiteral("background-activate ") + call, nullptr, nullptr));
        m_Demo.service->scheduler()->runUntilIdle();
        QCOMPARE(asked.size(), follows ? 1 : 0);
        // The window came forward (shown) only when followed.
        QCOMPARE(window.isVisible(), follows);
        // A call of nobody's: nothing.
        script.run(QStringLiteral("background-activate call-999999"), nullptr, nullptr);
        m_Demo.service->scheduler()->runUntilIdle();
        QCOMPARE(asked.size(), follows ? 1 : 0);
        script.hangUp(call);
        m_Demo.service->scheduler()->runUntilIdle();
    }

    // Each new sort of the contact list is passed on to the communications
    // windows' manager, which hands it to every window.
    void sortChangeReachesTheCommunicationsWindows()
    {
        Utils::CommunicationsWindowManager manager(nullptr, {}, nullptr, Utils::WindowContext());
        QSignalSpy relayed(&manager, &Utils::CommunicationsWindowManager::primarySortFieldChanged);
        MainWindowRelays relays(&manager, nullptr, nullptr, nullptr);
        QVERIFY(relayed.isEmpty());
        relays.primarySortFieldChanged();
        QCOMPARE(relayed.size(), 1);
        relays.primarySortFieldChanged();
        QCOMPARE(relayed.size(), 2);
    }

    void withoutControllerNothingIsFollowed()
    {
        MainWindowRelays relays(nullptr, nullptr, nullptr, nullptr);
        QVERIFY(!relays.followBackgroundActivation(nullptr, nullptr));
    }

    void withoutDocumentOrServicesNothingHappens()
    {
        QML::View view(m_Theme);
        Vyx::Sessions::MessageWaiting waiting;
        MainWindowRelays relays(nullptr, &waiting, &view, nullptr);
        emit waiting.messages(QVariant(2), QVariant());
        QVERIFY(!view.rootObject());
        MainWindowRelays bare(nullptr, nullptr, nullptr, nullptr);
        QSignalSpy rooms(&bare, &MainWindowRelays::roomsListRequested);
        bare.onMessages(QVariant(1), QVariant());
        bare.checkVoiceMails();
        bare.primarySortFieldChanged();
        QVERIFY(rooms.isEmpty());
    }
};

QTEST_MAIN(TestMainWindowRelays)
#include "tst_main_window_relays.moc"
