#include "application/theme_packages.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using TestSupport::LogCapture;
using Utils::ThemePackages;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

const QString DefaultRcc = QStringLiteral(TAVO_DEFAULT_THEME_DIR "/resources.rcc");
const QString DefaultDescription = QStringLiteral(TAVO_DEFAULT_THEME_DIR "/description.xml");
const QString FancyRcc = QStringLiteral(TAVO_FANCY_THEME_RCC);
const QByteArray GoodDescription = "<?xml version=\"1.0\"?><theme><name>t</name></theme>";

enum Damage { NoDamage, Garbage, Truncated, HeaderOnly, BadVersion, BadChildren, BadData, Empty };

QByteArray damaged(QByteArray rcc, Damage damage)
{
    const quint32 treeOffset = qFromBigEndian<quint32>(rcc.constData() + 8);
    const quint32 dataOffset = qFromBigEndian<quint32>(rcc.constData() + 12);
    switch (damage) {
    case NoDamage: break;
    case Garbage: rcc = QByteArray(4096, '\x5a'); break;
    case Truncated: rcc.truncate(rcc.size() / 2); break;
    case HeaderOnly: rcc.truncate(24); break;
    case BadVersion: qToBigEndian<quint32>(9, rcc.data() + 4); break;
    case BadChildren: qToBigEndian<quint32>(0x00ffffff, rcc.data() + treeOffset + 10); break;
    case BadData: qToBigEndian<quint32>(0x7fffffff, rcc.data() + dataOffset); break;
    case Empty: rcc.clear(); break;
    }
    return rcc;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestThemePackages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void themeNameFromPath_data();
    void themeNameFromPath();
    void themeFolders();
    void resourceFile();
    void listThemes();
    void checkResourceData_data();
    void checkResourceData();
    void checkPackage_data();
    void checkPackage();
    void loadDefaultTheme();
    void loadTheme_data();
    void loadTheme();
    void noThemeAtAll();
    void freeFunctionsUseTheProgramFolders();

private:
    // <root>/install/bin is the program folder; <root>/install/themes is
    // program folder + "/../themes"; <root>/data is the data folder.
    QString bin() const { return m_Root->filePath("install/bin"); }
    QString upperThemes() const { return m_Root->filePath("install/themes"); }
    QString data() const { return m_Root->filePath("data"); }
    void makePackage(const QString& folder, const QByteArray& rcc, const QByteArray& description);

    QScopedPointer<QTemporaryDir> m_Root;
    QScopedPointer<ThemePackages> m_Loader;
};

void TestThemePackages::initTestCase()
{
    QVERIFY2(QFile::exists(DefaultRcc), qPrintable(DefaultRcc));
    QVERIFY2(QFile::exists(DefaultDescription), qPrintable(DefaultDescription));
    QVERIFY2(QFile::exists(FancyRcc), qPrintable(FancyRcc));
}

void TestThemePackages::init()
{
    m_Root.reset(new QTemporaryDir);
    QVERIFY(m_Root->isValid());
    QVERIFY(QDir().mkpath(bin()));
    QVERIFY(QDir().mkpath(data()));
    QVERIFY(QDir().mkpath(m_Root->filePath("install/settings")));
    Vyx::Settings::setPath(Vyx::Settings::Application, data());
    Vyx::Settings::setPath(Vyx::Settings::Defaults, m_Root->filePath("install/settings"));
    m_Loader.reset(new ThemePackages(bin(), data()));
}

void TestThemePackages::cleanup()
{
    if (m_Loader)
        m_Loader->unloadTheme();
    m_Loader.reset();
    QVERIFY(!QFile::exists(QStringLiteral(":/theme_name.txt")));
    QVERIFY(!QFile::exists(QStringLiteral(":/languages.json")));
    m_Root.reset();
}

void TestThemePackages::makePackage(const QString& folder, const QByteArray& rcc, const QByteArray& description)
{
    if (!rcc.isNull())
        QVERIFY(writeFile(folder + "/resources.rcc", rcc));
    if (!description.isNull())
        QVERIFY(writeFile(folder + "/description.xml", description));
    QVERIFY(QDir().mkpath(folder));
}

void TestThemePackages::themeNameFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("bare name") << "default" << "default";
    QTest::newRow("resource file") << "/opt/tavo/themes/dark/resources.rcc" << "dark";
    QTest::newRow("description") << "C:/Program Files/Tavo/themes/blue/description.xml" << "blue";
    QTest::newRow("other file") << "/opt/tavo/themes/dark/other.rcc" << "/opt/tavo/themes/dark/other.rcc";
    QTest::newRow("nested too deep") << "/themes/a/b/resources.rcc" << "/themes/a/b/resources.rcc";
    QTest::newRow("case-sensitive") << "/Themes/dark/resources.rcc" << "/Themes/dark/resources.rcc";
    QTest::newRow("empty") << "" << "";
}

