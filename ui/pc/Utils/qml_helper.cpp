/*
 * Holds the presentation helpers that QML calls: icon paths looked up in state tables that the
 * constructor builds once, and time, size and duration texts, most of which are passed on to the
 * string helper. It also covers group names, timeline-entry images and subtype texts, XML
 * reindented for display, and colour saturation. The icon tables map state numbers to qrc paths,
 * and a number without a row gives an empty string. FocusHelper keeps no state and only relays a
 * selection as its focusItemChanged signal.
 */
#include "Utils/qml_helper.h"

#include "Utils/actions_helper.h"

#include <Vyx/Services/PresenceRulesHandler.h>
#include <Vyx/Actions/Provider.h>

#include "Utils/string_helper.h"

#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Models/TimelineEntry.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMetaEnum>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace QML {

namespace {

// This is the context under which getHistoryEntrySubTypeString translates enum key names; the
// other methods write the same context out literally.
const char TranslationContext[] = "QML::QmlHelper";

// Builds a contact icon path from a table name; for example, "away" with large set gives
// qrc:/presence/presence_away_large.png.
QString contactPresencePath(const char* name, bool large)
{
    return QStringLiteral("qrc:/presence/presence_") + QLatin1String(name)
           + (large ? QLatin1String("_large.png") : QLatin1String("_small.png"));
}

// Duration text: "mm:ss" under an hour, else "hh:mm:ss".
QString durationText(const QTime& time)
{
    // An invalid time, such as a default-constructed QTime, gives an empty text.
    if (!time.isValid())
        return QString();
    // For example, 0:05:07 gives "05:07", while 1:05:07 goes through Qt::TextDate and keeps the
    // hour as "01:05:07".
    if (time.hour() == 0)
        return time.toString(QStringLiteral("mm:ss"));
    return time.toString(Qt::TextDate);
}

} // namespace

QmlHelper::QmlHelper(QObject* parent)
    : QObject(parent)
{
    // The icon getters read these tables with no check of their own, so the tables are filled
    // before the object is usable.
    fillTables();
}

void QmlHelper::fillTables()
{
    // Contact presence, by the core library's presence state number.
    struct Row
    {
        int state;
        const char* name;
    };
    static const Row contactRows[] = {
        {1, "pending"},    {2, "inactive"}, {3, "inactive"}, {4, "away"},     {5, "away"},  {6, "away"},
        {7, "present"},    {8, "ondesk"},   {9, "onmobile"}, {10, "present"}, {11, "busy"}, {12, "inmeeting"},
        {13, "inmeeting"}, {14, "incall"},  {15, "incall"},  {16, "busy"},    {17, "busy"}, {19, "dnd"},
    };
    // State 0 gets an explicit empty path, the same result that value() gives for any number
    // without a row.
    m_PresenceIconsSmall.insert(0, QString());
    m_PresenceIconsLarge.insert(0, QString());
    // Each contact row yields a small and a large path from the same name, so both tables hold the
    // same keys.
    for (const Row& row : contactRows) {
        m_PresenceIconsSmall.insert(row.state, contactPresencePath(row.name, false));
        m_PresenceIconsLarge.insert(row.state, contactPresencePath(row.name, true));
    }

    // The signed-in user's own presence; state 1 has no icon.
    static const Row ownRows[] = {
        {0, "offline"}, {2, "offline"},        {3, "offline"},        {4, "away"},           {5, "away"},
        {6, "away"},    {7, "online"},         {8, "onlineondesk"},   {9, "onlineonmobile"}, {10, "online"},
        {11, "busy"},   {12, "busyinmeeting"}, {13, "busyinmeeting"}, {14, "busyincall"},    {15, "busyincall"},
        {16, "busy"},   {17, "busy"},          {18, "busy"},          {19, "busy"},
    };
    // Own icons come in one size only; for example, state 14 maps to
    // qrc:/presence/ownpresence_busyincall.png.
    for (const Row& row : ownRows)
        m_OwnPresenceIcons.insert(row.state, QStringLiteral("qrc:/presence/ownpresence_") + QLatin1String(row.name)
                                                 + QLatin1String(".png"));

    // Team-telephony line states.
    static const Row blfRows[] = {
        {1, "offline"}, {2, "available"}, {3, "ringing"}, {4, "ringing"}, {5, "incall"},
    };
    // Line states 3 and 4 share the ringing icon, and 0 or any number above 5 gives an empty path.
    for (const Row& row : blfRows)
        m_BlfIcons.insert(row.state, QStringLiteral("qrc:/windows/TeamTelephony/blf_") + QLatin1String(row.name)
                                         + QLatin1String(".png"));
}

bool QmlHelper::checkResource(QString resource)
{
    // "qrc:/path" names the resource ":/path".
    if (resource.startsWith(QLatin1String("qrc:/")))
        return QFile::exists(resource.mid(3));
    // Anything without the qrc prefix, including a ":/" path or a file system path, is checked as
    // given.
    return QFile::exists(resource);
}

