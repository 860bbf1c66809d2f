/*
 * Tests the I18N language functions: parsing a JSON table into the languages and installerCodes
 * maps, choosing a language from installer, stored and locale values, and reading and writing the
 * installer language in the current user's registry. It also covers choosing and storing the start
 * language, finding the translations folder, and creating or reloading translators. Settings go to
 * a temporary folder that initTestCase sets once. init clears both maps, the registry key and the
 * stored language before every test, so each test starts with no table and nothing stored.
 * setTable fills the maps directly when a test needs a table without parsing JSON.
 */
#include "i18n/i18n.h"

#include <Os/Registry.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "log_capture.h"
#include "pseudo_translation.h"

using TestSupport::LogCapture;

namespace {

// Registry path under the current user hive that the installer-language functions read and write;
// init removes it so no test sees a value left by an earlier one.
const QString InstallerKey = QStringLiteral("Software/Ardel Global/Ardel Telvano/Installer Language");

// Counts the language changes the application is sent.
class LanguageChanges : public QObject
{
public:
    // Installs itself as an application-wide event filter when constructed, so a stack instance
    // counts from that point on.
    LanguageChanges() { QCoreApplication::instance()->installEventFilter(this); }
    // Number of LanguageChange events delivered to the application object so far; tests compare it
    // before and after a call rather than expecting a fixed value.
    int count = 0;

protected:
    // Counts only language changes aimed at the application object itself. Returning false lets
    // every event still reach its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

} // namespace

class TestI18N : public QObject
{
    Q_OBJECT

private:
    // Holds the application settings for the whole run; it lives as long as the test object, so
    // the path set in initTestCase stays valid.
    QTemporaryDir m_Settings;

    // Replaces the language table and gives every code an installer code, numbered from 1030 in
    // the map's sorted key order. For example, {"de","en"} gives de → 1030 and en → 1031.
    static void setTable(const QMap<QString, QString>& names)
    {
        I18N::languages = names;
        I18N::installerCodes.clear();
        int n = 1030;
        for (const QString& code : names.keys())
            I18N::installerCodes.insert(code, QString::number(n++));
    }

private slots:
    // Points application settings at the temporary folder before any test runs, so stored
    // languages never reach the real settings.
    void initTestCase()
    {
        QVERIFY(m_Settings.isValid());
        Vyx::Settings::setPath(Vyx::Settings::Application, m_Settings.path());
    }

    // Every test relies on an empty table, no registry value and no stored language; anything left
    // behind would let one test's choice leak into the next.
    void init()
    {
        I18N::languages.clear();
        I18N::installerCodes.clear();
        Os::Registry::remove(Os::Registry::CurrentUser, InstallerKey);
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.remove(QStringLiteral("settings/language/active"));
    }

