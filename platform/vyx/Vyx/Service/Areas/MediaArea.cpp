#include "MediaArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Media.h>

namespace MediaWords = Vyx::Backend::Vocabulary::Media;

namespace Vyx {
namespace Service {

namespace {

const QString Media = MediaWords::Area;
const QString Cameras = MediaWords::Field::Cameras;
const QString Name = MediaWords::Field::Name;
const QString Display = MediaWords::Field::Display;

QStringList accountsMeant(Service* service, const QString& account)
{
    if (!account.isEmpty())
        return {account};
    QStringList accounts;
    for (Connection* connection : service->openConnections())
        if (!accounts.contains(connection->accountName()))
            accounts << connection->accountName();
    return accounts;
}

QVariantMap& mediaState(Service* service, const QString& account)
{
    QVariantMap& state = service->world().account(account).areas[Media];
    if (!state.contains(Cameras))
        state[Cameras] = QVariantList{QVariantMap{{Name, QStringLiteral("integrated-camera")},
                                                  {Display, QStringLiteral("Integrated Camera")}}};
    return state;
}

int indexOf(const QVariantList& cameras, const QString& name)
{
    for (int i = 0; i < cameras.size(); ++i)
        if (cameras.at(i).toMap().value(Name).toString() == name)
            return i;
    return -1;
}

} // namespace

QVariantList MediaArea::cameras(Service* service, const QString& account)
{
    return mediaState(service, account).value(Cameras).toList();
}

void MediaArea::plugCamera(Service* service, const QString& account, const QString& name, const QString& display)
{
    for (const QString& each : accountsMeant(service, account)) {
        QVariantMap& state = mediaState(service, each);
        QVariantList list = state.value(Cameras).toList();
        if (indexOf(list, name) >= 0)
            continue;
        const QVariantMap camera{{Name, name}, {Display, display.isEmpty() ? name : display}};
        list.append(camera);
        state[Cameras] = list;
        service->sendToAccount(each, Backend::Event{Media, MediaWords::Event::CameraAdded, QString(), camera});
    }
    service->notifyWorldChanged();
}

void MediaArea::unplugCamera(Service* service, const QString& account, const QString& name)
{
    for (const QString& each : accountsMeant(service, account)) {
        QVariantMap& state = mediaState(service, each);
        QVariantList list = state.value(Cameras).toList();
        const int index = indexOf(list, name);
        if (index < 0)
            continue;
        list.removeAt(index);
        state[Cameras] = list;
        service->sendToAccount(each,
                               Backend::Event{Media, MediaWords::Event::CameraRemoved, QString(), {{Name, name}}});
    }
    service->notifyWorldChanged();
}

Backend::Reply MediaArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void MediaArea::sessionOpened(Connection* connection)
{
    connection->send(Backend::Event{Media, Cameras, QString(),
                                    {{Cameras, cameras(service(), connection->accountName())}}});
}

} // namespace Service
} // namespace Vyx
