/*
 * Reads the language table from the theme resource into two global maps, turns the installer's
 * registry choice back into a language code, picks and stores the start language, and finds and
 * loads translation files. The maps are the shared state: getInstallerLanguage,
 * setInstallerLanguage and chooseLanguage only see what loadLanguages last put there, so it must
 * run first, and chooseStartLanguage does that itself. The installer value is read and written
 * through Os::Registry with a slash-separated path, while installerKeyPath gives the same key
 * backslash-separated and is used only in log lines.
 */
#include "i18n/i18n.h"

#include <Hyl/Core/Logging/Log.h>
#include <Os/Registry.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

namespace I18N {

// Both maps are cleared and filled together, so they always hold the same set of language codes.
QMap<QString, QString> languages;
QMap<QString, QString> installerCodes;

namespace {

// Table entries whose code is not in this list are skipped, so a new language needs its code here
// as well as in the table.
const char SupportedLanguages[] = "en,qps";
const char InstallerKey[] = "Software/Ardel Global/Ardel Telvano";
const char InstallerValue[] = "Installer Language";
const char ActiveLanguageKey[] = "settings/language/active";

// The full path Os::Registry takes: the key and the value name joined with '/'.
QString installerValueKey()
{
    return QLatin1String(InstallerKey) + QLatin1Char('/') + QLatin1String(InstallerValue);
}

} // namespace

QStringList supportedLanguages()
{
    return QString::fromLatin1(SupportedLanguages).split(QLatin1Char(','));
}

void loadLanguages(const QByteArray& json)
{
    // Cleared first, so an unreadable table leaves both maps empty rather than holding the
    // previous load.
    languages.clear();
    installerCodes.clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An array, a bare value or text that does not parse ends here, with both maps empty.
    if (!document.isObject()) {
        LOG_WARNING() << "The language table cannot be read: " << error.errorString();
        return;
    }
    const QVariantMap table = document.object().toVariantMap();
    const QStringList supported = supportedLanguages();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (!supported.contains(it.key()))
            continue;
        // A value that is not a list becomes an empty list and fails the size check; items after
        // the second are ignored. For example {"en": ["a", "English"]} gives languages["en"] =
        // "English" and installerCodes["en"] = "a".
        const QVariantList entry = it.value().toList();
        if (entry.size() < 2 || !entry.at(0).canConvert<QString>() || !entry.at(1).canConvert<QString>()) {
            LOG_WARNING() << "The language table's entry for " << it.key() << " is not [installer code, name]";
            continue;
        }
        languages.insert(it.key(), entry.at(1).toString());
        installerCodes.insert(it.key(), entry.at(0).toString());
    }
}

void loadLanguages()
{
    QFile file(QStringLiteral(":/languages.json"));
    // A missing resource ends in the same state as an unreadable one: both maps empty.
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_WARNING() << "No language table in the theme package";
        languages.clear();
        installerCodes.clear();
        return;
    }
    // The table is a handful of entries; anything much bigger is not one.
    loadLanguages(file.read(1 << 20));
}

QString installerKeyPath()
{
    // Only logged; reading and writing go through installerValueKey instead.
    return QStringLiteral("HKEY_CURRENT_USER\\")
           + QString::fromLatin1(InstallerKey).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString getInstallerLanguage()
{
    // The reverse lookup takes the first language in the map's key order whose installer code
    // equals the stored value.
    const QString value = Os::Registry::value(Os::Registry::CurrentUser, installerValueKey(), QString()).toString();
    LOG_INFO() << "Registry path for installer is: " << installerKeyPath() << " code: " << value;
    for (auto it = installerCodes.constBegin(); it != installerCodes.constEnd(); ++it) {
        if (it.value() == value)
            return it.key();
    }
    return QString();
}

void setInstallerLanguage(const QString& code)
{
    // value() gives an empty string for a code the table lacks, which the check below turns into
    // no write.
    const QString installer = installerCodes.value(code);
    LOG_INFO() << "Registry path for installer is: " << installerKeyPath() << " lang: " << code
               << " code: " << installer;
    if (!installer.isEmpty())
        Os::Registry::setValue(Os::Registry::CurrentUser, installerValueKey(), installer);
}

QString chooseLanguage(const QString& installer, const QString& stored, const QString& localeName)
{
    // Example with a table of "en" and "qps": installer empty, stored empty, localeName "de_AT"
    // gives the candidates "", "de_AT" and "de"; none is in the table, so the result is "en".
    QStringList candidates;
    if (!installer.isEmpty())
        candidates << installer;
    candidates << stored << localeName << localeName.left(2);
    for (const QString& candidate : qAsConst(candidates)) {
        if (languages.contains(candidate))
            return candidate;
    }
    return QStringLiteral("en");
}

QString chooseStartLanguage()
{
    loadLanguages();
    // The user's first display language comes before the system locale name, which is only the
    // fallback when that list is empty.
    const QStringList uiLanguages = QLocale::system().uiLanguages();
    const QLocale locale(uiLanguages.isEmpty() ? QLocale::system().name() : uiLanguages.first());
    LOG_INFO() << "systemLocale: " << locale.name();

    Vyx::Settings settings(Vyx::Settings::Application);
    // Kept apart from the value because an absent key also reads as empty; with it, the first run
    // records the chosen language even when nothing differs.
    const bool hasStored = settings.contains(QLatin1String(ActiveLanguageKey));
    const QString stored = settings.value(QLatin1String(ActiveLanguageKey)).toString();
    const QString installer = getInstallerLanguage();
    const QString language = chooseLanguage(installer, stored, locale.name());
    LOG_INFO() << "language: " << language;
    if (language != stored || !hasStored)
        settings.setValue(QLatin1String(ActiveLanguageKey), language);
    return language;
}

QString translationFolder(const QString& programFolder)
{
    // Only the folder beside the program is checked; the parent-folder path is returned without
    // checking that it exists.
    const QString beside = programFolder + QStringLiteral("/translations");
    return QFile::exists(beside) ? beside : programFolder + QStringLiteral("/../translations");
}

void loadTranslator(QMap<int, QPointer<QTranslator>>& translators, QObject* parent, int kind, const QString& fileName,
                    const QString& directory)
{
    CHECK_RETURN(kind >= 0 && kind <= 2);
    // A QPointer reads as null both when no translator was made and when it has since been
    // deleted; in either case a new one is made and replaces the entry.
    QTranslator* translator = translators.value(kind);
    const bool exists = QFile::exists(directory + QLatin1Char('/') + fileName + QStringLiteral(".qm"));
    // An existing custom translator is still reloaded when its file is missing; the failed load
    // leaves it empty, so no custom texts of the previous language remain.
    if (kind == 2 && !exists && !translator)
        return;
    const bool created = !translator;
    if (created) {
        translator = new QTranslator(parent);
        translators.insert(kind, translator);
    }
    // Qt's fallbacks apply: ui_de_AT is tried as ui_de_AT, ui_de and ui.
    if (!translator->load(fileName, directory, QString(), QString()))
        LOG_DEBUG() << "No translation " << fileName << " in " << directory;
    // Only a newly made translator is installed; installing one already in place would add it
    // twice.
    if (created)
        QCoreApplication::installTranslator(translator);
}

} // namespace I18N
