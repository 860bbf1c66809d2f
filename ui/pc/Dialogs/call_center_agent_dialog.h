#pragma once

#include "Widgets/window.h"

#include <QMap>
#include <QPointer>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
namespace Services {
namespace CallCenter {
class AgentHandler;
}
} // namespace Services
namespace Models {
class CallCenterAgentModel;
}
} // namespace Vyx

namespace Dialogs {

// The call-centre agent window ("Queues"): the agent's ACD state, with a
// reason code where the service has them, and In or Out for each queue the
// agent belongs to. initWidget() asks the session's agent handler for the
// queues; the window shows itself when their names have arrived (editable),
// or when they could not be fetched (read-only, with the error). Save
// publishes and closes on success; a basic agent whose queues may not be
// left gets a read-only form with Close only. Each item of the state list
// keeps its state number and reason code in its data, so a code name with
// ": " in it is sent as it is.
class CallCenterAgentDialog : public Widgets::Window
{
    Q_OBJECT

public:
    // Item data of the state list's items.
    enum ItemRoles { StateRole = Qt::UserRole + 1, CodeRole };
    enum StatusKind { NoStatus = 0, Saving = 1, ErrorGetting = 2, ErrorSaving = 3 };

    CallCenterAgentDialog(Vyx::Sessions::SessionManagerBase* session, bool alwaysOnTop, Utils::WindowOwner parent);

    void initWidget();

    Vyx::Models::CallCenterAgentModel* model() const { return m_Model; }
    int statusKind() const { return m_StatusKind; }

public slots:
    void setCurrentACDStatusText(int currentAcdIndex);
    void onErrorReceivingCallCenterAgentData();
    void onCallCenterAgentDataPublished(bool success);
    void onQueueComboboxCurrentIndexChanged(int idx);
    void publishCallCenterAgentDetails();
    void onAllQueueNamesReceived();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void retranslate();
    void fillStateList();
    void selectCurrentState();
    void buildQueueList();
    void applyReadOnly(bool hideQueues);
    void setStatusKind(int kind);
    void enableEditing();
    QString descriptionOf(int state) const;

    QPointer<Vyx::Services::CallCenter::AgentHandler> m_Handler;
    Vyx::Models::CallCenterAgentModel* m_Model = nullptr;
    QMap<int, QString> m_StateDescriptions; // by state number
    int m_StatusKind = NoStatus;
    bool m_NamesReceived = false;
    bool m_Initialised = false;

    QGroupBox* m_GroupBox = nullptr;
    QWidget* m_AcdArea = nullptr;
    QComboBox* m_AcdStatusComboBox = nullptr;
    QLabel* m_AcdStatus = nullptr;
    QScrollArea* m_ScrollArea = nullptr;
    QLabel* m_NoQueueLabel = nullptr;
    QLabel* m_PublishStatus = nullptr;
    QDialogButtonBox* m_ButtonBox = nullptr;
};

} // namespace Dialogs
