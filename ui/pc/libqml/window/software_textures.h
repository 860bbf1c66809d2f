#pragma once

class QQuickWidget;

namespace QML {

// The software scene graph deletes the textures of pictures gone from the
// cache at its next frame, and forgets the others when the widget goes:
// each closed window would leave its pictures' textures behind.
namespace SoftwareTextures {

// For a view that drew its scene (`drew`) with the software scene graph:
// lets the document go, then the cache, then draws one last frame, which
// deletes the textures. Does nothing for another scene graph, an empty
// view, or one that never drew (it has no textures, and must not draw now).
void release(QQuickWidget* view, bool drew);

} // namespace SoftwareTextures
} // namespace QML
