#pragma once

#include <BrevClient/BrevTypes.h>
#include <Vyx/Backend/Vocabulary/Share.h>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace BrevClient {
class ShareSources;
}

namespace Vyx {
namespace Webcollab {

class BrevSession;
class WindowModel;

// The share of one communication session, as the service reports it: its
// state (by number, see State), who owns it and who holds the floor, and
// the frames of a share the user views (frameChanged, only while viewing).
// Requests go to the service through the sender it is made with.
class WebcollabBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY stateChanged)
    Q_PROPERTY(bool isFloorHolder READ isFloorHolder NOTIFY isFloorHolderChanged)
    Q_PROPERTY(QString floorHolderJid READ floorHolderJid NOTIFY isFloorHolderChanged)
    Q_PROPERTY(QString floorHolderName READ floorHolderName NOTIFY isFloorHolderChanged)
    Q_PROPERTY(bool participantShareAllowed READ participantShareAllowed NOTIFY stateChanged)
    Q_PROPERTY(bool isPreparingShare READ isPreparingShare NOTIFY preparingShareChanged)
    Q_PROPERTY(bool isUsingNewLibrary READ isUsingNewLibrary CONSTANT)
    // The share's sound (the microphone of the sharer's call) is muted.
    Q_PROPERTY(bool isAudioMuted READ isAudioMuted NOTIFY stateChanged)
    // What a share may show (the share selector's): the models of displays
    // and applications, the applications' icons (iconLoaded(pid)), the
    // chosen source and whether it can be shared.
    Q_PROPERTY(QObject* displayScraperModel READ displayScraperModel CONSTANT)
    Q_PROPERTY(QObject* applicationScraperModel READ applicationScraperModel CONSTANT)
    Q_PROPERTY(QObject* applicationIcons READ applicationIcons CONSTANT)
    Q_PROPERTY(QObject* currentScraper READ currentScraper WRITE setCurrentScraper NOTIFY currentScraperChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    // A chat message's share tag matched no share: the share cannot be
    // joined (the strip's notice offers only "OK").
    Q_PROPERTY(bool mismatchTags READ getMismatchedTags NOTIFY mismatchChanged)
    // What a viewer paints around the shared picture: the theme's dark
    // background, handed down by the share controller; invalid until then.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY backgroundColorChanged)

public:
    enum State {
        None = Backend::Vocabulary::Share::Value::None,
        ConfirmingJoin = Backend::Vocabulary::Share::Value::ConfirmingJoin,
        Login = Backend::Vocabulary::Share::Value::Login,
        Joining = Backend::Vocabulary::Share::Value::Joining,
        Reconnecting = Backend::Vocabulary::Share::Value::Reconnecting,
        Joined = Backend::Vocabulary::Share::Value::Joined,
        Error = Backend::Vocabulary::Share::Value::Error,
        Sharing = Backend::Vocabulary::Share::Value::Sharing,
        SharePaused = Backend::Vocabulary::Share::Value::SharePaused,
        ViewingShare = Backend::Vocabulary::Share::Value::ViewingShare,
        Leaving = Backend::Vocabulary::Share::Value::Leaving,
        Kicked = Backend::Vocabulary::Share::Value::Kicked,
        Ended = Backend::Vocabulary::Share::Value::Ended,
    };
    Q_ENUM(State)

    // Sends a verb of the share area with its arguments; `done` (may be
    // empty) hears whether the service accepted it and why not.
    using Done = std::function<void(bool ok, const QString& error)>;
    using Sender = std::function<void(const QString& verb, const QVariantMap& arguments, const Done& done)>;

    explicit WebcollabBase(Sender sender, QObject* parent = nullptr);
    ~WebcollabBase() override;

    int getState() const { return m_State; }
    bool isOwner() const { return m_Owner; }
    bool isFloorHolder() const { return m_FloorHolder; }
    QString floorHolderJid() const { return m_FloorJid; }
    QString floorHolderName() const { return m_FloorName; }
    bool participantShareAllowed() const { return m_AllowParticipants; }
    bool isPreparingShare() const { return m_Preparing; }
    bool isAudioMuted() const { return m_Muted; }
    bool getMismatchedTags() const { return m_MismatchTags; }
    virtual bool isUsingNewLibrary() const { return false; }
    // The share's id in the service ("share-1"; empty before the first state).
    QString shareId() const { return m_ShareId; }
    // The last frame of the share the user views (null when none).
    QImage lastFrame() const { return m_LastFrame; }

    // The share's sources, made when first asked for.
    BrevClient::ShareSources* sources() const;
    QObject* displayScraperModel() const;
    QObject* applicationScraperModel() const;
    QObject* applicationIcons() const;
    QObject* currentScraper() const;
    void setCurrentScraper(QObject* scraper);
    bool canStart() const;
    // Chooses the first display.
    Q_INVOKABLE void setDefaultScraper();
    // The picture of the chosen source now (the control panel's preview).
    Q_INVOKABLE QImage sharePreview() const;
    // Desktop composition: this desktop has none to switch, so these only
    // remember what was asked.
    Q_INVOKABLE void setAero(bool on);
    Q_INVOKABLE bool isAeroEnabled() const { return m_Aero; }
    Q_INVOKABLE bool isAeroSupported() const { return false; }

    // Shares a display (the share selector's choice; 0 the first).
    Q_INVOKABLE void startSharing(qint64 source = 0);
    // Starts sharing the chosen source (the first display when none is
    // chosen), or resumes a paused share with the source chosen meanwhile;
    // pauses it (the pane's Pause button).
    Q_INVOKABLE void startShare();
    Q_INVOKABLE void stopShare();
    // Ends the share for everyone.
    Q_INVOKABLE void stop();
    // The owner dismisses a viewer; lets viewers share in their turn.
    Q_INVOKABLE void kick(const QString& jid);
    Q_INVOKABLE void allowParticipantShare(bool on);
    // The sharer mutes or unmutes the share's sound (the control panel's
    // mute button); the service refuses it beside a desk-phone call.
    Q_INVOKABLE void mute(bool on);
    Q_INVOKABLE QString getJoinLink() const;
    Q_INVOKABLE void acceptParticipantSession();
    Q_INVOKABLE void rejectParticipantSession();
    Q_INVOKABLE void setPreparingShare();
    Q_INVOKABLE void unsetPreparingShare();

    // Before the share selector opens; when the selector opens during a
    // share; when the control panel closes during a share.
    virtual void prepareShare();
    virtual void pauseForSelector();
    virtual void stopFromPanel();

    // What the service reports (the share controller's).
    void applyState(const QString& shareId, const QVariantMap& data);
    void applyFrame(const QVariantMap& data);
    void applyError(const QVariant& type, const QVariant& code);
    void applyInactive(const QVariant& seconds);
    void applyKicked();
    void applyRoomClosed();
    // The shared source went (its display was unplugged): the share ends.
    void applyContentGone();
    // A chat message carries a share tag naming no share; false when the
    // message has no share tag (nothing changes then).
    bool applyMismatchedTag(const QString& message);

    QColor backgroundColor() const { return m_Background; }
    void setBackgroundColor(const QColor& color);

    // Frames decoded and refused so far.
    quint64 framesShown() const { return m_FramesShown; }
    quint64 framesRefused() const { return m_FramesRefused; }

signals:
    void stateChanged();
    void isFloorHolderChanged();
    void preparingShareChanged();
    void frameChanged(QImage frame);
    void shareStopped();
    void brevError(BrevClient::BREVLIBERROR code, BrevClient::ErrorType type);
    void kicked();
    void roomIsClosing(unsigned seconds);
    void stoppedForContentDestroyed();
    void notifyUserJoined(QString jid);
    void notifyUserLeft(QString jid);
    void roomClosed();
    void currentSharerChanged(QString jid, QString name);
    void currentScraperChanged();
    void canStartChanged();
    void mismatchChanged();
    void backgroundColorChanged();

protected:
    // After every state change (the share session follows it).
    virtual void stateApplied(int oldState, int newState)
    {
        Q_UNUSED(oldState)
        Q_UNUSED(newState)
    }
    virtual void errorApplied() {}
    // The share's sources were just made (once, when first asked for).
    virtual void sourcesMade(BrevClient::ShareSources* sources) { Q_UNUSED(sources) }
    void send(const QString& verb, const QVariantMap& arguments = QVariantMap(), const Done& done = Done());
    // The chosen source as the service names it: {kind, id}, or 0.
    QVariant chosenSource() const;

private:
    Sender m_Sender;
    QString m_ShareId;
    int m_State = None;
    bool m_Owner = false;
    bool m_FloorHolder = false;
    QString m_FloorJid;
    QString m_FloorName;
    bool m_AllowParticipants = false;
    bool m_Preparing = false;
    bool m_Muted = false;
    bool m_MismatchTags = false;
    QColor m_Background;
    QImage m_LastFrame;
    quint64 m_FramesShown = 0;
    quint64 m_FramesRefused = 0;
    mutable BrevClient::ShareSources* m_Sources = nullptr;
    bool m_Aero = true;
};

// The share as the screen-sharing library runs it: a share session (its
// connection state) and the window model: the windows that may be shared
// (its window scraper, a source the share may choose) and the program's
// floating windows kept out of the captured picture.
class WebcollabNew : public WebcollabBase
{
    Q_OBJECT
    Q_PROPERTY(QObject* windowModel READ windowModelObject CONSTANT)

public:
    explicit WebcollabNew(Sender sender, QObject* parent = nullptr);

    bool isUsingNewLibrary() const override { return true; }
    BrevSession* getBrevSession() const { return m_BrevSession; }
    WindowModel* windowModel() const { return m_WindowModel; }
    QObject* windowModelObject() const;

    void prepareShare() override;
    void pauseForSelector() override;
    void stopFromPanel() override;

protected:
    void stateApplied(int oldState, int newState) override;
    void errorApplied() override;
    void sourcesMade(BrevClient::ShareSources* sources) override;

private:
    BrevSession* m_BrevSession;
    WindowModel* m_WindowModel;
};

} // namespace Webcollab
} // namespace Vyx
