/*
 * Shows a call-centre agent's ACD state and queue memberships, lets the agent change them, and
 * sends them back through the session's agent handler. Construction only builds the widgets, with
 * Save and Cancel disabled. initWidget() wires the handler's signals to the model and the dialog,
 * fills the state list and asks for the agent's details. When allQueueNamesReceived arrives, the
 * current state is selected, one In/Out combo box per queue is built and the window is shown. Save
 * sends the data, and the published answer either closes the window or shows an error. A failed
 * fetch leaves a read-only window with only Close.
 */
#include "Dialogs/call_center_agent_dialog.h"

#include "Widgets/cutting_label.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Models/CallCenterAgentModel.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Services/CallCenter/AgentQueue.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

using Handler = Vyx::Services::CallCenter::AgentHandler;
using Queue = Vyx::Services::CallCenterAgentQueue;

} // namespace

// A null session gives a null handler, which initWidget() turns into the fetch-error view.
CallCenterAgentDialog::CallCenterAgentDialog(Vyx::Sessions::SessionManagerBase* session, bool alwaysOnTop,
                                             Utils::WindowOwner parent)
    : Widgets::Window(parent, alwaysOnTop, true)
    , m_Handler(session ? session->callCenterAgentHandler() : nullptr)
{
    // The window deletes itself when closed, so Cancel, Close and a successful save all end its
    // life.
    setAttribute(Qt::WA_DeleteOnClose);
    setCanMaximize(false);
    setupForm();
    retranslate();
    // Save and Cancel stay disabled until enableEditing(). Close is used only in the read-only
    // view that applyReadOnly() sets up.
    m_ButtonBox->button(QDialogButtonBox::Save)->setEnabled(false);
    m_ButtonBox->button(QDialogButtonBox::Cancel)->setEnabled(false);
    m_ButtonBox->button(QDialogButtonBox::Close)->hide();
    m_PublishStatus->hide();

    CONNECT4(m_ButtonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QWidget::close);
    CONNECT4(m_ButtonBox->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QWidget::close);
    CONNECT4(m_ButtonBox->button(QDialogButtonBox::Save), &QPushButton::clicked, this,
             &CallCenterAgentDialog::publishCallCenterAgentDetails);
    // Choosing another ACD state updates the description below the combo box and, once the queue
    // names are in, enables Save.
    CONNECT4(m_AcdStatusComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
             &CallCenterAgentDialog::setCurrentACDStatusText);
}

void CallCenterAgentDialog::setupForm()
{
    setObjectName(QStringLiteral("CallCenterAgentDialog"));
    // The width is fixed at 350, and the height may grow to 600 for the queue list.
    // fillStateList() and applyReadOnly() pin the maximum to the minimum when the state area or
    // the queues are hidden.
    resize(350, 260);
    setMinimumSize(350, 260);
    setMaximumSize(350, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(10, 10, 10, 10);

    m_GroupBox = new QGroupBox(this);
    m_GroupBox->setObjectName(QStringLiteral("groupBox"));
    auto* groupLayout = new QVBoxLayout(m_GroupBox);
    groupLayout->setObjectName(QStringLiteral("groupBoxLayout"));
    groupLayout->setSpacing(10);
    groupLayout->setContentsMargins(10, 10, 10, 10);

    m_AcdArea = new QWidget(m_GroupBox);
    m_AcdArea->setObjectName(QStringLiteral("acdArea"));
    auto* acdLayout = new QVBoxLayout(m_AcdArea);
    acdLayout->setObjectName(QStringLiteral("acdAreaLayout"));
    acdLayout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    m_AcdStatusComboBox = new QComboBox(m_AcdArea);
    m_AcdStatusComboBox->setObjectName(QStringLiteral("acdStatusComboBox"));
    m_AcdStatusComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_AcdStatusComboBox);
    row->addItem(new QSpacerItem(200, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    acdLayout->addLayout(row);
    m_AcdStatus = new QLabel(m_AcdArea);
    m_AcdStatus->setObjectName(QStringLiteral("acdStatus"));
    m_AcdStatus->setWordWrap(true);
    m_AcdStatus->setTextFormat(Qt::PlainText);
    acdLayout->addWidget(m_AcdStatus);
    auto* line = new QFrame(m_AcdArea);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    acdLayout->addWidget(line);
    groupLayout->addWidget(m_AcdArea);

    m_ScrollArea = new QScrollArea(m_GroupBox);
    m_ScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_ScrollArea->setFrameShape(QFrame::NoFrame);
    m_ScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ScrollArea->setWidgetResizable(true);
    // This is a placeholder page; buildQueueList() deletes it and puts the real list in its place.
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_ScrollArea->setWidget(contents);
    groupLayout->addWidget(m_ScrollArea, 1);

    m_NoQueueLabel = new QLabel(m_GroupBox);
    m_NoQueueLabel->setObjectName(QStringLiteral("noQueueLabel"));
    m_NoQueueLabel->setWordWrap(true);
    groupLayout->addWidget(m_NoQueueLabel);

    m_PublishStatus = new QLabel(m_GroupBox);
    m_PublishStatus->setObjectName(QStringLiteral("publishStatus"));
    m_PublishStatus->setWordWrap(true);
    m_PublishStatus->setTextFormat(Qt::PlainText);
    groupLayout->addWidget(m_PublishStatus);
    groupLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(m_GroupBox);

    // All three buttons are made once; later code switches which ones show instead of rebuilding
    // the box.
    m_ButtonBox
        = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Close, this);
    m_ButtonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ButtonBox->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("saveButton"));
    m_ButtonBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    m_ButtonBox->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(m_ButtonBox);
}

