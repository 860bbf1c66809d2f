/*
 * Finds, checks and registers the theme package that supplies the program's resources. Theme names
 * and folders come from settings and from two places beside the program plus the user's data
 * folder. Before a compiled resource file is registered, its description XML must parse and its
 * binary layout is walked: header, tree, names and data offsets, and the sizes that compressed
 * entries declare. loadTheme tries the active theme first, then the default, and keeps the
 * registered file for unloadTheme. The free functions in Themes make a ThemePackages with the
 * running program's folders for each call.
 */
#include "application/theme_packages.h"

#include <Hyl/Io/RegularFile.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Path.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QResource>
#include <QXmlStreamReader>
#include <QtEndian>

#include <vector>

namespace Utils {

namespace {

const QString ResourceFileName = QStringLiteral("resources.rcc");
const QString DescriptionFileName = QStringLiteral("description.xml");
const QString DefaultThemeKey = QStringLiteral("defaults/theme");
const QString ActiveThemeKey = QStringLiteral("settings/themes/active");
const QString DefaultThemeName = QStringLiteral("default");

// Limits of what a package's compressed entries may expand to.
constexpr quint64 MaxExpandedEntry = 64ull * 1024 * 1024;
// Two limits: the sum over every compressed entry, and the factor by which one entry may grow. For
// example, 1000 stored bytes may expand to at most 100000.
constexpr quint64 MaxExpandedTotal = 256ull * 1024 * 1024;
constexpr quint64 MaxExpansionRatio = 100;

// The content size a zstd frame header declares; false when it declares
// none or is no zstd frame.
bool zstdContentSize(const uchar* data, quint64 size, quint64* result)
{
    // Fewer than six bytes, or another leading word, means no size is known.
    if (size < 6 || qFromLittleEndian<quint32>(data) != 0xFD2FB528u)
        return false;
    const uchar descriptor = data[4];
    // From the descriptor: the top two bits pick the size of the content-size field, bit 5 marks a
    // single segment (no window byte), and the low two bits pick the length of the dictionary id.
    const int fcsFlag = descriptor >> 6;
    const bool singleSegment = descriptor & 0x20;
    const int dictionaryFlag = descriptor & 0x03;
    quint64 at = 5;
    if (!singleSegment)
        at += 1; // window descriptor
    static const int dictionarySizes[] = {0, 1, 2, 4};
    at += quint64(dictionarySizes[dictionaryFlag]);
    static const int fcsSizes[] = {0, 2, 4, 8};
    // A flag of 0 still means a one-byte field when the frame is a single segment. Example:
    // descriptor 0x60 gives flag 1, a two-byte field at offset 5.
    const int fcsSize = fcsFlag == 0 ? (singleSegment ? 1 : 0) : fcsSizes[fcsFlag];
    if (fcsSize == 0 || at + quint64(fcsSize) > size)
        return false;
    quint64 value = 0;
    for (int i = fcsSize - 1; i >= 0; --i)
        value = (value << 8) | data[at + quint64(i)];
    // A two-byte field is stored minus 256. Bytes 0x10 0x00 read little-endian as 16, so the
    // content size is 272.
    if (fcsSize == 2)
        value += 256;
    *result = value;
    return true;
}

void setProblem(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
}

// Reads big-endian numbers out of a buffer, refusing reads past its end.
class Reader
{
public:
    explicit Reader(const QByteArray& data)
        : m_Data(reinterpret_cast<const uchar*>(data.constData()))
        , m_Size(quint64(data.size()))
    {}

