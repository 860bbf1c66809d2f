#pragma once

#include <QObject>
#include <QVariant>

namespace QML {

// The object a chat page reaches as `window.qml`: the program hands a value
// over in `lastMessage` (a block, the inside of a transfer block, a name)
// and runs a page function that reads it back with getLatestMessage(), so
// no text from outside is ever part of a script. The page's clicks come
// back as signals the document turns into the transcript model's calls.
// Written in C++ because every message crosses it twice: a value read here
// does not enter the QML engine.
class ChatPageBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant lastMessage READ lastMessage WRITE setLastMessage NOTIFY lastMessageChanged)

public:
    explicit ChatPageBridge(QObject* parent = nullptr);

    QVariant lastMessage() const { return m_LastMessage; }
    void setLastMessage(const QVariant& value);

    Q_INVOKABLE QVariant getLatestMessage() const { return m_LastMessage; }
    Q_INVOKABLE void acceptClicked(const QVariant& transferId);
    Q_INVOKABLE void cancelClicked(const QVariant& transferId);
    Q_INVOKABLE void openFileClicked(const QVariant& transferId);
    Q_INVOKABLE void showInFolderClicked(const QVariant& transferId);
    Q_INVOKABLE void showProhibitedExtensionsClicked();
    Q_INVOKABLE void performHtmlCommand(const QVariant& command, const QVariant& id);

signals:
    void lastMessageChanged();
    // The page's clicks, with the transfer id as text.
    void accept(const QString& transferId);
    void cancel(const QString& transferId);
    void openFile(const QString& transferId);
    void showInFolder(const QString& transferId);
    void showProhibitedExtensions();
    // Only the command "delete" exists: it deletes the message with that id.
    void deleteMessage(const QString& id);

private:
    QVariant m_LastMessage;
};

} // namespace QML
