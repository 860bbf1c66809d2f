// The session's local communications database: opened over the account's
// two files when their paths can name files, replaced by a later opening,
// the encrypted file in use only with a key.

#include "demo_world.h"

#include <Vyx/Databases/Comms.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Databases::Comms;

class TestCommsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openedWhenThePathsCanNameFiles_data();
    void openedWhenThePathsCanNameFiles();
    void aLaterOpeningReplacesTheFirst();

private:
    // One temporary folder serves the whole run. Every row builds its paths inside it, and no row
    // makes a file, so rows can reuse the same names.
    QTemporaryDir m_Folder;
};

void TestCommsDatabase::initTestCase()
{
    // If the folder cannot be made, the run stops here, before any row builds paths on it.
    QVERIFY(m_Folder.isValid());
}

void TestCommsDatabase::openedWhenThePathsCanNameFiles_data()
{
    // Paths relative to the test's folder unless they start with "/" or
    // are empty; "<folder>" is the folder itself.
    QTest::addColumn<QString>("encrypted");
    // Each row gives both paths in the notation place() reads, then the key, whether a database is
    // expected, and which of the two paths it then uses.
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("inUse");
    QTest::newRow("plain, no key") << "comms_encrypted.db"
                                   << "comms.db" << QString() << true << "comms.db";
    QTest::newRow("encrypted with a key") << "comms_encrypted.db"
                                          << "comms.db" << QStringLiteral("k") << true << "comms_encrypted.db";
    QTest::newRow("folder with spaces and markup")
        << "a b/<i>x</i>/comms_encrypted.db"
        << "a b/<i>x</i>/comms.db" << QString() << true << "a b/<i>x</i>/comms.db";
    QTest::newRow("no encrypted path") << ""
                                       << "comms.db" << QString() << false << "";
    QTest::newRow("no plain path") << "comms_encrypted.db"
                                   << "" << QString() << false << "";
    // These are two spellings of one file. The row expects no database because both paths name the
    // same file.
    QTest::newRow("the same file twice") << "comms.db"
                                         << "./comms.db" << QString() << false << "";
    QTest::newRow("a folder") << "<folder>"
                              << "comms.db" << QString() << false << "";
    // place() strips the prefix, so these reach initCommsDb as bare relative names, which the row
    // expects to be refused.
    QTest::newRow("relative paths") << "/relative:comms_encrypted.db"
                                    << "/relative:comms.db" << QString() << false << "";
    QTest::newRow("a nul in a path") << QStringLiteral("comms") + QChar(0) + QStringLiteral(".db") << "comms.db"
                                     << QString() << false << "";
}

void TestCommsDatabase::openedWhenThePathsCanNameFiles()
{
    QFETCH(QString, encrypted);
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(bool, opened);
    QFETCH(QString, inUse);
    // Turns the row notation into real paths: "/relative:comms.db" loses its ten-character prefix
    // and gives "comms.db", "<folder>" gives the folder's own path, and "a b/x.db" becomes that
    // file under the folder.
    const auto place = [this](const QString& path) {
        if (path.isEmpty())
            return path;
        if (path == QLatin1String("<folder>"))
            return m_Folder.path();
        if (path.startsWith(QLatin1String("/relative:")))
            return path.mid(10);
        return m_Folder.filePath(path);
    };
    TestSupport::DemoWorld world;
    Vyx::Sessions::SessionManagerBase* alice = world.signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // There is no database before initCommsDb, so a non-null result below comes from this call.
    QCOMPARE(alice->commsDatabase(), nullptr);
    alice->initCommsDb(place(encrypted), place(plain), key);
    Comms* database = alice->commsDatabase();
    QCOMPARE(database != nullptr, opened);
    if (!database)
        return;
    // The session manager is the database's parent, so the database is deleted with it.
    QCOMPARE(database->parent(), alice);
    QCOMPARE(database->encryptedPath(), place(encrypted));
    QCOMPARE(database->plainPath(), place(plain));
    // Only the key chooses the path in use: with "k" it is the encrypted path, and with no key it
    // is the plain one.
    QCOMPARE(database->isEncrypted(), !key.isEmpty());
    QCOMPARE(database->path(), place(inUse));
    // Nothing kept yet: no file is made.
    QVERIFY(!QFileInfo::exists(database->path()));
}

void TestCommsDatabase::aLaterOpeningReplacesTheFirst()
{
    TestSupport::DemoWorld world;
    Vyx::Sessions::SessionManagerBase* alice = world.signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    alice->initCommsDb(m_Folder.filePath(QStringLiteral("e1.db")), m_Folder.filePath(QStringLiteral("p1.db")),
                       QString());
    // QPointer turns null once the first database object is destroyed, which is how the
    // replacement shows.
    QPointer<Comms> first = alice->commsDatabase();
    QVERIFY(first);
    alice->initCommsDb(m_Folder.filePath(QStringLiteral("e2.db")), m_Folder.filePath(QStringLiteral("p2.db")),
                       QString());
    QVERIFY(!first);
    QVERIFY(alice->commsDatabase());
    // The second pair of paths is the one kept.
    QCOMPARE(alice->commsDatabase()->plainPath(), m_Folder.filePath(QStringLiteral("p2.db")));
    // Unusable paths: the earlier one goes and none takes its place.
    alice->initCommsDb(QString(), QString(), QString());
    QCOMPARE(alice->commsDatabase(), nullptr);
}

// Runs under a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestCommsDatabase)
#include "tst_comms_database.moc"
