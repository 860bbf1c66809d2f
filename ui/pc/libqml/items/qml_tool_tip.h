#pragma once

#include "libqml/window/qml_view.h"

#include <QPoint>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <QString>

class QTimer;

namespace QML {

// The window of the tool tips: a frameless tool-tip window that takes the
// size of its document, "qrc:/components/ToolTipContent.qml", which shows
// `text` (the view is the document's "rootView").
class ToolTipView : public View
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit ToolTipView(Style* theme);

    QString text() const { return m_Text; }
    void setText(const QString& text);

signals:
    void textChanged();

private:
    QString m_Text;
};

// Shows a tool tip near the mouse cursor after a delay, for a while. Its
// window (a view with a document of its own) is made the first time a tip
// is asked for: a document holds several tool tips, most never shown.
class QmlToolTip : public QQuickItem
{
    Q_OBJECT

public:
    static constexpr int DefaultShowDelay = 500;
    static const QString ContentUrl;

    explicit QmlToolTip(QQuickItem* parent = nullptr);
    ~QmlToolTip() override;

    // Shows `text` after showAfterMsec milliseconds for msecDisplayTime
    // milliseconds (0: a time that grows with the text's length). An empty
    // text hides the tool tip and cancels a pending show.
    Q_INVOKABLE void showToolTip(QString text, int showAfterMsec, int msecDisplayTime);
    Q_INVOKABLE void showToolTip(QString text, int showAfterMsec);
    Q_INVOKABLE void showToolTip(QString text);
    Q_INVOKABLE void hideToolTip();

    // The tool-tip window, made now if no tip has been asked for yet.
    ToolTipView* view();
    // Whether the window has been made.
    bool hasView() const { return m_View != nullptr; }
    int displayTime() const { return m_DisplayTime; }
    QTimer* showTimer() const { return m_ShowTimer; }
    QTimer* hideTimer() const { return m_HideTimer; }

    // Where a view of viewSize opens for the cursor at `cursor` on a screen
    // whose available area is `available`: right of and below the cursor,
    // or left of / above it where it would leave the screen.
    static QPoint position(const QPoint& cursor, const QRect& available, const QSize& viewSize);
    // How long a tool tip stays: displayTime when positive, otherwise 10 s
    // plus 40 ms for each character beyond the hundredth.
    static int displayDuration(const QString& text, int displayTime);

private slots:
    void showTimerTimeout();
    void hideTimerTimeout();

private:
    // The window is made on its first use.
    ToolTipView* m_View = nullptr;
    int m_DisplayTime = 0;
    QTimer* m_ShowTimer = nullptr;
    QTimer* m_HideTimer = nullptr;
};

} // namespace QML
