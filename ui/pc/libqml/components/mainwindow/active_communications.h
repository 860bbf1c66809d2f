#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemModel;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Models {
class ActiveCommsFilter;
class ActiveCommsModel;
} // namespace Models
namespace Utils {
class ActiveCommsDragDropHandler;
class CommunicationSessionUiHelper;
class GuestHelper;
class WindowContext;
} // namespace Utils

namespace QML {

class ListSelections;

// The main window's active communications: the session's list of them and
// what the list shows (closed until opened), the list's selection (given to
// `selections`), the texts of a session, the drops on a row, the guests
// waiting at the user's rooms, and the call in progress (connected, held or
// in conference) for the dial pad's tones.
class ActiveCommunications : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    // Drops offer a transfer when `config` has value 74.
    ActiveCommunications(Vyx::Sessions::SessionManagerBase* session, const Vyx::Configuration::Config* config,
                         ListSelections* selections, const Utils::WindowContext& context, const Step& step,
                         QObject* parent);

    // The list and its selection: the session's own (null without a
    // session) or another list given in its place; the old selection goes.
    QAbstractItemModel* model() const { return m_Model.data(); }
    void setModel(QAbstractItemModel* model);
    // The session's communications and the filter the list shows (null
    // without a session).
    Models::ActiveCommsModel* sessions() const { return m_Sessions; }
    Models::ActiveCommsFilter* filter() const { return m_Filter; }
    Utils::CommunicationSessionUiHelper* uiHelper() const { return m_UiHelper; }
    Utils::GuestHelper* guestHelper() const { return m_GuestHelper; }
    Utils::ActiveCommsDragDropHandler* dragDropHandler() const { return m_DragDrop; }
    // The call in progress (null without).
    QObject* activeCall() const { return m_ActiveCall.data(); }
    // The list opened or closed by its header: the state it returns to
    // after the dial pad view (closed at first, as the list starts).
    bool isOpen() const { return m_Open; }
    void setOpen(bool open) { m_Open = open; }
    // The dial pad view folds the list to the calls that ring or go on;
    // every other view opens it again to the state its header left.
    void viewChanged(const QString& view);

signals:
    void activeCallChanged();

private:
    void watchSession(QObject* session);
    void updateActiveCall();

    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    ListSelections* m_Selections;
    bool m_Open = false;
    QPointer<QAbstractItemModel> m_Model;
    Models::ActiveCommsModel* m_Sessions = nullptr;
    Models::ActiveCommsFilter* m_Filter = nullptr;
    Utils::CommunicationSessionUiHelper* m_UiHelper = nullptr;
    Utils::GuestHelper* m_GuestHelper = nullptr;
    Utils::ActiveCommsDragDropHandler* m_DragDrop = nullptr;
    QPointer<QObject> m_ActiveCall;
};

} // namespace QML