void TestThemePackages::themeNameFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(Utils::Themes::themeNameFromPath(path), name);
}

void TestThemePackages::themeFolders()
{
    const QString userThemes = data() + "/themes";
    QCOMPARE(m_Loader->themeFolders(QString(), false), QStringList());
    QCOMPARE(m_Loader->themeFolders(QString(), true), QStringList{userThemes});

    makePackage(bin() + "/themes/default", readFile(DefaultRcc), GoodDescription);
    makePackage(upperThemes() + "/default", readFile(DefaultRcc), GoodDescription);
    makePackage(upperThemes() + "/other", readFile(FancyRcc), GoodDescription);

    const QString lower = QFileInfo(bin() + "/themes").canonicalFilePath();
    const QString upper = QFileInfo(upperThemes()).canonicalFilePath();
    QCOMPARE(m_Loader->themeFolders(QString(), false), (QStringList{lower, upper}));
    QCOMPARE(m_Loader->themeFolders("default", true), (QStringList{lower + "/default", upper + "/default", userThemes}));
    QCOMPARE(m_Loader->themeFolders("other", false), QStringList{upper + "/other"});
    QCOMPARE(m_Loader->themeFolders("missing", false), QStringList());
}

void TestThemePackages::resourceFile()
{
    QCOMPARE(m_Loader->resourceFile(QString()), QString());
    QCOMPARE(m_Loader->resourceFile("default"), QString());

    makePackage(upperThemes() + "/default", readFile(DefaultRcc), GoodDescription);
    const QString upper = QFileInfo(upperThemes() + "/default/resources.rcc").canonicalFilePath();
    QCOMPARE(m_Loader->resourceFile("default"), upper);

    // Beside the program wins over the folder above it.
    makePackage(bin() + "/themes/default", readFile(DefaultRcc), GoodDescription);
    QCOMPARE(m_Loader->resourceFile("default"), QFileInfo(bin() + "/themes/default/resources.rcc").canonicalFilePath());

    // A folder without a resource file does not count.
    makePackage(bin() + "/themes/empty", QByteArray(), GoodDescription);
    QCOMPARE(m_Loader->resourceFile("empty"), QString());

    // A resource file directly in the user's themes folder serves any other theme.
    QVERIFY(writeFile(data() + "/themes/resources.rcc", readFile(FancyRcc)));
    const QString user = QFileInfo(data() + "/themes/resources.rcc").canonicalFilePath();
    QCOMPARE(m_Loader->resourceFile("empty"), user);
    QCOMPARE(m_Loader->resourceFile("anything"), user);
    QCOMPARE(m_Loader->resourceFile(QString()), QString());
}

void TestThemePackages::listThemes()
{
    makePackage(bin() + "/themes/default", readFile(DefaultRcc), GoodDescription);
    makePackage(bin() + "/themes/nodescription", readFile(DefaultRcc), QByteArray());
    makePackage(upperThemes() + "/blue", readFile(FancyRcc), GoodDescription);
    makePackage(data() + "/themes/mine", readFile(FancyRcc), GoodDescription);
    QVERIFY(writeFile(bin() + "/themes/description.xml", GoodDescription)); // a file, not a package

    const QString lower = QFileInfo(bin() + "/themes").canonicalFilePath();
    const QString upper = QFileInfo(upperThemes()).canonicalFilePath();
    QCOMPARE(m_Loader->listThemes(),
             (QStringList{lower + "/default", upper + "/blue", data() + "/themes/mine"}));
    QCOMPARE(m_Loader->listThemes(QStringList(), true),
             (QStringList{lower + "/default/description.xml", upper + "/blue/description.xml",
                          data() + "/themes/mine/description.xml"}));
    QCOMPARE(m_Loader->listThemes(QStringList{upperThemes(), m_Root->filePath("missing")}),
             QStringList{upperThemes() + "/blue"});
}

void TestThemePackages::checkResourceData_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << NoDamage << true;
    QTest::newRow("garbage") << Garbage << false;
    QTest::newRow("truncated") << Truncated << false;
    QTest::newRow("header only") << HeaderOnly << false;
    QTest::newRow("unknown version") << BadVersion << false;
    QTest::newRow("children outside the file") << BadChildren << false;
    QTest::newRow("data outside the file") << BadData << false;
    QTest::newRow("empty") << Empty << false;
}

void TestThemePackages::checkResourceData()
{
    QFETCH(Damage, damage);
    QFETCH(bool, valid);
    for (const QString& file : {DefaultRcc, FancyRcc}) {
        QString problem;
        QCOMPARE(ThemePackages::checkResourceData(damaged(readFile(file), damage), &problem), valid);
        QCOMPARE(problem.isEmpty(), valid);
    }
}

