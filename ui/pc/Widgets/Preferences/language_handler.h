#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTranslator;
class Ui_preferencesForm;

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The Language group of the General tab: the languages of the program's
// table whose translation ("ui_<code>.qm") is installed beside the program
// or one level above it, ordered by display name. OK stores the choice
// (application settings "settings/language/active"), tells the installer and
// reloads the translators, so every window follows at once. Only a choice
// the user made in the box is saved: a stored language without its file
// shows the first item, and OK then leaves the stored language alone.
class LanguageHandler : public QObject
{
    Q_OBJECT

public:
    // `translators`: the application's by kind (0 program, 1 Qt, 2 custom
    // texts); `programFolder`: where the program runs from.
    LanguageHandler(Ui_preferencesForm* form, const QMap<int, QTranslator*>& translators, const QString& programFolder,
                    ::Widgets::PreferencesWidget* parent);

    // A code that can name one translation file: letters, digits, "_" and
    // "-" only.
    static bool isFileNameCode(const QString& code);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();

private:
    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    QMap<int, QPointer<QTranslator>> m_Translators;
    QString m_ProgramFolder;
    QMap<QString, QString> m_Languages;
    bool m_Chosen = false;
};

} // namespace Preferences
