#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace Vyx {
namespace Controllers {

class DapiSupplementaryServicesController2;
class OrvantaAnywhereController;
class SimultaneousRingController;

// One Anywhere location: a number that rings with the user's phone, its
// description, on or off, and its four call-handling flags.
class OVALocation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString description READ getDescription WRITE setDescription NOTIFY locationChanged)
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber WRITE setPhoneNumber NOTIFY locationChanged)
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY locationChanged)
    Q_PROPERTY(bool orvantaCallControl READ getCallControl WRITE setCallControl NOTIFY locationChanged)
    Q_PROPERTY(bool useDiversionInhibitor READ getDiversionInhibitor WRITE setDiversionInhibitor NOTIFY locationChanged)
    Q_PROPERTY(
        bool answerConfirmationRequired READ getAnswerConfirmation WRITE setAnswerConfirmation NOTIFY locationChanged)
    Q_PROPERTY(bool criteriaActive READ getCriteriaActive WRITE setCriteriaActive NOTIFY locationChanged)

public:
    // Without a controller (a `Location` a document makes) the location is a
    // record of its own: switching it saves nothing.
    explicit OVALocation(OrvantaAnywhereController* controller = nullptr);

    QString getDescription() const { return m_Record.value(QStringLiteral("description")).toString(); }
    QString getPhoneNumber() const { return m_Record.value(QStringLiteral("number")).toString(); }
    bool getActive() const { return m_Record.value(QStringLiteral("active")).toBool(); }
    bool getCallControl() const { return m_Record.value(QStringLiteral("callControl")).toBool(); }
    bool getDiversionInhibitor() const { return m_Record.value(QStringLiteral("diversionInhibitor")).toBool(); }
    bool getAnswerConfirmation() const { return m_Record.value(QStringLiteral("answerConfirmation")).toBool(); }
    bool getCriteriaActive() const { return m_Record.value(QStringLiteral("criteriaActive")).toBool(); }

    void setDescription(const QString& description) { change(QStringLiteral("description"), description); }
    void setPhoneNumber(const QString& number) { change(QStringLiteral("number"), number); }
    // Switches the location and saves it at once.
    Q_INVOKABLE void setActive(bool active);
    void setCallControl(bool on) { change(QStringLiteral("callControl"), on); }
    void setDiversionInhibitor(bool on) { change(QStringLiteral("diversionInhibitor"), on); }
    void setAnswerConfirmation(bool on) { change(QStringLiteral("answerConfirmation"), on); }
    void setCriteriaActive(bool on) { change(QStringLiteral("criteriaActive"), on); }

    QVariantMap record() const { return m_Record; }
    // The record as the service tells it; locationChanged() when it differs.
    void take(const QVariantMap& record);

signals:
    void locationChanged();

private:
    void change(const QString& key, const QVariant& value);

    QPointer<OrvantaAnywhereController> m_Controller;
    QVariantMap m_Record;
};

// The Anywhere locations of the account (list model: roles description
// 265, phoneNumber 266, active 267, locationObject 268).
class OrvantaAnywhereController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool alertAll READ getAlertAll WRITE setAlertAll NOTIFY detailsReady)
    Q_PROPERTY(QAbstractItemModel* locations READ getLocations CONSTANT)

public:
    enum Roles { DescriptionRole = 265, PhoneNumberRole = 266, ActiveRole = 267, LocationObjectRole = 268 };

    explicit OrvantaAnywhereController(DapiSupplementaryServicesController2* services);

    QAbstractItemModel* getLocations() const;
    QList<OVALocation*> locationList() const;
    bool getAlertAll() const { return m_AlertAll; }
    void setAlertAll(bool alertAll);

    Q_INVOKABLE void fetch();
    Q_INVOKABLE void addLocation(const QString& number);
    Q_INVOKABLE void saveLocation(int index, bool isNewLocation);
    Q_INVOKABLE void removeLocation(int index);
    Q_INVOKABLE void fetchLocationDetails(int index);
    // Saves one location (by its object).
    void save(OVALocation* location);

    // The kind's record as the service tells it ({locations, alertAll}).
    void take(const QVariantMap& record);

signals:
    void serviceStatusReady();
    void detailsReady();

private:
    QPointer<DapiSupplementaryServicesController2> m_Services;
    class Model;
    Model* m_Model;
    bool m_AlertAll = false;
};

// One simultaneous-ring number: on or off.
class SimultaneousRingDetail : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY detailChanged)
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber WRITE setPhoneNumber NOTIFY detailChanged)

public:
    explicit SimultaneousRingDetail(QObject* parent);

    bool getActive() const { return m_Active; }
    void setActive(bool active);
    QString getPhoneNumber() const { return m_Number; }
    void setPhoneNumber(const QString& number);
    QVariantMap record() const;
    void take(const QVariantMap& record);

signals:
    void detailChanged();

private:
    bool m_Active = false;
    QString m_Number;
};

// The account's simultaneous ring (list model: roles active 257,
// phoneNumber 258, locationObject 259).
class SimultaneousRingController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool simRingMainActive READ getSimRingMainActive WRITE setSimRingMainActive NOTIFY serviceStatusReady)
    Q_PROPERTY(bool doNotRingActive READ getDoNotRingActive WRITE setDoNotRingActive NOTIFY serviceStatusReady)
    Q_PROPERTY(QAbstractItemModel* locations READ getLocations CONSTANT)

public:
    enum Roles { ActiveRole = 257, PhoneNumberRole = 258, LocationObjectRole = 259 };

    explicit SimultaneousRingController(DapiSupplementaryServicesController2* services);

    QAbstractItemModel* getLocations() const;
    QList<SimultaneousRingDetail*> locationList() const;
    bool getSimRingMainActive() const { return m_MainActive; }
    // Switches simultaneous ring and saves it at once.
    void setSimRingMainActive(bool active);
    bool getDoNotRingActive() const { return m_DoNotRing; }
    void setDoNotRingActive(bool on) { m_DoNotRing = on; }

    Q_INVOKABLE void fetch();
    // Saves the switch, the "do not ring while in a call" flag and the numbers.
    Q_INVOKABLE void saveRingLocations();
    // Adds a number (off) at the end of the list.
    Q_INVOKABLE void addRingLocation(const QString& number);

    void take(const QVariantMap& record);

signals:
    void serviceStatusReady();

private:
    QPointer<DapiSupplementaryServicesController2> m_Services;
    class Model;
    Model* m_Model;
    bool m_MainActive = false;
    bool m_DoNotRing = false;
};

} // namespace Controllers
} // namespace Vyx
