#include "libqml/components/communicationswindow/share_windows.h"

#include "libqml/items/scrape_preview_provider.h"
#include "Utils/window_geometry.h"
#include "Utils/window_utils.h"

#include <BrevClient/ScreenCapture.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQmlContext>
#include <QTimer>

namespace QML {

const char* const BrevShareSelector::Document = "qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml";
const char* const ShareControlPanel::Document = "qrc:/windows/CommunicationsWindow/WebCollab/ShareControlPanel.qml";
const char* const ShareControlPanel::SizeKey = "sharecontrolpanel/size";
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

ShareControlPanel::ShareControlPanel(Style* theme, Vyx::Controllers::CommunicationSession* session, QObject* texts,
                                     QWidget* parent)
    : View(theme, parent)
    , m_Session(session)
    , m_Texts(texts)
{
    setObjectName(QStringLiteral("ShareControlPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (session)
        CONNECT4(session, &QObject::destroyed, this, &ShareControlPanel::sessionDeleted);
    if (auto* share = session ? qobject_cast<Vyx::Webcollab::WebcollabBase*>(session->getWebCollab()) : nullptr) {
        connect(share, &Vyx::Webcollab::WebcollabBase::stateChanged, this, [this]() {
            ++m_PreviewSerial;
            emit sharePreviewIdChanged();
        });
    }
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Share Controls"));
    context()->setContextProperty(QStringLiteral("rootWindow"), this);
    context()->setContextProperty(QStringLiteral("panel"), this);
    // The engine takes the provider.
    engine()->addImageProvider(QStringLiteral("previews"),
                               new ScrapePreviewProvider(session ? session->getWebCollab() : nullptr));
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    if (!load(QUrl(QString::fromLatin1(Document))))
        LOG_ERROR() << "ShareControlPanel: the document did not load: " << errorText();
    QMetaObject::invokeMethod(this, &ShareControlPanel::setAlwaysOnTop, Qt::QueuedConnection);
}

ShareControlPanel::~ShareControlPanel()
{
    Vyx::Settings(Vyx::Settings::User).setValue(QString::fromLatin1(SizeKey), size());
}

QObject* ShareControlPanel::session() const
{
    return m_Session.data();
}

QString ShareControlPanel::sessionTitle() const
{
    QString title;
    if (m_Session && m_Texts) {
        QObject* session = m_Session.data();
        QMetaObject::invokeMethod(m_Texts.data(), "getFormCommunicationTitle", Q_RETURN_ARG(QString, title),
                                  Q_ARG(QObject*, session));
    }
    return title;
}

QObject* ShareControlPanel::webcollab() const
{
    return m_Session ? m_Session->getWebCollab() : nullptr;
}

void ShareControlPanel::setPreviewEnabled(bool on)
{
    if (m_PreviewEnabled == on)
        return;
    m_PreviewEnabled = on;
    emit previewEnabledChanged();
}

QSize ShareControlPanel::getPreviousSize() const
{
    return Vyx::Settings(Vyx::Settings::User).value(QString::fromLatin1(SizeKey)).toSize();
}

void ShareControlPanel::moveBy(int dx, int dy)
{
    move(pos() + QPoint(dx, dy));
}

void ShareControlPanel::resizeBy(int dx, int dy)
{
    if (QQuickItem* root = rootObject())
        QMetaObject::invokeMethod(root, "resizeTo", Q_ARG(QVariant, QVariant(int(root->width()) + dx)),
                                  Q_ARG(QVariant, QVariant(int(root->height()) + dy)));
}

void ShareControlPanel::setItemCursor(QQuickItem* object, int shape)
{
    if (!object) {
        qWarning("Invalid QGraphicsObject");
        return;
    }
    object->setCursor(QCursor(Qt::CursorShape(shape)));
}

void ShareControlPanel::ensurePanelFitsScreen(QSize newSize)
{
    if (newSize.isValid())
        Utils::WindowGeometry::keepOnScreen(this, newSize.width(), newSize.height());
}

void ShareControlPanel::setAlwaysOnTop()
{
    if (isVisible())
        Utils::setTopmost(winId(), true);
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
