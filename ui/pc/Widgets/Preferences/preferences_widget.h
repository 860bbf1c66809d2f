#pragma once

#include <QAbstractItemModel>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTranslator;
class Ui_preferencesForm;

namespace Vyx::Sessions {
class SessionManagerBase;
}

namespace Utils {
class ApplicationShell;
}

namespace Widgets {

// The content of the preferences window: the tabbed form, the tabs and groups
// the session and the server configuration allow, and one handler per page.
// The widget only relays: the window's save and cancel reach the handlers
// through saveSettings() and cancelSettings().
class PreferencesWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* addinsModel READ addinsModel CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)
    // Read by the window after a save.
    Q_PROPERTY(QStringList failedPages READ failedPages)
    Q_PROPERTY(int savingPages READ savingPages)

public:
    // The tab to open; 0 and every other value open General.
    enum Page {
        General = 0,
        Audio = 1,
        Video = 2,
        Credentials = 3,
        Proxy = 4,
        Addins = 5,
    };
    Q_ENUM(Page)

    // Configuration values that decide the tabs.
    enum ConfigurationValue {
        AudioAllowed = 85,
        VideoAllowed = 100,
        OutlookAddins = 186,
        Connectors = 312,
        AddinsAllowed = 401,
    };

    PreferencesWidget(Vyx::Sessions::SessionManagerBase* session, Utils::ApplicationShell* shell,
                      const QMap<int, QTranslator*>& translators, int page, QAbstractItemModel* addinsModel,
                      QWidget* parent);
    ~PreferencesWidget() override;

    QAbstractItemModel* addinsModel() const { return m_AddinsModel.data(); }
    QString languageChangeProperty() const { return QString(); }
    Ui_preferencesForm* form() const { return m_Form.get(); }

    // Pages whose settings could not be written during the last save (a
    // handler reports with saveFailed()); cleared when a save starts.
    QStringList failedPages() const { return m_FailedPages; }
    // The pages that save when the window saves (those that receive
    // saveSettings()).
    int savingPages() const;

signals:
    void enableSave(bool enable);
    void saveSettings();
    void cancelSettings();
    void qualityDetectionEnabled();
    void languageChanged();

public slots:
    void setAddinsListVisibility();
    // A handler could not write its settings file; the page is named to the
    // user and the window stays open.
    void saveFailed(const QString& page);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void removeTab(QWidget* tab);
    // Pages that no handler fills yet show their controls disabled.
    void disableUnfilledPages();

    std::unique_ptr<Ui_preferencesForm> m_Form;
    QPointer<QAbstractItemModel> m_AddinsModel;
    QStringList m_FailedPages;
};

} // namespace Widgets