void TestThemePackages::checkPackage_data()
{
    QTest::addColumn<QByteArray>("description");  // null: missing
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("problem");

    QTest::newRow("good") << GoodDescription << NoDamage << true << "";
    QTest::newRow("the shipped description") << readFile(DefaultDescription) << NoDamage << true << "";
    QTest::newRow("missing description") << QByteArray() << NoDamage << false << "description.xml\" is missing";
    QTest::newRow("malformed description") << QByteArray("<theme><name>x</theme>") << NoDamage << false
                                           << "is not well-formed XML";
    QTest::newRow("empty description") << QByteArray("") << NoDamage << false << "is not well-formed XML";
    QTest::newRow("damaged resources") << GoodDescription << BadChildren << false << "is damaged";
    QTest::newRow("garbage resources") << GoodDescription << Garbage << false << "is damaged";
}

void TestThemePackages::checkPackage()
{
    QFETCH(QByteArray, description);
    QFETCH(Damage, damage);
    QFETCH(bool, valid);
    QFETCH(QString, problem);

    makePackage(bin() + "/themes/t", damaged(readFile(DefaultRcc), damage), description);
    QString reason;
    QCOMPARE(m_Loader->checkPackage(bin() + "/themes/t/resources.rcc", &reason), valid);
    QVERIFY2(reason.contains(problem), qPrintable(reason));

    LogCapture log;
    QCOMPARE(m_Loader->registerPackage(bin() + "/themes/t/resources.rcc"), valid);
    if (valid) {
        QVERIFY(QResource::unregisterResource(bin() + "/themes/t/resources.rcc"));
    } else {
        QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, problem), 1);
        QVERIFY(!QFile::exists(":/languages.json"));
    }
}

void TestThemePackages::loadDefaultTheme()
{
    makePackage(bin() + "/themes/default", readFile(DefaultRcc), readFile(DefaultDescription));
    QVERIFY(m_Loader->loadTheme());
    QCOMPARE(m_Loader->defaultThemeName(), QStringLiteral("default"));
    QCOMPARE(m_Loader->registeredFile(), QFileInfo(bin() + "/themes/default/resources.rcc").canonicalFilePath());
    QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value("settings/themes/active").toString(),
             QStringLiteral("default"));

    // What the rest of the program takes from the package.
    const QJsonObject languages = QJsonDocument::fromJson(readFile(":/languages.json")).object();
    QCOMPARE(languages.value("en").toVariant().toStringList(), (QStringList{"1033", "English"}));

    QDomDocument ringSignals;
    QVERIFY(ringSignals.setContent(readFile(":/sounds/ring_signals.xml")));
    int ringers = 0;
    for (QDomElement e = ringSignals.documentElement().firstChildElement("ringer"); !e.isNull();
         e = e.nextSiblingElement("ringer")) {
        ++ringers;
        QVERIFY2(QFile::exists(e.attribute("file")), qPrintable(e.attribute("file")));
    }
    QCOMPARE(ringers, 2);
    for (const char* sound : {":/sounds/calling.wav", ":/sounds/call_waiting.wav", ":/sounds/incoming_message.wav",
                              ":/sounds/contact_online.wav", ":/sounds/contact_offline.wav"}) {
        QVERIFY2(readFile(sound).startsWith("RIFF"), sound);
    }
    QVERIFY(!QImage(":/app_icon.ico").isNull());
    QVERIFY(QFile::exists(":/images/logo.svg"));
    QCOMPARE(Vyx::Settings(Vyx::Settings::Theme).value("window/logo_x").toInt(), 5);
}