    quint64 size() const { return m_Size; }
    // Written as a subtraction so that offset plus length cannot overflow. With a size of 20,
    // has(16, 8) fails because 8 > 4.
    bool has(quint64 offset, quint64 length) const { return offset <= m_Size && length <= m_Size - offset; }
    // These reads do no checking themselves; callers test has() first.
    quint16 u16(quint64 offset) const { return qFromBigEndian<quint16>(m_Data + offset); }
    quint32 u32(quint64 offset) const { return qFromBigEndian<quint32>(m_Data + offset); }
    const uchar* at(quint64 offset) const { return m_Data + offset; }

private:
    const uchar* m_Data;
    quint64 m_Size;
};

} // namespace

// --- Utils::Themes ------------------------------------------------------------

namespace Themes {

QString defaultTheme()
{
    return Vyx::Settings(Vyx::Settings::Defaults).value(DefaultThemeKey, DefaultThemeName).toString();
}

QString activeTheme()
{
    return Vyx::Settings(Vyx::Settings::Application).value(ActiveThemeKey, defaultTheme()).toString();
}

void setActiveTheme(const QString& name)
{
    Vyx::Settings settings(Vyx::Settings::Application);
    settings.setValue(ActiveThemeKey, name);
    settings.sync();
}

// Example: "/opt/p/themes/dark/resources.rcc" gives "dark". A path without a "/themes/<name>/"
// tail, or a plain name, comes back unchanged.
QString themeNameFromPath(const QString& path)
{
    // ".../themes/<name>/resources.rcc" or ".../themes/<name>/description.xml".
    // (Plain string searches: this runs before the first frame, where a
    // regular expression would bring the expression compiler in for it alone.)
    for (const QLatin1String file : {QLatin1String("/resources.rcc"), QLatin1String("/description.xml")}) {
        if (!path.endsWith(file))
            continue;
        const QStringRef folder = path.leftRef(path.size() - file.size());
        const int slash = folder.lastIndexOf(QLatin1Char('/'));
        // slash > 0 and slash + 1 < size make sure there is a parent folder and a non-empty name
        // after it.
        if (slash > 0 && slash + 1 < folder.size() && folder.left(slash).endsWith(QLatin1String("/themes")))
            return folder.mid(slash + 1).toString();
    }
    return path;
}

QStringList themeFolders(const QString& name, bool withUserFolder)
{
    return ThemePackages().themeFolders(name, withUserFolder);
}

QString resourceFile(const QString& name)
{
    return ThemePackages().resourceFile(name);
}

QStringList listThemes(const QStringList& folders, bool descriptionPaths)
{
    return ThemePackages().listThemes(folders, descriptionPaths);
}

} // namespace Themes

// --- ThemePackages ------------------------------------------------------------

ThemePackages::ThemePackages()
    : ThemePackages(QCoreApplication::applicationDirPath(), Vyx::Utils::Path::writableDataPath())
{}

ThemePackages::ThemePackages(const QString& programFolder, const QString& dataFolder)
    : m_ProgramFolder(programFolder)
    , m_DataFolder(dataFolder)
{}

QStringList ThemePackages::themeFolders(const QString& name, bool withUserFolder) const
{
    QStringList result;
    // The program folder's own themes folder and the one beside it; each counts only if it exists,
    // and it is returned in canonical form.
    const QStringList places = {QStringLiteral("/themes"), QStringLiteral("/../themes")};
    for (const QString& place : places) {
        QString candidate = m_ProgramFolder + place;
        if (!name.isEmpty())
            candidate += QLatin1Char('/') + name;
        if (QDir(candidate).exists())
            result.append(QFileInfo(candidate).canonicalFilePath());
    }
    if (withUserFolder)
        result.append(m_DataFolder + QStringLiteral("/themes"));
    return result;
}

QString ThemePackages::resourceFile(const QString& name) const
{
    // A name is one folder below a themes folder: "../" and the like would
    // leave it.
    if (!isValidThemeName(name))
        return QString();
    // Program folders come first, so an installed theme wins over one of the same name in the
    // user's folder.
    const QStringList folders = themeFolders(name, true);
    for (const QString& folder : folders) {
        const QString file = folder + QLatin1Char('/') + ResourceFileName;
        if (QFile::exists(file))
            return QFileInfo(file).canonicalFilePath();
    }
    return QString();
}

QStringList ThemePackages::listThemes(const QStringList& folders, bool descriptionPaths) const
{
    // Skips "." and "..", whose names are made only of dots.
    static const QRegularExpression notOnlyDots(QStringLiteral("[^.]"));
    // No folders given means the program's and the user's themes folders.
    const QStringList searched = folders.isEmpty() ? themeFolders(QString(), true) : folders;
    QStringList result;
    for (const QString& folder : searched) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QStringList subFolders = dir.entryList(QDir::Dirs);
        for (const QString& sub : subFolders) {
            if (!sub.contains(notOnlyDots))
                continue;
            const QString packageFolder = folder + QLatin1Char('/') + sub;
            const QString description = packageFolder + QLatin1Char('/') + DescriptionFileName;
            if (!QFile::exists(description))
                continue;
            // Only subfolders that hold a description file count as themes.
            result.append(descriptionPaths ? description : packageFolder);
        }
    }
    return result;
}

