#include "Utils/Windows/caller_names.h"

#include <Vyx/Controllers/CommunicationSession.h>

#include <QtTest>

// The names of a call's party before the session is known, or without a
// call: nothing is looked up, a missing caller is "Unknown", nothing breaks.
// Names of real calls are checked through the communications windows'
// manager (tst_communications_window_manager::callerNames).
class TestCallerNames : public QObject
{
    Q_OBJECT

private slots:
    void withoutACall_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("no session") << false;
        QTest::newRow("a session that is gone") << true;
    }

    void withoutACall()
    {
        QFETCH(bool, session);
        Utils::CallerNames names;
        if (session) {
            // A session that closed leaves no manager behind.
            names.setSession(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), nullptr);
        }
        bool anonymous = false;
        QCOMPARE(names.displayName(Vyx::MediaEngine::Call(), anonymous), QStringLiteral("Unknown"));
        QVERIFY(anonymous);
        QVERIFY(!names.contact(Vyx::MediaEngine::Call()));
        QString name = QStringLiteral("Zed");
        names.addExecutiveInfo(name, Vyx::MediaEngine::Call());
        QCOMPARE(name, QStringLiteral("Zed"));
        // No session, or one without a call: nothing to name.
        names.updateCallerName(nullptr);
        QCOMPARE(names.displayName(Vyx::MediaEngine::Call(), anonymous), QStringLiteral("Unknown"));
    }
};

QTEST_GUILESS_MAIN(TestCallerNames)
#include "tst_caller_names.moc"
