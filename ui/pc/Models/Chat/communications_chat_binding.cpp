/*
 * Wires a chat MessageModel to a ChatPane through two sets of connections: model signals to the
 * pane's message and file-transfer slots, and the pane's page-bridge signals back to the model's
 * file-transfer slots. Each setter drops and rebuilds both sets, and a watch on the pane's
 * bridgeChanged rebuilds only the bridge set when the pane changes bridge.
 */
#include "Models/Chat/communications_chat_binding.h"

#include "Utils/kept_connection.h"

#include "Models/Chat/message_model.h"
#include "libqml/items/chat_page_bridge.h"
#include "libqml/items/chat_pane.h"

namespace QML {

using Models::Chat::MessageModel;

namespace {

void disconnectAll(QList<QMetaObject::Connection>& connections)
{
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
}

} // namespace

CommsChatBinding::CommsChatBinding(QObject* parent)
    : QObject(parent)
{}

MessageModel* CommsChatBinding::model() const
{
    return m_Model.data();
}

void CommsChatBinding::setModel(MessageModel* model)
{
    // Setting the same model again keeps the existing connections instead of rebuilding them.
    if (m_Model == model)
        return;
    m_Model = model;
    bindPane();
    bindBridge();
}

ChatPane* CommsChatBinding::pane() const
{
    return m_Pane.data();
}

void CommsChatBinding::setPane(ChatPane* pane)
{
    if (m_Pane == pane)
        return;
    // The old pane's bridge watch is cut before the new pane is taken, so a bridge change on a
    // pane no longer bound cannot rebind.
    disconnect(m_PaneBridgeWatch);
    m_Pane = pane;
    if (pane)
        m_PaneBridgeWatch = CONNECTION4(pane, &ChatPane::bridgeChanged, this, &CommsChatBinding::bindBridge);
    bindPane();
    bindBridge();
}

bool CommsChatBinding::paneBound() const
{
    return m_Model && m_Pane && !m_PaneConnections.isEmpty();
}

bool CommsChatBinding::bridgeBound() const
{
    // Comparing the pane's current bridge with the bound one makes this false after the pane
    // changes bridge until bindBridge has run.
    return m_Model && m_Bridge && m_Pane && m_Pane->bridge() == m_Bridge && !m_BridgeConnections.isEmpty();
}

void CommsChatBinding::bindPane()
{
    // Old connections are cut on every call, so a change of model or pane never leaves the
    // previous one wired; a missing side leaves the list empty, which paneBound reads.
    disconnectAll(m_PaneConnections);
    MessageModel* model = m_Model.data();
    ChatPane* pane = m_Pane.data();
    if (!model || !pane)
        return;
    m_PaneConnections << CONNECTION4(model, (qOverload<const QString&, bool>(&MessageModel::messageAdded)), pane,
                                     &ChatPane::addMessage)
                      << CONNECTION4(model, &MessageModel::stateChanged, pane, &ChatPane::ftStateChanged)
                      << CONNECTION4(model, &MessageModel::progressChanged, pane, &ChatPane::ftProgressChanged)
                      << CONNECTION4(model, &MessageModel::contactNameChanged, pane, &ChatPane::contactNameChanged);
}

void CommsChatBinding::bindBridge()
{
    disconnectAll(m_BridgeConnections);
    MessageModel* model = m_Model.data();
    ChatPageBridge* bridge = m_Pane ? m_Pane->bridge() : nullptr;
    // The bridge is kept only with a model, so bridgeBound stays false without one even when the
    // pane has a bridge.
    m_Bridge = model ? bridge : nullptr;
    if (!model || !bridge)
        return;
    // The model's slots take the id as it came from the page before; the
    // bridge gives it as text.
    m_BridgeConnections << CONNECTION4(bridge, &ChatPageBridge::accept, model, &MessageModel::acceptFtClicked)
                        << CONNECTION4(bridge, &ChatPageBridge::cancel, model, &MessageModel::cancelFtClicked)
                        << CONNECTION4(bridge, &ChatPageBridge::openFile, model, &MessageModel::openFileClicked)
                        << CONNECTION4(bridge, &ChatPageBridge::showInFolder, model,
                                       &MessageModel::showFileInFolderClicked);
}

} // namespace QML