    // Each row pairs raw JSON with the codes expected in both maps afterwards. The rows show that
    // entries must be arrays of at least two strings, and that empty, malformed, non-object or
    // truncated input leaves both maps empty. In the third row de and fr are dropped while en is
    // kept, and a 200000-character name is still accepted.
    void table_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("shipped table") << QByteArray("{\"en\": [\"1033\", \"English\"]}") << QStringList{"en"};
        QTest::newRow("shipped table with the pseudo language")
            << QByteArray("{\"en\": [\"1033\", \"English\"], \"qps\": [\"1281\", \"English (pseudo translation)\"]}")
            << QStringList{"en", "qps"};
        QTest::newRow("languages without texts are left out") << QByteArray(
            "{\"de\": [\"1031\", \"Deutsch\"], \"en\": [\"1033\", \"English\"], \"fr\": [\"1036\", \"Français\"]}")
                                                              << QStringList{"en"};
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("not JSON") << QByteArray("\x01\x02<script>") << QStringList();
        QTest::newRow("an array") << QByteArray("[[\"en\", \"1033\"]]") << QStringList();
        QTest::newRow("entry not a pair") << QByteArray("{\"en\": \"English\"}") << QStringList();
        QTest::newRow("entry too short") << QByteArray("{\"en\": [\"1033\"]}") << QStringList();
        QTest::newRow("entry of objects") << QByteArray("{\"en\": [{}, []]}") << QStringList();
        QTest::newRow("truncated") << QByteArray("{\"en\": [\"1033\", \"Eng") << QStringList();
        QTest::newRow("huge name") << ("{\"en\": [\"1033\", \"" + QByteArray(200000, 'x') + "\"]}")
                                   << QStringList{"en"};
    }
    // Checks that both maps end with exactly the expected keys, in QMap's sorted order. For small
    // tables holding only en, it also checks the name and installer code taken from the array. The
    // size guard skips that check for the huge-name row, whose name is not "English".
    void table()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, codes);
        I18N::loadLanguages(json);
        QCOMPARE(I18N::languages.keys(), codes);
        QCOMPARE(I18N::installerCodes.keys(), codes);
        if (codes == QStringList{"en"} && json.size() < 1000) {
            QCOMPARE(I18N::languages.value("en"), QStringLiteral("English"));
            QCOMPARE(I18N::installerCodes.value("en"), QStringLiteral("1033"));
        }
    }

    // Each row gives the table's codes, the installer language, the stored language, the system
    // locale and the expected choice. The precedence is installer, then stored, then the full
    // locale, then the locale's language part, then en; a value not in the table falls to the next
    // source. For example, stored it is absent, so de_AT is chosen from the locale. de_CH is
    // absent, so its language part de is chosen. An empty table or the C locale ends at en.
    void choice_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("installer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        const QStringList en{"en"};
        const QStringList several{"de", "de_AT", "en", "fr"};
        QTest::newRow("German locale, table of English only") << en << ""
                                                              << ""
                                                              << "de_DE"
                                                              << "en";
        QTest::newRow("installer over stored") << several << "fr"
                                               << "de"
                                               << "en_US"
                                               << "fr";
        QTest::newRow("installer not in table") << several << "xx"
                                                << "de"
                                                << "en_US"
                                                << "de";
        QTest::newRow("stored over locale") << several << ""
                                            << "fr"
                                            << "de_AT"
                                            << "fr";
        QTest::newRow("stored not in table") << several << ""
                                             << "it"
                                             << "de_AT"
                                             << "de_AT";
        QTest::newRow("locale's language") << several << ""
                                           << ""
                                           << "de_CH"
                                           << "de";
        QTest::newRow("nothing fits") << QStringList{"de"} << ""
                                      << ""
                                      << "pt_BR"
                                      << "en";
        QTest::newRow("empty table") << QStringList() << "fr"
                                     << "de"
                                     << "de_DE"
                                     << "en";
        QTest::newRow("C locale") << several << ""
                                  << ""
                                  << "C"
                                  << "en";
    }
    // The names are just the upper-cased codes; the rows vary only which codes the table holds.
    void choice()
    {
        QFETCH(QStringList, table);
        QFETCH(QString, installer);
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QMap<QString, QString> names;
        for (const QString& code : table)
            names.insert(code, code.toUpper());
        setTable(names);
        QCOMPARE(I18N::chooseLanguage(installer, stored, locale), language);
    }

    // Before anything is set, the registry holds no value and the installer language reads back
    // empty. Setting de writes de's code (1030 from setTable) and reads back as de. The log line
    // carries the full HKEY_CURRENT_USER path and that code.
    void installerValue()
    {
        setTable({{"de", "Deutsch"}, {"en", "English"}});
        QCOMPARE(I18N::getInstallerLanguage(), QString());

        LogCapture log;
        I18N::setInstallerLanguage(QStringLiteral("de"));
        QCOMPARE(Os::Registry::value(Os::Registry::CurrentUser, InstallerKey).toString(), I18N::installerCodes["de"]);
        QCOMPARE(I18N::getInstallerLanguage(), QStringLiteral("de"));
        QCOMPARE(log.messages("I18N::getInstallerLanguage"),
                 QStringList{"Registry path for installer is: HKEY_CURRENT_USER\\Software\\Ardel Global\\Ardel "
                             "Telvano code: "
                             + I18N::installerCodes["de"]});

        // A code outside the table writes nothing but says it was asked.
        log.clear();
        // An unknown code, here wrapped in markup, leaves de's code in place. The log line carries
        // the text as given, followed by an empty code.
        I18N::setInstallerLanguage(QStringLiteral("<b>xx</b>"));
        QCOMPARE(Os::Registry::value(Os::Registry::CurrentUser, InstallerKey).toString(), I18N::installerCodes["de"]);
        QCOMPARE(log.messages("I18N::setInstallerLanguage"),
                 QStringList{"Registry path for installer is: HKEY_CURRENT_USER\\Software\\Ardel Global\\Ardel "
                             "Telvano lang: <b>xx</b> code: "});

        // A value the table does not know is ignored.
        Os::Registry::setValue(Os::Registry::CurrentUser, InstallerKey, QStringLiteral("9999\n"));
        // A registry value that matches no installer code reads back as empty.
        QCOMPARE(I18N::getInstallerLanguage(), QString());
    }

    void startChoiceStoresTheLanguage()
    {
        // No theme package here: no table, so "en", stored because absent.
        LogCapture log;
        // Each call logs one info line with the chosen language and one with the system locale;
        // the counts of 1 show each is written once.
        QCOMPARE(I18N::chooseStartLanguage(), QStringLiteral("en"));
        QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("settings/language/active")).toString(),
                 QStringLiteral("en"));
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EInfo, QStringLiteral("language: en")), 1);
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EInfo, QStringLiteral("systemLocale: ")), 1);

        // A stored language outside the table is replaced.
        Vyx::Settings(Vyx::Settings::Application)
            .setValue(QStringLiteral("settings/language/active"), QStringLiteral("zz"));
        // With no table loaded, the stored zz matches nothing, so the choice again ends at en and
        // overwrites the stored value.
        QCOMPARE(I18N::chooseStartLanguage(), QStringLiteral("en"));
        QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("settings/language/active")).toString(),
                 QStringLiteral("en"));
    }

    // translationFolder prefers a translations folder inside the program folder. Otherwise it
    // returns the path one level up even though that folder does not exist, and the result keeps
    // the literal "/../" rather than a cleaned path.
    void translationFolderBesideOrAbove()
    {
        QTemporaryDir root;
        const QString program = root.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(program));
        QCOMPARE(I18N::translationFolder(program), program + QStringLiteral("/../translations"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/translations")));
        QCOMPARE(I18N::translationFolder(program), program + QStringLiteral("/translations"));
    }

    // loadTranslator keeps one translator per kind in the map, each a child of owner. Kind 0
    // (program texts) always gets a translator, kind 2 (custom texts) only when its file exists,
    // and kind 3 is refused. Once made, a translator is reused and reloaded rather than replaced.
    // A pseudo translation built from the program's ts file marks every text, so the Exit menu
    // text shows whether a loaded file is active.
    void translatorsAreMadeOnceAndReloaded()
    {
        QTemporaryDir folder;
        // The shipped translations folder must hold ui_en.qm; if the build output is missing, the
        // test fails here rather than later.
        QVERIFY(QFile::exists(QStringLiteral(TAVO_TRANSLATIONS_DIR "/ui_en.qm")));
        // Every text of the program marked, so that loaded texts show.
        const QString qm = folder.filePath(QStringLiteral("pseudo.qm"));
        const QString problem
            = TestSupport::makePseudoTranslation(QStringLiteral(TAVO_UI_TS), QStringLiteral(TAVO_LRELEASE), qm);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Reads one real program text through the application's installed translators; it returns
        // the marked form while the pseudo file is loaded and the source text otherwise.
        const auto exitText = [] { return QCoreApplication::translate("Providers::MenuActionProvider", "Exit"); };
        QObject owner;
        QMap<int, QPointer<QTranslator>> translators;
        // Created before any translator is installed, so its count covers every language change
        // the calls below cause.
        LanguageChanges changes;

        // The program's texts: a translator even without a file.
        I18N::loadTranslator(translators, &owner, 0, QStringLiteral("ui_de"), folder.path());
        QPointer<QTranslator> texts = translators.value(0);
        QVERIFY(texts);
        QCOMPARE(texts->parent(), &owner);
        // The folder has no ui_de.qm, so the translator holds nothing.
        QVERIFY(texts->isEmpty());

        // Custom texts are optional: no file, no translator.
        I18N::loadTranslator(translators, &owner, 2, QStringLiteral("ui_custom_de"), folder.path());
        QVERIFY(!translators.value(2));

        // With a file, one is made and installed (Qt posts a language change).
        QVERIFY(QFile::copy(qm, folder.filePath(QStringLiteral("ui_custom_de.qm"))));
        const int before = changes.count;
        I18N::loadTranslator(translators, &owner, 2, QStringLiteral("ui_custom_de"), folder.path());
        QPointer<QTranslator> custom = translators.value(2);
        QVERIFY(custom);
        QVERIFY(!custom->filePath().isEmpty());
        // The language change is posted, so QTRY_VERIFY runs the event loop until the count rises.
        QTRY_VERIFY(changes.count > before);
        QCOMPARE(exitText(), TestSupport::pseudoText(QStringLiteral("Exit")));

        // Later calls reload the same translators, even when the file is gone.
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("ui_custom_de.qm"))));
        const int reloaded = changes.count;
        I18N::loadTranslator(translators, &owner, 2, QStringLiteral("ui_custom_de"), folder.path());
        I18N::loadTranslator(translators, &owner, 0, QStringLiteral("ui_de"), folder.path());
        // The map still holds the same two objects. The custom translator's empty file path shows
        // that reloading without a file cleared it, so Exit reads untranslated again.
        QCOMPARE(translators.value(2).data(), custom.data());
        QCOMPARE(translators.value(0).data(), texts.data());
        QVERIFY(custom->filePath().isEmpty());
        QTRY_VERIFY(changes.count > reloaded);
        QCOMPARE(exitText(), QStringLiteral("Exit"));
        // Four calls made only two translators under owner, so reloading creates no new objects.
        QCOMPARE(owner.findChildren<QTranslator*>().size(), 2);

        // Qt's fallbacks: ui_en_AT finds ui_en.
        QVERIFY(QFile::copy(qm, folder.filePath(QStringLiteral("ui_en.qm"))));
        // Reuses the kind-0 translator; QTranslator's fallback of dropping the last name part
        // turns ui_en_AT into ui_en.qm.
        I18N::loadTranslator(translators, &owner, 0, QStringLiteral("ui_en_AT"), folder.path());
        QCOMPARE(QFileInfo(texts->filePath()).fileName(), QStringLiteral("ui_en.qm"));

        // A kind outside 0 to 2 is refused.
        I18N::loadTranslator(translators, &owner, 3, QStringLiteral("ui_en"), folder.path());
        QVERIFY(!translators.contains(3));
        // Takes every translator owner made out of the application, so later tests start without
        // the pseudo texts.
        for (QTranslator* t : owner.findChildren<QTranslator*>())
            QCoreApplication::removeTranslator(t);
    }
};

// Runs the tests with a QCoreApplication, which the event filter and the translators need as their
// application object.
QTEST_GUILESS_MAIN(TestI18N)
#include "tst_i18n.moc"
