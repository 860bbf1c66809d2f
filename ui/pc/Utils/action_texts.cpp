/*
 * Maps core action ids to translatable texts for menus and for displayed labels. Two static tables
 * hold the source strings, marked with the QT_TRANSLATE_NOOP macros so that they can be extracted
 * for translation. Each lookup scans a table for the id and translates at call time under that
 * table's context. Menu entries choose among a plain, an in-window and an active variant; display
 * entries choose among plain, add and active. An id that is not in the table gives an empty
 * string.
 */
#include "Utils/action_texts.h"

#include <QCoreApplication>

namespace Utils {

namespace {

// A source string together with its disambiguation comment; translate only finds the translation
// when both match what was marked.
struct SourceText
{
    const char* text;
    const char* comment;
};

// Menu entries: plain, in a communications window, and while the
// communication of that kind runs with the one session acted on.
struct MenuText
{
    int id;
    SourceText plain;
    // {nullptr, nullptr} in inWindow or active means the entry has no such variant, and menuText
    // falls back to plain.
    SourceText inWindow;
    SourceText active;
};

// Must equal the context literal in every QT_TRANSLATE_NOOP3 of kMenuTexts, because translate
// looks the strings up under this constant; a mismatch leaves the texts untranslated.
const char* const kMenuContext = "Utils::MenuActionStore";

// Only ids 3 to 6 carry all three variants; ids such as 1, 2 or 7 have display texts but no menu
// entry, so hasMenuText is false for them.
const MenuText kMenuTexts[] = {
    {3, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Chat", "In Contacts/ and Contact/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Add &Chat", "In Communication/ and ../any_communication/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "End &Chat", "In Communication/ and ../any_communication/ menus")},
    {4, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "C&all", "In Contacts/, Contact/ and Voicemail/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Add C&all", "In Communication/ and ../any_communication/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "End C&all", "In Communication/ and ../any_communication/ menus")},
    {5, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Call fro&m Phone", "In Contacts/, Contact/ and Voicemail/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Add Call fro&m Phone",
                        "In Communication/ and ../any_communication/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "End Call fro&m Phone",
                        "In Communication/ and ../any_communication/ menus")},
    {6, QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Video Call", "In Contacts/, Contact/ and Voicemail/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Add &Video", "In Communication/ and ../any_communication/ menus"),
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Remove &Video",
                        "In Communication/ and ../any_communication/ menus")},
    {8,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Join Room", "In Contacts/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {11,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Email", "In Contacts/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {12,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Copy Phone &Number", "In ../Profile/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {13,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Set as &Favorite", "In ../Profile/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {14,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Remove from &Favorites", "In ../Profile/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {15,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&View Profile", "In ../Profile/ menu"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {16,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Edit Profile", "In ../Profile/ menu"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {17,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Add Contact", "In ../Profile/ menu"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {18,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Subscribe", "In ../Profile/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {19,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "Unsubscribe", "In ../Profile/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
    {20,
     QT_TRANSLATE_NOOP3("Utils::MenuActionStore", "&Delete Contact", "In ../Profile/ and Contact/ menus"),
     {nullptr, nullptr},
     {nullptr, nullptr}},
};

// Display texts: plain, with the add flag, and while the medium runs.
struct DisplayText
{
    int id;
    const char* plain;
    const char* add;    // null: the plain text
    const char* active; // null: the plain (or add) text
};

// Must match the context literal used in kDisplayTexts, for the same reason as kMenuContext.
const char* const kDisplayContext = "Utils::ActionsHelper";

// The ids have gaps (10 and 21 to 25 are absent), so entries are found by comparing ids, never by
// indexing.
const DisplayText kDisplayTexts[] = {
    {1, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Answer Call"), nullptr, nullptr},
    {2, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Answer Call from Phone"), nullptr, nullptr},
    {3, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Chat"), QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Chat"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "End Chat")},
    {4, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Call"), QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Call"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Hang Up")},
    {5, QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Call from Phone"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Add Call from Phone"),
     QT_TRANSLATE_NOOP("Utils::ActionsHelper", "Hang Up")},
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

// A linear scan of the small table that returns the first entry with the id, or null when none has
// it.
const MenuText* findMenuText(int id)
{
    for (const MenuText& entry : kMenuTexts)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

bool ActionTexts::hasMenuText(int coreActionId)
{
    return findMenuText(coreActionId) != nullptr;
}

QString ActionTexts::menuText(int coreActionId, bool active, bool inCommsWindow)
{
    const MenuText* entry = findMenuText(coreActionId);
    if (!entry)
        return QString();
    // Active takes precedence over in-window. For id 3 with both flags set the result is "End
    // &Chat"; with only inCommsWindow it is "Add &Chat". For id 8 either flag still gives "&Join
    // Room", because its variant texts are null.
    const SourceText* chosen = &entry->plain;
    if (entry->active.text && active)
        chosen = &entry->active;
    else if (entry->inWindow.text && inCommsWindow)
        chosen = &entry->inWindow;
    // Passes the comment as the disambiguation so that the differently commented uses of one text
    // resolve separately; with no translation loaded, the source text comes back.
    return QCoreApplication::translate(kMenuContext, chosen->text, chosen->comment);
}

QString ActionTexts::displayText(int coreActionId, bool active, bool add)
{
    for (const DisplayText& entry : kDisplayTexts) {
        if (entry.id != coreActionId)
            continue;
        // Active wins over add, as in menuText. For example, id 4 with active gives "Hang Up"
        // whatever add is, and id 7 with only add gives "Start Sharing" because its add text is
        // null.
        const char* chosen = entry.plain;
        if (entry.active && active)
            chosen = entry.active;
        else if (add && entry.add)
            chosen = entry.add;
        // No disambiguation is passed here, matching the two-argument QT_TRANSLATE_NOOP used to
        // mark these strings.
        return QCoreApplication::translate(kDisplayContext, chosen);
    }
    // Unknown ids, for example 10, give an empty QString, which callers can test with isEmpty.
    return QString();
}

} // namespace Utils
