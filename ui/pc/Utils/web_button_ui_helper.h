#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Services {
class WebButtonHandler;
}
} // namespace Vyx

namespace Utils {

// Serves the main window's web button: which addresses may show inside the
// window ("tavo", "http" and "https", compared case-sensitively), the
// address the window's web view shows, room links for the program itself,
// and everything else for the desktop's browser (through DesktopOpener,
// which lets web addresses alone leave the program).
class WebButtonUiHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)

public:
    WebButtonUiHelper(Vyx::Services::WebButtonHandler* handler, QObject* parent);

    // The handler's direct address when it has one, else the address the
    // last link shown in the window had.
    QString url() const;

    Q_INVOKABLE bool isTavo(const QString& url) const;
    Q_INVOKABLE bool delegatesLocallyAllowed(const QString& url) const;
    Q_INVOKABLE void openLink(QString url, bool targetMain);
    Q_INVOKABLE QString getTooltip(int error) const;

signals:
    void urlChanged();
    void tavoLinkClicked(const QString& url);

private:
    QPointer<Vyx::Services::WebButtonHandler> m_Handler;
    QString m_Url;
};

} // namespace Utils