// Covers only the title and the button texts. changeEvent() rebuilds the state items, queue rows
// and status text for a new language.
void CallCenterAgentDialog::retranslate()
{
    setWindowTitle(tr("Queues"));
    m_ButtonBox->button(QDialogButtonBox::Save)->setText(tr("Save"));
    m_ButtonBox->button(QDialogButtonBox::Close)->setText(tr("Close"));
    m_ButtonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

// A state with no case here gets an empty description.
QString CallCenterAgentDialog::descriptionOf(int state) const
{
    switch (state) {
    case Handler::SignInNotReady: return tr("You have signed in, but are not yet ready to receive calls.");
    case Handler::Ready: return tr("You are ready to receive calls.");
    case Handler::Unavailable: return tr("You are not available to receive calls.");
    case Handler::WrapUp: return tr("You are wrapping up and not available to receive calls.");
    case Handler::SignedOut: return tr("You are signed out and will not receive calls.");
    default: return QString();
    }
}

void CallCenterAgentDialog::initWidget()
{
    // Runs once. A second call would make a second model and connect every signal again, so each
    // signal would be handled twice.
    if (m_Initialised)
        return;
    m_Initialised = true;
    m_Model = new Vyx::Models::CallCenterAgentModel(this);
    // Without a handler nothing can arrive, so the error view is shown at once.
    if (!m_Handler) {
        LOG_WARNING() << "Call centre: no agent handler; the agent's data cannot be fetched";
        onErrorReceivingCallCenterAgentData();
        return;
    }
    Handler* handler = m_Handler.data();
    // Every connection is made before the fetch below, so no answer is missed. Parsed queues go to
    // the model; the dialog hears only of the end of the fetch, an error, or the answer to a save.
    CONNECT4(handler, &Handler::callCenterQueuesParsed, m_Model,
             &Vyx::Models::CallCenterAgentModel::callCenterDetailsReceived);
    CONNECT4(handler, &Handler::callCenterAgentQueueNameReceived, m_Model,
             &Vyx::Models::CallCenterAgentModel::onCallCenterAgentQueueNameReceived);
    CONNECT4(handler, &Handler::errorReceivingCallCenterAgentData, this,
             &CallCenterAgentDialog::onErrorReceivingCallCenterAgentData);
    CONNECT4(handler, &Handler::allQueueNamesReceived, this, &CallCenterAgentDialog::onAllQueueNamesReceived);
    CONNECT4(handler, &Handler::callCenterAgentDataPublished, this,
             &CallCenterAgentDialog::onCallCenterAgentDataPublished);
    fillStateList();
    handler->fetchCallCenterAgentDetails();
}

void CallCenterAgentDialog::fillStateList()
{
    if (!m_Handler)
        return;
    // A basic agent has no ACD state to choose, so the whole state area goes and the window is
    // held at its minimum size.
    if (m_Handler->getIsOnlyBasicAgent()) {
        m_AcdArea->hide();
        setMaximumSize(minimumSize());
        adjustSize();
        return;
    }
    const bool codesRequired = m_Handler->getAgentUnavailableCodesRequired();
    const QMap<int, QString> states = m_Handler->getACDStatusMap();
    // A description is kept for every state, including Unavailable when it is left out of the
    // list, because the code items carry that state and need its text.
    m_StateDescriptions.clear();
    auto* items = new QStandardItemModel(m_AcdStatusComboBox);
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        m_StateDescriptions.insert(it.key(), descriptionOf(it.key()));
        // When codes are required, Unavailable is not offered on its own; only the "Unavailable:
        // code" items below can choose it.
        if (it.key() == Handler::Unavailable && codesRequired)
            continue;
        auto* item = new QStandardItem(it.value());
        item->setData(it.key(), StateRole);
        items->appendRow(item);
    }
    const QMap<QString, QString> codes = m_Handler->getACDUnavailableCodes();
    // The separator goes between the plain states and the code items; e.g. with four states listed
    // it goes at row 4. With no codes there is no separator.
    const int separator = codes.isEmpty() ? -1 : items->rowCount();
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        // Each code item shows the Unavailable state's text and the code's text, in the key order
        // of the map, and carries the code's key for saving.
        auto* item = new QStandardItem(QStringLiteral("%1: %2").arg(states.value(Handler::Unavailable), it.value()));
        item->setData(int(Handler::Unavailable), StateRole);
        item->setData(it.key(), CodeRole);
        items->appendRow(item);
    }
    // The combo box deletes a model it owns when another replaces it; one it
    // does not delete is let go here. A guarded pointer tells them apart.
    QPointer<QAbstractItemModel> old = m_AcdStatusComboBox->model();
    {
        // Signals are blocked while the model is swapped, so the interim index changes don't reach
        // setCurrentACDStatusText(). It runs once at the end with index -1, which clears the
        // description.
        const QSignalBlocker blocker(m_AcdStatusComboBox);
        m_AcdStatusComboBox->setModel(items);
        if (separator >= 0)
            m_AcdStatusComboBox->insertSeparator(separator);
        // Nothing is selected until selectCurrentState() picks the agent's current state.
        m_AcdStatusComboBox->setCurrentIndex(-1);
    }
    if (old && old->parent() == m_AcdStatusComboBox)
        old->deleteLater();
    setCurrentACDStatusText(m_AcdStatusComboBox->currentIndex());
}

