#include "libqml/components/mainwindow/main_window_document.h"

#include "Utils/demo_web_pages.h"
#include "libqml/window/qml_view.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QLayout>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QResizeEvent>

namespace QML {

MainWindowDocument::MainWindowDocument(Window* window, const Step& step)
    : QObject(window)
    , m_Window(window)
    , m_Step(step)
{}

MainWindowDocument::~MainWindowDocument() = default;

QStringList MainWindowDocument::contextPropertyNames()
{
    return {QStringLiteral("activeModel"),
            QStringLiteral("activeSelectionHandler"),
            QStringLiteral("contactModel"),
            QStringLiteral("selectionHandler"),
            QStringLiteral("actionsProvider"),
            QStringLiteral("timelineSelectionHandler"),
            QStringLiteral("timelineModel"),
            QStringLiteral("proxyTimelineModel"),
            QStringLiteral("badgeHandler"),
            QStringLiteral("errorInfoModel"),
            QStringLiteral("chatRoomsFilter"),
            QStringLiteral("menuHandler"),
            QStringLiteral("favoriteModel"),
            QStringLiteral("profilePictureHelper"),
            QStringLiteral("mediaVolumeHelper"),
            QStringLiteral("guestHelper"),
            QStringLiteral("activeCommsDragDropHandler"),
            QStringLiteral("presenceHelper"),
            QStringLiteral("focusHelper")};
}

void MainWindowDocument::setContext(const QList<QObject*>& objects)
{
    QQmlContext* context = m_Window->view()->rootContext();
    const QStringList names = contextPropertyNames();
    CHECK_RETURN(objects.size() == names.size());
    for (int i = 0; i < names.size(); ++i) {
        m_Step(QStringLiteral("context ") + names.at(i));
        context->setContextProperty(names.at(i), objects.at(i));
    }
    // The web views of the window reach the demo service's web host in the
    // program.
    if (!m_WebPages) {
        m_WebPages = std::make_unique<Utils::DemoWebPagesFactory>();
        m_Window->view()->engine()->setNetworkAccessManagerFactory(m_WebPages.get());
    }
}

bool MainWindowDocument::invoke(const char* method)
{
    if (QMetaObject::invokeMethod(m_Window->view()->rootObject(), method))
        return true;
    LOG_ERROR() << "QMetaObject::invokeMethod( m_DeclarativeView->rootObject(), \"" << method << "\" )"
                << " failed";
    return false;
}

void MainWindowDocument::prepareFirstFrame()
{
    View* content = m_Window->view();
    if (m_Window->isVisible() || !content || !content->rootObject())
        return;
    // Only the software scene graph draws into a plain image that a hidden
    // view can fill ahead of its show; with OpenGL the view's framebuffer
    // belongs to the context of the shown window, and a frame drawn before
    // would leave the window black.
    if (QQuickWindow::sceneGraphBackend() != QLatin1String("software"))
        return;
    // The layout gives the view its size now; the view's own resize event
    // would otherwise wait for the show.
    if (QLayout* widgets = m_Window->layout())
        widgets->activate();
    const QSize size = content->size();
    if (size.isEmpty())
        return;
    // The view sizes its document, lays it out and draws it on its resize
    // event; the one the show sends later finds all of it done.
    QResizeEvent resized(size, QSize(-1, -1));
    QCoreApplication::sendEvent(content, &resized);
}

} // namespace QML
