#pragma once

#include "Widgets/popup_window.h"

#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>

#include <QList>
#include <QPointer>
#include <QString>

class QDialogButtonBox;
class QGridLayout;
class QTimer;
class QVBoxLayout;

namespace Dialogs {

// The form of the supplementary services dialog: the check boxes' grid and
// the Ok, Cancel and Apply buttons below it.
struct SupplementaryServicesForm
{
    QVBoxLayout* verticalLayout = nullptr;
    QGridLayout* supplementaryServicesLayout = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);
};

// A small modal window listing the account's supplementary services as
// check boxes, with a number field under each forwarding-type service,
// which sends every listed service back on Apply or Ok. Works with a
// controller that speaks in whole services (the supplementary-services
// controller of the session). No window of the program opens it; an opener
// shows it on readyToShow().
class SupplementaryServices : public Widgets::PopupWindow
{
    Q_OBJECT

public:
    SupplementaryServices(QObject* controller, bool alwaysOnTop, Utils::WindowOwner parent);
    ~SupplementaryServices() override;

    // The form (tests find the rows in its grid).
    const SupplementaryServicesForm& form() const { return *m_Form; }

signals:
    void readyToShow();
    void fetchSupplementaryServices();
    void changeSupplementaryService(Vyx::Controllers::SupplementaryService service);

public slots:
    void changed();
    void apply();
    void checkStateChanged(QWidget* le);
    void supplementaryServices(QList<Vyx::Controllers::SupplementaryService> services);
    void supplementaryServiceChanged(Vyx::Controllers::SupplementaryService service);
    void failedToChangeSupplementaryService(Vyx::Controllers::SupplementaryService service);
    void fetchFailed(Vyx::Dapi::DapiComponent::Error kind, QString text);
    void reportError();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Restores a row from the service (check box, and the number field
    // that follows it).
    void showService(const Vyx::Controllers::SupplementaryService& service);

    SupplementaryServicesForm* m_Form;
    QPointer<QWidget> m_Content;
    QList<Vyx::Controllers::SupplementaryService> m_Services;
    QTimer* m_ErrorTimer = nullptr;
    QString m_PendingError;
};

} // namespace Dialogs
