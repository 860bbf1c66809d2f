/*
 * Turns an account's raw web-links data into the configuration a client receives, and pushes that
 * area's error and ready state to open sessions. configuration() keeps either one direct link or a
 * bounded list of groups, passing every text through linkTextOf so that only strings within
 * MaxTextLength survive. setError and setReady store the code in each meant account's world area
 * before sending their event. sessionOpened reads that stored code back, so a session opened later
 * still learns the current error. handle answers only the resolve verb.
 */
#include "WebLinksArea.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace WebLinksWords = Vyx::Backend::Vocabulary::WebLinks;

namespace Vyx {
namespace Service {

namespace {

// A text of at most MaxTextLength characters, else empty.
QString linkTextOf(const QVariant& value)
{
    // Values that are not strings, such as numbers, lists or a null variant, give an empty text
    // rather than a converted one.
    if (value.userType() != QMetaType::QString)
        return QString();
    const QString text = value.toString();
    // A string even one character over MaxTextLength is dropped entirely, not cut down to the
    // limit.
    return text.size() <= WebLinksArea::MaxTextLength ? text : QString();
}

// A group's name: {lang: text}, or one text under the empty language.
QVariantMap namesOf(const QVariant& value)
{
    QVariantMap names;
    // A plain string becomes a single entry under the empty language key, and it is inserted even
    // when linkTextOf emptied it, unlike entries of a map.
    if (value.userType() == QMetaType::QString) {
        names.insert(QString(), linkTextOf(value));
        return names;
    }
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString text = linkTextOf(it.value());
        // Entries with an empty or over-long text, or with a language key longer than 16
        // characters, are skipped, so a map whose entries all fail gives an empty names map.
        if (!text.isEmpty() && it.key().size() <= 16)
            names.insert(it.key(), text);
    }
    return names;
}

} // namespace

// The two shapes exclude each other: a non-blank top-level url wins, and any groups in the data
// are then ignored.
QVariantMap WebLinksArea::configuration(const QVariantMap& data)
{
    QVariantMap result;
    // The tooltip is set in both shapes, as an empty text when it is missing or unusable.
    result.insert(WebLinksWords::Field::Tooltip, linkTextOf(data.value(WebLinksWords::Field::Tooltip)));
    // Trimming happens after the length check, so a url of MaxTextLength characters plus
    // surrounding blanks is already rejected as too long, while a url of only blanks trims to
    // empty and falls through to groups.
    const QString url = linkTextOf(data.value(WebLinksWords::Field::Url)).trimmed();
    if (!url.isEmpty()) {
        result.insert(WebLinksWords::Field::Url, url);
        // For the direct link, any target other than exactly Main, including a missing one,
        // becomes Outside.
        const bool main = data.value(WebLinksWords::Field::Target).toString() == WebLinksWords::Value::Main;
        result.insert(WebLinksWords::Field::Target, main ? WebLinksWords::Value::Main : WebLinksWords::Value::Outside);
        return result;
    }
    QVariantList groups;
    // A Groups value that is not a list converts to an empty list, so the result then carries an
    // empty groups array.
    for (const QVariant& item : data.value(WebLinksWords::Field::Groups).toList()) {
        // The limit is checked before a group is appended, so exactly MaxGroups groups pass, and
        // the warning is logged once, only when a further item exists.
        if (groups.size() == MaxGroups) {
            LOG_WARNING() << "Web links: more than " << MaxGroups << " groups; the rest are left out";
            break;
        }
        // An item that is not a map becomes an empty map and still yields a group, with empty
        // names and no links.
        const QVariantMap group = item.toMap();
        QVariantList links;
        for (const QVariant& entry : group.value(WebLinksWords::Field::Links).toList()) {
            // The same before-append check as for groups: the 101st link stops the loop with one
            // warning.
            if (links.size() == MaxLinksPerGroup) {
                LOG_WARNING() << "Web links: more than " << MaxLinksPerGroup
                              << " links in a group; the rest are left out";
                break;
            }
            const QVariantMap link = entry.toMap();
            const QString address = linkTextOf(link.value(WebLinksWords::Field::Url)).trimmed();
            // Links without a usable address are skipped and do not count toward MaxLinksPerGroup.
            if (address.isEmpty())
                continue;
            links.append(QVariantMap{
                {WebLinksWords::Field::Url, address},
                {WebLinksWords::Field::Title, linkTextOf(link.value(WebLinksWords::Field::Title))},
                {WebLinksWords::Field::Description, linkTextOf(link.value(WebLinksWords::Field::Description))},
                {WebLinksWords::Field::Target,
                 link.value(WebLinksWords::Field::Target).toString() == WebLinksWords::Value::Outside
                     ? WebLinksWords::Value::Outside
                     : WebLinksWords::Value::Main}});
        }
        groups.append(QVariantMap{{WebLinksWords::Field::Name, namesOf(group.value(WebLinksWords::Field::Name))},
                                  {WebLinksWords::Field::Links, links}});
    }
    result.insert(WebLinksWords::Field::Groups, groups);
    // Language codes are cut to 16 characters rather than dropped, unlike the language keys of
    // group names.
    result.insert(WebLinksWords::Field::ActiveLang, linkTextOf(data.value(WebLinksWords::Field::ActiveLang)).left(16));
    result.insert(WebLinksWords::Field::DefaultLang,
                  linkTextOf(data.value(WebLinksWords::Field::DefaultLang)).left(16));
    return result;
}

bool WebLinksArea::setError(Service* service, const QString& account, int code)
{
    // Any code other than 1 or 2 changes no state and sends nothing.
    if (code != 1 && code != 2)
        return false;
    const Backend::Event changed{
        WebLinksWords::Area, WebLinksWords::Event::Error, QString(), {{WebLinksWords::Field::Code, code}}};
    // The code is stored before the event is sent, so sessionOpened on a later connection reads it
    // back; every open connection of every meant account gets the same event.
    for (const QString& name : service->accountsMeant(account)) {
        service->world().account(name).areas[WebLinksWords::Area].insert(WebLinksWords::Field::Code, code);
        for (Connection* connection : service->openConnections(name))
            connection->send(changed);
    }
    // Called once after all accounts are updated, not once per account.
    service->notifyWorldChanged();
    return true;
}

void WebLinksArea::setReady(Service* service, const QString& account)
{
    const Backend::Event ready{
        WebLinksWords::Area, WebLinksWords::Event::Ready, QString(), {{WebLinksWords::Field::Ready, true}}};
    for (const QString& name : service->accountsMeant(account)) {
        // Ready is stored as code 0, the value sessionOpened reports as no error.
        service->world().account(name).areas[WebLinksWords::Area].insert(WebLinksWords::Field::Code, 0);
        for (Connection* connection : service->openConnections(name))
            connection->send(ready);
    }
    service->notifyWorldChanged();
}

Backend::Reply WebLinksArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    if (request.verb == WebLinksWords::Verb::Resolve) {
        const QVariant value = request.arguments.value(WebLinksWords::Field::Url);
        // The length is checked on the untrimmed value, so a url padded with blanks past
        // MaxTextLength is refused.
        if (value.userType() != QMetaType::QString || value.toString().size() > MaxTextLength)
            return error(request, QStringLiteral("resolve needs a url of at most %1 characters").arg(MaxTextLength));
        // Resolve only trims: " x " is answered as "x", with no other change to the url.
        return ok(request, {{WebLinksWords::Field::Url, value.toString().trimmed()}});
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void WebLinksArea::sessionOpened(Connection* connection)
{
    const QString account = connection->accountName();
    const Account* data = service()->data().findAccount(account);
    // Accounts with no demo data or with empty web links get no config event at all.
    if (!data || data->webLinks.isEmpty())
        return;
    QVariantMap config = configuration(data->webLinks);
    // A missing area or code reads as 0 through toInt, so an account never given an error reports
    // code 0.
    const int code = service()
                         ->world()
                         .account(account)
                         .areas.value(WebLinksWords::Area)
                         .value(WebLinksWords::Field::Code)
                         .toInt();
    config.insert(WebLinksWords::Field::Code, code);
    // Ready is sent as true even when the stored code is nonzero; the code carries the error.
    config.insert(WebLinksWords::Field::Ready, true);
    connection->send(Backend::Event{WebLinksWords::Area, WebLinksWords::Event::Config, QString(), config});
}

} // namespace Service
} // namespace Vyx
