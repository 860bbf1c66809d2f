/*
 * Shows the supplementary services from a DapiSupplementaryServicesController2 as one checkbox per
 * service, with a number field under those that take one, and sends the user's choices back. The
 * constructor wires the controller and asks for the list, and supplementaryServices() rebuilds the
 * rows from each answer. Apply and OK send every row through apply(), while answers about single
 * services update their row through showService(). Rows are found by the service id held in a
 * dynamic property, and a number field is the grid item just after its checkbox, which apply() and
 * showService() depend on. Fetch failures are reported after two quiet seconds.
 */
#include "Dialogs/supplementary_services.h"

#include "Dialogs/message_window.h"
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Dialogs {

using Vyx::Controllers::DapiSupplementaryServicesController2;
using Vyx::Controllers::SupplementaryService;

namespace {

// Dynamic property name that holds the service id on each row widget.
const char* const IdProperty = "SupplementaryServiceId";

// The services whose row has a number field.
bool hasNumber(int id)
{
    return id == 0 || id == 1 || id == 2 || id == 3 || id == 4 || id == 19;
}

int idOf(const QWidget* widget)
{
    bool ok = false;
    // A null widget, or one without an integer id, gives -1.
    const int id = widget ? widget->property(IdProperty).toInt(&ok) : -1;
    return ok ? id : -1;
}

} // namespace

// Built by hand in the shape of a generated form; the rows are added to the grid later.
void SupplementaryServicesForm::setupUi(QWidget* widget)
{
    widget->setObjectName(QStringLiteral("supplementaryServicesDialog"));
    widget->resize(237, 31);
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(10, 10, 10, 10);
    supplementaryServicesLayout = new QGridLayout();
    supplementaryServicesLayout->setObjectName(QStringLiteral("supplementaryServicesLayout"));
    verticalLayout->addLayout(supplementaryServicesLayout);
    buttonBox = new QDialogButtonBox(widget);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // These three standard buttons are the ones the constructor looks up with button().
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(widget);
}

void SupplementaryServicesForm::retranslateUi(QWidget* widget)
{
    widget->setWindowTitle(QCoreApplication::translate("supplementaryServicesDialog", "Supplementary Services"));
}

SupplementaryServices::SupplementaryServices(QObject* controller, bool alwaysOnTop, Utils::WindowOwner parent)
    : Widgets::PopupWindow(alwaysOnTop, parent)
    , m_Form(new SupplementaryServicesForm)
{
    setWindowFlags(Qt::Window);
    setWindowModality(Qt::WindowModal);
    setCanMinimize(true);
    setCanMaximize(false);
    setResizable(false);
    setTitle(tr("Supplementary Services"));

    m_Content = new QWidget();
    m_Form->setupUi(m_Content);
    setContent(m_Content, 0);

    QPushButton* ok = m_Form->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* applyButton = m_Form->buttonBox->button(QDialogButtonBox::Apply);
    QPushButton* cancel = m_Form->buttonBox->button(QDialogButtonBox::Cancel);
    CONNECT4(ok, &QPushButton::clicked, this, &SupplementaryServices::apply);
    // Connected after apply, so OK sends the changes before the window closes; Apply sends them
    // and keeps the window open.
    CONNECT4(ok, &QPushButton::clicked, this, &QWidget::close);
    CONNECT4(applyButton, &QPushButton::clicked, this, &SupplementaryServices::apply);
    // Apply starts disabled, and changed() enables it on the first edit.
    applyButton->setEnabled(false);
    CONNECT4(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* services = qobject_cast<DapiSupplementaryServicesController2*>(controller);
    // With no controller the fetch below reaches nothing, and the window gets no rows.
    if (!services) {
        LOG_ERROR() << "Supplementary services dialog without a services controller";
    } else {
        CONNECT4(this, &SupplementaryServices::fetchSupplementaryServices, services,
                 &DapiSupplementaryServicesController2::fetchSupplementaryServices);
        CONNECT4(this, &SupplementaryServices::changeSupplementaryService, services,
                 &DapiSupplementaryServicesController2::changeSupplementaryService);
        CONNECT4(services, &DapiSupplementaryServicesController2::supplementaryServices, this,
                 &SupplementaryServices::supplementaryServices);
        CONNECT4(services, &DapiSupplementaryServicesController2::supplementaryServiceChanged, this,
                 &SupplementaryServices::supplementaryServiceChanged);
        CONNECT4(services, &DapiSupplementaryServicesController2::failedToChangeSupplementaryService, this,
                 &SupplementaryServices::failedToChangeSupplementaryService);
        const auto fetchFailedText
            = qOverload<Vyx::Dapi::DapiComponent::Error, QString>(&DapiSupplementaryServicesController2::fetchFailed);
        CONNECT4(services, fetchFailedText, this, &SupplementaryServices::fetchFailed);
    }
    // Emitted after every connection exists, so the answer can reach this window.
    emit fetchSupplementaryServices();
}

SupplementaryServices::~SupplementaryServices()
{
    // The form object is owned here; the timer is a child, and deleting it first is allowed.
    delete m_ErrorTimer;
    delete m_Form;
}

void SupplementaryServices::supplementaryServices(QList<SupplementaryService> services)
{
    if (services != m_Services)
        m_Services = services;
    // An empty list keeps the rows already shown and emits no readyToShow().
    if (services.isEmpty())
        return;
    // A list replaces the rows of the one before: the old widgets go, so
    // that Apply sends each service once, from its current row.
    QGridLayout* grid = m_Form->supplementaryServicesLayout;
    while (QLayoutItem* item = grid->takeAt(0)) {
        // The widget leaves the grid now and is deleted once control returns to the event loop.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    int row = 0;
    for (const SupplementaryService& service : qAsConst(services)) {
        auto* box = new QCheckBox(Utils::StringHelper::serviceName(service.id()), m_Content);
        // Checked before stateChanged is connected, so filling the rows does not enable Apply.
        box->setChecked(service.active());
        box->setProperty(IdProperty, service.id());
        grid->addWidget(box, row++, 0);
        CONNECT4(box, &QCheckBox::stateChanged, this, &SupplementaryServices::changed);
        if (!hasNumber(service.id()))
            continue;
        auto* number = new QLineEdit(m_Content);
        number->setPlaceholderText(QStringLiteral("Enter forwarding number"));
        number->setText(service.target());
        // The field starts enabled exactly when its box is checked; checkStateChanged() then flips
        // it on each toggle.
        number->setEnabled(service.active());
        number->setProperty(IdProperty, service.id());
        // Its own grid row, right after its checkbox: apply() and showService() pair the two by
        // this order and by the shared id. Example: services 0 and 7 give the items box 0, field
        // 0, box 7.
        grid->addWidget(number, row++, 0);
        CONNECT4(number, &QLineEdit::textEdited, this, &SupplementaryServices::changed);
        CONNECT4(box, &QCheckBox::stateChanged, number, ([this, number] { checkStateChanged(number); }));
    }
    emit readyToShow();
}

void SupplementaryServices::changed()
{
    m_Form->buttonBox->button(QDialogButtonBox::Apply)->setEnabled(true);
}

void SupplementaryServices::checkStateChanged(QWidget* le)
{
    // Flips the field instead of reading the box, so it relies on the field having started in step
    // with the check.
    if (auto* number = qobject_cast<QLineEdit*>(le))
        number->setEnabled(!number->isEnabled());
}

void SupplementaryServices::apply()
{
    QGridLayout* grid = m_Form->supplementaryServicesLayout;
    for (int i = 0; i < grid->count(); ++i) {
        auto* box = qobject_cast<QCheckBox*>(grid->itemAt(i)->widget());
        const int id = idOf(box);
        if (!box || id == -1)
            continue;
        // Stays empty for services without a number field.
        QString target;
        if (i + 1 < grid->count()) {
            auto* number = qobject_cast<QLineEdit*>(grid->itemAt(i + 1)->widget());
            if (number && idOf(number) == id) {
                target = number->text();
                // Skips the field so that the next pass starts at the following checkbox.
                ++i;
            }
        }
        // Every row is sent, changed or not.
        emit changeSupplementaryService(SupplementaryService(id, box->isChecked(), target));
    }
}

void SupplementaryServices::showService(const SupplementaryService& service)
{
    QGridLayout* grid = m_Form->supplementaryServicesLayout;
    for (int i = 0; i < grid->count(); ++i) {
        auto* box = qobject_cast<QCheckBox*>(grid->itemAt(i)->widget());
        if (!box || idOf(box) != service.id())
            continue;
        // setChecked() emits stateChanged when the state differs, which flips the number field and
        // enables Apply; setText() emits no textEdited.
        box->setChecked(service.active());
        if (i + 1 < grid->count()) {
            auto* number = qobject_cast<QLineEdit*>(grid->itemAt(i + 1)->widget());
            if (number && idOf(number) == service.id())
                number->setText(service.target());
        }
        // Only the first row with that id is updated; an id without a row changes nothing.
        return;
    }
}

void SupplementaryServices::supplementaryServiceChanged(SupplementaryService service)
{
    showService(service);
}

void SupplementaryServices::failedToChangeSupplementaryService(SupplementaryService service)
{
    // The row is reset to the service state the controller sent with the failure before the user
    // is warned.
    showService(service);
    MessageWindow::warning(
        windowContext(), tr("Supplementary Service Failure"),
        tr("Failed to change supplementary service: %1").arg(Utils::StringHelper::serviceName(service.id())), false,
        QDialogButtonBox::Ok);
}

void SupplementaryServices::fetchFailed(Vyx::Dapi::DapiComponent::Error kind, QString text)
{
    m_PendingError
        = kind == Vyx::Dapi::DapiComponent::ServerError ? text : Utils::StringHelper::conferenceErrorText(int(kind));
    if (!m_ErrorTimer) {
        m_ErrorTimer = new QTimer(this);
        m_ErrorTimer->setSingleShot(true);
        CONNECT4(m_ErrorTimer, &QTimer::timeout, this, &SupplementaryServices::reportError);
    }
    // Restarted on each failure, so failures less than two seconds apart give one warning with the
    // latest text.
    m_ErrorTimer->start(2000);
}

void SupplementaryServices::reportError()
{
    QString message = tr("Supplementary services fetch failed:") + QLatin1Char('\n');
    // With a pending text the message is that text alone; otherwise it is the generic heading.
    if (!m_PendingError.isEmpty())
        message = m_PendingError + QStringLiteral("\n\n");
    MessageWindow::warning(windowContext(), tr("Dapi Communication Failure"), message, false, QDialogButtonBox::Ok);
    // Cleared so the next failure starts fresh.
    m_PendingError.clear();
}

void SupplementaryServices::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_Form->retranslateUi(m_Content);
        setTitle(tr("Supplementary Services"));
        QGridLayout* grid = m_Form->supplementaryServicesLayout;
        for (int i = 0; i < grid->count(); ++i) {
            auto* box = qobject_cast<QCheckBox*>(grid->itemAt(i)->widget());
            // Only checkboxes are relabelled, each from its id.
            if (box && idOf(box) != -1)
                box->setText(Utils::StringHelper::serviceName(idOf(box)));
        }
    }
    PopupWindow::changeEvent(event);
}

} // namespace Dialogs
