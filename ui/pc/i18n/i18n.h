#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class QObject;
class QTranslator;

// The languages of the user interface and the installer's language choice.
//
// The table comes from the theme package (":/languages.json": language code
// to [installer code, display name]); only the languages the program
// supports are taken. The installer's choice lives in the user's registry
// (Os::Registry) as an installer code.
namespace I18N {

// Code to display name, and code to installer code; filled by loadLanguages.
extern QMap<QString, QString> languages;
extern QMap<QString, QString> installerCodes;

// The languages the program carries texts for.
QStringList supportedLanguages();

// Fills both maps from ":/languages.json" (empty when it is missing or
// not a JSON object of [installer code, name] pairs).
void loadLanguages();
// Same, from the JSON text of a table.
void loadLanguages(const QByteArray& json);

// The language code of the installer's choice, or empty.
QString getInstallerLanguage();
// Writes the installer code of a language; writes nothing for a code that
// is not in the table.
void setInstallerLanguage(const QString& code);
// The registry key that holds the installer's choice ("Installer Language").
QString installerKeyPath();

// The language chosen at start: the first of the installer's choice (when
// not empty), the stored setting, the locale name ("de_AT") and its first
// two characters that the table holds; "en" otherwise.
QString chooseLanguage(const QString& installer, const QString& stored, const QString& localeName);

// The whole choice at start: reads the locale, the setting
// "settings/language/active" and the installer's choice, logs them, and
// stores the result when it differs or the setting is absent.
QString chooseStartLanguage();

// programFolder + "/translations" when it exists, else
// programFolder + "/../translations".
QString translationFolder(const QString& programFolder);

// Loads (or reloads) the translator of a kind: 0 the program's texts, 1 Qt's
// texts, 2 custom texts. A translator is made on first use, as a child of
// `parent`, and installed; later calls reload the same translator, which
// makes Qt post a language change. Custom texts are optional: without their
// file no custom translator is made.
void loadTranslator(QMap<int, QPointer<QTranslator>>& translators, QObject* parent, int kind, const QString& fileName,
                    const QString& directory);

} // namespace I18N
