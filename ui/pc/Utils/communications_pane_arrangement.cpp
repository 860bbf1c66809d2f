/*
 * Arranges the panes of a communications window. BorderWidgetHandler keeps a pool of 1-pixel
 * divider widgets, styled from a template filled with theme colours. resetWidgets returns every
 * divider to the pool, and insertWidgetToLayout hands the next one out or creates a new one.
 * CommsPaneArrangement maps each layout part to a widget and builds a column of strip, security
 * bar, content row and footer, with the left-pane box inside the row. apply() then asks
 * CommsLayout for visibility, size limits and order, and places dividers between visible items.
 * makeContent must run before apply, because rebuildBoxes does nothing until the row and left pane
 * exist.
 */
#include "Utils/communications_pane_arrangement.h"

#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>

#include <QBoxLayout>
#include <QQuickItem>
#include <QWidget>

namespace QML {

namespace L = CommsLayout;

// ---------------------------------------------------------------------------
// BorderWidgetHandler

BorderWidgetHandler::BorderWidgetHandler(const QString& styleTemplate, Style* theme, QObject* parent)
    : QObject(parent)
    , m_Theme(theme)
    , m_Template(styleTemplate)
{
    // The first call fills m_StyleSheet, so dividers created later already get the current
    // colours.
    if (m_Theme)
        CONNECT4(m_Theme.data(), &Style::colorsChanged, this, &BorderWidgetHandler::onStyleChanged);
    onStyleChanged();
}

void BorderWidgetHandler::onStyleChanged()
{
    // Rebuilt from the template on every colour change, then set on each divider that still
    // exists; destroyed entries are logged and skipped.
    m_StyleSheet = m_Template;
    if (m_Theme)
        m_Theme->applyTemplate(m_StyleSheet);
    for (const QPointer<QWidget>& wp : m_Dividers) {
        if (!wp) {
            LOG_WARNING() << "Assertion failed: wp";
            continue;
        }
        wp->setStyleSheet(m_StyleSheet);
    }
}

void BorderWidgetHandler::insertWidgetToLayout(int index, QBoxLayout* layout)
{
    CHECK_RETURN(layout);
    QWidget* divider = nullptr;
    // Destroyed dividers at the cursor are dropped, so that m_Used indexes a live widget. A pooled
    // divider is reused when one is left; otherwise a new one is made under the handler's parent
    // widget and named from the pool size, so the third one made is "Border3".
    while (m_Used < m_Dividers.size() && !m_Dividers.at(m_Used))
        m_Dividers.removeAt(m_Used);
    if (m_Used < m_Dividers.size()) {
        divider = m_Dividers.at(m_Used);
    } else {
        divider = new QWidget(qobject_cast<QWidget*>(parent()));
        divider->setObjectName(QStringLiteral("Border%1").arg(m_Dividers.size() + 1));
        divider->setMinimumWidth(1);
        divider->setMaximumWidth(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(m_StyleSheet);
        m_Dividers.append(divider);
    }
    divider->show();
    // m_Used counts the dividers handed out since the last reset.
    ++m_Used;
    layout->insertWidget(index, divider);
}

void BorderWidgetHandler::resetWidgets(QBoxLayout* layout)
{
    // Every surviving divider is taken out of the layout, hidden and put back under the host
    // widget, ready to be reused from index 0.
    m_Used = 0;
    for (const QPointer<QWidget>& divider : m_Dividers) {
        if (!divider)
            continue;
        if (layout)
            layout->removeWidget(divider);
        divider->hide();
        divider->setParent(qobject_cast<QWidget*>(parent()));
    }
}

bool BorderWidgetHandler::contains(QWidget* widget) const
{
    if (!widget) {
        LOG_WARNING() << "Assertion failed: w";
        return false;
    }
    for (const QPointer<QWidget>& divider : m_Dividers) {
        // Compares the guarded pointer with the raw one; a destroyed divider compares as null and
        // never matches.
        if (divider == widget)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CommsPaneArrangement

CommsPaneArrangement::CommsPaneArrangement(QWidget* host, Style* theme, QObject* parent)
    : QObject(parent)
    , m_Borders(new BorderWidgetHandler(QStringLiteral("background-color:%%colors:mediumDivider%%;"), theme, host))
    , m_Boxes(L::initialBoxes())
{}

void CommsPaneArrangement::setWidget(L::Part part, QWidget* widget)
{
    // These two parts are not stored widgets: LeftPaneBox stands for the m_LeftPane layout that
    // rebuildBoxes inserts, and dividers come from the border handler.
    if (part == L::LeftPaneBox || part == L::Divider)
        return;
    m_Widgets.insert(part, widget);
}

QWidget* CommsPaneArrangement::widget(L::Part part) const
{
    // A part never set, or one whose widget was destroyed, gives null.
    return m_Widgets.value(part).data();
}

QVBoxLayout* CommsPaneArrangement::makeContent(QWidget* strip)
{
    // The caller installs the returned column; the row and left pane stay referenced here. The
    // security bar and footer are added only if they were set before this call.
    auto* content = new QVBoxLayout;
    m_ContentRow = new QHBoxLayout;
    m_LeftPane = new QVBoxLayout;
    for (QBoxLayout* box : std::initializer_list<QBoxLayout*>{content, m_ContentRow, m_LeftPane}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    m_LeftPane->setAlignment(Qt::AlignTop);
    m_ContentRow->setAlignment(Qt::AlignLeft);
    if (strip)
        content->addWidget(strip);
    if (QWidget* security = widget(L::SecurityBar))
        content->addWidget(security);
    content->addLayout(m_ContentRow, 1);
    if (QWidget* footer = widget(L::Footer))
        content->addWidget(footer);
    rebuildBoxes();
    return content;
}

void CommsPaneArrangement::applyLimits(L::Part part, const L::Limits& limits)
{
    QWidget* widget = this->widget(part);
    if (!widget)
        return;
    auto* view = qobject_cast<View*>(widget);
    // A negative minimum width marks header-only limits: only the maximum width is applied.
    const bool headerOnly = limits.minimum.width() < 0;
    if (headerOnly) {
        widget->setMaximumWidth(limits.maximum.width());
        return;
    }
    // Most parts keep an unlimited height; the participants pane and video widget also take the
    // maximum height from the limits.
    const QSize maximum(limits.maximum.width(), L::Unlimited);
    // Chat and participants views also record preferred sizes, which minimumOf prefers over widget
    // minimums.
    if (view && (part == L::ChatPane || part == L::ParticipantsPane)) {
        view->setPreferredMinSize(limits.minimum);
        view->setPreferredMaxSize(maximum);
    }
    // When the QML root says showParticipants is false, only the widths are set and the heights
    // are left alone; a missing property falls through to the full limits.
    if (part == L::ParticipantsPane && view && view->rootObject()) {
        const QVariant show = view->rootObject()->property("showParticipants");
        if (show.isValid() && !show.toBool()) {
            widget->setMinimumWidth(limits.minimum.width());
            widget->setMaximumWidth(limits.maximum.width());
            return;
        }
    }
    widget->setMinimumSize(limits.minimum);
    if (part == L::ParticipantsPane || part == L::VideoWidget)
        widget->setMaximumSize(limits.maximum);
    else
        widget->setMaximumSize(maximum);
}

void CommsPaneArrangement::rebuildBoxes()
{
    if (!m_ContentRow || !m_LeftPane)
        return;
    // Take everything out, then put it back in the computed order.
    for (QBoxLayout* box : std::initializer_list<QBoxLayout*>{m_ContentRow, m_LeftPane}) {
        // Items wrapping widgets are deleted, but the widgets themselves are not. The item for the
        // left pane is the m_LeftPane layout itself, so deleting it would destroy the pane.
        while (QLayoutItem* item = box->takeAt(0)) {
            if (item->layout() == m_LeftPane)
                continue; // the left pane box is owned by the row it sits in
            delete item;
        }
    }
    // Parts follow the computed order; a part with no widget is skipped.
    for (L::Part part : m_Boxes.contentRow) {
        if (part == L::LeftPaneBox)
            m_ContentRow->addLayout(m_LeftPane);
        else if (QWidget* widget = this->widget(part))
            m_ContentRow->addWidget(widget);
    }
    for (L::Part part : m_Boxes.leftPane) {
        if (QWidget* widget = this->widget(part))
            m_LeftPane->addWidget(widget);
    }
}

bool CommsPaneArrangement::apply(const L::Inputs& in)
{
    m_Inputs = in;
    // Visibility.
    for (L::Part part : {L::ChatPane, L::CallPane, L::VideoWidget, L::SharePane, L::DetailsPane, L::ParticipantsPane,
                         L::SecurityBar}) {
        // Only these parts get their visibility from CommsLayout; headers are set after the boxes
        // are arranged.
        if (QWidget* widget = this->widget(part))
            widget->setVisible(L::isVisible(part, in));
    }
    // Sizes.
    const QMap<L::Part, L::Limits> limits = L::sizes(in);
    // Only the parts that sizes() returns have their limits changed.
    for (auto it = limits.begin(); it != limits.end(); ++it)
        applyLimits(it.key(), it.value());
    // Arrangement and dividers.
    L::arrange(in, m_Boxes);
    // Dividers go back to the pool before the rebuild, so they start hidden and are handed out
    // again from the first one.
    m_Borders->resetWidgets(m_ContentRow);
    rebuildBoxes();
    // The headers (before the dividers: they decide what counts as visible).
    const bool videoHeader = L::videoHeaderVisible(in, m_Boxes);
    if (QWidget* header = widget(L::VideoHeader))
        header->setVisible(videoHeader);
    if (QWidget* header = widget(L::ChatHeader))
        header->setVisible(L::chatHeaderVisible(in, m_Boxes));
    // Places a divider before each visible item after the first. Hidden widgets, dividers, and the
    // left pane while in.leftPane is false are skipped. With a row of A, B hidden and C, a divider
    // lands at C's index, giving A, B, divider, C. The extra increment steps past the divider onto
    // C.
    bool earlier = false;
    for (int index = 0; m_ContentRow && index < m_ContentRow->count(); ++index) {
        QLayoutItem* item = m_ContentRow->itemAt(index);
        QWidget* widget = item->widget();
        const bool visible = widget ? (!m_Borders->contains(widget) && !widget->isHidden())
                                    : (item->layout() == m_LeftPane && in.leftPane);
        if (!visible)
            continue;
        if (earlier) {
            m_Borders->insertWidgetToLayout(index, m_ContentRow);
            ++index;
        }
        earlier = true;
    }
    // Reports whether the video header is shown.
    return videoHeader;
}

QSize CommsPaneArrangement::minimumOf(QBoxLayout* layout) const
{
    // A null layout gives -1 x -1, which a calling level skips like a hidden widget.
    if (!layout) {
        LOG_WARNING() << "Assertion failed: layout";
        return QSize(-1, -1);
    }
    // Sums the minimums along the layout's direction and takes the largest across it. Hidden
    // widgets count nothing, and a View uses its preferred minimum when both dimensions are
    // non-negative. A row of 300 x 200 and 250 x 400 gives 550 x 400.
    const bool horizontal
        = layout->direction() == QBoxLayout::LeftToRight || layout->direction() == QBoxLayout::RightToLeft;
    int along = 0;
    int across = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        QSize size(-1, -1);
        if (QWidget* widget = item->widget()) {
            if (!widget->isHidden()) {
                auto* view = qobject_cast<View*>(widget);
                size = view && view->preferredMinSize().width() >= 0 && view->preferredMinSize().height() >= 0
                           ? view->preferredMinSize()
                           : widget->minimumSize();
            }
            LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::getLayoutMinimumSize")
                << widget->objectName() << ": visible: " << !widget->isHidden() << ", minSize: (" << size.width()
                << ", " << size.height() << ")";
        } else if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
            size = minimumOf(box);
            LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::getLayoutMinimumSize")
                << "minSize: (" << size.width() << ", " << size.height() << ")";
        }
        if (size.width() < 0 || size.height() < 0)
            continue;
        along += horizontal ? size.width() : size.height();
        across = qMax(across, horizontal ? size.height() : size.width());
    }
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::getLayoutMinimumSize")
        << "minWidth: " << (horizontal ? along : across) << ", minHeight: " << (horizontal ? across : along);
    return horizontal ? QSize(along, across) : QSize(across, along);
}

QPoint CommsPaneArrangement::dialpadPlace(const QSize& window, const QSize& dialpad, int footerHeight)
{
    // Keeps a 12-pixel gap at the right edge and sits just above the footer, clamped to 0. A
    // window of 800 x 600, a dialpad of 200 x 300 and a footer of 50 give (588, 250).
    return QPoint(qMax(0, window.width() - dialpad.width() - 12),
                  qMax(0, window.height() - footerHeight - dialpad.height()));
}

QPoint CommsPaneArrangement::dialpadAtCursor(const QPoint& cursor, const QRect& available, const QSize& dialpad)
{
    // Flips left or up when the dialpad would cross the right or bottom edge of the available
    // area. With an area of 1920 x 1080 at the origin, a cursor at (1800, 900) and a dialpad of
    // 200 x 300, the result is (1600, 600).
    QPoint at = cursor;
    if (available.x() + available.width() < cursor.x() + dialpad.width())
        at.rx() -= dialpad.width();
    if (available.y() + available.height() < cursor.y() + dialpad.height())
        at.ry() -= dialpad.height();
    return at;
}

} // namespace QML