bool ThemePackages::checkDescription(const QString& descriptionFile, QString* problem)
{
    QFile file;
    QString reason;
    // The missing case is reported apart from other read failures; everything else goes through
    // RegularFile::open, which gives its own reason.
    if (!QFileInfo::exists(descriptionFile) && Hyl::Io::RegularFile::isMissingOrRegular(descriptionFile)) {
        setProblem(problem, QStringLiteral("\"%1\" is missing").arg(descriptionFile));
        return false;
    }
    if (!Hyl::Io::RegularFile::open(file, descriptionFile, &reason)) {
        setProblem(problem, QStringLiteral("\"%1\" cannot be read: %2").arg(descriptionFile, reason));
        return false;
    }
    QXmlStreamReader reader(&file);
    // The whole document is read only to find out whether it parses; its content is not used here.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        setProblem(problem, QStringLiteral("\"%1\" is not well-formed XML (line %2, column %3: %4)")
                                .arg(descriptionFile)
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .arg(reader.errorString()));
        return false;
    }
    return true;
}

bool ThemePackages::checkResourceData(const QByteArray& data, QString* problem)
{
    const Reader r(data);
    // Header: "qres", format version, offsets of the tree, the data and the
    // names; from version 3 on a flags word.
    if (!r.has(0, 20) || data.left(4) != QByteArrayLiteral("qres")) {
        setProblem(problem, QStringLiteral("not a compiled resource file"));
        return false;
    }
    const quint32 version = r.u32(4);
    // Only versions 1 to 3 are accepted.
    if (version < 1 || version > 3) {
        setProblem(problem, QStringLiteral("unknown resource format version %1").arg(version));
        return false;
    }
    const quint64 treeOffset = r.u32(8);
    const quint64 dataOffset = r.u32(12);
    const quint64 nameOffset = r.u32(16);
    // Version 3 headers carry a flags word, so they need 24 bytes instead of 20.
    if (version >= 3 && !r.has(0, 24)) {
        setProblem(problem, QStringLiteral("truncated header"));
        return false;
    }
    if (treeOffset >= r.size() || dataOffset >= r.size() || nameOffset >= r.size()) {
        setProblem(problem, QStringLiteral("section offsets lie outside the file"));
        return false;
    }

    // Version 2 and later tree entries are 22 bytes long, older ones 14.
    const quint64 nodeSize = version >= 2 ? 22 : 14;
    // The tree runs to the end of the file at most, so this is an upper bound on the number of
    // entries, and it sizes the seen table.
    const quint64 nodeCount = (r.size() - treeOffset) / nodeSize;
    if (nodeCount == 0) {
        setProblem(problem, QStringLiteral("truncated resource tree"));
        return false;
    }
    constexpr quint16 Compressed = 0x01;
    constexpr quint16 Directory = 0x02;
    constexpr quint16 CompressedZstd = 0x04;

    // A name holds a 16-bit length and then, from its sixth byte, that many UTF-16 units. It is
    // only called on entries whose name was bounds-checked during the walk.
    auto nameOf = [&](quint64 node) {
        const quint64 name = nameOffset + r.u32(treeOffset + node * nodeSize);
        const quint16 length = r.u16(name);
        QString text;
        for (quint16 i = 0; i < length; ++i)
            text += QChar(r.u16(name + 6 + quint64(i) * 2));
        return text;
    };

    std::vector<bool> seen(nodeCount, false);
    // A depth-first walk from the root (entry 0); seen keeps each entry from being queued twice.
    std::vector<quint64> pending{0};
    seen[0] = true;
    QStringList rootFiles;
    quint64 totalExpanded = 0;
    while (!pending.empty()) {
        const quint64 node = pending.back();
        pending.pop_back();
        const quint64 at = treeOffset + node * nodeSize;
        if (!r.has(at, nodeSize)) {
            setProblem(problem, QStringLiteral("resource entry %1 lies outside the file").arg(node));
            return false;
        }
        // The flags are at offset 4 of each entry. Directories keep their child count at 6 and
        // their first child at 10; files keep their data offset at 10.
        const quint16 flags = r.u16(at + 4);
        if (node == 0 && !(flags & Directory)) {
            setProblem(problem, QStringLiteral("the resource root is not a directory"));
            return false;
        }
        // The root is the only entry allowed to have no name.
        if (node != 0) {
            const quint64 name = nameOffset + r.u32(at);
            if (!r.has(name, 6) || !r.has(name + 6, quint64(r.u16(name)) * 2)) {
                setProblem(problem, QStringLiteral("the name of resource entry %1 lies outside the file").arg(node));
                return false;
            }
            if (r.u16(name) == 0) {
                setProblem(problem, QStringLiteral("resource entry %1 has an empty name").arg(node));
                return false;
            }
        }
        if (flags & Directory) {
            const quint64 childCount = r.u32(at + 6);
            const quint64 firstChild = r.u32(at + 10);
            if (childCount == 0)
                continue;
            // Children always follow their directory; anything else is damage
            // (and could make the tree loop).
            if (firstChild <= node || firstChild >= nodeCount || childCount > nodeCount - firstChild) {
                setProblem(problem, QStringLiteral("resource directory %1 has invalid children").arg(node));
                return false;
            }
            for (quint64 child = firstChild; child < firstChild + childCount; ++child) {
                if (!seen[child]) {
                    seen[child] = true;
                    pending.push_back(child);
                }
            }
        } else {
            const quint64 payload = dataOffset + r.u32(at + 10);
            // Each payload starts with a 32-bit stored length, and those bytes must lie inside the
            // file.
            if (!r.has(payload, 4) || !r.has(payload + 4, r.u32(payload))) {
                setProblem(problem, QStringLiteral("the data of resource entry %1 lies outside the file").arg(node));
                return false;
            }
            const quint64 stored = r.u32(payload);
            if (flags & (Compressed | CompressedZstd)) {
                // What the entry says it expands to, checked before anything
                // is expanded: a small package must not take the memory.
                quint64 expanded = 0;
                quint64 compressed = stored;
                bool known = false;
                if (flags & Compressed) {
                    // For zlib entries the stored bytes start with a 4-byte expanded size. The
                    // remaining stored − 4 bytes are the compressed data, and that figure feeds
                    // the ratio check.
                    if (stored >= 4) {
                        expanded = r.u32(payload + 4);
                        compressed = stored - 4;
                        known = true;
                    }
                } else {
                    // zstd entries hold a frame whose header must declare the content size; a
                    // frame that does not is refused.
                    known = zstdContentSize(r.at(payload + 4), stored, &expanded);
                }
                if (!known) {
                    setProblem(problem, QStringLiteral("compressed resource entry %1 does not say its size").arg(node));
                    return false;
                }
                if (expanded > MaxExpandedEntry) {
                    setProblem(problem, QStringLiteral("compressed resource entry %1 expands to %2 bytes (at most %3)")
                                            .arg(node)
                                            .arg(expanded)
                                            .arg(MaxExpandedEntry));
                    return false;
                }
                // The qMax keeps an empty payload from allowing no growth at all: zero stored
                // bytes may declare up to 100.
                if (expanded > MaxExpansionRatio * qMax<quint64>(compressed, 1)) {
                    setProblem(problem, QStringLiteral(
                                            "compressed resource entry %1 expands %2 bytes to %3 (more than %4 times)")
                                            .arg(node)
                                            .arg(compressed)
                                            .arg(expanded)
                                            .arg(MaxExpansionRatio));
                    return false;
                }
                totalExpanded += expanded;
                if (totalExpanded > MaxExpandedTotal) {
                    setProblem(problem, QStringLiteral("compressed resource entries expand to more than %1 bytes")
                                            .arg(MaxExpandedTotal));
                    return false;
                }
            }
        }
    }
    // The files at the root every theme must have.
    const quint64 rootAt = treeOffset;
    // Only the root's direct children that are files are collected, and their names are compared
    // exactly.
    if (r.u32(rootAt + 6) > 0) {
        const quint64 firstChild = r.u32(rootAt + 10);
        for (quint64 child = firstChild; child < firstChild + r.u32(rootAt + 6); ++child)
            if (!(r.u16(treeOffset + child * nodeSize + 4) & Directory))
                rootFiles << nameOf(child);
    }
    for (const QString& required : requiredFiles()) {
        if (!rootFiles.contains(required)) {
            setProblem(problem, QStringLiteral("the package lacks \"%1\", which every theme must have").arg(required));
            return false;
        }
    }
    return true;
}

