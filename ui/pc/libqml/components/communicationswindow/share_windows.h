#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>
#include <QVariantList>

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

// The floating share control panel: pause or resume, end the share, or
// choose another source (showShareSelector()). Deleted when closed. Its
// document is "qrc:/windows/CommunicationsWindow/WebCollab/ShareControlPanel.qml"
// (context "panel": this object).
class ShareControlPanel : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* webcollab READ webcollab CONSTANT)

public:
    static const char* const Document;

    ShareControlPanel(Style* theme, Vyx::Controllers::CommunicationSession* session, QObject* uiHelper,
                      QWidget* parent = nullptr);
    QObject* webcollab() const;

signals:
    void showShareSelector();

private:
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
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
