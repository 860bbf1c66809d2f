#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Dapi/DapiComponent.h>
#include <Vyx/Dapi/DapiErrorInfo.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Vyx {
namespace Controllers {

class DapiSupplementaryServicesController2;
class OrvantaAnywhereController;
class SimultaneousRingController;

// One supplementary service as a whole value: id, on or off, and its
// number (forward-to or remote-office number; empty for the others).
class SupplementaryService
{
public:
    enum Id {
        Invalid = -1,
        CallForwardingAlways = 0,
        CallForwardingNotLoggedIn = 1,
        CallForwardingBusy = 2,
        CallForwardingNotReachable = 3,
        CallForwardingNoReply = 4,
        CallingLineIdDeliveryBlocking = 11,
        DoNotDisturb = 18,
        RemoteOffice = 19,
    };

    SupplementaryService() = default;
    SupplementaryService(int id, bool active, const QString& target)
        : m_Id(id)
        , m_Active(active)
        , m_Target(target)
    {}

    int id() const { return m_Id; }
    bool active() const { return m_Active; }
    QString target() const { return m_Target; }
    bool operator==(const SupplementaryService& other) const
    {
        return m_Id == other.m_Id && m_Active == other.m_Active && m_Target == other.m_Target;
    }
    bool operator!=(const SupplementaryService& other) const { return !(*this == other); }

private:
    int m_Id = Invalid;
    bool m_Active = false;
    QString m_Target;
};

// One service of the account as the call settings see it: its state (-1
// not fetched, 0 off, 1 on), its text attributes, and whether a request
// runs (getActivity). fetch() and push() answer with ready() or error().
class DapiServiceObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName CONSTANT)

public:
    DapiServiceObject(int id, DapiSupplementaryServicesController2* controller);

    int getId() const { return m_Id; }
    QString getName() const;

    Q_INVOKABLE int getActivity() const { return m_Activity; }
    Q_INVOKABLE int getState() const { return m_State; }
    Q_INVOKABLE QString getValue(const QString& attribute) const { return m_Values.value(attribute).toString(); }
    Q_INVOKABLE void setValue(const QString& value, const QString& attribute);
    Q_INVOKABLE void setState(int state);
    Q_INVOKABLE void fetch();
    Q_INVOKABLE void push();
    Q_INVOKABLE void rollback();

    // The service's number attribute (forward-to or remote-office number).
    QString numberAttribute() const;
    // The service as a whole value.
    SupplementaryService toSupplementaryService() const;
    // The service's record as the service tells it ({state, attributes}).
    void take(const QVariantMap& record);

signals:
    void ready();
    void error(const QString& error_str);

private:
    int m_Id;
    QPointer<DapiSupplementaryServicesController2> m_Controller;
    int m_Activity = 0;
    int m_State = -1;
    QVariantMap m_Values;
    int m_FetchedState = -1;
    QVariantMap m_FetchedValues;
};

// The client of the area "call-services": the account's supplementary
// services (one DapiServiceObject each), the Anywhere and the
// simultaneous-ring controllers. servicesReady() follows each services
// list; a failed request emits fetchFailed() with the failure's kind and
// its text and code. Speaks in whole SupplementaryService values too
// (fetchSupplementaryServices, changeSupplementaryService).
class DapiSupplementaryServicesController2 : public Backend::AreaController
{
    Q_OBJECT

public:
    explicit DapiSupplementaryServicesController2(QObject* parent = nullptr);

    // The account's services (by id); null when it does not have one.
    DapiServiceObject* getService(int id) const { return m_Services.value(id); }
    QList<int> serviceIds() const { return m_Services.keys(); }
    // A service by its name (`undefined` when the account lacks it).
    Q_INVOKABLE QVariant getServiceByName(const QString& name) const;
    // Whether a services list arrived at least once.
    Q_INVOKABLE bool isServicesListFetched() const { return m_Fetched; }
    Q_INVOKABLE void fetchServicesList();
    // Every service fetches its state again.
    Q_INVOKABLE void resetServices();
    Q_INVOKABLE QString getRemoteOfficeNumberAttribute() const;

    OrvantaAnywhereController* orvantaAnywhereController() const { return m_Anywhere; }
    SimultaneousRingController* simultaneousRingController() const { return m_SimRing; }

    // The name of a service id ("Do Not Disturb", ...; empty for unknown ones).
    static QString nameOf(int id);

    void handleEvent(const Backend::Event& event) override;

    // Sends a request of the area; `onReply` runs while `context` lives.
    // A refused reply goes to failed() as well.
    void send(const QString& verb, const QVariantMap& arguments, QObject* context,
              std::function<void(const Backend::Reply&)> onReply);
    // Reports a refused reply (fetchFailed).
    void failed(const Backend::Reply& reply);

public slots:
    void fetchSupplementaryServices();
    void changeSupplementaryService(const Vyx::Controllers::SupplementaryService& service);

signals:
    void servicesReady();
    void fetchFailed(Vyx::Dapi::DapiComponent::Error error, const Vyx::Dapi::DapiErrorInfo& info);
    void fetchFailed(Vyx::Dapi::DapiComponent::Error error, QString text);
    void supplementaryServices(const QList<Vyx::Controllers::SupplementaryService>& services);
    void supplementaryServiceChanged(const Vyx::Controllers::SupplementaryService& service);
    void failedToChangeSupplementaryService(const Vyx::Controllers::SupplementaryService& service);

private:
    void takeServiceIds(const QVariantList& ids);
    void takeRecords(const QVariantList& records);

    QMap<int, DapiServiceObject*> m_Services;
    OrvantaAnywhereController* m_Anywhere;
    SimultaneousRingController* m_SimRing;
    bool m_Fetched = false;
};

} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Controllers::SupplementaryService)
Q_DECLARE_METATYPE(QList<Vyx::Controllers::SupplementaryService>)