void CallCenterAgentDialog::setCurrentACDStatusText(int currentAcdIndex)
{
    // Index -1 and the separator row have no state data, which leaves the description empty.
    const QVariant state = m_AcdStatusComboBox->itemData(currentAcdIndex, StateRole);
    m_AcdStatus->setText(state.isValid() ? m_StateDescriptions.value(state.toInt()) : QString());
    // Before the queue names arrive, an index change such as the one selectCurrentState() makes
    // must not count as an edit.
    if (m_NamesReceived)
        enableEditing();
}

void CallCenterAgentDialog::enableEditing()
{
    m_ButtonBox->button(QDialogButtonBox::Save)->setEnabled(true);
    m_ButtonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
}

void CallCenterAgentDialog::selectCurrentState()
{
    if (!m_Handler || m_AcdStatusComboBox->count() == 0)
        return;
    const QMap<int, QString> states = m_Handler->getACDStatusMap();
    // The handler gives its current status as a text, which a reverse lookup in the map turns back
    // into a state key; the key is -1 when no state has that text.
    const int current = states.key(m_Handler->getCurrentACDStatus(), -1);
    const QString code = m_Handler->getCurrentACDUnavailableCode();
    int found = -1;
    // A row matches only on both state and code. A plain state row has no code data, which reads
    // as an empty string, so it matches only when the current code is empty too. No match leaves
    // nothing selected.
    for (int row = 0; row < m_AcdStatusComboBox->count() && found < 0; ++row) {
        const QVariant state = m_AcdStatusComboBox->itemData(row, StateRole);
        if (state.isValid() && state.toInt() == current
            && m_AcdStatusComboBox->itemData(row, CodeRole).toString() == code)
            found = row;
    }
    m_AcdStatusComboBox->setCurrentIndex(found);
}

void CallCenterAgentDialog::onAllQueueNamesReceived()
{
    // The state is selected while m_NamesReceived is still false, so selecting it doesn't enable
    // Save; the flag is set last.
    selectCurrentState();
    buildQueueList();
    showAndActivate();
    m_NamesReceived = true;
}

