#include "libqml/components/communicationswindow/share_windows.h"

#include "libqml/items/scrape_preview_provider.h"

#include <BrevClient/ScreenCapture.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/ShareController.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QQmlContext>
#include <QTimer>

namespace QML {

const char* const BrevShareSelector::Document = "qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml";
const char* const ShareControlPanel::Document = "qrc:/windows/CommunicationsWindow/WebCollab/ShareControlPanel.qml";
const char* const WebcollabSharingNotification::Document
    = "qrc:/windows/Notifications/WebcollabSharingNotification.qml";

BrevShareSelector::BrevShareSelector(Style* theme, Vyx::Controllers::CommunicationSession* session, QWidget* parent)
    : View(theme, parent)
    , m_Session(session)
{
    setObjectName(QStringLiteral("BrevShareSelector"));
    setWindowTitle(tr("Share"));
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    context()->setContextProperty(QStringLiteral("selector"), this);
    // The engine takes the provider.
    engine()->addImageProvider(QStringLiteral("previews"),
                               new ScrapePreviewProvider(session ? session->getWebCollab() : nullptr));
}

bool BrevShareSelector::loadDocument()
{
    return load(QUrl(QString::fromLatin1(Document)));
}

QVariantList BrevShareSelector::displays() const
{
    QVariantList names;
    for (const BrevClient::Display& display : BrevClient::ScreenCapture::displays())
        names.append(display.name);
    return names;
}

QVariantList BrevShareSelector::displayIds() const
{
    QVariantList ids;
    for (const BrevClient::Display& display : BrevClient::ScreenCapture::displays())
        ids.append(QString::number(display.id));
    return ids;
}

void BrevShareSelector::accept(int display)
{
    if (m_Answered || display < 0 || display >= BrevClient::ScreenCapture::displays().size())
        return;
    m_Answered = true;
    Vyx::Webcollab::ShareController::startIn(m_Session.data(), display);
    emit accepted();
}

void BrevShareSelector::cancel()
{
    if (m_Answered)
        return;
    m_Answered = true;
    emit cancelled();
}

void BrevShareSelector::closeEvent(QCloseEvent* event)
{
    cancel();
    View::closeEvent(event);
}

void BrevShareSelector::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

ShareControlPanel::ShareControlPanel(Style* theme, Vyx::Controllers::CommunicationSession* session, QObject* uiHelper,
                                     QWidget* parent)
    : View(theme, parent)
    , m_Session(session)
{
    setObjectName(QStringLiteral("ShareControlPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Sharing"));
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    context()->setContextProperty(QStringLiteral("panel"), this);
    context()->setContextProperty(QStringLiteral("commsSessionUiHelper"), uiHelper);
    if (!load(QUrl(QString::fromLatin1(Document))))
        LOG_ERROR() << "ShareControlPanel: the document did not load: " << errorText();
}

QObject* ShareControlPanel::webcollab() const
{
    return m_Session ? m_Session->getWebCollab() : nullptr;
}

WebcollabSharingNotification::WebcollabSharingNotification(Style* theme, QWidget* parent)
    : View(theme, parent)
{
    setObjectName(QStringLiteral("WebcollabSharingNotification"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    if (!load(QUrl(QString::fromLatin1(Document))))
        LOG_ERROR() << "WebcollabSharingNotification: the document did not load: " << errorText();
    QTimer::singleShot(LifetimeMs, Qt::PreciseTimer, this, &QWidget::close);
}

} // namespace QML
