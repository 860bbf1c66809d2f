/*
 * Two controllers mirror the service's lists of call locations: the Anywhere locations
 * (OVALocation) and the simultaneous-ring numbers (SimultaneousRingDetail). Each controller sends
 * fetch, add, save and remove requests through DapiSupplementaryServicesController2::send. A
 * successful reply whose data holds a list is filtered by take() and passed to the controller's
 * ObjectListModel. The model updates its item objects in place, so rows only change, or grow or
 * shrink at the end. Local edits on a location reach the service through the controller and show
 * once the reply's list is taken.
 */
#include "CallServiceLocations.h"

#include "DapiSupplementaryServicesController2.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/CallServices.h>

#include <functional>

namespace Words = Vyx::Backend::Vocabulary::CallServices;

namespace Vyx {
namespace Controllers {

// Named, not file-local: the controllers' models, which derive from it, are
// not file-local either.
namespace LocationLists {

// The locations of one kind as a list model of objects; follows the
// service's lists in place (rows changed, removed at the end, appended),
// so that views and menus keep their rows.
class ObjectListModel : public QAbstractListModel
{
public:
    using Data = std::function<QVariant(QObject* item, int role)>;
    using Make = std::function<QObject*()>;
    using Take = std::function<bool(QObject* item, const QVariantMap& record)>;

    // Values leave an item only through the data function, so the model knows nothing of the
    // item's type; the roles name those values for views.
    ObjectListModel(QHash<int, QByteArray> roles, Data data, QObject* parent)
        : QAbstractListModel(parent)
        , m_Roles(std::move(roles))
        , m_Data(std::move(data))
    {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : m_Items.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Indexes of another model, indexes with a parent and rows out of range all give an empty
        // value.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return QVariant();
        return m_Data(m_Items.at(index.row()), role);
    }
    QHash<int, QByteArray> roleNames() const override { return m_Roles; }

    const QList<QObject*>& items() const { return m_Items; }

