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

// The share source selector: a small top-level window that lists the
// displays that can be shared. Share starts the chosen one in the session
// and emits accepted(); Cancel, Escape or closing the window emit
// cancelled(). Its document is
// "qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml"
// (context "selector": this object).
class BrevShareSelector : public View
{
    Q_OBJECT
    Q_PROPERTY(QVariantList displays READ displays CONSTANT)
    Q_PROPERTY(QVariantList displayIds READ displayIds CONSTANT)

public:
    static const char* const Document;

    BrevShareSelector(Style* theme, Vyx::Controllers::CommunicationSession* session, QWidget* parent = nullptr);

    // The displays by name, in their order (the index is the source).
    QVariantList displays() const;
    // Their ids, in the same order (the previews' "displays/<id>").
    QVariantList displayIds() const;
    bool loadDocument();

public slots:
    // Shares the display of that index and closes (out of range: nothing).
    void accept(int display);
    void cancel();

signals:
    void accepted();
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    bool m_Answered = false;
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