void CallCenterAgentDialog::buildQueueList()
{
    const int rows = m_Model ? m_Model->rowCount() : 0;
    if (rows == 0) {
        m_ScrollArea->hide();
        m_NoQueueLabel->setText(tr("No queues assigned"));
        m_NoQueueLabel->show();
    } else {
        // With queues the window may grow again to 600 high, undoing a maximum that was pinned to
        // the minimum earlier.
        setMaximumSize(minimumWidth(), 600);
        m_NoQueueLabel->hide();
        m_ScrollArea->show();
        // The list is rebuilt in full on each call, as changeEvent() needs for a new language.
        auto* contents = new QWidget;
        contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        auto* list = new QVBoxLayout(contents);
        list->setContentsMargins(5, 5, 5, 5);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_Model->index(row);
            auto* queue
                = index.isValid() ? index.data(Vyx::Models::CallCenterAgentModel::QueueRole).value<Queue*>() : nullptr;
            if (!queue)
                continue;
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(10);
            auto* labels = new QVBoxLayout;
            auto* name = new Widgets::CuttingLabel(QString(), contents);
            name->setObjectName(QStringLiteral("queueName"));
            name->setTextFormat(Qt::PlainText);
            name->setText(queue->getQueueName().isEmpty() ? queue->getServiceUserId() : queue->getQueueName());
            auto* number = new Widgets::CuttingLabel(QString(), contents);
            number->setObjectName(QStringLiteral("queueNumber"));
            number->setTextFormat(Qt::PlainText);
            number->setText(queue->getPhoneNumber());
            labels->addWidget(name);
            labels->addWidget(number);
            grid->addLayout(labels, 0, 0);
            auto* inOut = new QComboBox(contents);
            inOut->setObjectName(QStringLiteral("queueComboBox"));
            inOut->setProperty("queueUserId", queue->getServiceUserId());
            // Both items carry the same queue; only the index tells In (0) from Out (1), and
            // onQueueComboboxCurrentIndexChanged() writes it back to the queue.
            inOut->addItem(tr("In"), QVariant::fromValue(queue));
            inOut->addItem(tr("Out"), QVariant::fromValue(queue));
            // The index is set before the connection below, so showing the queue's present
            // membership doesn't count as an edit.
            inOut->setCurrentIndex(queue->getAvailable() ? 0 : 1);
            inOut->setEnabled(queue->getIsLogOffAllowed());
            inOut->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
            CONNECT4(inOut, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     &CallCenterAgentDialog::onQueueComboboxCurrentIndexChanged);
            grid->addWidget(inOut, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
            grid->setColumnStretch(0, 1);
            list->addLayout(grid);
        }
        list->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // takeWidget() hands back the old page, which is deleted here; the scroll area then owns
        // the new one.
        delete m_ScrollArea->takeWidget();
        m_ScrollArea->setWidget(contents);
    }
    adjustSize();

    // A basic agent who can leave none of the queues has nothing to save.
    if (m_Handler && m_Handler->getIsOnlyBasicAgent()) {
        bool anyLeavable = false;
        for (Queue* queue : m_Model ? m_Model->getCallCenterAgentQueues() : QList<Queue*>())
            anyLeavable = anyLeavable || queue->getIsLogOffAllowed();
        // With no queues, only Close is left. When queues exist but none can be left, the rows
        // stay visible with their boxes disabled.
        if (rows == 0 || !anyLeavable) {
            retranslate();
            applyReadOnly(rows == 0);
        }
    }
}

// Leaves only Close: the state area, Save and Cancel are hidden, and with hideQueues the queue
// list and its "none" text are hidden too.
void CallCenterAgentDialog::applyReadOnly(bool hideQueues)
{
    m_AcdArea->hide();
    m_ButtonBox->button(QDialogButtonBox::Save)->hide();
    m_ButtonBox->button(QDialogButtonBox::Cancel)->hide();
    m_ButtonBox->button(QDialogButtonBox::Close)->show();
    if (hideQueues) {
        m_ScrollArea->hide();
        m_NoQueueLabel->hide();
    }
    setMaximumSize(minimumSize());
    adjustSize();
}

void CallCenterAgentDialog::onQueueComboboxCurrentIndexChanged(int idx)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    // Index -1 comes when the box is emptied; sender() is null on a direct call.
    if (!box || idx < 0)
        return;
    if (auto* queue = box->itemData(idx).value<Queue*>())
        queue->setAvailable(idx == 0);
    enableEditing();
}