void TestThemePackages::loadTheme_data()
{
    QTest::addColumn<QString>("active");        // "settings/themes/active"; empty: not set
    QTest::addColumn<QString>("defaultName");   // "defaults/theme"; empty: not set
    QTest::addColumn<QString>("fancyFolder");   // where the "fancy" package lies; empty: nowhere
    QTest::addColumn<QByteArray>("fancyDescription");
    QTest::addColumn<Damage>("fancyDamage");
    QTest::addColumn<QString>("loaded");        // content of ":/theme_name.txt"; empty: the default package
    QTest::addColumn<QString>("stored");        // "settings/themes/active" afterwards
    QTest::addColumn<QString>("warning");       // a warning that must be logged

    const QString beside = "install/bin/themes/fancy";
    QTest::newRow("active package") << "fancy" << "" << beside << GoodDescription << NoDamage << "fancy" << "fancy"
                                    << "";
    QTest::newRow("active as a full path") << "@/install/bin/themes/fancy/resources.rcc" << "" << beside
                                           << GoodDescription << NoDamage << "fancy" << "fancy" << "";
    QTest::newRow("active as a description path") << "@/install/bin/themes/fancy/description.xml" << "" << beside
                                                  << GoodDescription << NoDamage << "fancy" << "fancy" << "";
    QTest::newRow("active missing") << "fancy" << "" << "" << QByteArray() << NoDamage << "" << "fancy"
                                    << "Theme \"fancy\" not found";
    QTest::newRow("active without description") << "fancy" << "" << beside << QByteArray() << NoDamage << ""
                                                << "fancy" << "description.xml\" is missing";
    QTest::newRow("active with malformed description") << "fancy" << "" << beside << QByteArray("<theme>") << NoDamage
                                                       << "" << "fancy" << "is not well-formed XML";
    QTest::newRow("active with damaged resources") << "fancy" << "" << beside << GoodDescription << BadData << ""
                                                   << "fancy" << "is damaged";
    QTest::newRow("active with garbage resources") << "fancy" << "" << beside << GoodDescription << Garbage << ""
                                                   << "fancy" << "is damaged";
    QTest::newRow("installation's default theme") << "" << "fancy" << "install/themes/fancy" << GoodDescription
                                                  << NoDamage << "fancy" << "fancy" << "";
    QTest::newRow("user's bare resource file") << "elsewhere" << "" << "data/themes" << QByteArray() << NoDamage
                                               << "fancy" << "elsewhere" << "";
}

void TestThemePackages::loadTheme()
{
    QFETCH(QString, active);
    QFETCH(QString, defaultName);
    QFETCH(QString, fancyFolder);
    QFETCH(QByteArray, fancyDescription);
    QFETCH(Damage, fancyDamage);
    QFETCH(QString, loaded);
    QFETCH(QString, stored);
    QFETCH(QString, warning);

    makePackage(bin() + "/themes/default", readFile(DefaultRcc), readFile(DefaultDescription));
    if (!fancyFolder.isEmpty())
        makePackage(m_Root->filePath(fancyFolder), damaged(readFile(FancyRcc), fancyDamage), fancyDescription);
    if (!active.isEmpty())
        Vyx::Settings(Vyx::Settings::Application)
            .setValue("settings/themes/active", active.replace('@', m_Root->path()));
    if (!defaultName.isEmpty())
        Vyx::Settings(Vyx::Settings::Defaults).setValue("defaults/theme", defaultName);

    LogCapture log;
    QVERIFY(m_Loader->loadTheme());
    QCOMPARE(QString::fromUtf8(readFile(":/theme_name.txt")), loaded);
    QCOMPARE(QFile::exists(":/languages.json"), loaded.isEmpty());
    QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value("settings/themes/active").toString(), stored);
    if (!warning.isEmpty())
        QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, warning), 1);
    else
        QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, QString()), 0);
}

void TestThemePackages::noThemeAtAll()
{
    LogCapture log;
    QVERIFY(!m_Loader->loadTheme());
    QCOMPARE(m_Loader->registeredFile(), QString());
    QCOMPARE(m_Loader->defaultThemeName(), QStringLiteral("default"));
    QVERIFY(!Vyx::Settings(Vyx::Settings::Application).contains("settings/themes/active"));
    QCOMPARE(log.countAtLeast(ApacheLogger::EError, "Default theme \"default\" not found"), 1);

    // A broken default package is no better than none.
    makePackage(bin() + "/themes/default", damaged(readFile(DefaultRcc), Truncated), GoodDescription);
    QVERIFY(!m_Loader->loadTheme());
    QVERIFY(!QFile::exists(":/languages.json"));
    QVERIFY(!Vyx::Settings(Vyx::Settings::Application).contains("settings/themes/active"));
}

void TestThemePackages::freeFunctionsUseTheProgramFolders()
{
    // Beside the test program there is no themes folder.
    const ThemePackages own;
    QCOMPARE(own.programFolder(), QCoreApplication::applicationDirPath());
    QCOMPARE(Utils::Themes::themeFolders("default", false), own.themeFolders("default", false));
    QCOMPARE(Utils::Themes::resourceFile("default"), own.resourceFile("default"));

    QCOMPARE(Utils::Themes::defaultTheme(), QStringLiteral("default"));
    QCOMPARE(Utils::Themes::activeTheme(), QStringLiteral("default"));
    Vyx::Settings(Vyx::Settings::Defaults).setValue("defaults/theme", "blue");
    QCOMPARE(Utils::Themes::activeTheme(), QStringLiteral("blue"));
    Utils::Themes::setActiveTheme("green");
    QCOMPARE(Utils::Themes::activeTheme(), QStringLiteral("green"));
}

QTEST_MAIN(TestThemePackages)
#include "tst_theme_packages.moc"
