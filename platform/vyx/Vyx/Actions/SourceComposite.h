#pragma once

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/Source.h>

#include <QList>
#include <QPointer>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Contacts {
class IContact;
}
namespace Controllers {
class CommunicationSession;
}

namespace Actions {

// A source made of several sources (the contacts selected in a list, the
// communications running): it offers the actions every one of its sources
// offers. It does not own its sources; one that is destroyed leaves the
// composite, which then reports sourceDestroyed() and actionsChanged().
class SourceComposite : public Source
{
    Q_OBJECT

public:
    explicit SourceComposite(QObject* parent = nullptr);

    QList<Action::Id> getActions() const override;

    QList<Source*> getSources() const;
    virtual QList<Contacts::IContact*> getContacts() const;
    virtual QList<Controllers::CommunicationSession*> getCommunicationSessions() const;

    void addSource(Source* source);
    void removeSource(Source* source);
    void clear();

signals:
    void sourceDestroyed();

private:
    void onSourceDestroyed(QObject* source);

    QList<QPointer<Source>> m_Sources;
};

// The contacts selected in a contact list (type 5): one contact source per
// contact, made and owned here.
class ContactSourceComposite : public SourceComposite
{
    Q_OBJECT

public:
    explicit ContactSourceComposite(QObject* parent = nullptr);

    int getSourceType() const override { return ContactComposite; }
    QList<Contacts::IContact*> getContacts() const override;
    // Replaces the selection.
    void setContacts(const QList<Contacts::IContact*>& contacts);
};

// The communications running (type 6): while it holds one, the calls and
// chats can be ended together.
class ActiveCommsSourceComposite : public SourceComposite
{
    Q_OBJECT

public:
    explicit ActiveCommsSourceComposite(QObject* parent = nullptr);

    int getSourceType() const override { return ActiveCommsComposite; }
    QList<Action::Id> getActions() const override;
    QList<Controllers::CommunicationSession*> getCommunicationSessions() const override;
    void setCommunicationSessions(const QList<Controllers::CommunicationSession*>& sessions);

private:
    QList<QPointer<Controllers::CommunicationSession>> m_Sessions;
};

// The contacts and the communications of a view together: the contacts'
// actions (a call or chat on several contacts only where the configuration
// allows it on a group, Vyx::Actions::Helper) and the communications'.
// Its type is the contacts' while it holds contacts, else the
// communications'. Neither composite is owned; any composite serves as
// either part (a view's selections keep their own composites).
class MixedSourceComposite : public SourceComposite
{
    Q_OBJECT

public:
    MixedSourceComposite(const Configuration::Config* configuration, SourceComposite* contacts,
                         SourceComposite* communications, QObject* parent = nullptr);

    int getSourceType() const override;
    QList<Action::Id> getActions() const override;
    QList<Contacts::IContact*> getContacts() const override;
    QList<Controllers::CommunicationSession*> getCommunicationSessions() const override;

private:
    const Configuration::Config* m_Configuration;
    QPointer<SourceComposite> m_Contacts;
    QPointer<SourceComposite> m_Communications;
};

// One communication session as the source (type 2): it offers its party's
// actions (it is the party's contact source too), and a menu reads from
// it whether the session's call or chat runs ("End C&all" in place of
// "Add C&all"). The session is not owned.
class SessionActionSource : public ContactActionSource
{
    Q_OBJECT

public:
    SessionActionSource(Controllers::CommunicationSession* session, QObject* parent);

    int getSourceType() const override { return SessionSource; }
    Controllers::CommunicationSession* session() const;

private:
    QPointer<Controllers::CommunicationSession> m_Session;
};

} // namespace Actions
} // namespace Vyx
