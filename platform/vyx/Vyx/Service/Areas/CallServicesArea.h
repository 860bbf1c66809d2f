#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/CallServices.h>

#include <QHash>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace Vyx {
namespace Service {

// Area "call-services": per account, the supplementary call services 0
// (forward always), 2 (busy), 3 (not reachable), 4 (no answer), 11 (hide
// number), 18 (do not disturb) and 19 (remote office), each with a state
// (0 off, 1 on) and text attributes ("forwardToPhoneNumber",
// "remoteOfficePhoneNumber"); the Anywhere locations and the
// simultaneous-ring locations. Which services an account has comes from
// the demo data ("supplementaryServices"); the states are kept in the
// world (the account's area state), so they survive sign-out and every
// session of the account sees the same.
//
// Verbs: list, fetch, push, add, save, remove (see the vocabulary). Every
// change goes to every session of the account ("changed", "locations").
// Numbers are kept only when they are numbers of at most 80 characters;
// anything else is refused with a text. failNext() scripts a failure.
//
// The calls area asks isOn() and number() when a call is placed.
class CallServicesArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::CallServices::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    static CallServicesArea* of(Service* service);

    // The ids of the services the area knows, in order.
    static const QList<int>& knownServices();
    // The account's service ids (empty: none).
    static QList<int> servicesOf(Service* service, const QString& account);
    // Whether the account has the service and it is on.
    static bool isOn(Service* service, const QString& account, int id);
    // The service's number: the forward-to number, or the remote-office number.
    static QString number(Service* service, const QString& account, int id);
    // The active simultaneous-ring numbers of the account (none while the
    // service is off).
    static QStringList simRingNumbers(Service* service, const QString& account);
    // Whether the ring numbers stay silent while the account is in a call.
    static bool doNotRingInCall(Service* service, const QString& account);
    // The name of the number attribute of a service.
    static QString numberAttribute(int id);
    // Why a number is not kept (empty: it is a number the service keeps):
    // digits with spaces, '+', '(', ')', '-', '.', '*' and '#', or a sip:
    // or tel: address; at most 80 characters.
    static QString numberProblem(const QString& number);

    // Switches a service of the account and tells its sessions; false with
    // *problem when the account has no such service or the number is refused.
    bool setService(const QString& account, int id, bool on, const QString& number, QString* problem);

    // The next request with `verb` (empty: any) fails with the kind, code and text.
    void failNext(const QString& verb, int kind, int code, const QString& text);

private:
    struct Failure
    {
        QString verb;
        int kind = 0;
        int code = 0;
        QString text;
    };
    QVariantMap& stateOf(const QString& account);
    QVariantMap serviceRecord(const QString& account, int id);
    QVariantMap locationsRecord(const QString& account, const QString& kind);
    Backend::Reply handleLocations(Connection* from, const Backend::Request& request, const QString& kind);
    void tell(const QString& account, const Backend::Event& event);
    QList<Failure> m_Failures;
};

} // namespace Service
} // namespace Vyx
