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

#include <sys/stat.h>
#include <unistd.h>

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
    void hostilePackages_data();
    void hostilePackages();
    void packageFilesThatAreNoFiles_data();
    void packageFilesThatAreNoFiles();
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
    QTest::newRow("bare name") << "default"
                               << "default";
    QTest::newRow("resource file") << "/opt/tavo/themes/dark/resources.rcc"
                                   << "dark";
    QTest::newRow("description") << "C:/Program Files/Tavo/themes/blue/description.xml"
                                 << "blue";
    QTest::newRow("other file") << "/opt/tavo/themes/dark/other.rcc"
                                << "/opt/tavo/themes/dark/other.rcc";
    QTest::newRow("nested too deep") << "/themes/a/b/resources.rcc"
                                     << "/themes/a/b/resources.rcc";
    QTest::newRow("case-sensitive") << "/Themes/dark/resources.rcc"
                                    << "/Themes/dark/resources.rcc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("empty name") << "/opt/tavo/themes//resources.rcc"
                                << "/opt/tavo/themes//resources.rcc";
    QTest::newRow("no folder above") << "themes/dark/resources.rcc"
                                     << "themes/dark/resources.rcc";
    QTest::newRow("file name alone") << "/resources.rcc"
                                     << "/resources.rcc";
    QTest::newRow("folder, not file") << "/opt/tavo/themes/dark/resources.rcc/"
                                      << "/opt/tavo/themes/dark/resources.rcc/";
    QTest::newRow("look-alike file") << "/opt/tavo/themes/dark/resourcesXrcc"
                                     << "/opt/tavo/themes/dark/resourcesXrcc";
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
    QCOMPARE(m_Loader->themeFolders("default", true),
             (QStringList{lower + "/default", upper + "/default", userThemes}));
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
    QCOMPARE(m_Loader->listThemes(), (QStringList{lower + "/default", upper + "/blue", data() + "/themes/mine"}));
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
    QTest::addColumn<QByteArray>("description"); // null: missing
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("problem");

    QTest::newRow("good") << GoodDescription << NoDamage << true << "";
    QTest::newRow("the shipped description") << readFile(DefaultDescription) << NoDamage << true << "";
    QTest::newRow("missing description") << QByteArray() << NoDamage << false << "description.xml\" is missing";
    QTest::newRow("malformed description")
        << QByteArray("<theme><name>x</theme>") << NoDamage << false << "is not well-formed XML";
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

void TestThemePackages::packageFilesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("description is a FIFO")
        << QStringLiteral("description.xml") << QStringLiteral("fifo") << QStringLiteral("is a FIFO");
    QTest::newRow("resources are a FIFO")
        << QStringLiteral("resources.rcc") << QStringLiteral("fifo") << QStringLiteral("is a FIFO");
    QTest::newRow("description is a folder")
        << QStringLiteral("description.xml") << QStringLiteral("folder") << QStringLiteral("is a folder");
    QTest::newRow("resources are a device")
        << QStringLiteral("resources.rcc") << QStringLiteral("device") << QStringLiteral("is a device");
}