void CallCenterAgentDialog::publishCallCenterAgentDetails()
{
    if (!m_Handler) {
        setStatusKind(ErrorSaving);
        return;
    }
    // Saving marks the request as this window's own, which onCallCenterAgentDataPublished()
    // checks.
    setStatusKind(Saving);
    QString status;
    QString reason;
    // If the state area is hidden or nothing is selected, status and reason stay empty and only
    // the queues are sent.
    if (!m_AcdArea->isHidden() && m_AcdStatusComboBox->currentIndex() >= 0) {
        const int index = m_AcdStatusComboBox->currentIndex();
        const QVariant state = m_AcdStatusComboBox->itemData(index, StateRole);
        if (state.isValid()) {
            status = m_Handler->getACDStatusMap().value(state.toInt());
            const QVariant code = m_AcdStatusComboBox->itemData(index, CodeRole);
            // A code item sends its code key as the reason, plain Unavailable sends the handler's
            // default reason, and any other state sends none.
            if (code.isValid())
                reason = code.toString();
            else if (state.toInt() == Handler::Unavailable)
                reason = m_Handler->getDefaultUnavailableReason();
        }
    }
    m_Handler->putCallCenterAgentDetails(status, reason,
                                         m_Model ? m_Model->getCallCenterAgentQueues() : QList<Queue*>());
}

void CallCenterAgentDialog::onCallCenterAgentDataPublished(bool success)
{
    // Only the answer to this window's own Save counts.
    if (m_StatusKind != Saving)
        return;
    // On success the status is cleared and the window closes, which deletes it. On failure the
    // window stays open with the error, and Save can be pressed again.
    if (success) {
        setStatusKind(NoStatus);
        close();
    } else {
        setStatusKind(ErrorSaving);
    }
}

void CallCenterAgentDialog::onErrorReceivingCallCenterAgentData()
{
    setStatusKind(ErrorGetting);
    // The queue list is hidden as well, so only the error and Close remain.
    applyReadOnly(true);
    showAndActivate();
}

// The kind is kept so that changeEvent() can redraw the same text in a new language; NoStatus
// hides the label.
void CallCenterAgentDialog::setStatusKind(int kind)
{
    m_StatusKind = kind;
    QString text;
    QString style;
    switch (kind) {
    case Saving:
        text = tr("Saving...");
        style = QStringLiteral("QLabel { color : green; }");
        break;
    case ErrorGetting:
        text = tr("Error: There was an error getting the Call Center Agent content. Please try again later or "
                  "contact your system administrator");
        style = QStringLiteral("QLabel { color : red; }");
        break;
    case ErrorSaving:
        text = tr("Error: There was an error saving your changes. Please try again later or contact your system "
                  "administrator");
        style = QStringLiteral("QLabel { color : red; }");
        break;
    default: break;
    }
    m_PublishStatus->setText(text);
    m_PublishStatus->setStyleSheet(style);
    m_PublishStatus->setVisible(!text.isEmpty());
}

void CallCenterAgentDialog::changeEvent(QEvent* event)
{
    // Checking m_ButtonBox skips a LanguageChange that arrives before setupForm() has built the
    // widgets.
    if (event->type() == QEvent::LanguageChange && m_ButtonBox) {
        retranslate();
        // The state list is rebuilt for its translated item texts, and the selection is restored
        // by its index in the list.
        if (m_Initialised && m_Handler && !m_Handler->getIsOnlyBasicAgent()) {
            const int index = m_AcdStatusComboBox->currentIndex();
            const bool names = m_NamesReceived;
            // m_NamesReceived is cleared during the rebuild so that it doesn't enable Save as if
            // the agent had made an edit; its old value is put back afterwards.
            m_NamesReceived = false;
            fillStateList();
            {
                const QSignalBlocker blocker(m_AcdStatusComboBox);
                m_AcdStatusComboBox->setCurrentIndex(index);
            }
            setCurrentACDStatusText(index);
            m_NamesReceived = names;
        }
        // Queue rows are rebuilt only after the names have arrived. Their In/Out choice is read
        // again from the queue objects, so edits not yet saved survive.
        if (m_NamesReceived)
            buildQueueList();
        setStatusKind(m_StatusKind);
    }
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
