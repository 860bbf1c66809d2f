/*
 * Builds the QML panes of a communications window, with its video widget, notification strip and
 * separate dial pad, and passes what they ask for to the window as signals. The constructor makes
 * every view hidden except the footer, gives each its fixed sizes and the context properties it
 * can have before loading, and parents all but the dial pad to the window. activate() loads the
 * documents and only then wires signals, because the chat and share connections need each loaded
 * document's root object. placeInto() hands the widgets to the layout, and deleteViews() deletes
 * the views and nulls their pointers so the accessors and pane() return null afterwards.
 */
#include "libqml/components/communicationswindow/communications_pane_views.h"

#include "Providers/Factory/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/communications_pane_arrangement.h"
#include "Utils/communications_window_layout.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QStringListModel>
#include <QUrl>

namespace QML {

namespace L = CommsLayout;

namespace {

// The strip's view stays between 70 and 150 pixels high: a document asking for 200 gets 150, and
// one asking for 40 gets 70.
constexpr int StripMinimumHeight = 70;
constexpr int StripMaximumHeight = 150;

const char* const DocumentRoot = "qrc:/windows/";

} // namespace

CommsPaneViews::CommsPaneViews(QWidget* window, Style* theme, QQmlEngine* engine,
                               Vyx::Controllers::CommunicationSession* session, Providers::Factory* factory,
                               Vyx::Controllers::SecurityClassificationController* classes)
    : QObject(window)
    , m_Window(window)
    , m_Theme(theme)
    , m_Engine(engine)
{
    // MinimumExpanding lets a pane grow past its size hint but never shrink below it; the details
    // pane and the two headers use Minimum vertically, so they can grow but take no spare height
    // from the expanding panes.
    const auto grows = QSizePolicy::MinimumExpanding;
    m_Call = makePane(QStringLiteral("CallWidget"), grows, grows);
    m_Chat = makePane(QStringLiteral("ChatWidget"), grows, grows);
    m_Footer = makePane(QStringLiteral("Footer"), grows, grows);
    m_Details = makePane(QStringLiteral("DetailsPane"), grows, QSizePolicy::Minimum);
    m_Participants = makePane(QStringLiteral("ParticipantsPane"), grows, grows);
    m_VideoHeader = makePane(QStringLiteral("VideoHeader"), grows, QSizePolicy::Minimum);
    m_ChatHeader = makePane(QStringLiteral("ChatHeader"), grows, QSizePolicy::Minimum);
    m_SecurityBar = makePane(QStringLiteral("SecurityBar"), grows, grows);
    m_Share = makePane(QStringLiteral("WebCollabWidget"), grows, grows);
    // The video widget is a plain widget rather than a View; WA_StyledBackground is what makes the
    // black style sheet background paint.
    m_Video = new Widgets::Custom::VideoCall(window);
    m_Video->setObjectName(QStringLiteral("VideoCallWidget"));
    m_Video->setSizePolicy(grows, grows);
    m_Video->setAttribute(Qt::WA_StyledBackground);
    m_Video->setStyleSheet(QStringLiteral("background-color: black;"));
    m_Video->setAcceptDrops(false);
    m_Strip = new NotificationsWidget(session, theme, engine, window);
    m_Strip->setObjectName(QStringLiteral("NotificationsWidget"));
    m_Strip->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_Strip->setMinimumHeight(StripMinimumHeight);
    m_Strip->setMaximumHeight(StripMaximumHeight);
    m_Strip->setAcceptDrops(false);
    m_Strip->context()->setContextProperty(QStringLiteral("rootWindow"), window);
    // The strip stays hidden until activate() lets it decide whether it is needed.
    m_Strip->hide();
    // The dial pad is a window of its own (no parent); deleteViews deletes it.
    m_Dialpad = new CommunicationWindowDialpad(theme, engine, session, nullptr);
    m_Dialpad->setWindowTitle(tr("Dial Pad"));

    // Fixed sizes and the panes' own context properties.
    m_Call->setMinimumSize(L::CallPaneMinimumWidth, L::CallPaneMinimumHeight);
    m_Call->setMaximumSize(L::Unlimited, L::Unlimited);
    // The footer is the only pane shown at construction; makePane hides every pane it makes.
    m_Footer->show();
    m_Footer->setMinimumHeight(L::FooterHeight);
    m_Footer->setMaximumHeight(L::FooterHeight);
    m_SecurityBar->setMinimumHeight(L::SecurityBarHeight);
    m_SecurityBar->setMaximumHeight(L::SecurityBarHeight);
    // With no classification controller, the model is null.
    m_SecurityBar->context()->setContextProperty(QStringLiteral("callClassificationsModel"),
                                                 classes ? classes->getCallClassificationsModel() : nullptr);
    // The session's helpers: pictures for the panes, and the volume for the
    // footer's slider (only when the account's calls carry our own sound).
    for (View* view : {m_Call, m_Participants})
        view->context()->setContextProperty(QStringLiteral("profilePictureHelper"),
                                            factory ? factory->profilePictureHelper() : nullptr);
    m_Footer->context()->setContextProperty(QStringLiteral("mediaVolumeHelper"),
                                            factory ? factory->mediaVolumeHelper() : nullptr);
}

View* CommsPaneViews::makePane(const QString& name, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    // Parented to the window, so a view also goes when the window is deleted.
    auto* view = new View(m_Theme, m_Engine, m_Window);
    view->setObjectName(name);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setSizePolicy(horizontal, vertical);
    view->setAcceptDrops(false);
    view->context()->setContextProperty(QStringLiteral("rootWindow"), m_Window);
    // Set to null here so the name exists in the context before load() puts the real helper in its
    // place.
    view->context()->setContextProperty(QStringLiteral("commsSessionUiHelper"), nullptr);
    view->hide();
    return view;
}

QList<View*> CommsPaneViews::panes() const
{
    // The dial pad is not listed, so pane(), placeInto() and the loop in deleteViews never reach
    // it.
    return {m_Call,        m_Chat,       m_Footer,      m_Details, m_Participants,
            m_VideoHeader, m_ChatHeader, m_SecurityBar, m_Share,   m_Strip};
}

View* CommsPaneViews::pane(const QString& objectName) const
{
    for (View* view : panes()) {
        // Entries are null after deleteViews(), and those are skipped.
        if (view && view->objectName() == objectName)
            return view;
    }
    return nullptr;
}

void CommsPaneViews::load(QObject* uiHelper)
{
    QList<View*> views = panes();
    // The dial pad is added only here, so it gets the same two context properties as the panes.
    views << m_Dialpad;
    for (View* view : qAsConst(views)) {
        view->context()->setContextProperty(QStringLiteral("commsSessionUiHelper"), uiHelper);
        view->context()->setContextProperty(QStringLiteral("commsWindow"), m_Window);
    }
    // Each URL is this root plus the document's path, e.g. "qrc:/windows/" +
    // "CommunicationsWindow/Footer.qml" gives "qrc:/windows/CommunicationsWindow/Footer.qml".
    const QString root = QString::fromLatin1(DocumentRoot);
    const struct
    {
        View* view;
        const char* document;
    } documents[] = {
        {m_Dialpad, "CommunicationsWindow/Dialpad/Dialpad.qml"},
        {m_Call, "CommunicationsWindow/AudioCall/CallWidget.qml"},
        {m_Chat, "CommunicationsWindow/Chat/ChatWidget.qml"},
        {m_Footer, "CommunicationsWindow/Footer.qml"},
        {m_SecurityBar, "CommunicationsWindow/SecurityBar.qml"},
        {m_Share, "CommunicationsWindow/WebCollab/WebCollabWidget.qml"},
        {m_Details, "CommunicationsWindow/LeftPane/DetailsPane.qml"},
        {m_VideoHeader, "CommunicationsWindow/LeftPane/VideoHeader.qml"},
        {m_ChatHeader, "CommunicationsWindow/LeftPane/ChatHeader.qml"},
        {m_Strip, "Notifications/NotificationsWidget.qml"},
        // The participants list comes with the participants (setParticipants)
        // in the full window; the least one loads it with the others.
        {m_Participants, "CommunicationsWindow/LeftPane/ParticipantsPane.qml"},
    };
    for (const auto& d : documents) {
        // A document that fails to load is logged with the view's error text, and the rest still
        // load.
        if (!d.view->load(QUrl(root + QLatin1String(d.document))))
            LOG_ERROR() << "CommunicationsWindow: " << d.document << " did not load: " << d.view->errorText();
    }
}

void CommsPaneViews::activate(QObject* uiHelper)
{
    load(uiHelper);
    // The dial pad window being shown or hidden and its document's own flag both feed the one
    // dialpadVisibleChanged signal.
    CONNECT4(m_Dialpad, &View::visibleChanged, this, &CommsPaneViews::dialpadVisibleChanged);
    CONNECT4(m_Dialpad, &CommunicationWindowDialpad::dialpadVisibleChanged, this,
             &CommsPaneViews::dialpadVisibleChanged);
    CONNECT4(m_Video, &Widgets::Custom::VideoCall::videoDoubleClicked, this, &CommsPaneViews::fullScreenToggled);
    CONNECT4(m_Video, &Widgets::Custom::VideoCall::videoEscapePressed, this, &CommsPaneViews::fullScreenLeft);
    // By signature: the documents' root signals are known by name only.
    if (QQuickItem* share = m_Share->rootObject()) {
        // The root signal is looked up first because a string connection to a missing signal fails
        // at run time; a root that lacks it, or a view with no root object, gets no connection.
        // The connection forwards signal to signal.
        if (share->metaObject()->indexOfSignal("doubleClicked()") >= 0)
            CONNECT4(share, SIGNAL(doubleClicked()), this, SIGNAL(fullScreenToggled()));
    }
    if (QQuickItem* chat = m_Chat->rootObject()) {
        if (chat->metaObject()->indexOfSignal("preferenceActivated()") >= 0)
            CONNECT4(chat, SIGNAL(preferenceActivated()), this, SIGNAL(preferencesWanted()));
    }
    // The strip works out whether it is needed once now (again whenever the
    // window shows or hides), and asks for a new layout when it shows.
    m_Strip->checkIfNeedsToBeVisible();
    // The strip's resizeWindow becomes layoutWanted, which lets the window lay out again when the
    // strip's height changes.
    CONNECT4(m_Strip, &NotificationsWidget::resizeWindow, this, &CommsPaneViews::layoutWanted);
}

void CommsPaneViews::placeInto(CommsPaneArrangement* arrangement) const
{
    const struct
    {
        L::Part part;
        QWidget* widget;
    } parts[] = {
        {L::CallPane, m_Call},
        {L::ChatPane, m_Chat},
        {L::Footer, m_Footer},
        {L::DetailsPane, m_Details},
        {L::ParticipantsPane, m_Participants},
        {L::VideoHeader, m_VideoHeader},
        {L::ChatHeader, m_ChatHeader},
        {L::SecurityBar, m_SecurityBar},
        {L::SharePane, m_Share},
        {L::VideoWidget, m_Video},
    };
    // The strip is not among these parts, so the arrangement is never given it here.
    for (const auto& p : parts)
        arrangement->setWidget(p.part, p.widget);
}

void CommsPaneViews::focusChat()
{
    // Does nothing while the strip holds the focus or before the chat document has a root object.
    if (m_Strip->hasFocus() || !m_Chat->rootObject())
        return;
    m_Chat->setFocus();
    // invokeMethod returns false when the root has no invokable setForceFocus, and only that
    // failure is logged.
    if (!QMetaObject::invokeMethod(m_Chat->rootObject(), "setForceFocus"))
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::setChatWindowFocus")
            << "QMetaObject::invokeMethod( m_Views->chat()->rootObject(), \"setForceFocus\" )"
            << " failed";
}

void CommsPaneViews::footerResized()
{
    if (QQuickItem* footer = m_Footer ? m_Footer->rootObject() : nullptr) {
        // Only footer documents that declare parentResized() are called, and none once the views
        // are deleted.
        if (footer->metaObject()->indexOfMethod("parentResized()") >= 0)
            QMetaObject::invokeMethod(footer, "parentResized");
    }
}

void CommsPaneViews::keyPressed(QKeyEvent* event)
{
    // Auto-repeats are dropped, so holding a key down sends one press to the dial pad, not a
    // stream.
    if (m_Dialpad && !event->isAutoRepeat())
        m_Dialpad->handleKeyPress(event);
}

void CommsPaneViews::windowStateChanged()
{
    // Hides the dial pad only if it is currently visible.
    if (m_Dialpad && m_Dialpad->isVisible())
        m_Dialpad->hideDialpad();
}

bool CommsPaneViews::setOwnVideoShown(bool shown, const QSize& localVideo)
{
    // Returns false with nothing changed when the widget is missing or the preview is already in
    // the asked-for state.
    if (!m_Video || shown == m_OwnVideoShown)
        return false;
    m_OwnVideoShown = shown;
    m_Video->setPreviewVisible(shown);
    // An invalid size such as QSize() (-1 by -1) or an empty one such as 0 by 240 leaves the
    // preview at its previous size.
    if (shown && localVideo.isValid() && !localVideo.isEmpty())
        m_Video->setPreviewSize(localVideo);
    return true;
}

QObject* CommsPaneViews::dialpadRoot() const
{
    return m_Dialpad ? m_Dialpad->rootObject() : nullptr;
}

void CommsPaneViews::deleteViews()
{
    // The loop deletes each pane, the strip included.
    for (View* view : panes())
        delete view;
    // Nulling the pointers makes the accessors and pane() return null and makes a second call
    // delete nothing.
    m_Call = m_Chat = m_Footer = m_Details = m_Participants = nullptr;
    m_VideoHeader = m_ChatHeader = m_SecurityBar = m_Share = nullptr;
    m_Strip = nullptr;
    delete m_Dialpad;
    m_Dialpad = nullptr;
}

} // namespace QML
