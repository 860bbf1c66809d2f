#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>
#include <QSize>
#include <QVariantList>

class QQuickItem;

namespace Vyx::Controllers {
class CommunicationSession;
}

namespace QML {

class ShareSelectorChoice;
class ShareSelectorTooltip;

// The share source selector ("Share"): an always-on-top window without a
// minimise button, at least 653 x 450, kept on its screen when shown. Its
// document lists the displays and the applications of the session's share
// (`session.webcollab`) with a live preview of the chosen one; hovering a
// source for 700 ms opens the preview tooltip beside the cursor. What its
// rows and buttons do to the share is its ShareSelectorChoice's: "Start
// Sharing" (startChosen) starts the chosen source; Cancel, Escape or
// closing the window emit cancelled(). Every close gives the desktop
// composition back (reEnableAero). Its document is
// "qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml"
// (context "selector": this object; "shareChoice": its choice).
class BrevShareSelector : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session NOTIFY sessionDeleted)
    Q_PROPERTY(QVariantList displays READ displays CONSTANT)
    Q_PROPERTY(QVariantList displayIds READ displayIds CONSTANT)

public:
    static const char* const Document;
    static constexpr int MinimumWidth = 653;
    static constexpr int MinimumHeight = 450;
    // A source is hovered this long before its tooltip opens.
    static constexpr int HoverDelayMs = 700;

    // hoverTimer and tooltipHideTimer: waits that tests drive (null: real
    // timers); the selector owns them.
    BrevShareSelector(Style* theme, Vyx::Controllers::CommunicationSession* session, QWidget* parent = nullptr,
                      ViewTimer* hoverTimer = nullptr, ViewTimer* tooltipHideTimer = nullptr);
    ~BrevShareSelector() override;

    QObject* session() const;
    // The displays by name, in their order (the index is the source).
    QVariantList displays() const;
    // Their ids, in the same order (the previews' "displays/<id>").
    QVariantList displayIds() const;
    bool loadDocument();
    ShareSelectorTooltip* tooltip() const { return m_Tooltip; }
    ShareSelectorChoice* choice() const { return m_Choice; }
    ViewTimer* hoverTimer() const { return m_HoverTimer; }

    Q_INVOKABLE void showTooltip(QObject* previewTarget);
    Q_INVOKABLE void hideTooltip();
    // Gives the desktop composition back when the share is in state 0, 5
    // or 9 (none, joined, viewing).
    Q_INVOKABLE void reEnableAero();
    // A row is hovered: its tooltip opens after HoverDelayMs unless the
    // mouse leaves first (hoverEnded).
    Q_INVOKABLE void hoverStarted(QObject* previewTarget);
    Q_INVOKABLE void hoverEnded();

public slots:
    // Shares the display of that index and closes (out of range: nothing).
    void accept(int display);
    // Makes the chosen source (a ScrapingObject of the share's models or
    // its window scraper) the share's and starts it: as the session's
    // owner, or by asking for the presenter role; then accepted(). Nothing
    // when it cannot be shared.
    void startChosen(QObject* scraper);
    void cancel();

signals:
    void sessionDeleted();
    void accepted();
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    ShareSelectorTooltip* m_Tooltip;
    ShareSelectorChoice* m_Choice;
    ViewTimer* m_HoverTimer;
    QPointer<QObject> m_Hovered;
};

// The preview tooltip of a hovered share source: a tooltip window beside
// the cursor with the source's name and live preview
// ("qrc:/windows/CommunicationsWindow/WebCollab/ShareSelectorTooltip.qml",
// context "rootWindow": this object). It hides itself HideAfterMs after
// its target was last set.
class ShareSelectorTooltip : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* previewTarget READ previewTarget WRITE setPreviewTarget NOTIFY previewTargetChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(bool isAeroEnabled READ isAeroEnabled NOTIFY aeroEnabledChanged)
    Q_PROPERTY(bool isAeroSupported READ isAeroSupported CONSTANT)

