#include "BlfArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Blf.h>
#include <Vyx/Backend/Keys.h>

namespace BlfWords = Vyx::Backend::Vocabulary::Blf;

namespace Vyx {
namespace Service {

namespace {

const QString Blf = BlfWords::Area;

} // namespace

QList<int> BlfArea::lines(Service* service, const QString& account)
{
    World& world = service->world();
    const AccountState& state = world.account(account);
    QList<int> lines;
    // By the directory's index: linear in the roster, whatever the directory's size.
    for (int id : state.contacts) {
        const Contact* contact = world.data().findContact(id);
        if (!contact || contact->account.isEmpty() || id == state.ownContact)
            continue;
        lines.append(id);
        if (lines.size() == MaxLines)
            break;
    }
    return lines;
}

int BlfArea::stateNumber(const QString& text)
{
    static const QStringList words{BlfWords::Value::Offline, BlfWords::Value::Idle, BlfWords::Value::Ringing,
                                   BlfWords::Value::RingingOut, BlfWords::Value::InCall};
    const int word = words.indexOf(text);
    if (word >= 0)
        return word + 1;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 && number <= 5 ? number : 0;
}

bool BlfArea::setLineState(Service* service, int contactId, int state)
{
    if (state < 1 || state > 5)
        return false;
    service->world().setLineState(contactId, state);
    const Backend::Event changed{
        Blf, BlfWords::Field::State, QString::number(contactId), {{BlfWords::Field::State, state}}};
    for (Connection* connection : service->openConnections()) {
        if (lines(service, connection->accountName()).contains(contactId))
            connection->send(changed);
    }
    service->notifyWorldChanged();
    return true;
}

Backend::Reply BlfArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void BlfArea::sessionOpened(Connection* connection)
{
    QVariantList list;
    for (int id : lines(service(), connection->accountName()))
        list.append(QVariantMap{{Backend::Keys::Id, id}, {BlfWords::Field::State, service()->world().lineState(id)}});
    connection->send(Backend::Event{Blf, BlfWords::Event::Lines, QString(), {{BlfWords::Field::Lines, list}}});
}

} // namespace Service
} // namespace Vyx
