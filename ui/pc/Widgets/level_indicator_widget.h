#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace Widgets {

// A level meter: small blocks every 5 pixels, dark green up to 70 % of full
// scale, yellow to 90 %, red above. Levels come as a fraction of full scale
// or as absolute values against a limit (full scale, 100 at first).
class LevelIndicatorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LevelIndicatorWidget(QWidget* parent = nullptr);

    long limit() const { return m_Limit; }
    long level() const { return m_Level; }
    int greenLength() const { return m_Green; }
    int yellowLength() const { return m_Yellow; }
    int redLength() const { return m_Red; }

public slots:
    // 0.0 to 1.0 of full scale (more reaches past the width, clipped).
    void onSignalLevelNormChanged(double value);
    // Stored; shown only while the limit is above 0.
    void onSignalLevelAbsChanged(long absValue);
    // The stored level is shown again against the new limit.
    void onSignalLimitAbsChanged(long absLimit);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints blocks 3 pixels wide every 5 pixels from `offset` over `length`.
    virtual void paintBlocks(QPainter& painter, int height, int offset, int length, const QColor& colour);

private:
    long m_Limit = 100;
    long m_Level = 0;
    int m_Green = 0;
    int m_Yellow = 0;
    int m_Red = 0;
};

} // namespace Widgets