QString QmlHelper::modifyStyle(QString text, QString search, QString style)
{
    return Utils::StringHelper::modifyStyle(text, search, style);
}

QString QmlHelper::formatTime(QDateTime dateTime)
{
    // An invalid date-time gives an empty text, and only the time part is formatted, so the date
    // is dropped.
    if (!dateTime.isValid())
        return QString();
    return Utils::StringHelper::formatTime(dateTime.time());
}

QString QmlHelper::formatDateTime(QDateTime dateTime)
{
    return Utils::StringHelper::formatDateTime(dateTime);
}

QString QmlHelper::formatHistoryEntryTime(QDateTime dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // Entries from the current local date read "Today, " followed by the time; all others use the
    // system locale's narrow date-time format.
    if (dateTime.date() == QDate::currentDate())
        return QCoreApplication::translate("QML::QmlHelper", "Today, %1")
            .arg(Utils::StringHelper::formatTime(dateTime.time()));
    return QLocale::system().toString(dateTime, QLocale::NarrowFormat);
}

QString QmlHelper::formatSize(qlonglong size)
{
    return Utils::StringHelper::formatSize(size);
}

QString QmlHelper::formatActiveCommsEntryTime(QTime time)
{
    return durationText(time);
}

QString QmlHelper::formatHistoryEntryDuration(QTime time)
{
    return durationText(time);
}

QString QmlHelper::formatHistoryEntryDurationinMsecs(qlonglong time)
{
    // A negative duration gives an empty text.
    if (time < 0)
        return QString();
    // The duration wraps at one day because QTime cannot hold 24 hours: 90,061,000 ms (25 h 1 min
    // 1 s) leaves 3,661,000 ms and shows as 01:01:01.
    constexpr qlonglong Day = 24LL * 60 * 60 * 1000;
    return formatHistoryEntryDuration(QTime(0, 0).addMSecs(int(time % Day)));
}

QString QmlHelper::getHistoryEntrySubTypeString(int type)
{
    // Turns the number into its enum key through Qt's meta-object and translates that key, so
    // translations are keyed by the enum names. A missing enumerator or an unknown value gives an
    // empty text.
    const QMetaObject* meta = &Vyx::Models::TimelineEntry::staticMetaObject;
    const int index = meta->indexOfEnumerator("SubType");
    if (index < 0)
        return QString();
    const char* key = meta->enumerator(index).valueToKey(type);
    if (!key)
        return QString();
    return QCoreApplication::translate(TranslationContext, key);
}

QString QmlHelper::isolate(QString name)
{
    return Utils::StringHelper::isolate(name);
}

QString QmlHelper::textStart(const QString& text)
{
    return Utils::StringHelper::start(text);
}

QString QmlHelper::textStart(const QString& text, int max)
{
    return Utils::StringHelper::start(text, max);
}

QString QmlHelper::stripWhiteSpaceChars(QString name)
{
    return Utils::StringHelper::stripWhiteSpaceChars(name);
}

QString QmlHelper::getPresenceIcon(int id, bool large, bool self)
{
    // The own table is used as it is, and the remap of 18 applies only to contacts.
    if (self)
        return m_OwnPresenceIcons.value(id);
    // 18 shares the busy icon of 17.
    if (id == 18)
        id = 17;
    return large ? m_PresenceIconsLarge.value(id) : m_PresenceIconsSmall.value(id);
}

QString QmlHelper::getPresenceIcon(int id, bool large)
{
    return getPresenceIcon(id, large, false);
}

QString QmlHelper::getTooltip(int actionId, QObject* prov)
{
    // An object that is not an actions provider reaches getActionText as null, because
    // qobject_cast fails.
    return Utils::ActionsHelper::getActionText(actionId, qobject_cast<Vyx::Actions::Provider*>(prov), false);
}

QString QmlHelper::getGroupName(QVariant groupVar)
{
    // The group arrives as a QObject inside a QVariant; any other content, or an object that is
    // not an IGroup, gives an empty name.
    const auto* group = qobject_cast<const Vyx::Contacts::IGroup*>(groupVar.value<QObject*>());
    if (!group)
        return QString();
    const int id = group->getId();
    const QString name = group->getName();
    // The two built-in groups show translated names instead of their stored ones.
    if (id == AllContactsGroupId)
        return QCoreApplication::translate("QML::QmlHelper", "All Contacts");
    if (id == FavoritesGroupId)
        return QCoreApplication::translate("QML::QmlHelper", "Favorites");
    return name;
}