    // Rows up to the shorter length are updated through take, which reports whether the item
    // changed; then the tail is removed or appended. With 3 items and 5 records, rows 0 to 2 are
    // taken and rows 3 and 4 inserted. With 5 items and 2 records, rows 2 to 4 are removed.
    void sync(const QVariantList& records, const Make& make, const Take& take)
    {
        const int keep = qMin(m_Items.size(), records.size());
        for (int row = 0; row < keep; ++row)
            if (take(m_Items.at(row), records.at(row).toMap()))
                emit dataChanged(index(row), index(row));
        if (records.size() < m_Items.size()) {
            beginRemoveRows(QModelIndex(), records.size(), m_Items.size() - 1);
            while (m_Items.size() > records.size())
                m_Items.takeLast()->deleteLater();
            endRemoveRows();
        } else if (records.size() > m_Items.size()) {
            beginInsertRows(QModelIndex(), m_Items.size(), records.size() - 1);
            for (int row = m_Items.size(); row < records.size(); ++row) {
                QObject* item = make();
                // A new item's take result is ignored, since the row is announced as inserted
                // anyway.
                take(item, records.at(row).toMap());
                m_Items.append(item);
            }
            endInsertRows();
        }
    }

private:
    QHash<int, QByteArray> m_Roles;
    Data m_Data;
    QList<QObject*> m_Items;
};

} // namespace LocationLists

// Each controller gets a distinct model type that shares the list behaviour of ObjectListModel.
class OrvantaAnywhereController::Model : public LocationLists::ObjectListModel
{
public:
    using LocationLists::ObjectListModel::ObjectListModel;
};

class SimultaneousRingController::Model : public LocationLists::ObjectListModel
{
public:
    using LocationLists::ObjectListModel::ObjectListModel;
};

// --- OVALocation

OVALocation::OVALocation(OrvantaAnywhereController* controller)
    : QObject(controller)
    , m_Controller(controller)
{}

void OVALocation::change(const QString& key, const QVariant& value)
{
    // A missing key reads as an invalid value, so setting any valid value on a new key stores it
    // and signals.
    if (m_Record.value(key) == value)
        return;
    m_Record.insert(key, value);
    emit locationChanged();
}

void OVALocation::setActive(bool active)
{
    // Shown once the service confirms it.
    if (!m_Controller)
        return;
    // The record is swapped only for the duration of save(), which sends the whole record. The
    // location then keeps its old state until a reply's list arrives through take.
    QVariantMap wanted = m_Record;
    wanted.insert(Words::Field::Active, active);
    const QVariantMap kept = m_Record;
    m_Record = wanted;
    m_Controller->save(this);
    m_Record = kept;
}

void OVALocation::take(const QVariantMap& record)
{
    // The record is rebuilt from known fields only: description and number as text, and five flags
    // as booleans. Missing flags read as false, and unknown fields are dropped.
    QVariantMap clean;
    clean.insert(Words::Field::Description, record.value(Words::Field::Description).toString());
    clean.insert(Words::Field::Number, record.value(Words::Field::Number).toString());
    for (const QString& flag : {Words::Field::Active, Words::Field::CallControl, Words::Field::DiversionInhibitor,
                                Words::Field::AnswerConfirmation, Words::Field::CriteriaActive})
        clean.insert(flag, record.value(flag).toBool());
    // An unchanged record emits nothing.
    if (clean == m_Record)
        return;
    m_Record = clean;
    emit locationChanged();
}

// --- OrvantaAnywhereController

OrvantaAnywhereController::OrvantaAnywhereController(DapiSupplementaryServicesController2* services)
    : QObject(services)
    , m_Services(services)
    , m_Model(new Model(
          {{DescriptionRole, "description"},
           {PhoneNumberRole, "phoneNumber"},
           {ActiveRole, "active"},
           {LocationObjectRole, "locationObject"}},
          [](QObject* item, int role) -> QVariant {
              // DisplayRole falls through to the description, and LocationObjectRole hands the
              // object itself to views.
              auto* location = static_cast<OVALocation*>(item);
              switch (role) {
              case Qt::DisplayRole:
              case DescriptionRole: return location->getDescription();
              case PhoneNumberRole: return location->getPhoneNumber();
              case ActiveRole: return location->getActive();
              case LocationObjectRole: return QVariant::fromValue(location);
              default: return QVariant();
              }
          },
          this))
{}

QAbstractItemModel* OrvantaAnywhereController::getLocations() const
{
    return m_Model;
}

QList<OVALocation*> OrvantaAnywhereController::locationList() const
{
    QList<OVALocation*> list;
    for (QObject* item : m_Model->items())
        list.append(static_cast<OVALocation*>(item));
    return list;
}

void OrvantaAnywhereController::setAlertAll(bool alertAll)
{
    if (!m_Services)
        return;
    // On success the reply's whole state is taken, as after a fetch; a refused reply changes
    // nothing.
    m_Services->send(Words::Verb::Save,
                     {{Words::Field::Kind, Words::Value::Anywhere}, {Words::Field::AlertAll, alertAll}}, this,
                     [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void OrvantaAnywhereController::fetch()
{
    if (!m_Services)
        return;
    m_Services->send(Words::Verb::Fetch, {{Words::Field::Kind, Words::Value::Anywhere}}, this,
                     [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void OrvantaAnywhereController::addLocation(const QString& number)
{
    if (!m_Services)
        return;
    // The new location carries only its number, and its row appears once the reply's list is
    // taken.
    m_Services->send(Words::Verb::Add,
                     {{Words::Field::Kind, Words::Value::Anywhere},
                      {Words::Field::Location, QVariantMap{{Words::Field::Number, number}}}},
                     this, [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void OrvantaAnywhereController::saveLocation(int index, bool isNewLocation)
{
    Q_UNUSED(isNewLocation);
    const QList<OVALocation*> list = locationList();
    if (index >= 0 && index < list.size())
        save(list.at(index));
}

void OrvantaAnywhereController::save(OVALocation* location)
{
    // Indexes count in the model's current order, so a location no longer listed sends nothing.
    const int index = locationList().indexOf(location);
    if (!m_Services || index < 0)
        return;
    // The index tells the service which entry the record replaces.
    m_Services->send(Words::Verb::Save,
                     {{Words::Field::Kind, Words::Value::Anywhere},
                      {Words::Field::Index, index},
                      {Words::Field::Location, location->record()}},
                     this, [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void OrvantaAnywhereController::removeLocation(int index)
{
    // The index must name a current row. The row goes away when the reply's shorter list is taken.
    if (!m_Services || index < 0 || index >= m_Model->rowCount())
        return;
    m_Services->send(Words::Verb::Remove, {{Words::Field::Kind, Words::Value::Anywhere}, {Words::Field::Index, index}},
                     this, [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void OrvantaAnywhereController::fetchLocationDetails(int index)
{
    // The details are those held from the last taken list, so a valid row needs only the signal.
    if (index >= 0 && index < m_Model->rowCount())
        emit detailsReady();
}

void OrvantaAnywhereController::take(const QVariantMap& record)
{
    // A reply without a list is ignored entirely, which keeps even the old alert-all value.
    if (record.value(Words::Field::Locations).userType() != QMetaType::QVariantList) {
        LOG_WARNING() << "Anywhere locations without a list: ignored";
        return;
    }
    m_AlertAll = record.value(Words::Field::AlertAll).toBool();
    QVariantList locations;
    // Entries that are not maps are dropped and later ones move up, so a list of map, number, map
    // gives two rows.
    for (const QVariant& each : record.value(Words::Field::Locations).toList())
        if (each.userType() == QMetaType::QVariantMap)
            locations.append(each);
    m_Model->sync(
        locations, [this]() -> QObject* { return new OVALocation(this); },
        [](QObject* item, const QVariantMap& one) {
            auto* location = static_cast<OVALocation*>(item);
            const QVariantMap before = location->record();
            location->take(one);
            return before != location->record();
        });
    // Both signals follow every accepted list, even an unchanged one.
    emit detailsReady();
    emit serviceStatusReady();
}

// --- SimultaneousRingDetail

SimultaneousRingDetail::SimultaneousRingDetail(QObject* parent)
    : QObject(parent)
{}

void SimultaneousRingDetail::setActive(bool active)
{
    if (m_Active == active)
        return;
    m_Active = active;
    emit detailChanged();
}

void SimultaneousRingDetail::setPhoneNumber(const QString& number)
{
    if (m_Number == number)
        return;
    m_Number = number;
    emit detailChanged();
}

QVariantMap SimultaneousRingDetail::record() const
{
    // Only these two fields go back to the service in saveRingLocations.
    return {{Words::Field::Active, m_Active}, {Words::Field::Number, m_Number}};
}

void SimultaneousRingDetail::take(const QVariantMap& record)
{
    // Missing fields read as false and as empty text.
    const bool active = record.value(Words::Field::Active).toBool();
    const QString number = record.value(Words::Field::Number).toString();
    if (active == m_Active && number == m_Number)
        return;
    m_Active = active;
    m_Number = number;
    emit detailChanged();
}

// --- SimultaneousRingController

SimultaneousRingController::SimultaneousRingController(DapiSupplementaryServicesController2* services)
    : QObject(services)
    , m_Services(services)
    , m_Model(new Model(
          {{ActiveRole, "active"}, {PhoneNumberRole, "phoneNumber"}, {LocationObjectRole, "locationObject"}},
          [](QObject* item, int role) -> QVariant {
              // DisplayRole falls through to the phone number.
              auto* detail = static_cast<SimultaneousRingDetail*>(item);
              switch (role) {
              case Qt::DisplayRole:
              case PhoneNumberRole: return detail->getPhoneNumber();
              case ActiveRole: return detail->getActive();
              case LocationObjectRole: return QVariant::fromValue(detail);
              default: return QVariant();
              }
          },
          this))
{}

QAbstractItemModel* SimultaneousRingController::getLocations() const
{
    return m_Model;
}

QList<SimultaneousRingDetail*> SimultaneousRingController::locationList() const
{
    QList<SimultaneousRingDetail*> list;
    for (QObject* item : m_Model->items())
        list.append(static_cast<SimultaneousRingDetail*>(item));
    return list;
}

void SimultaneousRingController::setSimRingMainActive(bool active)
{
    if (!m_Services)
        return;
    // Only the main switch is sent; on success the reply's state replaces the local one.
    m_Services->send(Words::Verb::Save,
                     {{Words::Field::Kind, Words::Value::SimRing}, {Words::Field::MainActive, active}}, this,
                     [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void SimultaneousRingController::fetch()
{
    if (!m_Services)
        return;
    m_Services->send(Words::Verb::Fetch, {{Words::Field::Kind, Words::Value::SimRing}}, this,
                     [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void SimultaneousRingController::saveRingLocations()
{
    if (!m_Services)
        return;
    // The whole list is sent along with the main and do-not-ring flags as last taken, so edits
    // made through the details' setters are saved together here.
    QVariantList locations;
    for (SimultaneousRingDetail* detail : locationList())
        locations.append(detail->record());
    m_Services->send(Words::Verb::Save,
                     {{Words::Field::Kind, Words::Value::SimRing},
                      {Words::Field::Locations, locations},
                      {Words::Field::MainActive, m_MainActive},
                      {Words::Field::DoNotRing, m_DoNotRing}},
                     this, [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void SimultaneousRingController::addRingLocation(const QString& number)
{
    if (!m_Services)
        return;
    // As with the Anywhere add, only the number goes out.
    m_Services->send(Words::Verb::Add,
                     {{Words::Field::Kind, Words::Value::SimRing},
                      {Words::Field::Location, QVariantMap{{Words::Field::Number, number}}}},
                     this, [this](const Backend::Reply& reply) {
                         if (reply.success)
                             take(reply.data);
                     });
}

void SimultaneousRingController::take(const QVariantMap& record)
{
    if (record.value(Words::Field::Locations).userType() != QMetaType::QVariantList) {
        LOG_WARNING() << "Simultaneous-ring locations without a list: ignored";
        return;
    }
    // Both flags are taken from every accepted reply, so saveRingLocations sends back what the
    // service last reported.
    m_MainActive = record.value(Words::Field::MainActive).toBool();
    m_DoNotRing = record.value(Words::Field::DoNotRing).toBool();
    QVariantList locations;
    for (const QVariant& each : record.value(Words::Field::Locations).toList())
        if (each.userType() == QMetaType::QVariantMap)
            locations.append(each);
    m_Model->sync(
        locations, [this]() -> QObject* { return new SimultaneousRingDetail(this); },
        [](QObject* item, const QVariantMap& one) {
            auto* detail = static_cast<SimultaneousRingDetail*>(item);
            const QVariantMap before = detail->record();
            detail->take(one);
            return before != detail->record();
        });
    // Unlike the Anywhere controller, only serviceStatusReady is emitted.
    emit serviceStatusReady();
}

} // namespace Controllers
} // namespace Vyx
