/*
 * Links a communications window's chat to its message model, its QML chat pane and the session's
 * file transfers and chat service. setModel() and dropModel() attach and detach the model; the
 * binding, the incoming-message and transcript signals, and the pane's document follow whichever
 * model is current. Sending files, failed transfers, failed messages, being dismissed from a chat
 * and deleting the history each end in the transcript, a message box or a call to the chat
 * controller. Every outside object is held through a QPointer, so each method first checks that
 * what it needs still exists.
 */
#include "libqml/components/communicationswindow/communications_chat_pane.h"

#include "Dialogs/message_window.h"
#include "Models/Chat/communications_chat_binding.h"
#include "Models/Chat/message_model.h"
#include "Providers/Factory/factory.h"
#include "Utils/communications_session_state.h"
#include "Utils/window_geometry.h"
#include "libqml/items/chat_pane.h"
#include "libqml/items/webview/webview_types.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QQuickItem>
#include <QStandardPaths>

namespace QML {

using Vyx::Controllers::CommunicationSession;

CommsChatPane::CommsChatPane(Vyx::Sessions::SessionManagerBase* sessionManager, CommunicationSession* session,
                             Providers::Factory* factory, CommsSessionState* state, Window* window, View* pane,
                             QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
    , m_State(state)
    , m_Window(window)
    , m_Pane(pane)
    , m_Binding(new CommsChatBinding(this))
{
    // The file chooser starts in the user's documents, then where the last
    // file came from.
    m_SendFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is missing or not a folder falls back to the home folder.
    if (m_SendFolder.isEmpty() || !QFileInfo(m_SendFolder).isDir())
        m_SendFolder = QDir::homePath();
    // The transfer controller reports failures for all peers; fileNotSent() keeps only this
    // session's.
    if (sessionManager && sessionManager->fileTransferController())
        CONNECT4(sessionManager->fileTransferController(), &Vyx::Controllers::FileTransferController::transferFailed,
                 this, &CommsChatPane::fileNotSent);
}

void CommsChatPane::setModel(Models::Chat::MessageModel* model)
{
    // Setting the same model again does nothing, so no signals are connected twice and no reload
    // is started.
    if (m_Model == model)
        return;
    if (m_Model) {
        disconnect(m_Model, &Models::Chat::MessageModel::incomingMessage, this, &CommsChatPane::incomingMessage);
        disconnect(m_Model, &Models::Chat::MessageModel::htmlChanged, this, &CommsChatPane::transcriptChanged);
    }
    m_Model = model;
    if (model) {
        // The model takes this object's parent, so it can stay alive after this pane lets go of
        // it.
        model->setParent(parent());
        // The chat pane shows the page in a web view.
        if (!QML::ensureWebViewTypes())
            LOG_ERROR() << "No web view for the chat transcript";
    }
    m_Binding->setModel(model);
    if (model) {
        CONNECT5(model, &Models::Chat::MessageModel::incomingMessage, this, &CommsChatPane::incomingMessage,
                 Qt::UniqueConnection);
        // A group's transcript names who is in it.
        CONNECT5(model, &Models::Chat::MessageModel::htmlChanged, this, &CommsChatPane::transcriptChanged,
                 Qt::UniqueConnection);
    }
    emit modelChanged();
    // A session with a chat loads its messages from the start, at age 0.
    if (model && m_Session && m_Session->getChat())
        model->updateMessagesFrom(0);
}

QAbstractItemModel* CommsChatPane::smileys() const
{
    return m_Smileys.data();
}

void CommsChatPane::setSmileys(Vyx::Models::SmileysPtr* smileys)
{
    if (m_Smileys == smileys)
        return;
    m_Smileys = smileys;
    emit smileysChanged();
}

void CommsChatPane::setHistoryAgeSelected(int age)
{
    QQuickItem* document = m_Pane ? m_Pane->rootObject() : nullptr;
    // Both the pane's document and the model are told, the document first; a failed call to the
    // document is only logged.
    if (!document || !QMetaObject::invokeMethod(document, "setHistoryAgeSelected", Q_ARG(QVariant, QVariant(age))))
        LOG_CAT_FN(4, "AppLogger", "QML::CommsChatPane::setHistoryAgeSelected")
            << "QMetaObject::invokeMethod( m_ChatWidget->rootObject(), \"setHistoryAgeSelected\", Q_ARG( QVariant, age "
               "))"
            << " failed";
    if (!m_Model) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommsChatPane::setHistoryAgeSelected") << "Assertion failed: m_Model";
        return;
    }
    // The model loads its messages again, starting from the chosen age.
    m_Model->updateMessagesFrom(age);
}

void CommsChatPane::showProhibitedExtensions()
{
    const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    // The list shown comes from the configuration value, joined with commas, so an empty value
    // lists no types.
    const QStringList types = Vyx::Backend::Vocabulary::Files::forbiddenExtensions(
        config ? config->value(Vyx::Backend::Vocabulary::Files::ForbiddenExtensionsValue).toString() : QString());
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::warning(
        m_Window ? m_Window->windowContext() : Utils::WindowContext(), tr("File Type Not Allowed"),
        tr("Following file types are not allowed\n\n%1").arg(types.join(QStringLiteral(", "))),
        m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Ok);
    if (box)
        box->setObjectName(QStringLiteral("prohibitedExtensionsBox"));
}

void CommsChatPane::paneReady(QQuickItem* pane)
{
    auto* chatPane = qobject_cast<ChatPane*>(pane);
    // A null pane is passed on as it is, which unbinds the pane; an item of the wrong type is
    // logged and also unbinds it.
    if (pane && !chatPane)
        LOG_ERROR() << "The chat pane " << pane->metaObject()->className() << " is no chat pane";
    m_Binding->setPane(chatPane);
}

void CommsChatPane::sendFile()
{
    if (!m_Session || !m_SessionManager || !m_SessionManager->fileTransferController())
        return;
    // The dialog is opened with open(), so this returns at once and the choice arrives through
    // fileSelected.
    auto* dialog = new QFileDialog(m_Window, tr("Send File"), m_SendFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog can outlive this pane, so the lambda goes through a guarded pointer and checks it
    // first.
    QPointer<CommsChatPane> self(this);
    CONNECT4(dialog, &QFileDialog::fileSelected, this, ([self](const QString& path) {
                 if (!self || !self->m_Session || !self->m_SessionManager)
                     return;
                 // The folder of the chosen file becomes the chooser's start folder next time.
                 self->m_SendFolder = QFileInfo(path).absolutePath();
                 QString reason;
                 // A refusal at the start reports its reason through the same path as a failure
                 // reported later by the controller.
                 if (!self->m_SessionManager->fileTransferController()->sendFile(self->m_Session->getPeerAddress(),
                                                                                 path, &reason))
                     self->fileNotSent(self->m_Session->getPeerAddress(), QFileInfo(path).fileName(), reason);
             }));
    Utils::WindowGeometry::stackAboveOnTopWindows(dialog);
    dialog->open();
}

void CommsChatPane::fileNotSent(const QString& peer, const QString& fileName, const QString& reason)
{
    // Failures for other peers' transfers are ignored here.
    if (!m_Session || peer != m_Session->getPeerAddress())
        return;
    LOG_WARNING() << "File not sent: " << reason;
    if (!m_Model)
        return;
    // A forbidden type gets the transcript's notice with its "Read more...".
    if (reason == Vyx::Backend::Vocabulary::Files::Error::ForbiddenExtension)
        m_Model->onFtRejectedByExtension();
    else
        m_Model->fileNotSent(m_State ? m_State->peerName() : QString(), peer, fileName, reason);
}

void CommsChatPane::dropModel()
{
    if (!m_Model)
        return;
    // Both this pane's and its parent's connections to the model are dropped, so a model that
    // outlives the pane no longer reaches either.
    disconnect(m_Model, nullptr, this, nullptr);
    if (parent())
        disconnect(m_Model, nullptr, parent(), nullptr);
    m_Model = nullptr;
    m_Binding->setModel(nullptr);
    emit modelChanged();
}

void CommsChatPane::messageSendingFailed()
{
    LOG_WARNING() << "CommunicationsWindow: a message could not be sent";
    // Window-modal but not blocking; the box deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Error Sending Message"),
                                tr("Your message could not be sent due to a network issue. Because of this some chat "
                                   "messages might not be visible in the history."),
                                QMessageBox::Ok, m_Window);
    box->setObjectName(QStringLiteral("sendingFailedBox"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CommsChatPane::kickedFromChat(const QString& kickerName)
{
    // Only one box is made; a later dismissal updates its title and text instead of stacking
    // another box.
    if (!m_DismissedBox) {
        m_DismissedBox = new QMessageBox(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, m_Window);
        m_DismissedBox->setObjectName(QStringLiteral("dismissedBox"));
        m_DismissedBox->setTextFormat(Qt::PlainText);
        m_DismissedBox->setWindowModality(Qt::WindowModal);
        m_DismissedBox->setAttribute(Qt::WA_DeleteOnClose);
        // The chat ends with the box.
        QPointer<CommunicationSession> session = m_Session.data();
        QPointer<Vyx::Sessions::SessionManagerBase> manager = m_SessionManager.data();
        // The window, not this, is the context: the box may go with the window.
        CONNECT4(m_DismissedBox, &QObject::destroyed, m_Window.data(), ([session, manager] {
                     if (session && session->getChat() && manager && manager->xmppChatController())
                         manager->xmppChatController()->closeChat(session->getChat()->objectId());
                 }));
        m_DismissedBox->open();
    }
    // A running shared session changes both the box's title and its text to name the share.
    const bool share = m_Session && m_Session->webCollabActive();
    m_DismissedBox->setWindowTitle(share ? tr("Dismissed from Chat and Share") : tr("Dismissed from Chat"));
    m_DismissedBox->setText(share ? tr("You have been dismissed from chat and share by %1.").arg(kickerName)
                                  : tr("You have been dismissed from chat by %1.").arg(kickerName));
}

void CommsChatPane::deleteHistory()
{
    // The local transcript is cleared first, then the service is asked to delete its copy for the
    // chat's id.
    if (m_Model)
        m_Model->deleteHistory();
    // The service forgets this side's messages too.
    Vyx::Controllers::ChatInterface* chat = m_Session ? m_Session->getChat() : nullptr;
    if (chat && m_SessionManager && m_SessionManager->xmppChatController())
        m_SessionManager->xmppChatController()->deleteHistory(chat->objectId());
}

Models::Chat::MessageModel* CommsChatPane::model() const
{
    return m_Model.data();
}

QMessageBox* CommsChatPane::dismissedBox() const
{
    return m_DismissedBox.data();
}

bool CommsChatPane::messageArrived(bool windowActive)
{
    if (!m_Session)
        return false;
    // A message counts as new only while the chat is not active.
    if (!m_Session->chatActive() && m_State)
        m_State->countNewMessage();
    // Returns true only when the window is not active; an active window instead marks the messages
    // read and returns false.
    if (!windowActive)
        return true;
    if (m_Model && m_Session->chatActive() && m_Session->getChat())
        m_Session->getChat()->getChatModel()->setMessagesRead();
    return false;
}

void CommsChatPane::windowActivated()
{
    // Activating the window marks an active chat's messages read, and does so only when a model is
    // set.
    if (m_Model && m_Session && m_Session->chatActive())
        if (Vyx::Controllers::ChatInterface* chat = m_Session->getChat())
            if (Vyx::Models::ChatModel* model = chat->getChatModel())
                model->setMessagesRead();
}

} // namespace QML
