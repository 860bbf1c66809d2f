/*
 * Builds the check boxes that switch the main window's optional tabs on or off. CheckBox reads its
 * bool key from the user settings when it is built, with a default of true, and shows that key as
 * a read-only property. Each subclass supplies its own translated label and sets it again when the
 * language changes. createTabBox() maps each of the six keys to its subclass.
 */
#include "Widgets/Preferences/tab_check_boxes.h"

#include <Vyx/Settings.h>

#include <QEvent>

namespace Preferences {
namespace Widgets {

CheckBox::CheckBox(const QString& text, const QString& key)
    : QCheckBox(text)
    , m_Setting(key)
{
    // A missing key leaves the box checked.
    setChecked(Vyx::Settings(Vyx::Settings::User).value(key, true).toBool());
}

namespace CheckBoxes {

// lupdate does not look into macros: each class's text is written out.
QString MessagesBox::label()
{
    // Each label is translated in its own class's context.
    return tr("Messages");
}
QString CallHistoryBox::label()
{
    return tr("History");
}
QString NewsBox::label()
{
    return tr("News");
}
QString FacebookBox::label()
{
    return tr("Facebook");
}
QString ServicesBox::label()
{
    return tr("Services");
}
QString DialpadBox::label()
{
    return tr("Dialpad");
}

// The constructor passes label() so the text is translated when the box is built. changeEvent()
// sets the text again on a language change and then hands the event to the base class for every
// event.
#define TAVO_TAB_BOX_IMPL(Name)                                                                                        \
    Name::Name(const QString& key)                                                                                     \
        : CheckBox(label(), key)                                                                                       \
    {}                                                                                                                 \
    void Name::changeEvent(QEvent* event)                                                                              \
    {                                                                                                                  \
        if (event->type() == QEvent::LanguageChange)                                                                   \
            setText(label());                                                                                          \
        CheckBox::changeEvent(event);                                                                                  \
    }

// One constructor and one changeEvent() for each of the six classes.
TAVO_TAB_BOX_IMPL(MessagesBox)
TAVO_TAB_BOX_IMPL(CallHistoryBox)
TAVO_TAB_BOX_IMPL(NewsBox)
TAVO_TAB_BOX_IMPL(FacebookBox)
TAVO_TAB_BOX_IMPL(ServicesBox)
TAVO_TAB_BOX_IMPL(DialpadBox)

#undef TAVO_TAB_BOX_IMPL

CheckBox* createTabBox(const QString& key)
{
    // The key is compared case-sensitively and handed to the box, which reads its state from that
    // key and reports it through setting().
    if (key == QLatin1String("settings/messagesTabEnabled"))
        return new MessagesBox(key);
    if (key == QLatin1String("settings/callhistoryTabEnabled"))
        return new CallHistoryBox(key);
    if (key == QLatin1String("settings/newsTabEnabled"))
        return new NewsBox(key);
    if (key == QLatin1String("settings/facebookTabEnabled"))
        return new FacebookBox(key);
    if (key == QLatin1String("settings/servicesTabEnabled"))
        return new ServicesBox(key);
    if (key == QLatin1String("settings/dialpadTabEnabled"))
        return new DialpadBox(key);
    return nullptr;
}

} // namespace CheckBoxes
} // namespace Widgets
} // namespace Preferences
