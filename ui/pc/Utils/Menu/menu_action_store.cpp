/*
 * Builds the menu bar's QMenus and QActions from layout items and keeps per-store registries of
 * them. populateMenu walks a layout recursively: it creates titled sub-menus, keeps one real
 * action per id and hands further places mirrors (ProxyAction), and wires each command to its
 * target. Targets are the menu action provider, the text-field handler, the window, share or
 * participant commands, or a window member found by name. Visibility and enabling go through one
 * AggregationEnabler per object, in which several voters combine. The registries hold guarded
 * pointers and are swept as they grow. Texts come from two translated tables and are reapplied on
 * a language change without rebuilding anything.
 */
#include "Utils/Menu/menu_action_store.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/executive_handlers.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/participant_commands.h"
#include "Utils/Menu/proxy_action.h"
#include "Utils/Menu/share_commands.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/action_texts.h"
#include "Utils/actions_helper.h"
#include "Utils/help_interface.h"
#include "Utils/kept_connection.h"
#include "Utils/Menu/comms_actions_handler.h"
#include "Utils/presence_helper.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMenu>
#include <QMetaMethod>
#include <QWidget>

namespace Utils {

using MenuBar::ActionId;
using MenuBar::ItemType;
using MenuBar::MenuId;

namespace {

// Must equal the context named in every QT_TRANSLATE_NOOP3 entry below; otherwise translate()
// finds no translations.
const char* const kTextContext = "Utils::MenuActionStore";

// The comment is passed to translate() as the disambiguation, so entries with equal text and
// comment, such as the three "Mark as Viewed" entries, share one translation.
struct SourceText
{
    const char* text;
    const char* comment;
};

struct TextEntry
{
    int id;
    SourceText source;
};

// Menu-bar command texts with their translator comments.
const TextEntry kActionTexts[] = {
    {ActionId::EQuit, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Exit %1",
                                         "In File/ menu on Windows platform, %1 is the application name")},
    {ActionId::ESignOut,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Sign Out", "In File/ and application_name/ menus")},
    {ActionId::ESignIn,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Sign In", "In File/ and application_name/ menus")},
    {ActionId::ECancelSignIn,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Cancel Sign In", "In File/ and application_name/ menus")},
    {ActionId::ECut, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Cut", "In Edit/ menu")},
    {ActionId::ECopy, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "C&opy", "In Edit/ menu")},
    {ActionId::EPaste, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Paste", "In Edit/ menu")},
    {ActionId::ESelectAll, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Select All", "In Edit/ menu")},
    {ActionId::EDeleteContacts,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Delete Contacts", "In ../Profile/ menu")},
    {ActionId::EMuteMicrophone, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Mute", "In Calls/ menu")},
    {ActionId::EVolumeUp, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Volume &Up", "In Calls/ menu")},
    {ActionId::EVolumeDown, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Volume &Down", "In Calls/ menu")},
    {ActionId::EMinimize, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Minimize", "In Window/ menu on OSX platform")},
    {ActionId::EZoom, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Zoom", "In Window/ menu on OSX platform")},
    {ActionId::EClose, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Close",
                                          "In File/ menu on Windows platform and Window/ menu on OSX platform")},
    {ActionId::EAlwaysOnTop, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Always &on Top", "In Window/ menu")},
    {ActionId::EShowMainWindow, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Main &Window", "In Window/ menu")},
    {ActionId::EShowHidePresence,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Show Availability Panel", "In Window/ menu")},
    {ActionId::EChangeProfilePhoto,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Change Profile Photo", "In ../Profile Photo/ menu")},
    {ActionId::EClearProfilePhoto,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Clear &Profile Photo", "In ../Profile Photo/ menu")},
    {ActionId::EOpenMyRoom, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "My &Room", "In Conversations/ menu")},
    {ActionId::EOpenContacts, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Contacts", "In Window/ menu")},
    {ActionId::EOpenEnterpriseDirectory,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Enterprise Directory", "In Window/ menu")},
    {ActionId::EMarkAllMessagesAsViewed,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Mark All Messages as &Viewed", "In Window/ menu")},
    {ActionId::EShowDialpad, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Dialpad", "In Window/ menu")},
    {ActionId::EShowWebLinks, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Web Links", "In Window/ menu")},
    {ActionId::ETeamTelephony, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Team Telephony", "In Window/ menu")},
    {ActionId::EShowCalls, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Show Calls", "In ../History - Calls/ menu")},
    {ActionId::EMarkCallAsViewed,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Mark as Viewed",
                        "In ../History - Calls/, ../History - Chats/ and ../History - Voicemail/  menus")},
    {ActionId::EShowChats, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Show Chats", "In ../History - Chats/ menu")},
    {ActionId::EMarkChatAsViewed,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Mark as Viewed",
                        "In ../History - Calls/, ../History - Chats/ and ../History - Voicemail/  menus")},
    {ActionId::EShowVoiceMails,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Show Voicemail", "In ../History - Voicemail/ menu")},
    {ActionId::EMarkVoiceMailAsViewed,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Mark as Viewed",
                        "In ../History - Calls/, ../History - Chats/ and ../History - Voicemail/  menus")},
    {ActionId::ENewContact, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&New Contact", "In Contacts/ menu")},
    {ActionId::ENewGroup, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "New G&roup", "In Contacts/ menu")},
    {ActionId::ESearchContacts, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Search Contacts", "In Contacts/ menu")},
    {ActionId::ECopyMyRoomInvitation,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Copy My Room Invitation", "In ../My Room Invitations/ menu")},
    {ActionId::EEmailMyRoomInvitation,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Email My Room Invitation", "In ../My Room Invitations/ menu")},
    {ActionId::EShowInCallDialpad, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Show In-Call &Dialpad",
                                                      "In Communication/ and ../any_communication/ menus")},
    {ActionId::EShowCommsWindow,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Show &Window", "In ../any_communication/ menu")},
    {ActionId::EHideCommsWindow,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Hide Window", "In Communication/ and ../any_communication/ menus")},
    {ActionId::EShowAllChatHistory, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Show All Chat History",
                                                       "In Communication/ and ../any_communication/ menus")},
    {ActionId::ELockAudioConference, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Lock Audio Conference",
                                                        "In Communication/ and ../any_communication/ menus")},
    {ActionId::EUnlockAudioConference, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Unlock Audio Conference",
                                                          "In Communication/ and ../any_communication/ menus")},
    {ActionId::EDismissAllParticipants, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Dismiss All Participants",
                                                           "In Communication/ and ../any_communication/ menus")},
    {ActionId::EMuteAllParticipants, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Mute All Participants",
                                                        "In Communication/ and ../any_communication/ menus")},
    {ActionId::EUnmuteAllParticipants, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Unmute All Participants",
                                                          "In Communication/ and ../any_communication/ menus")},
    {ActionId::EEditProfile, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Edit Profile", "In ../Contact/ menu")},
    {ActionId::ESaveProfile, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Save Profile", "In ../Contact/ menu")},
    {ActionId::ECancelEdit, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Cancel Edit", "In ../Contact/ menu")},
    {ActionId::EImportProfile,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Import Directory Information to Profile", "In ../Contact/ menu")},
    {ActionId::EAddContact, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Add Contact", "In ../Contact/ menu")},
    {ActionId::ESendFile,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Send &File", "In Communication/ and ../any_communication/ menus")},
    {ActionId::EStartShare, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Sta&rt Sharing", "In ../Sharing/ menu")},
    {ActionId::EPauseShare, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Pause Sharing", "In ../Sharing/ menu")},
    {ActionId::EResumeShare, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Resume Sharing", "In ../Sharing/ menu")},
    {ActionId::EStopShare, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&End Sharing", "In ../Sharing/ menu")},
    {ActionId::EShowAppWhenSharing, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Sh&ow %1 When Sharing",
                                                       "In ../Sharing/, %1 is the application name")},
    {ActionId::EAllowParticipantShare,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Allow Participant Share", "In ../Sharing/ menu")},
    {ActionId::EMuteParticipant,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Mute Participant",
                        "In Communication/any_participant/ and ../any_communication/any_participant/ menus")},
    {ActionId::EUnmuteParticipant,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Unmute Participant",
                        "In Communication/any_participant/ and ../any_communication/any_participant/ menus")},
    {ActionId::EPrivateChat,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Private Chat",
                        "In Communication/any_participant/ and ../any_communication/any_participant/ menus")},
    {ActionId::EDismissParticipant,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Dismiss Participant",
                        "In Communication/any_participant/ and ../any_communication/any_participant/ menus")},
    {ActionId::EPromoteToModerator,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Promote to Moderator",
                        "In Communication/any_participant/ and ../any_communication/any_participant/ menus")},
    {ActionId::EDemoteFromModerator,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Demote from Moderator",
                        "In Communication/any_participant/ and ../any_communication/any_participant/ menus")},
};

// Menu titles with their translator comments.
const TextEntry kMenuTitles[] = {
    {MenuId::EFileOrAppName, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&File", "File menu title")},
    {MenuId::EEdit, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Edit", "Edit menu title")},
    {MenuId::EContacts, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Contacts", "Contacts menu title")},
    {MenuId::ECalls, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "C&alls", "Calls menu title")},
    {MenuId::EConversations,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "C&onversations", "Conversations menu title")},
    {MenuId::EWindow, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Window", "Window menu title")},
    {MenuId::EHelp, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Help", "Help menu title")},
    {MenuId::ECommunication,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Communication", "Communication menu title")},
    {MenuId::EContact, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Contact", "Contact menu title")},
    {MenuId::EGroups, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Groups", "In Contacts/ menu")},
    {MenuId::EExecutiveAssistant,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Executive Assistant", "In Calls/ menu")},
    {MenuId::EVoiceMail, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Voicemail", "In Calls/ menu")},
    {MenuId::ESharing, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Sharing",
                                          "In Conversations/any_communication/ and Communication/ menus")},
    {MenuId::ETransferTo, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Transfer To",
                                             "In Conversations/any_communication/ and Communication/ menus")},
    {MenuId::EConferenceWith, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Confe&rence With",
                                                 "In Conversations/any_communication/ and Communication/ menus")},
    {MenuId::EShowOrMarkCalls, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&History - Calls", "In Window/ menu")},
    {MenuId::EShowOrMarkChats, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "History - Chats", "In Window/ menu")},
    {MenuId::EShowOrMarkVoiceMails,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "History - Voicemail", "In Window/ menu")},
    {MenuId::EProfile, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Pr&ofile",
                                          "In Contacts/, Communication/any_participant/, "
                                          "Conversations/any_communication/any_participant/ and Contact/ menus")},
    {MenuId::EAddToGroup, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Add to Group", "In .../Profile/ menu")},
    {MenuId::ERemoveFromGroup,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Remove from Group", "In .../Profile/ menu")},
    {MenuId::ECallSecurity, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Call Sec&urity",
                                               "In ../any_communication/ and Communication/ menus")},
    {MenuId::ECallRecording, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Call &Recording",
                                                "In ../any_communication/ and Communication/ menus")},
    {MenuId::EInviteToMyRoom,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&My Room Invitations", "In Conversations/ menus")},
    {MenuId::EProfilePhoto, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Profile Photo", "In Window/ menus")},
    {MenuId::ERetrieveParkedCall,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Retrieve Parked Call", "In Calls/ menus")},
    {MenuId::EDefaultCallType, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Default Call Type", "In Calls/ menus")},
};

// The entry of `id` in one of the tables above (the first, should an id
// come twice): the tables are long, and the stores of a conference look up
// the text of every entry of every participant, so each table's ids are
// indexed on the first look-up.
template <const auto& Table>
const TextEntry* findEntry(int id)
{
    // A function-local static, built once per table on its first call; C++ makes that first
    // initialisation happen only once even across threads.
    static const QHash<int, const TextEntry*> index = [] {
        QHash<int, const TextEntry*> made;
        // Only an id's first occurrence is indexed, as the comment above promises.
        for (const TextEntry& e : Table)
            if (!made.contains(e.id))
                made.insert(e.id, &e);
        return made;
    }();
    // An id absent from the table yields nullptr.
    return index.value(id, nullptr);
}

} // namespace

// m_Window is null when the parent is not a widget, for example a participant; window-bound
// commands then stay disabled or hidden.
MenuActionStore::MenuActionStore(QObject* parent)
    : QObject(parent)
    , m_Window(qobject_cast<QWidget*>(parent))
{
    // One store per participant of a conference: a debug record, not one
    // at information level for each.
    LOG_DEBUG() << "store: " << static_cast<const void*>(this);
    // Qt hands the language change to widgets, and a widget to its children;
    // a store without a widget parent asks for it.
    if (!m_Window)
        QObjectLanguageChange::registerObject(this);
}

MenuActionStore::~MenuActionStore()
{
    LOG_DEBUG() << "store: " << static_cast<const void*>(this);
}

// The empty result for the two commands is also what makes retranslate leave their texts alone.
QString MenuActionStore::getText(MenuBar::ActionId::Value id)
{
    // Two commands take their text from elsewhere.
    if (id == ActionId::EStopParticipantShare || id == ActionId::ETransferToExecutive)
        return QString();
    // An id missing from the table is logged, asserted and answered with an empty text.
    const TextEntry* entry = findEntry<kActionTexts>(id);
    if (!entry) {
        LOG_ERROR() << "invalid id: " << MenuBar::enumToString(id);
        CHECK_STATEMENT(false);
        return QString();
    }
    const QString text = QCoreApplication::translate(kTextContext, entry->source.text, entry->source.comment);
    // These two texts carry %1 for the application name, filled through fillName so a translation
    // with the wrong placeholders cannot break them.
    if (id == ActionId::EQuit || id == ActionId::EShowAppWhenSharing)
        return fillName(entry->source.text, text, QCoreApplication::applicationName());
    return text;
}

// Whether the store's parent is a communications window is decided by class name, and it changes
// the chosen text.
QString MenuActionStore::getText(int coreActionId) const
{
    const bool inCommsWindow = parent() && parent()->inherits("QML::CommunicationsWindow");
    return coreActionText(coreActionId, m_CoreProvider, inCommsWindow);
}

// The active state selects the text variant, so the same id can read differently while its action
// runs.
QString MenuActionStore::coreActionText(int coreActionId, const Vyx::Actions::Provider* provider, bool inCommsWindow)
{
    if (ActionTexts::hasMenuText(coreActionId))
        return ActionTexts::menuText(coreActionId, ActionsHelper::isActionActive(coreActionId, provider),
                                     inCommsWindow);
    LOG_ERROR() << "invalid id: " << coreActionId;
    CHECK_STATEMENT(false);
    return QString();
}

// Example: a 65-character name keeps 60 characters and gains "...", 63 in all, hence the reserve
// of limit + 3. A name of exactly 60 gets no "..." because the cut is only noted when a character
// remains.
QString MenuActionStore::menuSafeName(const QString& name)
{
    // Names are cut like the names of the communications' sub-menus.
    const int limit = 60;
    QString safe;
    safe.reserve(qMin(name.size(), limit + 3));
    int kept = 0;
    bool cut = false;
    for (int i = 0; i < name.size(); ++i) {
        if (kept == limit) {
            cut = true;
            break;
        }
        const QChar c = name.at(i);
        // A valid surrogate pair counts once toward the limit and is never split.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            // A character pair counts as one character and stays whole.
            safe += c;
            safe += name.at(++i);
        } else if (c.isSurrogate()) {
            safe += QChar::ReplacementCharacter;
        } else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
                   || c == QChar::ParagraphSeparator) {
            safe += QLatin1Char(' ');
        } else if (c == QLatin1Char('&')) {
            safe += QStringLiteral("&&");
        } else {
            safe += c;
        }
        ++kept;
    }
    if (cut)
        safe += QStringLiteral("...");
    return safe;
}

// A translation is used only with a %1 and without a %2. Otherwise the untranslated source is
// filled instead, so the name always appears exactly once.
QString MenuActionStore::fillName(const char* source, const QString& translated, const QString& name)
{
    const bool usable = translated.contains(QLatin1String("%1")) && !translated.contains(QLatin1String("%2"));
    if (usable)
        return translated.arg(name);
    const QString untranslated = QString::fromUtf8(source);
    LOG_ERROR() << "translation without a single %1, the untranslated text is used: " << untranslated;
    return untranslated.arg(name);
}

// Menu titles follow the same path as command texts, but none of them has a placeholder.
QString MenuActionStore::getText(MenuBar::MenuId::Value id)
{
    const TextEntry* entry = findEntry<kMenuTitles>(id);
    if (!entry) {
        LOG_ERROR() << "invalid id: " << MenuBar::enumToString(id);
        CHECK_STATEMENT(false);
        return QString();
    }
    return QCoreApplication::translate(kTextContext, entry->source.text, entry->source.comment);
}

QString MenuActionStore::idToString(int id)
{
    return MenuBar::idToString(id);
}

// Provider actions have their own id space, so their ids are printed as numbers; separators and
// invalid items have none.
QString MenuActionStore::itemToString(const MenuBarLayoutItem& item)
{
    switch (item.getType()) {
    case ItemType::EProviderAction: return QStringLiteral("Providers::MenuActionId (%1)").arg(item.getId());
    case ItemType::ESeparator:
    case ItemType::EInvalid: return QStringLiteral("no id");
    default: return idToString(item.getId());
    }
}

// Menu-bar ids are checked first, then core-action ids that have menu texts. A registry entry
// whose action was destroyed reads as null.
QAction* MenuActionStore::getAction(int id) const
{
    if (MenuBar::isValidValue<ActionId>(id))
        return m_MenuBarActions.value(id);
    if (ActionTexts::hasMenuText(id))
        return m_VyxActions.value(id);
    LOG_ERROR() << "Invalid id: " << idToString(id);
    CHECK_STATEMENT(false);
    return nullptr;
}

// The voter joins the votes of the action's own aggregator, which is created here if missing.
QObject* MenuActionStore::getVoterObject(int id)
{
    QAction* action = getAction(id);
    if (!action)
        return nullptr;
    AggregationEnabler* aggregator = getCreateAggregator(action);
    return aggregator ? new AggregationVoter(aggregator) : nullptr;
}

// Ids outside TextId are refused with null before the cast.
QObject* MenuActionStore::getLabelObject(int id) const
{
    CHECK_RETURN_VALUE(MenuBar::isValidValue<MenuBar::TextId>(id), nullptr);
    return getLabel(static_cast<MenuBar::TextId::Value>(id));
}

QAction* MenuActionStore::getVyxAction(int coreActionId) const
{
    return m_VyxActions.value(coreActionId);
}

MenuLabel* MenuActionStore::getLabel(MenuBar::TextId::Value id) const
{
    return m_Texts.value(id);
}

namespace {

// Erases entries whose guarded object is gone and returns how many remain.
template <typename Map>
int sweepDead(Map& map)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.value())
            ++it;
        else
            it = map.erase(it);
    }
    return map.size();
}

// Stops at the first live entry without erasing anything.
template <typename Map>
bool hasLive(const Map& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value())
            return true;
    return false;
}

} // namespace

template <typename Map, typename Object>
void MenuActionStore::record(Map& map, int key, Object* object)
{
    // The registries hold guarded pointers: an entry whose object went (a
    // menu, its mirrors and labels may be destroyed before the store) reads
    // as absent at once and is dropped by the next sweep. A sweep runs once
    // the registries have grown by their live size since the last one, so
    // they never hold more dead entries than live ones (plus a few), at no
    // cost per object.
    map.insert(key, object);
    // Example: a sweep that finds 10 live entries sets the counter to 10 and the threshold to 20 +
    // kSweepSlack, so the next sweep runs after 10 + kSweepSlack further records.
    if (++m_Recorded < m_SweepAt)
        return;
    // All five registries are swept together, and their combined live count sets the next
    // threshold.
    const int live = sweepDead(m_Menus) + sweepDead(m_ProvidersActions) + sweepDead(m_MenuBarActions)
                     + sweepDead(m_VyxActions) + sweepDead(m_Texts);
    m_Recorded = live;
    m_SweepAt = 2 * live + kSweepSlack;
}

bool MenuActionStore::hasRecordedActions() const
{
    // Menus are left out, so a store holding only menus counts as having no recorded actions.
    return hasLive(m_ProvidersActions) || hasLive(m_MenuBarActions) || hasLive(m_VyxActions) || hasLive(m_Texts);
}

void MenuActionStore::recordMenu(int id, QMenu* menu)
{
    CHECK_RETURN(menu);
    record(m_Menus, id, menu);
}

TextFieldActionsHandler* MenuActionStore::textFieldActionsHandler() const
{
    return m_TextFieldActionsHandler;
}

// The old handler's signals to the store are cut first, so its destroyed signal no longer reaches
// the store.
void MenuActionStore::setTextFieldActionsHandler(QObject* handler)
{
    if (m_TextFieldActionsHandler)
        disconnect(m_TextFieldActionsHandler, nullptr, this, nullptr);
    m_TextFieldActionsHandler = qobject_cast<TextFieldActionsHandler*>(handler);
    if (m_TextFieldActionsHandler)
        CONNECT4(m_TextFieldActionsHandler, &QObject::destroyed, this,
                 &MenuActionStore::onTextFieldActionsHandlerDestroyed);
}

// The argument may be null, in which case the sender is used. The pointer is reset only when it is
// already gone or names this handler, so a late signal from an older handler does not clear a
// newer one.
void MenuActionStore::onTextFieldActionsHandlerDestroyed(QObject* handler)
{
    if (!handler)
        handler = sender();
    // The QPointer has already let go of a destroyed handler.
    if (!m_TextFieldActionsHandler || m_TextFieldActionsHandler == handler)
        setTextFieldActionsHandler(nullptr);
}

// values() lists the newest first, so the last live one is the earliest recorded menu of this id
// still alive.
QMenu* MenuActionStore::getMenu(MenuBar::MenuId::Value id) const
{
    const QList<QMenu*> menus = getMenus(id);
    return menus.isEmpty() ? nullptr : menus.last();
}

QList<QMenu*> MenuActionStore::getMenus(MenuBar::MenuId::Value id) const
{
    QList<QMenu*> result;
    // QMultiMap::values() gives the most recently inserted first.
    for (const QPointer<QMenu>& menu : m_Menus.values(id))
        if (menu)
            result.append(menu);
    return result;
}

void MenuActionStore::setPresenceHelper(PresenceHelper* helper)
{
    m_PresenceHelper = helper;
}

PresenceHelper* MenuActionStore::presenceHelper() const
{
    return static_cast<PresenceHelper*>(m_PresenceHelper.data());
}

// The type check only asserts. The menu is titled from the menu table and recorded so retranslate
// keeps its title current.
QMenu* MenuActionStore::createMenu(const MenuBarLayoutItem& item, QWidget* parent)
{
    CHECK_STATEMENT(item.getType() == MenuBar::ItemType::EMenu);
    QMenu* menu = new QMenu(getText(static_cast<MenuId::Value>(item.getId())), parent);
    recordMenu(item.getId(), menu);
    return menu;
}

void MenuActionStore::populateMenu(QMenu* menu, const MenuBarLayoutItem& menuItem,
                                   MenuBar::Appearance::Value appearance)
{
    CHECK_RETURN(menu);
    CHECK_RETURN(menuItem.getType() == MenuBar::ItemType::EMenu);
    LOG_DEBUG() << "Menu: " << static_cast<const void*>(menu) << " id: " << idToString(menuItem.getId())
                << " appearance: " << MenuBar::enumToString(appearance);
    // EUndecided resolves to the id's default; EUntouched leaves the menu's appearance alone.
    if (appearance == MenuBar::Appearance::EUndecided)
        appearance = getDefaultAppearance(static_cast<MenuId::Value>(menuItem.getId()));
    for (const MenuBarLayoutItem& item : menuItem.getSubItems())
        populateMenu(menu, item);
    // The appearance is set up after every entry has been added.
    if (appearance != MenuBar::Appearance::EUntouched)
        setupMenuAppearance(menu, appearance);
}

void MenuActionStore::populateMenu(QMenu* menu, const MenuBarLayoutItem& item)
{
    CHECK_RETURN(menu);
    LOG_DEBUG() << "Item: " << MenuBar::enumToString(item.getType()) << " id: " << itemToString(item);

    switch (item.getType()) {
    case ItemType::EProviderAction:
    case ItemType::EMenuBarAction: {
        QAction* action = item.getType() == ItemType::EProviderAction
                              ? getCreateProviderAction(item.getId(), menu)
                              : getCreateAction(static_cast<ActionId::Value>(item.getId()), menu);
        if (action) {
            // Its shortcut, role and check first: a change once the entry is
            // in the menu is an event to the menu and its appearance.
            setActionDetails(action, item);
            menu->addAction(action);
            if (item.getType() == ItemType::EMenuBarAction && item.getId() == ActionId::EShowHidePresence)
                followOwnPresenceBlock(menu, action);
        }
        break;
    }
    case ItemType::EMenu: {
        if (item.getId() == MenuId::EAvailability) {
            // The session's shared availability menu: one set of entries and
            // one checked state with the tray and the own-contact menu.
            CHECK_RETURN(presenceHelper());
            // It goes with this menu.
            QMenu* availability = presenceHelper()->createAvailabilityMenu(menu);
            recordMenu(item.getId(), availability);
            menu->addMenu(availability);
            break;
        }
        QMenu* subMenu = createMenu(item, menu);
        // The sub-menu's own layout is filled recursively, with its default appearance.
        populateMenu(subMenu, item, MenuBar::Appearance::EUndecided);
        setActionDetails(subMenu->menuAction(), item);
        menu->addMenu(subMenu);
        // The parked-call entries need a session and the provider. They are filled with both the
        // parent menu and the sub-menu.
        if (item.getId() == MenuId::ERetrieveParkedCall && m_Session && m_MenuActionProvider) {
            m_MenuActionProvider->fillRetrieveParkedCallMenu(menu, subMenu);
            // Its entries came after the sub-menu was built: watched now.
            setupMenuAppearance(subMenu, MenuBar::Appearance::EVisible);
        }
        // Filled from the default-call provider if one is set; setDefaultCallProvider refills it
        // later.
        if (item.getId() == MenuId::EDefaultCallType)
            fillDefaultCallMenu(subMenu);
        break;
    }
    case ItemType::ESeparator: menu->addSeparator(); break;
    // Core actions, sections and action groups need a session. Without one they are logged and
    // asserted, like unknown types.
    case ItemType::EVyxAction:
        if (m_Session) {
            placeCoreAction(menu, item);
            break;
        }
        LOG_ERROR() << "unsupported type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        break;
    case ItemType::ELayout:
        if (m_Session) {
            placeSection(menu, item);
            break;
        }
        LOG_ERROR() << "unsupported type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        break;
    case ItemType::EActionGroup:
        if (m_Session) {
            placeActionGroup(menu, item);
            break;
        }
        LOG_ERROR() << "unsupported type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        break;
    case ItemType::EText: placeLabel(menu, item); break;
    case ItemType::ECommsWindowAction:
        // Comms-window entries come from the window itself when it already offers them.
        if (QAction* own = commsWindowAction(item.getId())) {
            menu->addAction(own);
            break;
        }
        // The window's own entries: placed by the window once it offers them.
        LOG_DEBUG() << "left to the window: " << itemToString(item);
        break;
    default:
        // Core actions, action groups, sections and labels need the services
        // of a signed-in session, which this store does not hold.
        LOG_ERROR() << "unsupported type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        break;
    }
}

QAction* MenuActionStore::getCreateProviderAction(int providerActionId, QObject* parent)
{
    // After the first request, every further place gets a mirror of the recorded proxy.
    if (ProxyAction* recorded = m_ProvidersActions.value(providerActionId))
        return new ProxyAction(recorded, parent);
    CHECK_RETURN_VALUE(m_MenuActionProvider, nullptr);
    QAction* source = m_MenuActionProvider->getAction(providerActionId);
    // A provider without this id yields null and nothing is recorded, so a later request asks the
    // provider again.
    if (!source)
        return nullptr;
    // The first request wraps the provider's action in a proxy, copies its shortcut and records
    // the proxy.
    ProxyAction* proxy = new ProxyAction(source, parent);
    ProxyAction::copyShortcut(proxy, source);
    record(m_ProvidersActions, providerActionId, proxy);
    return proxy;
}

QAction* MenuActionStore::getCreateAction(MenuBar::ActionId::Value id, QObject* parent)
{
    // One real action per id, parented to the store so it outlives any single menu; further places
    // get mirrors of it.
    if (QAction* recorded = m_MenuBarActions.value(id))
        return new ProxyAction(recorded, parent);

    // A participant command's action holds its participant and room as members.
    QAction* action = ParticipantCommands::isParticipantCommand(id) ? new ParticipantEntry(getText(id), this)
                                                                    : new QAction(getText(id), this);
    QObject* owner = this->parent();

    switch (id) {
    // Queued, so the exit runs from the event loop after the trigger has returned. Without a
    // window Exit action, the provider's command is used instead.
    case ActionId::EQuit: // the window's Exit, which asks first while calls go on
        if (auto* window = qobject_cast<HelpInterface*>(owner);
            QAction* exit
            = window ? window->windowContext().windowAction(ApplicationShell::WindowAction::Exit) : nullptr)
            CONNECT5(action, &QAction::triggered, exit, &QAction::trigger, Qt::QueuedConnection);
        else
            connectProviderAction(action, 15, Qt::QueuedConnection);
        break;
    case ActionId::ESignOut: connectProviderAction(action, 14, Qt::QueuedConnection); break;
    case ActionId::ESignIn:
        // By name: the login window is a window above this layer.
        if (owner && owner->inherits("QML::LoginWindow"))
            CONNECT4(action, SIGNAL(triggered()), owner, SLOT(onSigninClicked()));
        else
            LOG_ERROR() << "loginWindow"
                        << " "
                        << "failed. Continuing/breaking with failed assertion";
        break;
    case ActionId::ECancelSignIn:
        // By name: the login window is a window above this layer.
        if (owner && owner->inherits("QML::LoginWindow"))
            CONNECT4(action, SIGNAL(triggered()), owner, SIGNAL(signoutClicked()));
        else
            LOG_ERROR() << "loginWindow"
                        << " "
                        << "failed. Continuing/breaking with failed assertion";
        break;
    case ActionId::ECut:
    case ActionId::ECopy:
    case ActionId::EPaste:
    case ActionId::ESelectAll: connectTextFieldAction(action, id); break;
    case ActionId::EMinimize:
    case ActionId::EZoom:
    case ActionId::EClose:
    case ActionId::EAlwaysOnTop: connectWindowAction(action, id); break;
    case ActionId::EShowMainWindow: connectProviderAction(action, 4, Qt::QueuedConnection); break;
    case ActionId::EVolumeUp:
    case ActionId::EVolumeDown:
        // No audio handler means no volume entry: the action is hidden instead of doing nothing.
        if (!handleVolumeLevelAction(action, id == ActionId::EVolumeUp))
            action->setVisible(false);
        break;
    case ActionId::EMuteParticipant:
    case ActionId::EUnmuteParticipant:
    case ActionId::EPrivateChat:
    case ActionId::EDismissParticipant:
    case ActionId::EPromoteToModerator:
    case ActionId::EDemoteFromModerator: connectParticipantAction(action, id); break;
    case ActionId::ESendFile:
    case ActionId::EStartShare:
    case ActionId::EPauseShare:
    case ActionId::EResumeShare:
    case ActionId::EStopShare:
    case ActionId::EStopParticipantShare:
    case ActionId::EShowAppWhenSharing:
    case ActionId::EAllowParticipantShare: connectShareAction(action, id); break;

    // The session is read from the window's "session" property; without a window the command is
    // bound to a null session.
    case ActionId::ETransferToExecutive:
        // Hands the window's executive call back to its executive.
        ExecutiveTransferCommand::bind(action,
                                       m_Window ? qobject_cast<Vyx::Controllers::CommunicationSession*>(
                                           m_Window->property("session").value<QObject*>())
                                                : nullptr,
                                       getContactsManager());
        break;
    default:
        // The remaining commands belong to the window that shows them: it
        // connects them (getAction) and decides when they apply.
        if (m_Session && connectOwnWindowAction(action, id))
            break;
        if (m_Session) {
            // Hidden until the window takes it up: no entry that does nothing.
            LOG_DEBUG() << "left to the window: " << MenuBar::enumToString(id);
            action->setVisible(false);
        } else
            LOG_ERROR() << "unwired id: " << MenuBar::enumToString(id);
        break;
    }

    // Every path records the action, even a hidden one, so later places mirror it instead of
    // wiring it again.
    record(m_MenuBarActions, id, action);
    return action;
}

void MenuActionStore::connectProviderAction(QAction* action, int providerActionId, Qt::ConnectionType type)
{
    CHECK_RETURN(m_MenuActionProvider);
    QAction* target = m_MenuActionProvider->getAction(providerActionId);
    CHECK_RETURN(target);
    // Connected to the target's triggered signal, not to trigger(), so the target's checked state
    // is not toggled.
    CONNECT5(action, &QAction::triggered, target, &QAction::triggered, type);
}

void MenuActionStore::connectTextFieldAction(QAction* qa, MenuBar::ActionId::Value id)
{
    CHECK_RETURN(qa);
    // The handler is read once, when the action is made; an action made before a handler was set
    // stays disabled.
    TextFieldActionsHandler* handler = m_TextFieldActionsHandler;
    if (!handler) {
        qa->setEnabled(false);
        return;
    }
    switch (id) {
    case ActionId::ECut:
        // Enabled from the handler's current state, then kept in step through its signal.
        qa->setEnabled(handler->canCut());
        CONNECT4(handler, &TextFieldActionsHandler::cutEnabled, qa, &QAction::setEnabled);
        CONNECT4(qa, &QAction::triggered, handler, &TextFieldActionsHandler::cut);
        break;
    case ActionId::ECopy:
        qa->setEnabled(handler->canCopy());
        CONNECT4(handler, &TextFieldActionsHandler::copyEnabled, qa, &QAction::setEnabled);
        CONNECT4(qa, &QAction::triggered, handler, &TextFieldActionsHandler::copy);
        break;
    case ActionId::EPaste:
        qa->setEnabled(handler->canPaste());
        CONNECT4(handler, &TextFieldActionsHandler::pasteEnabled, qa, &QAction::setEnabled);
        CONNECT4(qa, &QAction::triggered, handler, &TextFieldActionsHandler::paste);
        break;
    case ActionId::ESelectAll:
        qa->setEnabled(handler->canSelectAll());
        CONNECT4(handler, &TextFieldActionsHandler::selectAllEnabled, qa, &QAction::setEnabled);
        CONNECT4(qa, &QAction::triggered, handler, &TextFieldActionsHandler::selectAll);
        break;
    default:
        LOG_ERROR() << "invalid id: " << MenuBar::enumToString(id);
        CHECK_STATEMENT(false);
        break;
    }
}

void MenuActionStore::connectWindowAction(QAction* action, MenuBar::ActionId::Value id)
{
    // No window means disabled. Always on Top still goes on, so that it ends checkable and hidden.
    action->setEnabled(m_Window != nullptr);
    if (!m_Window && id != ActionId::EAlwaysOnTop)
        return;
    switch (id) {
    case ActionId::EMinimize: CONNECT4(action, &QAction::triggered, m_Window, &QWidget::showMinimized); break;
    case ActionId::EZoom: {
        QWidget* window = m_Window;
        CONNECT4(action, &QAction::triggered, action, [window]() {
            if (window->isMaximized())
                window->showNormal();
            else
                window->showMaximized();
        });
        break;
    }
    case ActionId::EClose: CONNECT4(action, &QAction::triggered, m_Window, &QWidget::close); break;
    case ActionId::EAlwaysOnTop: {
        action->setCheckable(true);
        // Only the main window and communications windows show Always on Top.
        const bool onTopWindow
            = m_Window && (m_Window->inherits("QML::MainWindow") || m_Window->inherits("QML::CommunicationsWindow"));
        action->setVisible(onTopWindow);
        if (onTopWindow) {
            // The check starts from the window's property and follows alwaysOnTopChanged
            // afterwards.
            action->setChecked(m_Window->property("alwaysOnTop").toBool());
            // Both are QML windows, whose base carries the switch.
            if (auto* window = qobject_cast<QML::Window*>(m_Window)) {
                CONNECT4(action, &QAction::triggered, window, qOverload<bool>(&QML::Window::setAlwaysOnTop));
                CONNECT4(window, &QML::Window::alwaysOnTopChanged, action, &QAction::setChecked);
            }
        }
        if (m_Window && m_Window->inherits("QML::MainWindow")) {
            // The user's choice for the main window outlives it: the next
            // main window (after a sign-out and sign-in) starts on top too.
            CONNECT4(action, &QAction::triggered, action, [](bool onTop) {
                // Saved in the user's settings under AlwaysOnTop each time the user triggers it.
                Vyx::Settings(Vyx::Settings::User).setValue(QString(Vyx::SettingsKey::AlwaysOnTop), onTop);
            });
        }
        break;
    }
    default:
        LOG_ERROR() << "invalid id: " << MenuBar::enumToString(id);
        CHECK_STATEMENT(false);
        break;
    }
}

void MenuActionStore::setParticipantServices(Vyx::Controllers::CommunicationSession* session,
                                             Actions::ParticipantMenuActions* actions)
{
    // Both must be set before any participant command is made, since connectParticipantAction
    // reads them once.
    m_ParticipantSession = session;
    m_ParticipantActions = actions;
}

void MenuActionStore::connectParticipantAction(QAction* action, MenuBar::ActionId::Value id)
{
    // A participant's own store: its parent is the participant.
    auto* participant = qobject_cast<Vyx::Data::CommsSessionParticipant*>(parent());
    if (!participant || !m_ParticipantActions || !m_ParticipantSession) {
        LOG_ERROR() << "participant && m_ParticipantMenuActions && m_Session"
                    << " failed. Continuing/breaking with failed assertion";
        // Hidden: an entry without its participant would do nothing.
        action->setVisible(false);
        return;
    }
    // One ParticipantCommands per store is made on first use and binds all of the store's
    // participant commands.
    if (!m_ParticipantCommands)
        m_ParticipantCommands = new ParticipantCommands(participant, m_ParticipantSession, m_ParticipantActions, this);
    m_ParticipantCommands->bind(action, id);
}

void MenuActionStore::connectShareAction(QAction* action, MenuBar::ActionId::Value id)
{
    // The communications window's session: its share and its party's files.
    auto* communication
        = m_Window
              ? qobject_cast<Vyx::Controllers::CommunicationSession*>(m_Window->property("session").value<QObject*>())
              : nullptr;
    if (!communication) {
        LOG_ERROR() << "m_Session"
                    << " failed. Continuing/breaking with failed assertion";
        // Hidden: an entry without its session would do nothing.
        action->setVisible(false);
        action->setEnabled(false);
        return;
    }
    // One ShareCommands per store is made on first use, with the window session found then.
    if (!m_ShareCommands)
        m_ShareCommands = new ShareCommands(m_Window, communication, m_Session, m_CoreProvider, this);
    m_ShareCommands->bind(action, id);
}

bool MenuActionStore::handleVolumeLevelAction(QAction* action, bool up)
{
    CHECK_RETURN_VALUE(m_Session && m_Session->callController(), false);
    Vyx::MediaEngine::IMediaHandlerAudio* audioHandler = m_Session->callController()->GetMediaHandlerAudio();
    CHECK_RETURN_VALUE(audioHandler, false);
    // Its own enabler: the limit is one vote among none other.
    auto* enabler = new AggregationEnabler(action, true);
    using Audio = Vyx::MediaEngine::IMediaHandlerAudio;
    if (up) {
        // Example: at system volume 100, Volume Up starts disabled; volumeAtMaximum(false)
        // re-enables it through setDisabled. The vote is keyed by the audio handler.
        enabler->setEnabled(audioHandler->systemVolume() != 100, audioHandler);
        CONNECT4(action, &QAction::triggered, audioHandler, &Audio::volumeUp);
        CONNECT4(audioHandler, &Audio::volumeAtMaximum, enabler, qOverload<bool>(&AggregationEnabler::setDisabled));
    } else {
        enabler->setEnabled(audioHandler->systemVolume() != 0, audioHandler);
        CONNECT4(action, &QAction::triggered, audioHandler, &Audio::volumeDown);
        CONNECT4(audioHandler, &Audio::volumeAtMinimum, enabler, qOverload<bool>(&AggregationEnabler::setDisabled));
    }
    return true;
}

void MenuActionStore::setActionDetails(QAction*, const MenuBarLayoutItem&) {}

void MenuActionStore::setSessionServices(Vyx::Sessions::SessionManagerBase* session, Vyx::Actions::Provider* provider)
{
    m_Session = session;
    // The previous provider is deleted only when it differs, so setting the same provider again
    // keeps it.
    if (m_CoreProvider && m_CoreProvider != provider)
        delete m_CoreProvider.data();
    m_CoreProvider = provider;
    // The store takes the provider over as its child.
    if (provider && provider->parent() != this)
        provider->setParent(this);
    // The helper is rebuilt on every call; a null session leaves none.
    delete m_ActionsHelper;
    m_ActionsHelper = nullptr;
    if (!session)
        return;
    m_ActionsHelper = new ActionsHelper(session->contactsManager().data(), session->commsSessionController(), this);
    if (!provider || !m_Window)
        return;
    auto* communication
        = qobject_cast<Vyx::Controllers::CommunicationSession*>(m_Window->property("session").value<QObject*>());
    // The window's session itself: its entries read whether its call or
    // chat runs ("End C&all") and end it.
    if (communication && communication->getContact())
        provider->setActionSource(new Vyx::Actions::SessionActionSource(communication, provider));
}

Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> MenuActionStore::getContactsManager() const
{
    return m_Session ? m_Session->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
}

void MenuActionStore::placeCoreAction(QMenu* menu, const MenuBarLayoutItem& item)
{
    // A participant's store places its Profile entries unbound too: its
    // contact actions handler binds them to the participant's contact.
    if (m_PlacingContactSection || m_ParticipantSession) {
        placeUnboundCoreAction(menu, item);
        return;
    }
    Vyx::Actions::Action* core = m_CoreProvider ? m_CoreProvider->getActionById(item.getId()) : nullptr;
    // A core id the provider lacks places nothing.
    if (!core)
        return;
    // Made with the store's text at once (the helper's own text would only
    // be replaced), and linked to its core action as the helper does.
    QString text = getText(item.getId());
    if (text.isEmpty())
        text = ActionsHelper::getActionText(item.getId(), m_CoreProvider, false);
    // Each place gets its own linked QAction, not a mirror; only the first is recorded, for
    // getAction and retranslate.
    auto* action = new QAction(text, menu);
    core->linkQAction(action, true);
    if (!item.getKeySequence().isEmpty())
        action->setShortcut(item.getKeySequence());
    // updateCoreActions finds the menu's core entries by this property.
    action->setProperty("coreActionId", item.getId());
    if (!m_VyxActions.value(item.getId())) {
        record(m_VyxActions, item.getId(), action);
    }
    // Decided before it joins the menu (a change after is an event to the
    // menu and its appearance).
    updateCoreAction(action, item.getId(), m_CoreProvider ? m_CoreProvider->getActionSource() : nullptr, &text);
    menu->addAction(action);
    // What the user already does with the party changes while the window is
    // open: the entries are decided each time the menu opens.
    if (!menu->property("coreActionsFollowed").toBool()) {
        menu->setProperty("coreActionsFollowed", true);
        CONNECT4(menu, &QMenu::aboutToShow, this, ([this, menu] { updateCoreActions(menu); }));
    }
}

void MenuActionStore::updateCoreActions(QMenu* menu)
{
    // Entries without the coreActionId property are passed over.
    QObject* source = m_CoreProvider ? m_CoreProvider->getActionSource() : nullptr;
    for (QAction* action : menu->actions()) {
        const QVariant id = action->property("coreActionId");
        if (id.isValid())
            updateCoreAction(action, id.toInt(), source);
    }
}

void MenuActionStore::updateCoreAction(QAction* action, int id, QObject* source, const QString* currentText)
{
    const Vyx::Actions::Action* core = m_CoreProvider ? m_CoreProvider->getActionById(id) : nullptr;
    // A call entry of the party the user already talks to is no second call; the
    // window's own running call stays ("End C&all"), and so does its video entry.
    const int medium = id == Vyx::Actions::Action::VideoCall ? int(Vyx::Actions::Action::Call) : id;
    const bool running = ActionsHelper::isActionActive(medium, m_CoreProvider);
    const bool inCall = !running && m_ActionsHelper && m_ActionsHelper->isInActiveCallWith(id, source);
    // A vote among the entry's others (the communications section's
    // handler votes whether the window's provider offers the action).
    AggregationEnabler* aggregator = getCreateAggregator(action);
    // The store's vote is keyed by this, so each update replaces its previous vote.
    aggregator->setVisible(core && core->isEnabled() && !inCall, this);
    // The entry's own visibility is set from the combined result of all votes.
    action->setVisible(aggregator->isVisible());
    // The text follows the communication's state ("End C&all" while it runs).
    if (currentText)
        return;
    const QString text = getText(id);
    if (!text.isEmpty() && text != action->text())
        action->setText(text);
}

void MenuActionStore::placeSection(QMenu* menu, const MenuBarLayoutItem& item)
{
    MenuBarLayout section(static_cast<MenuBar::Context::Value>(item.getId()), item.withShortcut());
    // A section is cut by the session's configuration when it is built, as
    // the window's own description was.
    if (m_Session)
        MenuBarLayoutFilter::filter(m_Session->getConfig(), section, m_Session);
    // A section that listed itself would make populateMenu enter it again without end; this is
    // checked and logged.
    if (section.countItems(item.getType(), item.getId()) != 0)
        LOG_ERROR() << "layout.countItems( item.getType(), item.getId() ) == 0"
                    << " failed";
    const bool contactSection = isContactSection(item.getId());
    // Saved and restored, so a section nested in a contact section leaves the outer state intact
    // afterwards.
    const bool wasPlacingContactSection = m_PlacingContactSection;
    m_PlacingContactSection = contactSection;
    for (const MenuBarLayoutItem& each : section.getSubItems())
        populateMenu(menu, each);
    m_PlacingContactSection = wasPlacingContactSection;
    // One handler per section and store serves every menu that shows it.
    if (m_HandledContexts.contains(item.getId()))
        return;
    m_HandledContexts.append(item.getId());
    if (contactSection) {
        if (!createContactSectionHandler(section))
            logAbsentHandler(item);
        return;
    }
    switch (item.getId()) {
    case MenuBar::Context::ECommsActions:
        // A communications window's party actions follow its session.
        if (auto* communication = m_Window ? qobject_cast<Vyx::Controllers::CommunicationSession*>(
                                      m_Window->property("session").value<QObject*>())
                                           : nullptr) {
            // A child of the store, made once per store for this section.
            new CommsActionsHandler(this, section, communication, m_CoreProvider, this);
            break;
        }
        logAbsentHandler(item);
        break;
    case MenuBar::Context::EProfile:
        // Its handler knows the window's session.
        if (!createContactSectionHandler(section))
            logAbsentHandler(item);
        break;
    default:
        LOG_ERROR() << "invalid id: " << itemToString(item);
        CHECK_STATEMENT(false);
        break;
    }
}

bool MenuActionStore::isContactSection(int context)
{
    return context == MenuBar::Context::ESelectedContactsActions || context == MenuBar::Context::EContactsCommsActions
           || context == MenuBar::Context::EContactsEditActions;
}

void MenuActionStore::placeUnboundCoreAction(QMenu* menu, const MenuBarLayoutItem& item)
{
    CHECK_RETURN(menu);
    // One real entry per core action; a second place shows a mirror.
    if (QAction* recorded = m_VyxActions.value(item.getId())) {
        menu->addAction(new ProxyAction(recorded, menu));
        return;
    }
    const QString text = getText(item.getId());
    // An id without a menu text places nothing.
    if (text.isEmpty())
        return;
    // A child of the store, not of the menu, so its mirrors can outlive this menu.
    auto* action = new QAction(text, this);
    if (!item.getKeySequence().isEmpty())
        action->setShortcut(item.getKeySequence());
    // Its handler, made right after the section is placed, votes on it.
    getCreateAggregator(action);
    record(m_VyxActions, item.getId(), action);
    menu->addAction(action);
}

void MenuActionStore::logAbsentHandler(const MenuBarLayoutItem& item)
{
    // Type and id form one key. Example: type 3 with id 12 gives 3012; each pair is logged only
    // once per store.
    const int key = item.getType() * 1000 + item.getId();
    if (m_AbsentHandlersLogged.contains(key))
        return;
    m_AbsentHandlersLogged.insert(key);
    LOG_DEBUG() << "left out, no handler yet: " << itemToString(item);
}

namespace {

// The main window's commands and the member of the window each one calls;
// the history entries carry the timeline filter they show (the history's
// filter type: chats 0, calls 1, voicemail 2) in the dynamic property
// "timelineFilterType".
struct OwnWindowCommand
{
    int id;
    const char* member;
    // -1 means the command sets no "timelineFilterType".
    int timelineFilterType;
};

// Looked up in order; an id listed twice, such as EAddContact, tries each member until the window
// has one.
const OwnWindowCommand kOwnWindowCommands[] = {
    {ActionId::EOpenContacts, "showContactList()", -1},
    {ActionId::EOpenEnterpriseDirectory, "showEnterpriseDirectory()", -1},
    {ActionId::EShowDialpad, "showDialpad()", -1},
    {ActionId::EShowWebLinks, "showWebLinks()", -1},
    {ActionId::EShowCalls, "showHistory()", 1},
    {ActionId::EShowChats, "showHistory()", 0},
    {ActionId::EShowVoiceMails, "showHistory()", 2},
    {ActionId::EMarkCallAsViewed, "clearMissedCalls()", -1},
    {ActionId::EMarkChatAsViewed, "clearMissedChats()", -1},
    {ActionId::EMarkVoiceMailAsViewed, "clearUnreadVoiceMails()", -1},
    {ActionId::EMarkAllMessagesAsViewed, "clearMissedHistory()", -1},
    {ActionId::ESearchContacts, "setSearchFieldFocused()", -1},
    // A communications window's: hidden, it is found again under the main
    // window's Conversations menu, whose sub-menu of it offers Show Window.
    {ActionId::EShowCommsWindow, "showAndActivate()", -1},
    {ActionId::EHideCommsWindow, "hide()", -1},
    // The main window's contact commands.
    {ActionId::ENewContact, "addContactTriggered()", -1},
    {ActionId::EAddContact, "addContactTriggered()", -1},
    {ActionId::ENewGroup, "displayAddGroup()", -1},
    {ActionId::EDeleteContacts, "removeContactsTriggered()", -1},
    // The contact card's commands.
    {ActionId::EEditProfile, "editProfile()", -1},
    {ActionId::ESaveProfile, "saveDetails()", -1},
    {ActionId::ECancelEdit, "cancelEdit()", -1},
    {ActionId::EImportProfile, "importFromDirectory()", -1},
    {ActionId::EAddContact, "addContactFromMenu()", -1},
};

const char* const kOwnPresenceExpandedProperty = "ownPresenceExpanded";

} // namespace

bool MenuActionStore::connectOwnWindowAction(QAction* action, MenuBar::ActionId::Value id)
{
    // Without a window nothing can be connected, so the caller hides or logs the action.
    if (!m_Window)
        return false;
    const QMetaObject* meta = m_Window->metaObject();
    if (id == ActionId::EShowHidePresence) {
        // A switch of the window's own presence block.
        if (meta->indexOfProperty(kOwnPresenceExpandedProperty) < 0)
            return false;
        QWidget* window = m_Window;
        action->setCheckable(true);
        // Checkable, and checked from the window's property; the trigger writes the new check back
        // to the window.
        action->setChecked(window->property(kOwnPresenceExpandedProperty).toBool());
        CONNECT4(action, &QAction::triggered, window,
                 ([window](bool checked) { window->setProperty(kOwnPresenceExpandedProperty, checked); }));
        return true;
    }
    for (const OwnWindowCommand& command : kOwnWindowCommands) {
        if (command.id != id)
            continue;
        // A command may name a member of each window that offers it.
        const int index = meta->indexOfMethod(command.member);
        // The window lacks this member; a later row for the same id may name another member.
        if (index < 0)
            continue;
        // The filter is set on the action before it is connected, so the window can read it when
        // triggered.
        if (command.timelineFilterType >= 0)
            action->setProperty("timelineFilterType", command.timelineFilterType);
        const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
        // Connected through meta-methods, and the result is whether Qt accepted the connection;
        // the member may take fewer arguments than triggered(bool).
        return bool(CONNECTION4(action, triggered, m_Window, meta->method(index)));
    }
    return false;
}

void MenuActionStore::followOwnPresenceBlock(QMenu* menu, QAction* action)
{
    // Only an action made checkable by connectOwnWindowAction is followed.
    if (!m_Window || !action->isCheckable())
        return;
    // The block also folds from its own flag: the check is read as the menu opens.
    QPointer<QWidget> window = m_Window;
    CONNECT4(menu, &QMenu::aboutToShow, action, ([window, action] {
                 if (window)
                     action->setChecked(window->property(kOwnPresenceExpandedProperty).toBool());
             }));
}

void MenuActionStore::placeActionGroup(QMenu* menu, const MenuBarLayoutItem& item)
{
    switch (item.getId()) {
    case MenuBar::ActionGroupId::EContactListStyle:
        // The sort order and the show switches of the contact list.
        if (m_MenuActionProvider) {
            // The contact-list sort and show entries come from the menu action provider; without
            // one the group is logged as absent.
            m_MenuActionProvider->fillSortContactsMenu(menu, m_Window);
            return;
        }
        break;
    case MenuBar::ActionGroupId::ECallPullAndPark:
        // Pull Call and Retrieve Parked Call come with the Retrieve Parked
        // Call menu just before.
        LOG_DEBUG() << "placed with the parked calls: " << itemToString(item);
        return;
    case MenuBar::ActionGroupId::EGroups:
    case MenuBar::ActionGroupId::ECallSettings:
    case MenuBar::ActionGroupId::ECallAsExecutiveAssistant:
    case MenuBar::ActionGroupId::EVoiceMailCommsActions:
    case MenuBar::ActionGroupId::ECallSecurityLevels:
    case MenuBar::ActionGroupId::ECurrentCommunications:
    case MenuBar::ActionGroupId::ETransferToExecutive:
    case MenuBar::ActionGroupId::ETransferToCommunications:
    case MenuBar::ActionGroupId::EConferenceWithCommunications:
    case MenuBar::ActionGroupId::ECommsParticipants:
        // Lists of the window's (groups, communications, executives,
        // voicemail, call settings, security levels, participants): placed
        // by the window's hook when it has one.
        if (placeWindowGroup(menu, item))
            return;
        logAbsentHandler(item);
        // The security levels' handler enables its menu while a call is
        // up; without it the menu follows its entries and so stays hidden
        // while it has none.
        if (item.getId() == MenuBar::ActionGroupId::ECallSecurityLevels)
            setupMenuAppearance(menu, MenuBar::Appearance::EVisible);
        return;
    default:
        LOG_ERROR() << "invalid id: " << itemToString(item);
        CHECK_STATEMENT(false);
        return;
    }
    logAbsentHandler(item);
}

void MenuActionStore::setDefaultCallProvider(Providers::DefaultCallActionProvider* provider)
{
    m_DefaultCallProvider = provider;
    // Every live Default Call Type menu is refilled with the new provider's choices.
    for (const QPointer<QMenu>& menu : m_Menus.values(MenuId::EDefaultCallType)) {
        if (menu)
            fillDefaultCallMenu(menu);
    }
}

void MenuActionStore::fillDefaultCallMenu(QMenu* menu)
{
    CHECK_RETURN(menu);
    // The provider's own choices: one checked state with its menu and the
    // tray's.
    for (QAction* action : menu->actions())
        menu->removeAction(action);
    QMenu* choices = m_DefaultCallProvider ? m_DefaultCallProvider->getMenu() : nullptr;
    // The provider's own QActions are added, so one action shows in both menus with one checked
    // state. Without a provider the menu stays empty.
    if (choices)
        menu->addActions(choices->actions());
    setupMenuAppearance(menu, MenuBar::Appearance::EVisible);
}

void MenuActionStore::placeLabel(QMenu* menu, const MenuBarLayoutItem& item)
{
    CHECK_RETURN(menu);
    if (!MenuBar::isValidValue<MenuBar::TextId>(item.getId())) {
        LOG_ERROR() << "invalid id: " << itemToString(item);
        CHECK_STATEMENT(false);
        return;
    }
    // One label per text id, parented to the first menu that shows it; later places add that same
    // action to their menus.
    MenuLabel* label = m_Texts.value(item.getId());
    if (!label) {
        label = new MenuLabel(menu);
        // Its owner (a section handler, the window's QML) gives the text;
        // until then it takes no line of the menu.
        label->setHideWhenEmpty(true);
        record(m_Texts, item.getId(), label);
    }
    menu->addAction(label);
}

MenuBar::Appearance::Value MenuActionStore::getDefaultAppearance(MenuBar::MenuId::Value id)
{
    switch (id) {
    case MenuId::EGroups:
    case MenuId::ESharing:
    case MenuId::EAddToGroup:
    case MenuId::ERemoveFromGroup: return MenuBar::Appearance::EEnabled;
    // Call Security's visibility is left to its own handler.
    case MenuId::ECallSecurity: return MenuBar::Appearance::EUntouched;
    default: return MenuBar::Appearance::EVisible;
    }
}

void MenuActionStore::setupMenuAppearance(QMenu* menu, MenuBar::Appearance::Value value)
{
    // Only EVisible and EEnabled are accepted; EVisible makes the menu follow its entries'
    // visibility, EEnabled their enabling.
    CHECK_RETURN(value != MenuBar::Appearance::EUntouched && value != MenuBar::Appearance::EUndecided);
    CHECK_RETURN(menu);
    AggregationEnabler* aggregator = getCreateAggregator(menu);
    CHECK_RETURN(aggregator);
    aggregator->followEntries(menu, value == MenuBar::Appearance::EVisible);
}

AggregationEnabler* MenuActionStore::findAggregator(const QObject* object)
{
    if (!object)
        return nullptr;
    // A direct child marked as the object's own (an entry may hold further
    // enablers of its own, such as the volume limits'); the newest children
    // are looked at first.
    const QObjectList& children = object->children();
    // Only children marked as object aggregators count; the newest is found first.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* enabler = qobject_cast<AggregationEnabler*>(*it);
        if (enabler && enabler->isObjectAggregator())
            return enabler;
    }
    return nullptr;
}

AggregationEnabler* MenuActionStore::getCreateAggregator(QObject* object)
{
    CHECK_RETURN_VALUE(object, nullptr);
    if (AggregationEnabler* stored = findAggregator(object))
        return stored;
    const bool isMenu = qobject_cast<QMenu*>(object) != nullptr;
    auto* enabler = new AggregationEnabler(object, !isMenu);
    // Marked, so later look-ups return it instead of creating another.
    enabler->setObjectAggregator(true);
    // A mirror took its source's states directly until now: they become
    // its first votes.
    if (auto* proxy = qobject_cast<ProxyAction*>(object))
        proxy->voteInto(enabler);
    return enabler;
}

bool MenuActionStore::event(QEvent* e)
{
    // Retranslates before the base class handles the event.
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(e);
}

void MenuActionStore::retranslate()
{
    // Texts only: nothing is rebuilt or deleted, so an open pop-up stays
    // under the pointer and shows the new texts.
    for (auto it = m_Menus.cbegin(); it != m_Menus.cend(); ++it) {
        // The two menus that come titled from their providers keep that.
        if (!it.value() || it.key() == MenuId::EAvailability || it.key() == MenuId::EDefaultCallType
            || it.key() == MenuId::ECommsParticipant)
            continue;
        const QString title = getText(static_cast<MenuId::Value>(it.key()));
        if (!title.isEmpty())
            it.value()->setTitle(title);
    }
    for (auto it = m_VyxActions.cbegin(); it != m_VyxActions.cend(); ++it) {
        // An empty text, from a dead entry or from a command whose text comes from elsewhere,
        // leaves the entry's text as it is.
        const QString text = it.value() ? getText(it.key()) : QString();
        if (!text.isEmpty())
            it.value()->setText(text);
    }
    for (auto it = m_MenuBarActions.cbegin(); it != m_MenuBarActions.cend(); ++it) {
        const QString text = it.value() ? getText(static_cast<ActionId::Value>(it.key())) : QString();
        if (!text.isEmpty())
            it.value()->setText(text);
    }
}

} // namespace Utils
