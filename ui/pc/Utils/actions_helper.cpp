#include "Utils/actions_helper.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>
#include <QCoreApplication>

namespace Utils {

namespace {

struct ActionTexts
{
    int id;
    const char* plain;
    const char* add;     // null: the plain text
    const char* active;  // null: the plain (or add) text
};

// QT_TRANSLATE_NOOP marks the texts for the translators; tr() reads them.
const ActionTexts Texts[] = {
    {1, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Answer Call"), nullptr, nullptr},
    {2, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Answer Call from Phone"), nullptr, nullptr},
    {3, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Chat"), QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Chat"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "End Chat")},
    {4, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Call"), QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Call"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Hang Up")},
    {5, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Call from Phone"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Call from Phone"), QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Hang Up")},
    {6, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Video Call"), QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Video"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Remove Video")},
    {7, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Start Sharing"), nullptr,
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "End Sharing")},
    {8, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Join Room"), nullptr, nullptr},
    {9, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Join Hangout"), nullptr, nullptr},
    {11, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Email"), nullptr, nullptr},
    {12, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Copy Phone Number"), nullptr, nullptr},
    {13, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Set as Favorite"), nullptr, nullptr},
    {14, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Remove from Favorites"), nullptr, nullptr},
    {15, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "View Profile"), nullptr, nullptr},
    {16, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Edit Profile"), nullptr, nullptr},
    {17, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Contact"), nullptr, nullptr},
    {18, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Subscribe"), nullptr, nullptr},
    {19, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Unsubscribe"), nullptr, nullptr},
    {20, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Delete Contact"), nullptr, nullptr},
    {26, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "End All Calls"), nullptr, nullptr},
    {27, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "End All Chats"), nullptr, nullptr},
    {28, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Conference"), nullptr, nullptr},
    {29, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Transfer"), nullptr, nullptr},
};

QString tr(const char* text)
{
    return QCoreApplication::translate("Utils::ActionsHelper", text);
}

} // namespace

ActionsHelper::ActionsHelper(Vyx::Contacts::Contacts* contactsManager, QObject* parent)
    : QObject(parent)
    , m_ContactsManager(contactsManager)
{
}

bool ActionsHelper::isActionActive(int actionId, const Vyx::Actions::Provider* provider)
{
    if (!provider)
        return false;
    QObject* source = provider->getActionSource();
    const auto* session = qobject_cast<const Vyx::Controllers::CommunicationSession*>(source);
    if (!session)
        return false;
    switch (actionId) {
    case 3:
        return session->chatActive();
    case 4:
    case 6:
        return session->callActive();
    case 5:
        return session->dapiCallActive();
    case 7:
        return session->webCollabActive();
    default:
        return false;
    }
}

QString ActionsHelper::getActionText(int actionId, const Vyx::Actions::Provider* provider, bool add)
{
    for (const ActionTexts& entry : Texts) {
        if (entry.id != actionId)
            continue;
        if (entry.active && isActionActive(actionId, provider))
            return tr(entry.active);
        if (add && entry.add)
            return tr(entry.add);
        return tr(entry.plain);
    }
    return QString();
}

QAction* ActionsHelper::createAction(const Vyx::Actions::Action* action, Vyx::Actions::Provider* provider,
                                     QObject* parent, int context)
{
    if (!action || !action->isEnabled())
        return nullptr;
    if (provider && !provider->getActionById(action->getId()))
        return nullptr;
    auto* entry = new QAction(getActionText(action->getId(), provider, context == ActiveCommsContext), parent);
    const_cast<Vyx::Actions::Action*>(action)->linkQAction(entry, true);
    return entry;
}

} // namespace Utils