QString QmlHelper::formatXmlToTree(QString xml)
{
    // Reindents XML with four-space steps. Elements, attributes, text, CDATA and comments are
    // kept, while other tokens, such as processing instructions and DTDs, fall to the default
    // branch and are dropped.
    QXmlStreamReader reader(xml);
    // Prefixes and namespace declarations are copied as written.
    reader.setNamespaceProcessing(false);
    QString declaration;
    QString tree;
    QXmlStreamWriter writer(&tree);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    bool hasElement = false;
    // A parse error ends the reading: what was read before it is what the
    // console shows, its open elements closed.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                // The declaration is rebuilt by hand, and only when the input states a version;
                // for example, version 1.0 with UTF-8 gives <?xml version='1.0'
                // encoding='UTF-8'?>.
                declaration = QStringLiteral("<?xml version='%1'").arg(reader.documentVersion().toString());
                if (!reader.documentEncoding().isEmpty())
                    declaration += QStringLiteral(" encoding='%1'").arg(reader.documentEncoding().toString());
                declaration += QStringLiteral("?>\n");
            }
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.qualifiedName().toString());
            writer.writeAttributes(reader.attributes());
            hasElement = true;
            break;
        case QXmlStreamReader::EndElement: writer.writeEndElement(); break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements gives way to the indentation.
            if (reader.isWhitespace())
                break;
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment: writer.writeComment(reader.text().toString()); break;
        default: break;
        }
    }
    // Input without any element, such as empty or non-XML text, gives an empty string rather than
    // a lone declaration.
    if (!hasElement)
        return QString();
    // writeEndDocument closes every element still open, which completes a tree cut short by a
    // parse error.
    writer.writeEndDocument();
    // The writer starts its first element on a new line.
    if (tree.startsWith(QLatin1Char('\n')))
        tree.remove(0, 1);
    return declaration + tree;
}

QString QmlHelper::getBlfIcon(int state)
{
    return m_BlfIcons.value(state);
}

QColor QmlHelper::getSaturatedColor(QColor color, double saturationFactor)
{
    // An invalid colour comes back invalid.
    if (!color.isValid())
        return QColor();
    int hue = 0;
    int saturation = 0;
    int value = 0;
    int alpha = 0;
    color.getHsv(&hue, &saturation, &value, &alpha);
    // Saturation is scaled and then clamped to 0..255 while hue, value and alpha are kept; for
    // example, 200 times 1.5 is 300, which becomes 255.
    double scaled = saturation * saturationFactor;
    if (!(scaled >= 0.0)) // negative factors and NaN
        scaled = 0.0;
    if (scaled > 255.0)
        scaled = 255.0;
    return QColor::fromHsv(hue, int(scaled), value, alpha);
}

QString QmlHelper::getIconForPresenceRules(int state)
{
    // The rules state is first converted to a presence state number; 0 means none and gives no
    // icon, and any other number uses the small contact icon.
    const int presence = Vyx::Services::PresenceRulesData::PresenceStateToIMPState(state);
    return presence ? getPresenceIcon(presence, false) : QString();
}

QString QmlHelper::getTimelineStatusImageBase(QObject* entry)
{
    const auto* info = qobject_cast<const Vyx::Models::TimelineEntry*>(entry);
    if (!info)
        return QString();
    // Call entries give paths without a file extension; types other than call and voicemail give
    // an empty string.
    switch (info->type()) {
    case Vyx::Models::TimelineEntry::Call:
        if (info->direction() == Vyx::Models::TimelineEntry::Incoming)
            return info->isMissed() ? QStringLiteral("qrc:/windows/MainWindow/History/history_missed")
                                    : QStringLiteral("qrc:/windows/MainWindow/History/history_incoming");
        // Every direction other than incoming lands here, whether or not the call was missed.
        return QStringLiteral("qrc:/windows/MainWindow/History/history_outgoing");
    case Vyx::Models::TimelineEntry::VoiceMail: return QStringLiteral("qrc:/windows/options_dotted");
    default: return QString();
    }
}

QString QmlHelper::getVoicemailTypeIndicatorImage(QObject* entry)
{
    const auto* info = qobject_cast<const Vyx::Models::TimelineEntry*>(entry);
    // Entries that are not voicemails get no indicator, and a non-entry object is treated the same
    // way.
    if (!info || info->type() != Vyx::Models::TimelineEntry::VoiceMail)
        return QString();
    switch (info->subType()) {
    case Vyx::Models::TimelineEntry::Audio: return QStringLiteral("qrc:/windows/MainWindow/History/vm_audio.png");
    case Vyx::Models::TimelineEntry::Video: return QStringLiteral("qrc:/windows/MainWindow/History/vm_video.png");
    // Any subtype other than audio or video gets the fax image.
    default: return QStringLiteral("qrc:/windows/MainWindow/History/vm_fax.png");
    }
}

FocusHelper::FocusHelper(QObject* parent)
    : QObject(parent)
{}

void FocusHelper::activeCommsItemSelected()
{
    // No state is kept; the selection is only passed on as a signal.
    emit focusItemChanged();
}

} // namespace QML