public:
    static const char* const Document;
    static constexpr int HideAfterMs = 5000;

    // hideTimer: a wait tests drive (null: a real timer); owned.
    explicit ShareSelectorTooltip(Style* theme, QWidget* parent = nullptr, ViewTimer* hideTimer = nullptr);

    QObject* previewTarget() const { return m_Target.data(); }
    void setPreviewTarget(QObject* target);
    QString imageUrl() const;
    bool isAeroEnabled() const { return m_AeroEnabled; }
    bool isAeroSupported() const { return m_AeroSupported; }
    void setAeroSupported(bool on) { m_AeroSupported = on; }
    void setAeroEnabled(bool on);
    ViewTimer* hideTimer() const { return m_HideTimer; }

    // Moves the tooltip beside the cursor, within the available area of
    // the screen under it.
    void placeBesideCursor();
    // Where a tooltip of that size goes for the cursor in that area.
    static QPoint placement(const QPoint& cursor, const QSize& size, const QRect& area);

signals:
    void previewTargetChanged(QObject* target);
    void imageUrlChanged();
    void aeroEnabledChanged();

private:
    QPointer<QObject> m_Target;
    ViewTimer* m_HideTimer;
    bool m_AeroEnabled = false;
    bool m_AeroSupported = false;
};

// The floating share control panel ("Share Controls"): a frameless window
// on top of every other that says whether the share is being prepared,
// running or paused and to whom, pauses or resumes it, stops it, asks for
// another source (showShareSelector()), switches its live preview and mutes
// the call's microphone. Deleted when closed; its size is kept in the
// user's settings under SizeKey. Its document is
// "qrc:/windows/CommunicationsWindow/WebCollab/ShareControlPanel.qml"
// (context "rootWindow" and "panel": this object). `texts` is the
// communications window's session texts (getFormCommunicationTitle), not
// owned; it may be null.
class ShareControlPanel : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session NOTIFY sessionDeleted)
    Q_PROPERTY(QString sessionTitle READ sessionTitle NOTIFY sessionDeleted)
    Q_PROPERTY(QObject* webcollab READ webcollab NOTIFY sessionDeleted)
    Q_PROPERTY(bool previewEnabled READ previewEnabled WRITE setPreviewEnabled NOTIFY previewEnabledChanged)
    Q_PROPERTY(QString sharePreviewId READ sharePreviewId NOTIFY sharePreviewIdChanged)

public:
    static const char* const Document;
    static const char* const SizeKey;

    ShareControlPanel(Style* theme, Vyx::Controllers::CommunicationSession* session, QObject* texts,
                      QWidget* parent = nullptr);
    ~ShareControlPanel() override;

    QObject* session() const;
    QString sessionTitle() const;
    QObject* webcollab() const;
    bool previewEnabled() const { return m_PreviewEnabled; }
    void setPreviewEnabled(bool on);
    // Changes with every state of the share, so that the preview's URL
    // asks the provider again.
    QString sharePreviewId() const { return QString::number(m_PreviewSerial); }

    // The stored size (invalid when there is none).
    Q_INVOKABLE QSize getPreviousSize() const;

public slots:
    void moveBy(int dx, int dy);
    // Resizes the document (and so the window) by the delta, within the
    // document's limits.
    void resizeBy(int dx, int dy);
    // Gives a document item a Qt cursor shape (null: a warning only).
    void setItemCursor(QQuickItem* object, int shape);
    // Moves the panel so that it stays on its screen with that client size.
    void ensurePanelFitsScreen(QSize newSize);
    void setAlwaysOnTop();

signals:
    void sessionDeleted();
    void showShareSelector();
    void previewEnabledChanged();
    void sharePreviewIdChanged();

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<QObject> m_Texts;
    bool m_PreviewEnabled = true;
    quint64 m_PreviewSerial = 0;
};

// The short notice that the user's desktop is shared: a frameless tool
// window, on top, that closes (and deletes) itself after LifetimeMs.
class WebcollabSharingNotification : public View
{
    Q_OBJECT

public:
    static constexpr int LifetimeMs = 3000;
    static const char* const Document;

    explicit WebcollabSharingNotification(Style* theme, QWidget* parent = nullptr);
};

} // namespace QML
