/*
 * Releases a software-rendered widget view's textures, returning early unless the view exists, has
 * drawn, has a non-empty size and renders through the software scene graph.
 */
#include "libqml/window/software_textures.h"

#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace QML {
namespace SoftwareTextures {

void release(QQuickWidget* view, bool drew)
{
    QQuickWindow* window = view && drew ? view->quickWindow() : nullptr;
    if (!window || view->size().isEmpty()
        || window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return;
    view->setSource(QUrl());
    window->releaseResources();
    view->grabFramebuffer();
}

} // namespace SoftwareTextures
} // namespace QML
