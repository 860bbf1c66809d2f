#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
class WebButtonUiHelper;
}

namespace QML {

// The main window's web button (configuration value 421): its links come
// from the session's handler in the user's language, room links go to the
// application (tavoLinkClicked). Nothing is made without the session's
// handler or the value.
class MainWindowWebButton : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;
    // The language the user chose.
    using Language = std::function<QString()>;

    MainWindowWebButton(Vyx::Sessions::SessionManagerBase* session, const Vyx::Configuration::Config* config,
                        Language language, const Step& step, QObject* parent);

    Utils::WebButtonUiHelper* uiHelper() const { return m_UiHelper; }
    // The session's handler of the links (null without the button).
    QObject* handler() const;
    // The language may have changed: the links' group names follow.
    void languageChanged();
    // Makes the web view item known to documents (loading its library the
    // first time); false, with a log entry, when it cannot be had.
    static bool ensureWebView();

signals:
    void tavoLinkClicked(const QString& link);

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    Language m_Language;
    Utils::WebButtonUiHelper* m_UiHelper = nullptr;
};

} // namespace QML
