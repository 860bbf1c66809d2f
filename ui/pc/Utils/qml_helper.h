#pragma once

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

namespace QML {

// The object every QML document reaches as "qmlHelper" (each QML::View makes
// its own): icon files for presence, team-telephony line states, presence
// rules and history entries; time, date, duration and size texts; search
// highlighting and name cleaning; XML pretty-printing; group names; colour
// saturation; resource checks; action tool tips.
//
// Answers are empty strings (false, an invalid colour) whenever the input
// does not apply: a state without an icon, an object of the wrong class, an
// invalid date or time.
class QmlHelper : public QObject
{
    Q_OBJECT

public:
    // Group ids with a fixed, translated name.
    enum { AllContactsGroupId = 16777203, FavoritesGroupId = 16777204 };

    explicit QmlHelper(QObject* parent = nullptr);

    // Whether a resource ("qrc:/..." or ":/...") or a file exists.
    Q_INVOKABLE bool checkResource(QString resource);
    // Wraps every case-insensitive match of `search` in `text` in a span with
    // the CSS `style` (see Utils::StringHelper::modifyStyle).
    Q_INVOKABLE QString modifyStyle(QString text, QString search, QString style);
    Q_INVOKABLE QString formatTime(QDateTime dateTime);
    Q_INVOKABLE QString formatDateTime(QDateTime dateTime);
    // "Today, <time>" for today, else the date and time in the system's narrow format.
    Q_INVOKABLE QString formatHistoryEntryTime(QDateTime dateTime);
    Q_INVOKABLE QString formatSize(qlonglong size);
    // "mm:ss" below an hour, "hh:mm:ss" from an hour on.
    Q_INVOKABLE QString formatActiveCommsEntryTime(QTime time);
    Q_INVOKABLE QString formatHistoryEntryDuration(QTime time);
    // The same for a duration in milliseconds (a time of day: wraps after
    // 24 hours; empty for a negative duration).
    Q_INVOKABLE QString formatHistoryEntryDurationinMsecs(qlonglong time);
    Q_INVOKABLE QString getHistoryEntrySubTypeString(int type);
    // Control characters (form feed, line breaks, tabs) become blanks; both
    // ends are trimmed.
    Q_INVOKABLE QString stripWhiteSpaceChars(QString name);
    // A name from outside set apart for a text with other words
    // (Utils::StringHelper::isolate).
    Q_INVOKABLE QString isolate(QString name);
    // The start of a message or status text for a line among other words
    // (Utils::StringHelper::start).
    Q_INVOKABLE QString textStart(const QString& text);
    // The same with at most `max` characters.
    Q_INVOKABLE QString textStart(const QString& text, int max);
    Q_INVOKABLE QString getPresenceIcon(int id, bool large, bool self);
    Q_INVOKABLE QString getPresenceIcon(int id, bool large);
    Q_INVOKABLE QString getTooltip(int actionId, QObject* prov);
    // The name of a Vyx::Contacts::IGroup ("All Contacts" and "Favorites"
    // translated for the two built-in groups); empty for anything else.
    Q_INVOKABLE QString getGroupName(QVariant groupVar);
    // The XML text indented by 4 blanks per level; text that is not
    // well-formed gives what the parser built before the error.
    Q_INVOKABLE QString formatXmlToTree(QString xml);
    Q_INVOKABLE QString getBlfIcon(int state);
    // The colour with its saturation multiplied by the factor, limited to
    // 0..255.
    Q_INVOKABLE QColor getSaturatedColor(QColor color, double saturationFactor);
    // The small icon of the presence state a presence-rules state stands
    // for (Vyx::Services::PresenceRulesData); empty for other states.
    Q_INVOKABLE QString getIconForPresenceRules(int state);
    // An image base completed by the button control with its state suffixes.
    Q_INVOKABLE QString getTimelineStatusImageBase(QObject* entry);
    Q_INVOKABLE QString getVoicemailTypeIndicatorImage(QObject* entry);

private:
    void fillTables();

    QMap<int, QString> m_PresenceIconsSmall;
    QMap<int, QString> m_PresenceIconsLarge;
    QMap<int, QString> m_OwnPresenceIcons;
    QMap<int, QString> m_BlfIcons;
};

// Lets the main window's active-communications list and chat-rooms list
// keep one selection between them: selecting in the first clears the second.
class FocusHelper : public QObject
{
    Q_OBJECT

public:
    explicit FocusHelper(QObject* parent = nullptr);

    Q_INVOKABLE void activeCommsItemSelected();

signals:
    void focusItemChanged();
};

} // namespace QML
