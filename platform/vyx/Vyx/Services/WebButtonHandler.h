#pragma once

#include <Vyx/Backend/Channel.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace Vyx {
namespace Services {

// The account's web link for the main window's web button: one direct
// address (shown inside the window when `targetMain`, else in the desktop's
// browser), or groups of links (`model`). Errors: 1 the configuration is
// unusable, 2 the content could not be loaded. Fed by the service's
// web-links area (its controller); until it reports, the handler is not
// ready.
class WebButtonHandler : public Backend::AreaController
{
    Q_OBJECT
    Q_PROPERTY(bool direct READ getDirect NOTIFY changed)
    Q_PROPERTY(bool targetMain READ getTargetMain NOTIFY changed)
    Q_PROPERTY(int error READ getError NOTIFY changed)
    Q_PROPERTY(bool isReady READ isReady NOTIFY changed)
    Q_PROPERTY(QString tooltip READ getTooltip NOTIFY changed)
    Q_PROPERTY(QObject* model READ getModel NOTIFY changed)
    Q_PROPERTY(QString activeLang READ getActiveLang NOTIFY changed)
    Q_PROPERTY(QString defaultLang READ getDefaultLang NOTIFY changed)

public:
    explicit WebButtonHandler(QObject* parent = nullptr);

    bool getDirect() const { return m_Direct; }
    bool getTargetMain() const { return m_TargetMain; }
    int getError() const { return m_Error; }
    bool isReady() const { return m_Ready; }
    QString getTooltip() const { return m_Tooltip; }
    QObject* getModel() const { return m_Model.data(); }
    QString getActiveLang() const { return m_ActiveLang; }
    QString getDefaultLang() const { return m_DefaultLang; }
    // The direct link's address (empty for groups of links).
    Q_INVOKABLE QString ConfigurationUrl() const { return m_Url; }
    // The address to open for a link: trimmed of surrounding blanks and
    // control characters; longer than MaxUrlLength gives an empty text.
    void resolveUrl(QString& url) const;

    static constexpr int MaxUrlLength = 8192;

    // What the web-links area reports.
    void setDirectLink(const QString& url, bool targetMain, const QString& tooltip);
    void setLinks(QObject* model, const QString& activeLang, const QString& defaultLang, const QString& tooltip);
    void setError(int error);
    void setReady(bool ready);
    // The client's language: group names show in it (else in the default
    // language); it takes the place of the language the service names.
    // Empty gives the service's back.
    void setActiveLanguage(const QString& language);

    // The groups of links the area reported, as maps {name: {lang: text},
    // links: [{title, description, url}]} (empty for a direct link).
    QVariantList groups() const { return m_Groups; }

    void handleEvent(const Backend::Event& event) override;

signals:
    void changed();

private:
    bool m_Direct = false;
    bool m_TargetMain = false;
    int m_Error = 0;
    bool m_Ready = false;
    QString m_Url;
    QString m_Tooltip;
    QPointer<QObject> m_Model;
    QString m_ActiveLang;
    QString m_DefaultLang;
    QString m_ServiceLang;
    QString m_ClientLang;
    QVariantList m_Groups;
};

} // namespace Services
} // namespace Vyx
