// The settings the preferences pages, their handlers and the settings
// dialogs read: every key is known in its store type with the default a
// reader takes, reads that default when missing, keeps what is written for
// the next store of its type only, and gives the default again for text of
// the wrong kind or a damaged line.

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsDefaults.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::SettingDefault;
using Vyx::Settings;
namespace Defaults = Vyx::SettingsDefaults;

namespace {

// One key's case. type is passed as the store type to Settings and to the defaults table; the four
// values are traced in order by keys().
struct Row
{
    int type;
    const char* key;
    QVariant missing;     // what a reader gets when the key is missing
    QVariant written;     // a value the page writes
    QVariant hostile;     // text of the wrong kind stored under the key
    QVariant hostileRead; // what a reader then gets
};

// An invalid QVariant, for keys whose table entry has no default value.
const QVariant None;

// The keys as the pages and dialogs name them, with their defaults.
QList<Row> rows()
{
    const QVariant yes(true);
    const QVariant no(false);
    const QString empty;
    const QString longText(10000, QLatin1Char('x'));
    QList<Row> list;
    for (const char* key :
         {"settings/confirmations/removeContact", "settings/confirmations/historyRecord",
          "settings/confirmations/deleteChatRoom", "settings/ldap_search_enabled", "security/showResetWarning",
          "settings/showTeamTelephonyWindow", "settings/teamTelephonyWindowAlwaysOnTop",
          "settings/openTeamTelephonyWindowWhenLineRings", "settings/bringTeamTelephonyWindowToFrontWhenRings",
          "settings/closeTeamTelephonyWindow", "settings/playTeamTelephonyAlert", "settings/messagesTabEnabled",
          "settings/callhistoryTabEnabled", "settings/newsTabEnabled", "settings/facebookTabEnabled",
          "settings/servicesTabEnabled", "settings/dialpadTabEnabled", "settings/sounds/incomingCallEnabled",
          "settings/sounds/incomingMessageEnabled"})
        list << Row{0, key, yes, no, QStringLiteral("yes"), yes};
    for (const char* key : {"settings/outlook_calendar_enabled", "settings/outlook_search_enabled",
                            "presence/location_publish/dontAskAgain", "presence/location_publish/manually_published"})
        list << Row{0, key, no, yes, QStringLiteral(" 2"), no};
    list << Row{
        0,       "settings/actions/defaultRingDevice", QStringLiteral("true"), QStringLiteral("DESKPHONE"), longText,
        longText};
    for (const char* key : {"presence/location_publish/last_published_manual_location",
                            "presence/location_publish/last_published_timezone", "security/myRoomDialInNumber",
                            "security/myRoomHostPin", "security/myRoomPin1", "security/myRoomPin2",
                            "settings/sounds/defaultRinger", "settings/sounds/defaultTeamTelephony"})
        list << Row{0, key, empty, QStringLiteral("Helsinki, Finland"), QStringLiteral("   "), QStringLiteral("   ")};
    list << Row{
        0, "presence/location_publish/last_received_ip_address", None, QStringLiteral("192.0.2.7"), longText, longText};
    for (const char* key : {"settings/audio/duringacalldevice", "settings/audio/recordingdevice",
                            "settings/audio/withoutacalldevice", "settings/video/capturedevice"})
        list << Row{0,
                    key,
                    QByteArray(),
                    QByteArray("{0.0.1.00000000}.{3c4b}"),
                    QByteArray("\x01\x7f", 2),
                    QByteArray("\x01\x7f", 2)};
    // No default; the written -1 shows the number is stored as it is, and "HD" comes back
    // unchanged.
    list << Row{0, "settings/video/captureresolution", None, -1, QStringLiteral("HD"), QStringLiteral("HD")};

    list << Row{1, "defaults/dm_config_file", None, QStringLiteral("https://dm.example/config"), longText, longText};
    // In this store, "sometimes", "0", "on", "-1" and long text all read as false, while "true "
    // with a trailing space and "1" read as true.
    list << Row{1, "login/autologin", no, yes, QStringLiteral("sometimes"), no};
    list << Row{1, "login/savepassword", no, yes, QStringLiteral("true "), yes};
    // An empty string counts as a value: it is read back as empty, not as the default "en".
    list << Row{1,
                "settings/language/active",
                QStringLiteral("en"),
                QStringLiteral("fi"),
                QStringLiteral(""),
                QStringLiteral("")};
    list << Row{1, "settings/loggingenabled", yes, no, QStringLiteral("0"), no};
    list << Row{1, "settings/xmpploggingenabled", no, yes, QStringLiteral("on"), no};
    list << Row{1, "settings/advloggingenabled", no, yes, QStringLiteral("1"), yes};
    // Case and the trailing space are kept.
    list << Row{1,
                "settings/api_provider_allow_connectors",
                None,
                QStringLiteral("all"),
                QStringLiteral("ALL "),
                QStringLiteral("ALL ")};
    list << Row{1, "settings/api_connection_no_confirmation", no, yes, QStringLiteral("-1"), no};
    list << Row{1, "settings/api_connection_accept_by_default", no, yes, longText, no};
    // Text that isn't a number reads as the default 1.
    list << Row{1, "audioprocessing/agc_mode", 1, 2, QStringLiteral("loud"), 1};

    list << Row{2, "dm/url", None, QStringLiteral("https://dm.example/"), QStringLiteral(" "), QStringLiteral(" ")};

    // "2x" is not read in part as 2; the default 0 comes back.
    list << Row{4, "proxy_settings/type", 0, 2, QStringLiteral("2x"), 0};
    for (const char* key : {"proxy_settings/httpserver", "proxy_settings/httpport", "proxy_settings/httpsserver",
                            "proxy_settings/httpsport"})
        list << Row{4, key, empty, QStringLiteral("8080"), longText, longText};
    return list;
}

// The four file stores that freshStores moves into new folders. The Theme store is not among them,
// so keys() never writes to it.
const QList<int> StoreTypes{Settings::User, Settings::Application, Settings::Defaults, Settings::Proxy};

} // namespace

class TestSettingsKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_Dir;
    // Counts the calls to freshStores, so each call gets folders that have never been used. For
    // example, the third call puts type t in "3-t".
    int m_Folder = 0;

    // Every store type in a new empty folder of its own.
    void freshStores()
    {
        ++m_Folder;
        for (int type : StoreTypes) {
            const QString folder = m_Dir.filePath(QStringLiteral("%1-%2").arg(m_Folder).arg(type));
            QVERIFY(QDir().mkpath(folder));
            Settings::setPath(type, folder);
        }
    }

private slots:
    void initTestCase()
    {
        Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false);
        QVERIFY(m_Dir.isValid());
    }

    void keys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("missing");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("hostile");
        QTest::addColumn<QVariant>("hostileRead");
        for (const Row& row : rows())
            QTest::addRow("%d %s", row.type, row.key) << row.type << QString::fromLatin1(row.key) << row.missing
                                                      << row.written << row.hostile << row.hostileRead;
    }

    void keys()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QVariant, missing);
        QFETCH(QVariant, written);
        QFETCH(QVariant, hostile);
        QFETCH(QVariant, hostileRead);

        SettingDefault known{-1, QString(), QVariant()};
        // The table must know the key under this type, with the default the row expects.
        QVERIFY2(Defaults::find(type, key, &known), qPrintable(key));
        QCOMPARE(known.value, missing);

        freshStores();
        // A fresh folder holds no file, so the key starts out absent.
        QVERIFY(!Settings(type).contains(key));
        QCOMPARE(Defaults::read(type, key), missing);

        // Stored at once, visible to the next store of the type only.
        Settings(type).setValue(key, written);
        // Each Settings(type) here is a new store, so the value must be on disk before the next
        // one opens.
        QVERIFY(Settings(type).contains(key));
        QCOMPARE(Defaults::read(type, key), written);
        // The value is seen only by its own store type.
        for (int other : StoreTypes) {
            if (other != type)
                QVERIFY(!Settings(other).contains(key));
        }

        // Stored as it is; the reader then either falls back to the default for the wrong kind or
        // returns the text for a text key.
        Settings(type).setValue(key, hostile);
        QCOMPARE(Defaults::read(type, key), hostileRead);

        // Removing the key brings the default back.
        Settings(type).remove(key);
        QVERIFY(!Settings(type).contains(key));
        QCOMPARE(Defaults::read(type, key), missing);
    }

    // The table holds the keys above and no others, each once.
    void noOtherKeys()
    {
        QSet<QPair<int, QString>> named;
        for (const Row& row : rows())
            named.insert({row.type, QString::fromLatin1(row.key)});
        // 55 distinct pairs shows that no row repeats a (type, key) pair, since a repeat would
        // make the set smaller.
        QCOMPARE(named.size(), 55);
        QSet<QPair<int, QString>> known;
        // Every table entry must be a named row. The same count and equal sets then rule out
        // extras and duplicates in the table.
        for (const SettingDefault& entry : Defaults::all()) {
            QVERIFY2(named.contains({entry.type, entry.key}), qPrintable(entry.key));
            known.insert({entry.type, entry.key});
        }
        QCOMPARE(Defaults::all().size(), 55);
        QCOMPARE(known, named);
        // Keys belong to one store type: a user key is not found under Application, and an unknown
        // key reads as invalid.
        QVERIFY(!Defaults::find(Settings::Application, QStringLiteral("settings/confirmations/removeContact")));
        QVERIFY(!Defaults::read(Settings::User, QStringLiteral("no/such/key")).isValid());
    }

    // A damaged line is skipped: the lines after it are read, and a key on
    // the damaged line reads its default.
    void damagedLinesGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        // A line without "=" before the key doesn't stop the lines after it being read.
        QTest::newRow("line without '=' before the key")
            << QByteArray("[settings]\nthis line has no equals sign\nloggingenabled=false\n")
            << QStringLiteral("settings/loggingenabled") << QVariant(false);
        // When the key's own line is damaged, it reads its default true, even though the next line
        // is read.
        QTest::newRow("the key's own line is damaged")
            << QByteArray("[settings]\nloggingenabled\nadvloggingenabled=true\n")
            << QStringLiteral("settings/loggingenabled") << QVariant(true);
        QTest::newRow("unclosed quote") << QByteArray("[settings]\nlanguage\\active=\"fi\n")
                                        << QStringLiteral("settings/language/active") << QVariant(QStringLiteral("en"));
        QTest::newRow("wrong type for a number") << QByteArray("[audioprocessing]\nagc_mode=@ByteArray(\x01)\n")
                                                 << QStringLiteral("audioprocessing/agc_mode") << QVariant(1);
    }

    void damagedLinesGiveDefaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        freshStores();
        // The raw bytes go straight into the Application store's file, without passing through
        // Settings, so the read meets them as written.
        QFile out(Settings::filePath(Settings::Application));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
        out.close();
        QCOMPARE(Defaults::read(Settings::Application, key), expected);
    }
};

QTEST_MAIN(TestSettingsKeys)
#include "tst_settings_keys.moc"