// A FIFO, a folder or a device in a package is refused without blocking
// (a blocking open of the FIFO would wait for ever: the alarm ends the test).
void TestThemePackages::packageFilesThatAreNoFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    makePackage(bin() + "/themes/t", readFile(DefaultRcc), GoodDescription);
    const QString path = bin() + "/themes/t/" + file;
    QVERIFY(QFile::remove(path));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    QString reason;
    ::alarm(20);
    const bool valid = m_Loader->checkPackage(bin() + "/themes/t/resources.rcc", &reason);
    LogCapture log;
    const bool registered = m_Loader->registerPackage(bin() + "/themes/t/resources.rcc");
    ::alarm(0);
    QVERIFY(!valid);
    QVERIFY(!registered);
    QVERIFY2(reason.contains(file + "\" cannot be read: " + problem), qPrintable(reason));
    QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, problem), 1);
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
    QTest::addColumn<QString>("active");      // "settings/themes/active"; empty: not set
    QTest::addColumn<QString>("defaultName"); // "defaults/theme"; empty: not set
    QTest::addColumn<QString>("fancyFolder"); // where the "fancy" package lies; empty: nowhere
    QTest::addColumn<QByteArray>("fancyDescription");
    QTest::addColumn<Damage>("fancyDamage");
    QTest::addColumn<QString>("loaded");  // content of ":/theme_name.txt"; empty: the default package
    QTest::addColumn<QString>("stored");  // "settings/themes/active" afterwards
    QTest::addColumn<QString>("warning"); // a warning that must be logged

    const QString beside = "install/bin/themes/fancy";
    QTest::newRow("active package") << "fancy"
                                    << "" << beside << GoodDescription << NoDamage << "fancy"
                                    << "fancy"
                                    << "";
    QTest::newRow("active as a full path") << "@/install/bin/themes/fancy/resources.rcc"
                                           << "" << beside << GoodDescription << NoDamage << "fancy"
                                           << "fancy"
                                           << "";
    QTest::newRow("active as a description path") << "@/install/bin/themes/fancy/description.xml"
                                                  << "" << beside << GoodDescription << NoDamage << "fancy"
                                                  << "fancy"
                                                  << "";
    QTest::newRow("active missing") << "fancy"
                                    << ""
                                    << "" << QByteArray() << NoDamage << ""
                                    << "fancy"
                                    << "Theme \"fancy\" not found";
    QTest::newRow("active without description") << "fancy"
                                                << "" << beside << QByteArray() << NoDamage << ""
                                                << "fancy"
                                                << "description.xml\" is missing";
    QTest::newRow("active with malformed description") << "fancy"
                                                       << "" << beside << QByteArray("<theme>") << NoDamage << ""
                                                       << "fancy"
                                                       << "is not well-formed XML";
    QTest::newRow("active with damaged resources") << "fancy"
                                                   << "" << beside << GoodDescription << BadData << ""
                                                   << "fancy"
                                                   << "is damaged";
    QTest::newRow("active with garbage resources") << "fancy"
                                                   << "" << beside << GoodDescription << Garbage << ""
                                                   << "fancy"
                                                   << "is damaged";
    QTest::newRow("installation's default theme") << ""
                                                  << "fancy"
                                                  << "install/themes/fancy" << GoodDescription << NoDamage << "fancy"
                                                  << "fancy"
                                                  << "";
    QTest::newRow("user's bare resource file") << "elsewhere"
                                               << ""
                                               << "data/themes" << QByteArray() << NoDamage << "fancy"
                                               << "elsewhere"
                                               << "";
    // A name must not lead out of the themes folders, even to a good package.
    QTest::newRow("active leaving the themes folder") << "../../../outside"
                                                      << ""
                                                      << "outside" << GoodDescription << NoDamage << ""
                                                      << "default"
                                                      << "is no theme folder's name";
    QTest::newRow("active as the parent folder") << ".."
                                                 << ""
                                                 << "install/bin/themes/.." << GoodDescription << NoDamage << ""
                                                 << "default"
                                                 << "is no theme folder's name";
    QTest::newRow("active with a newline") << "fan\ncy"
                                           << "" << beside << GoodDescription << NoDamage << ""
                                           << "default"
                                           << "is no theme folder's name";
}

namespace {

struct Entry
{
    QString name;
    QByteArray data;
    quint16 flags = 0;
};

// A compiled resource file (format version 2) with the given files at its root.
QByteArray buildRcc(const QList<Entry>& entries)
{
    QByteArray names;
    QByteArray data;
    QList<quint32> nameAt;
    QList<quint32> dataAt;
    for (const Entry& e : entries) {
        nameAt << quint32(names.size());
        char word[4];
        qToBigEndian<quint16>(quint16(e.name.size()), word);
        names.append(word, 2);
        qToBigEndian<quint32>(0, word);
        names.append(word, 4);
        for (const QChar c : e.name) {
            qToBigEndian<quint16>(c.unicode(), word);
            names.append(word, 2);
        }
        dataAt << quint32(data.size());
        qToBigEndian<quint32>(quint32(e.data.size()), word);
        data.append(word, 4);
        data += e.data;
    }
    auto node = [](quint32 a, quint16 flags, quint32 b, quint32 c) {
        QByteArray n(22, '\0');
        qToBigEndian<quint32>(a, n.data());
        qToBigEndian<quint16>(flags, n.data() + 4);
        qToBigEndian<quint32>(b, n.data() + 6);
        qToBigEndian<quint32>(c, n.data() + 10);
        return n;
    };
    QByteArray tree = node(0, 0x02, quint32(entries.size()), 1);
    for (int i = 0; i < entries.size(); ++i)
        tree += node(nameAt.at(i), entries.at(i).flags, 0, dataAt.at(i));
    QByteArray header(20, '\0');
    memcpy(header.data(), "qres", 4);
    qToBigEndian<quint32>(2, header.data() + 4);
    const quint32 dataOffset = 20;
    const quint32 nameOffset = dataOffset + quint32(data.size());
    const quint32 treeOffset = nameOffset + quint32(names.size());
    qToBigEndian<quint32>(treeOffset, header.data() + 8);
    qToBigEndian<quint32>(dataOffset, header.data() + 12);
    qToBigEndian<quint32>(nameOffset, header.data() + 16);
    return header + data + names + tree;
}

// A zlib entry (qCompress form) that says it expands to `expanded` bytes.
Entry zlibEntry(const QString& name, quint32 expanded, int compressedBytes)
{
    QByteArray payload(4 + compressedBytes, 'z');
    qToBigEndian<quint32>(expanded, payload.data());
    return Entry{name, payload, 0x01};
}

// A zstd entry whose frame header declares `expanded` bytes (or nothing).
Entry zstdEntry(const QString& name, bool withSize, quint64 expanded, int compressedBytes)
{
    QByteArray payload(qMax(compressedBytes, 16), 'z');
    qToLittleEndian<quint32>(0xFD2FB528u, payload.data());
    payload[4] = char(withSize ? 0xC0 : 0x00); // 8-byte content size, or none
    payload[5] = 0;                            // window descriptor
    if (withSize)
        qToLittleEndian<quint64>(expanded, payload.data() + 6);
    return Entry{name, payload, 0x04};
}

const Entry Icon{QStringLiteral("app_icon.ico"), QByteArray("icon")};
const Entry Languages{QStringLiteral("languages.json"), QByteArray("[]")};
constexpr quint32 MiB = 1024 * 1024;

} // namespace

