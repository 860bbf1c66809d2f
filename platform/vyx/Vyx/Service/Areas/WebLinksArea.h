#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <Vyx/Backend/Vocabulary/WebLinks.h>

namespace Vyx {
namespace Service {

// Area "web-links": the account's web button, from its demo data. Either one
// direct link {url, target "main"|"outside", tooltip} or groups of links
// {groups: [{name: {lang: text}, links: [{title, description, url}]}],
// activeLang, defaultLang, tooltip}.
//
// Verb: "resolve" {url} replies {url} trimmed of surrounding blanks.
// Events: "config" {... , error, ready} at session opening; "error" {code}
// (1 the configuration is unusable, 2 the content could not be loaded);
// "ready" {ready} (the error is cleared).
class WebLinksArea : public AreaHandler
{
public:
    // Limits on what the demo data may give; more is dropped with a warning.
    static constexpr int MaxGroups = 50;
    static constexpr int MaxLinksPerGroup = 100;
    static constexpr int MaxTextLength = 8192;

    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::WebLinks::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    void sessionOpened(Connection* connection) override;

    // The account's web button as the client receives it: unknown fields,
    // texts that are not texts and entries over the limits left out.
    static QVariantMap configuration(const QVariantMap& data);
    // The account's web links report the error (1 or 2) to its sessions;
    // false for another code.
    static bool setError(Service* service, const QString& account, int code);
    // The account's web links are ready again (no error).
    static void setReady(Service* service, const QString& account);
};

} // namespace Service
} // namespace Vyx