QStringList ThemePackages::requiredFiles()
{
    return {QStringLiteral("app_icon.ico"), QStringLiteral("languages.json")};
}

bool ThemePackages::isValidThemeName(const QString& name)
{
    // A name must be a single path part: not empty, not "." or "..", with no separators or control
    // characters.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool ThemePackages::checkResourceFile(const QString& resourceFile, QString* problem)
{
    QFile file;
    QString reason;
    if (!Hyl::Io::RegularFile::open(file, resourceFile, &reason)) {
        setProblem(problem, QStringLiteral("\"%1\" cannot be read: %2").arg(resourceFile, reason));
        return false;
    }
    // The whole file is read into memory and checked before Qt sees it.
    if (!checkResourceData(file.readAll(), &reason)) {
        setProblem(problem, QStringLiteral("\"%1\" is damaged: %2").arg(resourceFile, reason));
        return false;
    }
    return true;
}

bool ThemePackages::checkPackage(const QString& resourceFile, QString* problem) const
{
    const QFileInfo info(resourceFile);
    const QString folder = info.absolutePath();
    const QString userThemes = QFileInfo(m_DataFolder + QStringLiteral("/themes")).absoluteFilePath();
    // A file lying directly in the user's themes folder needs no description; every other package
    // must have a valid description.xml next to it.
    const bool bareUserFile = QFileInfo(folder).canonicalFilePath() == QFileInfo(userThemes).canonicalFilePath();
    if (!bareUserFile && !checkDescription(folder + QLatin1Char('/') + DescriptionFileName, problem))
        return false;
    return checkResourceFile(resourceFile, problem);
}

bool ThemePackages::registerPackage(const QString& resourceFile)
{
    QString problem;
    if (!checkPackage(resourceFile, &problem)) {
        LOG_WARNING() << "Theme package not used: " << problem;
        return false;
    }
    // The layout check comes first; Qt's own registration can still refuse the file.
    if (!QResource::registerResource(resourceFile)) {
        LOG_WARNING() << "Theme package not used: \"" << resourceFile << "\" could not be registered";
        return false;
    }
    LOG_INFO() << "Theme package registered: " << resourceFile;
    return true;
}

bool ThemePackages::loadTheme()
{
    m_DefaultTheme = Themes::defaultTheme();
    // The setting may hold a path to a package file; it is reduced to the theme's folder name.
    QString active = Themes::themeNameFromPath(Themes::activeTheme());
    if (!isValidThemeName(active)) {
        LOG_WARNING() << "Theme name \"" << active << "\" is no theme folder's name; using the default theme \""
                      << m_DefaultTheme << "\"";
        active = m_DefaultTheme;
    }

    QString file = resourceFile(active);
    bool registered = false;
    if (file.isEmpty())
        LOG_WARNING() << "Theme \"" << active << "\" not found; trying the default theme \"" << m_DefaultTheme << "\"";
    else
        registered = registerPackage(file);

    // A missing or rejected active theme falls back to the default, which goes through the same
    // checks. If the default fails too, the caller shows a fatal error.
    if (!registered) {
        file = resourceFile(m_DefaultTheme);
        if (file.isEmpty())
            LOG_ERROR() << "Default theme \"" << m_DefaultTheme << "\" not found below " << m_ProgramFolder;
        else
            registered = registerPackage(file);
    }
    if (!registered)
        return false;

    m_Registered = file;
    // The name chosen above is written back, so a path-style setting is stored as a plain name
    // from now on.
    Themes::setActiveTheme(active);
    return true;
}

void ThemePackages::unloadTheme()
{
    // Safe to call twice, or before any load succeeded: nothing is registered then.
    if (m_Registered.isEmpty())
        return;
    QResource::unregisterResource(m_Registered);
    m_Registered.clear();
}

} // namespace Utils
