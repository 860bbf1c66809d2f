/*
 * Carries values and clicks between the chat page and the program. setLastMessage always stores
 * the value and notifies. The click methods turn the page's transfer id into text and re-emit it
 * as a signal. performHtmlCommand acts on "delete" alone.
 */
#include "libqml/items/chat_page_bridge.h"

namespace QML {

ChatPageBridge::ChatPageBridge(QObject* parent)
    : QObject(parent)
    , m_LastMessage(QString())
{}

void ChatPageBridge::setLastMessage(const QVariant& value)
{
    // Every hand-over counts, the same value twice included: the page
    // function run next reads it.
    m_LastMessage = value;
    emit lastMessageChanged();
}

void ChatPageBridge::acceptClicked(const QVariant& transferId)
{
    emit accept(transferId.toString());
}

void ChatPageBridge::cancelClicked(const QVariant& transferId)
{
    emit cancel(transferId.toString());
}

void ChatPageBridge::openFileClicked(const QVariant& transferId)
{
    emit openFile(transferId.toString());
}

void ChatPageBridge::showInFolderClicked(const QVariant& transferId)
{
    emit showInFolder(transferId.toString());
}

void ChatPageBridge::showProhibitedExtensionsClicked()
{
    emit showProhibitedExtensions();
}

void ChatPageBridge::performHtmlCommand(const QVariant& command, const QVariant& id)
{
    // Any other command is dropped without a signal.
    if (command.toString() == QLatin1String("delete"))
        emit deleteMessage(id.toString());
}

} // namespace QML