void TestThemePackages::hostilePackages_data()
{
    QTest::addColumn<QByteArray>("rcc");
    QTest::addColumn<QString>("problem"); // empty: the package is good

    QTest::newRow("a plain package") << buildRcc({Icon, Languages}) << "";
    QTest::newRow("modest compression") << buildRcc({Icon, Languages, zlibEntry("a.wav", 90000, 1000)}) << "";
    QTest::newRow("an entry over 64 MiB")
        << buildRcc({Icon, Languages, zlibEntry("bomb.wav", 64 * MiB + 1, 700000)}) << "expands to 67108865 bytes";
    QTest::newRow("over 100 times its size")
        << buildRcc({Icon, Languages, zlibEntry("bomb.svg", 1000000, 9000)}) << "more than 100 times";
    QTest::newRow("the 1.4 MB package of 1.5 GB") << buildRcc(
        {Icon, Languages, zlibEntry("a", 60 * MiB, 700000), zlibEntry("b", 60 * MiB, 700000),
         zlibEntry("c", 60 * MiB, 700000), zlibEntry("d", 60 * MiB, 700000), zlibEntry("e", 60 * MiB, 700000)})
                                                  << "expand to more than 268435456 bytes";
    QTest::newRow("compressed entry without its size")
        << buildRcc({Icon, Languages, Entry{"x", "ab", 0x01}}) << "does not say its size";
    QTest::newRow("zstd with a size") << buildRcc({Icon, Languages, zstdEntry("z", true, 1000, 100)}) << "";
    QTest::newRow("zstd over the limit") << buildRcc({Icon, Languages, zstdEntry("z", true, 300ull * MiB, 100)})
                                         << "expands to";
    QTest::newRow("zstd without a size") << buildRcc({Icon, Languages, zstdEntry("z", false, 0, 100)})
                                         << "does not say its size";
    QTest::newRow("an empty name") << buildRcc({Icon, Languages, Entry{"", "x"}}) << "has an empty name";
    QTest::newRow("no window icon") << buildRcc({Languages}) << "lacks \"app_icon.ico\"";
    QTest::newRow("no language table") << buildRcc({Icon}) << "lacks \"languages.json\"";
    QTest::newRow("nothing at all") << buildRcc({}) << "lacks";
}

void TestThemePackages::hostilePackages()
{
    QFETCH(QByteArray, rcc);
    QFETCH(QString, problem);
    QString reason;
    QCOMPARE(ThemePackages::checkResourceData(rcc, &reason), problem.isEmpty());
    QVERIFY2(reason.contains(problem), qPrintable(reason));
    // Refused packages are never registered.
    makePackage(bin() + "/themes/t", rcc, GoodDescription);
    LogCapture log;
    const bool registered = m_Loader->registerPackage(bin() + "/themes/t/resources.rcc");
    QCOMPARE(registered, problem.isEmpty());
    if (registered)
        QVERIFY(QResource::unregisterResource(bin() + "/themes/t/resources.rcc"));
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
    // Only the default theme has images; every theme has the language table.
    QCOMPARE(QFile::exists(":/images/logo.svg"), loaded.isEmpty());
    QVERIFY(QFile::exists(":/languages.json"));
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
