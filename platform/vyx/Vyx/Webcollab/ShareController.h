#pragma once

#include <Vyx/Backend/Channel.h>

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
namespace Webcollab {

class WebcollabBase;

// The client of the area "share": gives each communication session that
// has a share its web collaboration (a WebcollabNew, the session's
// `webcollab`), feeds it the service's states, frames and reports, and
// sets the session's share bit (4) while the share is not over.
class ShareController : public Backend::AreaController
{
    Q_OBJECT

public:
    explicit ShareController(Controllers::CommsSessionController* sessions, QObject* parent = nullptr);

    void handleEvent(const Backend::Event& event) override;

    // The session's web collaboration, made when it has none.
    WebcollabBase* ensureWebcollab(Controllers::CommunicationSession* session);
    // What viewers paint around a shared picture (the theme's dark
    // background): every web collaboration of the sessions gets it, those
    // made later too. An invalid colour is not taken.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_Background; }
    // Shares a display in the session (its web collaboration made first).
    static void startIn(Controllers::CommunicationSession* session, qint64 source);
    // A chat message the session received (one-to-one or in its room):
    // a share tag naming the session's share ("share-1" as a word of the
    // message) is that share's own control message and changes nothing; a
    // tag naming no share of the session marks the session's web
    // collaboration `mismatchTags` (the strip offers only "OK"). Returns
    // whether the message carries a share tag.
    bool applyChatMessage(Controllers::CommunicationSession* session, const QString& text);
    // Whether `text` names the share `shareId` (a whole word of it).
    static bool namesShare(const QString& text, const QString& shareId);

private:
    // The desktop's application windows the service reports open, for the
    // sources of every share (those made later too).
    void applyAppWindow(const Backend::Event& event);
    void applyAppWindows(WebcollabBase* share) const;
    // The displays the service reports plugged in or unplugged, in order.
    void applyDisplay(const Backend::Event& event);

    QPointer<Controllers::CommsSessionController> m_Sessions;
    QList<QPair<qint64, QString>> m_AppWindows;
    QList<QPair<qint64, bool>> m_DisplayChanges;
    QColor m_Background;
};

} // namespace Webcollab
} // namespace Vyx
