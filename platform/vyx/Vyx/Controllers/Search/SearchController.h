#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/IContact.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Contacts {
class IContact;
}
namespace Controllers {
namespace Search {

// What a query asks: the text (a trailing "*" matches any ending; empty
// asks for the whole directory) and the fields to look in (bits; all set:
// every field).
struct ContactSearchData
{
    ContactSearchData() = default;
    ContactSearchData(const QString& text, unsigned int fields)
        : text(text)
        , fields(fields)
    {}
    QString text;
    unsigned int fields = 0xffffffffu;
};

// One person a directory found. Every field comes from outside: text only,
// never markup or a pattern.
class ContactSearchResult
{
public:
    ContactSearchResult() = default;
    // From the envelope's map; anything that is no text reads as empty.
    static ContactSearchResult fromVariant(const QVariantMap& map);
    // The same, made in place at the end of the list (a batch of a
    // directory's results is read into its list without a copy of each).
    static void appendFromVariant(QList<ContactSearchResult>& list, const QVariantMap& map);

    QString uri() const { return m_Uri; }
    QString displayName() const { return m_DisplayName; }
    QString firstName() const { return m_FirstName; }
    QString lastName() const { return m_LastName; }
    QString hiraganafirstName() const { return m_HiraganaFirstName; }
    QString hiraganalastName() const { return m_HiraganaLastName; }
    QString jid() const { return m_Jid; }
    QString phone() const { return m_Phone; }
    QString orvantauid() const { return m_OrvantaUid; }
    QVariantMap additionalData() const { return m_AdditionalData; }
    // The service's id of the person (presence on demand), 0 when the
    // entry gives none or no positive whole number.
    int contactId() const { return m_ContactId; }

private:
    // The text field a name of the envelope's map fills; null for any other.
    static QString ContactSearchResult::*textField(const QString& name);
    void read(const QVariantMap& map);

    QString m_Uri;
    QString m_DisplayName;
    QString m_FirstName;
    QString m_LastName;
    QString m_HiraganaFirstName;
    QString m_HiraganaLastName;
    QString m_Jid;
    QString m_Phone;
    QString m_OrvantaUid;
    QVariantMap m_AdditionalData;
    int m_ContactId = 0;
};
using ContactSearchResultPtr = QSharedPointer<const ContactSearchResult>;

// One running query. Emits partialResult for each batch but the last,
// searchDone with the last, or searchError; nothing after a cancel. The
// controller deletes it (later) once it ended or was cancelled.
class SearchJob : public QObject
{
    Q_OBJECT

public:
    SearchJob(int type, QObject* parent);
    int type() const { return m_Type; }
    // The service's id, empty until the service accepted the query.
    QString id() const { return m_Id; }
    bool isCancelled() const { return m_Cancelled; }

signals:
    void partialResult(QList<Vyx::Controllers::Search::ContactSearchResult> results);
    void searchDone(QList<Vyx::Controllers::Search::ContactSearchResult> results);
    void searchError(int code, QString error);

private:
    friend class SearchController;
    int m_Type;
    QString m_Id;
    bool m_Cancelled = false;
    bool m_HasHeld = false;
    QList<ContactSearchResult> m_Held;
};

// The answer to a contact synchronisation request: the properties the
// corporate directory knows of the contact (none for a contact it does not
// know). Deleted by whoever asked, or with the controller.
class ContactSyncResult : public QObject
{
    Q_OBJECT

public:
    ContactSyncResult(Contacts::IContact* contact, QObject* parent);
    Contacts::IContact* getContact() const { return m_Contact.data(); }
    QMap<Contacts::Properties::Key, QVariant> getProperties() const { return m_Properties; }
    bool hasMultipleMatches() const { return m_Multiple; }
    bool isFinished() const { return m_Finished; }

signals:
    void syncDone();
    void syncError(int code, QString error);

private:
    friend class SearchController;
    QPointer<Contacts::IContact> m_Contact;
    QString m_Id;
    QMap<Contacts::Properties::Key, QVariant> m_Properties;
    bool m_Multiple = false;
    bool m_Finished = false;
};

// Area "search": queries against the directories (types of
// Vyx::Contacts::Search::SearchType) and the contact synchronisation. The
// per-type checks come from the service at session opening.
class SearchController : public Backend::AreaController
{
    Q_OBJECT

public:
    SearchController(const Configuration::Config* config, QObject* parent);
    ~SearchController() override;

    // The session's server configuration (values 158 and 193 among them).
    const Configuration::Config* config() const { return m_Config; }

    // The four per-type checks: the user may search the type, the type is
    // switched on, the directory is reachable, the directory is ready.
    bool isSearchAllowed(int type) const { return check(type, 0); }
    bool isSearchEnabled(int type) const { return check(type, 1); }
    bool isSearchAvailable(int type) const { return check(type, 2); }
    bool isSearchReady(int type) const { return check(type, 3); }

    // Starts a query; null when the type cannot be searched now.
    SearchJob* startSearch(int type, const ContactSearchData& data);
    // Cancels a running job (null: nothing); the job sends nothing more.
    void cancelSearch(SearchJob* job);
    // How many entries the type's latest query matched in all.
    int resultCount(int type) const { return m_ResultCounts.value(type); }
    // Asks the corporate directory for what it knows of the contact; the
    // answer arrives as the result's syncDone or syncError. Null without
    // a contact.
    ContactSyncResult* syncContact(Contacts::IContact* contact, const QStringList& keys = QStringList());

    void handleEvent(const Backend::Event& event) override;
    // False once the session left its open state (signing out, closed).
    bool isSessionOpen() const { return !m_SessionEnded; }

signals:
    // The per-type checks changed.
    void typesChanged();
    // A query of the type ended: answered, or refused with the code (401:
    // the directory refused the user's credentials).
    void queryAnswered(int type);
    void queryFailed(int type, int code);

private:
    // The session left its open state: nothing more is asked, and the
    // running jobs end here without a word to the service (it dropped them).
    void onSessionState(int state);
    bool check(int type, int which) const;
    void finishJob(SearchJob* job);

    const Configuration::Config* m_Config;
    QHash<int, QList<bool>> m_Checks;
    QHash<int, int> m_ResultCounts;
    QHash<QString, QPointer<SearchJob>> m_Jobs;
    QHash<QString, QPointer<ContactSyncResult>> m_Syncs;
    bool m_SessionEnded = false;
};

} // namespace Search
} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Controllers::Search::ContactSearchResult)
Q_DECLARE_METATYPE(QList<Vyx::Controllers::Search::ContactSearchResult>)
