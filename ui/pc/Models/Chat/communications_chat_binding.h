#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace Models {
namespace Chat {
class MessageModel;
}
} // namespace Models

namespace QML {

class ChatPageBridge;
class ChatPane;

// Joins a communications window's chat pane, the pane's page bridge and the
// chat's transcript model, in both directions:
//
//   model messageAdded        -> pane addMessage
//   model stateChanged        -> pane ftStateChanged
//   model progressChanged     -> pane ftProgressChanged
//   model contactNameChanged  -> pane contactNameChanged
//   bridge accept / cancel / openFile / showInFolder
//                             -> model acceptFtClicked / cancelFtClicked /
//                                openFileClicked / showFileInFolderClicked
//
// Either end may come, change or go at any time (the pane announces itself
// when its document is complete, the bridge when the transcript page is
// loaded, the model when the chat helper makes one); the binding is made
// again each time and holds while all the ends are there.
class CommsChatBinding : public QObject
{
    Q_OBJECT

public:
    explicit CommsChatBinding(QObject* parent = nullptr);

    Models::Chat::MessageModel* model() const;
    void setModel(Models::Chat::MessageModel* model);
    ChatPane* pane() const;
    void setPane(ChatPane* pane);

    // Whether the model's page signals reach the pane.
    bool paneBound() const;
    // Whether the page's clicks reach the model.
    bool bridgeBound() const;

private:
    void bindPane();
    void bindBridge();

    QPointer<Models::Chat::MessageModel> m_Model;
    QPointer<ChatPane> m_Pane;
    QPointer<ChatPageBridge> m_Bridge;
    QMetaObject::Connection m_PaneBridgeWatch;
    QList<QMetaObject::Connection> m_PaneConnections;
    QList<QMetaObject::Connection> m_BridgeConnections;
};

} // namespace QML
