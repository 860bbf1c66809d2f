/*
 * Drives Utils::CallerNameFallback's two static helpers through data rows. dialled() keeps a
 * dialled feature code or number, trimmed of surrounding blanks, and gives an empty string for
 * anything else. replaceUnknown() rewrites an empty or placeholder name to "Unknown" in place and
 * reports whether it did.
 */
#include "Utils/Windows/caller_name_fallback.h"

#include <QtTest>

// The names a call goes by when nothing better names it.
class TestCallerNameFallback : public QObject
{
    Q_OBJECT

private slots:
    void dialled_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("name");
        QTest::newRow("park code") << "*88"
                                   << "*88";
        QTest::newRow("pull code") << "*11"
                                   << "*11";
        QTest::newRow("code with hash") << "#21#"
                                        << "#21#";
        QTest::newRow("number") << "+44 113 496 0000"
                                << "+44 113 496 0000";
        QTest::newRow("number with blanks around") << "  5551234 "
                                                   << "5551234";
        // A SIP address, markup, a control character or a 10000-digit string each give an empty
        // name, so only plain codes and numbers are shown.
        QTest::newRow("sip address") << "sip:bob@demo.tavo" << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("markup") << "<b>*11</b>" << QString();
        QTest::newRow("control characters") << QStringLiteral("*1") + QChar(1) << QString();
        QTest::newRow("very long code") << QString(10000, QLatin1Char('8')) << QString();
    }

    void dialled()
    {
        QFETCH(QString, peer);
        QFETCH(QString, name);
        QCOMPARE(Utils::CallerNameFallback::dialled(peer), name);
    }

    void replaceUnknown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("unavailable") << "unavailable" << true;
        // Matching ignores case but needs the whole name, which is why "anonymous bob" is left as
        // it is.
        QTest::newRow("Anonymous, any case") << "AnOnYmOuS" << true;
        QTest::newRow("a real name") << "Bob Baker" << false;
        QTest::newRow("anonymous inside a name") << "anonymous bob" << false;
    }

    void replaceUnknown()
    {
        QFETCH(QString, name);
        QFETCH(bool, replaced);
        // The row's value is copied so it is still there to compare against when nothing is
        // replaced.
        QString shown = name;
        QCOMPARE(Utils::CallerNameFallback::replaceUnknown(shown), replaced);
        QCOMPARE(shown, replaced ? QStringLiteral("Unknown") : name);
    }
};

// No widgets are used, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestCallerNameFallback)
#include "tst_caller_name_fallback.moc"
