/*
 * Fills the language list with those of the table's languages that have a translation file, sorted
 * by display name, and on save stores the user's choice and reloads the translators. m_Chosen is
 * set only by a user change of the list, so a save without one leaves the language alone. The
 * translators map holds the translator for ui_ files under key 0, for qt_ files under 1 and for
 * optional ui_custom_ files under 2.
 */
#include "Widgets/Preferences/language_handler.h"

#include "Widgets/Preferences/preferences_widget.h"
#include "i18n/i18n.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTranslator>

#include <algorithm>
#include <utility>

namespace Preferences {

namespace {

const QLatin1String ActiveLanguageKey("settings/language/active");
const QLatin1String DefaultLanguage("en");

QString storedLanguage()
{
    return Vyx::Settings(Vyx::Settings::Application).value(ActiveLanguageKey, QString(DefaultLanguage)).toString();
}

bool installed(const QString& folder, const QString& code)
{
    // Looks for ui_<code>.qm in a translations folder beside the program folder or one level above
    // it, e.g. code "de" needs translations/ui_de.qm.
    const QString file = QStringLiteral("/ui_") + code + QStringLiteral(".qm");
    return QFile::exists(folder + QStringLiteral("/translations") + file)
           || QFile::exists(folder + QStringLiteral("/../translations") + file);
}

} // namespace

LanguageHandler::LanguageHandler(Ui_preferencesForm* form, const QMap<int, QTranslator*>& translators,
                                 const QString& programFolder, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
    , m_ProgramFolder(programFolder)
{
    for (auto it = translators.cbegin(); it != translators.cend(); ++it)
        m_Translators.insert(it.key(), it.value());
    CONNECT4(this, &LanguageHandler::enableSave, parent, &::Widgets::PreferencesWidget::enableSave);
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &LanguageHandler::saveSettings);

    m_Languages = I18N::languages;
    // An empty table would leave the list empty, so English is added to keep one choice.
    if (m_Languages.isEmpty()) {
        LOG_WARNING() << "The language table is empty or damaged: only English is offered";
        m_Languages.insert(QString(DefaultLanguage), QStringLiteral("English"));
    }
    const QString current = storedLanguage();
    QList<std::pair<QString, QString>> byName; // display name, code
    for (auto it = m_Languages.cbegin(); it != m_Languages.cend(); ++it) {
        // Codes become part of file names, so only codes that pass isFileNameCode are listed.
        if (!isFileNameCode(it.key())) {
            LOG_WARNING() << "The language table's code " << it.key().left(40) << " cannot name a file";
            continue;
        }
        byName.append({it.value(), it.key()});
    }
    // The stable sort keeps table order for equal display names.
    std::stable_sort(
        byName.begin(), byName.end(),
        [](const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) { return a.first < b.first; });
    QComboBox* select = m_Form->languageSelect;
    for (const auto& [name, code] : byName) {
        if (!installed(m_ProgramFolder, code))
            continue;
        select->addItem(QIcon(), name, code);
        // The stored language is selected when it is listed; otherwise the first item stays
        // current.
        if (code == current)
            select->setCurrentIndex(select->count() - 1);
    }
    m_Form->LanguageBox->setEnabled(true);
    // Connected after filling, so the selection made while loading does not count as the user's
    // choice.
    CONNECT4(select, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LanguageHandler::changed);
}

bool LanguageHandler::isFileNameCode(const QString& code)
{
    // E.g. "pt_BR" passes, "../x" fails on "." and "/", and an empty code or one over 32
    // characters fails.
    if (code.isEmpty() || code.size() > 32)
        return false;
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
    });
}

void LanguageHandler::changed()
{
    m_Chosen = true;
    emit enableSave(true);
}

void LanguageHandler::saveSettings()
{
    // Only the user's own choice switches the language.
    if (!m_Chosen)
        return;
    const QString code = m_Form->languageSelect->currentData(Qt::UserRole).toString();
    // Nothing is written when the selection has no code or equals the stored language.
    if (code.isEmpty() || code == storedLanguage())
        return;
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(ActiveLanguageKey, code);
        // A failed write stops before any translator is touched.
        if (!settings.save()) {
            m_Widget->saveFailed(tr("Language"));
            return;
        }
    }
    I18N::setInstallerLanguage(code);
    QTranslator* texts = m_Translators.value(0);
    QTranslator* qtTexts = m_Translators.value(1);
    // Without both main translators the choice is only stored.
    if (!texts || !qtTexts)
        return;
    // Falls back to the default for a code missing from the table.
    const QString language = m_Languages.contains(code) ? code : QString(DefaultLanguage);
    const QString folder = I18N::translationFolder(m_ProgramFolder);
    if (!QDir(folder).exists())
        return;
    LOG_INFO() << "Switching the language to " << language;
    // A missing program translation is logged as a warning, a missing Qt one only as a debug
    // message.
    if (!texts->load(QStringLiteral("ui_") + language, folder))
        LOG_WARNING() << "No translation ui_" << language << " in " << folder;
    if (!qtTexts->load(QStringLiteral("qt_") + language, folder))
        LOG_DEBUG() << "No Qt translation qt_" << language << " in " << folder;
    if (QTranslator* custom = m_Translators.value(2)) {
        // The custom translator is loaded only when its file exists.
        if (QFile::exists(folder + QStringLiteral("/ui_custom_") + language + QStringLiteral(".qm")))
            custom->load(QStringLiteral("ui_custom_") + language, folder);
    }
}

} // namespace Preferences
