/*
 * Draws a horizontal level meter as green, yellow and red runs of blocks. A normalised level is
 * split at 0.7 and 0.9 of the width into the three run lengths, and then a repaint is asked for.
 * Absolute levels are divided by the stored limit, and a new limit recomputes the bars from the
 * last level.
 */
#include "Widgets/level_indicator_widget.h"

#include <QPainter>

namespace Widgets {

LevelIndicatorWidget::LevelIndicatorWidget(QWidget* parent)
    : QWidget(parent)
{}

void LevelIndicatorWidget::onSignalLevelNormChanged(double value)
{
    const double width = this->width();
    // Written as !(value > 0.7), so a NaN also lands here and, failing value > 0, gives no bar.
    // For a width of 200, a value of 0.8 gives green 140 and yellow 20, while 0.95 gives green
    // 140, yellow 40 and red 10.
    if (!(value > 0.7)) {
        m_Green = static_cast<int>(width * (value > 0 ? value : 0.0));
        m_Yellow = 0;
        m_Red = 0;
    } else if (value <= 0.9) {
        m_Green = static_cast<int>(width * 0.7);
        m_Yellow = static_cast<int>(width * (value - 0.7));
        m_Red = 0;
    } else {
        m_Green = static_cast<int>(width * 0.7);
        m_Yellow = static_cast<int>(width * (0.9 - 0.7));
        // Far above full scale the red part is only as long as the widget.
        m_Red = static_cast<int>(width * qMin(value - 0.9, 1.0));
    }
    update();
}

void LevelIndicatorWidget::onSignalLevelAbsChanged(long absValue)
{
    m_Level = absValue;
    // With no positive limit, the level is only remembered and the bars keep their old lengths.
    if (m_Limit > 0)
        onSignalLevelNormChanged(static_cast<double>(absValue) / static_cast<double>(m_Limit));
}

void LevelIndicatorWidget::onSignalLimitAbsChanged(long absLimit)
{
    m_Limit = absLimit;
    onSignalLevelAbsChanged(m_Level);
}

void LevelIndicatorWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const int h = height();
    if (m_Green > 0)
        paintBlocks(painter, h, 0, m_Green, QColor(Qt::darkGreen));
    if (m_Yellow > 0)
        paintBlocks(painter, h, m_Green, m_Yellow, QColor(Qt::yellow));
    if (m_Red > 0)
        paintBlocks(painter, h, m_Green + m_Yellow, m_Red, QColor(Qt::red));
}

void LevelIndicatorWidget::paintBlocks(QPainter& painter, int height, int offset, int length, const QColor& colour)
{
    painter.setBrush(colour);
    painter.setPen(colour);
    // Columns x to x + 2, rows 0 to height - 1, both ends included.
    for (int x = offset; x < offset + length; x += 5)
        painter.fillRect(QRect(QPoint(x, 0), QPoint(x + 2, height - 1)), colour);
}

} // namespace Widgets
