#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Webcollab {
class WebcollabBase;
}
} // namespace Vyx

namespace QML {

// The communications window's in-call strip: one at a time, the answer
// buttons of a second incoming call, the share question or notice, the
// "Transfer" button of a consultation call, and the panels that transfer,
// park or add people. It works out from the session whether it is needed
// and how high it is, shows or hides itself (never while its window is
// hidden) and asks the window to lay itself out again (resizeWindow).
class NotificationsWidget : public View
{
    Q_OBJECT
    Q_PROPERTY(bool addParticipantsVisible READ addParticipantsVisible WRITE setAddParticipantsVisible NOTIFY
                   addParticipantsVisibleChanged)
    Q_PROPERTY(bool callTransferVisible READ callTransferVisible WRITE setCallTransferVisible NOTIFY
                   callTransferVisibleChanged)
    Q_PROPERTY(bool callParkVisible READ callParkVisible WRITE setCallParkVisible NOTIFY callParkVisibleChanged)
    Q_PROPERTY(bool callTransferButtonVisible READ callTransferButtonVisible NOTIFY callTransferButtonVisibleChanged)

public:
    // The strip's heights, by what it shows.
    static constexpr int PanelHeight = 115;
    static constexpr int ParkHeight = 110;
    static constexpr int ShareNoticeHeight = 90;
    static constexpr int ButtonsHeight = 40;
    static constexpr int DefaultHeight = 75;

    NotificationsWidget(QObject* session, Style* style, QQmlEngine* engine, QWidget* parent);
    ~NotificationsWidget() override;

    bool addParticipantsVisible() const { return m_AddParticipantsVisible; }
    void setAddParticipantsVisible(bool visible);
    bool callTransferVisible() const { return m_CallTransferVisible; }
    void setCallTransferVisible(bool visible);
    bool callParkVisible() const { return m_CallParkVisible; }
    void setCallParkVisible(bool visible);
    bool callTransferButtonVisible() const { return m_CallTransferButtonVisible; }

    // Whether the strip is needed now (any panel or a notice), and the
    // height it takes, from the session and the flags.
    bool isNeeded() const;
    int wantedHeight() const;

public slots:
    void checkIfNeedsToBeVisible();
    void closeContactList();
    void transferCallTriggered();
    void callParkTriggered();
    void addParticipantsTriggered();

signals:
    void callTransferButtonVisibleChanged();
    void addParticipantsVisibleChanged();
    void callTransferVisibleChanged();
    void callParkVisibleChanged();
    void resizeWindow();

private:
    Vyx::Controllers::CommunicationSession* session() const;
    void updateTransferButton();
    // Follows the session's share object (its state asks the join question).
    void wireWebcollab();
    // A share notice: the share question, a share that cannot be joined,
    // or a waiting second call.
    bool notice() const;
    bool shareCannotBeJoined() const;

    QPointer<QObject> m_Session;
    QPointer<Vyx::Webcollab::WebcollabBase> m_WiredWebcollab;
    bool m_AddParticipantsVisible = false;
    bool m_CallTransferVisible = false;
    bool m_CallParkVisible = false;
    bool m_CallTransferButtonVisible = false;
};

} // namespace QML
