/*
 * Keeps a window's keep-clear source as a hidden QObject child of that window, so the source lives
 * and dies with the window. clearArea and screenArea find that child again and cut the given area
 * with WindowGeometry::areaClearOf.
 */
#include "Utils/window_keep_clear.h"

#include "Utils/window_geometry.h"

#include <QObject>
#include <QWidget>

namespace Utils {

namespace {

// The source a window carries: a child of the window, found by its type.
class KeepClearSource : public QObject
{
    Q_OBJECT

public:
    KeepClearSource(WindowKeepClear::Source source, QWidget* window)
        : QObject(window)
        , m_Source(std::move(source))
    {}

    QRect rectangle() const { return m_Source(); }
    void setSource(WindowKeepClear::Source source) { m_Source = std::move(source); }

private:
    WindowKeepClear::Source m_Source;
};

KeepClearSource* sourceOf(const QWidget* window)
{
    // Only direct children are searched, so a source attached to a child widget never counts for
    // its top-level window.
    return window ? window->findChild<KeepClearSource*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void WindowKeepClear::attach(QWidget* window, Source source)
{
    if (!window || !source)
        return;
    // A second attach swaps the function inside the existing child rather than adding another, so
    // each window keeps at most one source for findChild to find.
    if (KeepClearSource* existing = sourceOf(window))
        existing->setSource(std::move(source));
    else
        new KeepClearSource(std::move(source), window);
}

QRect WindowKeepClear::clearArea(const QWidget* window, const QRect& area)
{
    const KeepClearSource* source = sourceOf(window);
    return source ? WindowGeometry::areaClearOf(area, source->rectangle()) : area;
}

QRect WindowKeepClear::screenArea(const QWidget* window)
{
    // value() yields an empty QRect when the screen number is outside the list, and clearArea then
    // returns that empty rectangle.
    return clearArea(window, WindowGeometry::availableGeometries().value(WindowGeometry::screenNumber(window)));
}

} // namespace Utils

#include "window_keep_clear.moc"
