/*
 * Builds the program's user-visible texts as stateless static helpers. It picks translated
 * messages by numeric code and formats sizes, times and dates with the system locale. It builds
 * the forgot-password address from settings. It also reshapes display text: search highlighting,
 * control-character cleanup, balancing of bidirectional controls and shortening. Results that read
 * settings, the locale or the clock change with them. balanced is the shared core behind isolate
 * and closeDirections, walking the text once with a stack of the direction controls still open.
 */
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QChar>
#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace Utils {

// The address comes from the default settings and the language from the application settings. A
// non-empty language is added as a lang query item, so a query "x=1" with language "de" becomes
// "x=1&lang=de". An empty address gets no language.
QUrl StringHelper::forgotPasswordUrl()
{
    const QString address = Vyx::Settings(Vyx::Settings::Defaults)
                                .value(QString(Vyx::SettingsKey::ForgotPasswordUrl), QString())
                                .toString()
                                .trimmed();
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isEmpty()) {
        const QString language = Vyx::Settings(Vyx::Settings::Application)
                                     .value(QString(Vyx::SettingsKey::ActiveLanguage), QString())
                                     .toString();
        if (!language.isEmpty()) {
            QUrlQuery query(url);
            query.addQueryItem(QStringLiteral("lang"), language);
            url.setQuery(query);
        }
    }
    return QUrl(url.toString());
}

// The checks run in order. The neutral prompt wins over any day count. The INT_MIN test must come
// before -days, whose negation would overflow. Then -3 reads as 3 days ago, 0 as today and
// anything above as days ahead.
QString StringHelper::passwordExpiryText(int days, bool neutralPrompt)
{
    if (neutralPrompt)
        return tr("Enter the information below to update your password.");
    if (days == std::numeric_limits<int>::min())
        return tr("You must change your password before logging in.");
    if (days < 0)
        return tr("Your password expired %1 day(s) ago. Please update your password.").arg(-days);
    if (days == 0)
        return tr("Your password expires today. Please update your password.");
    return tr("Your password expires in %1 day(s). Please update your password.").arg(days);
}

// Thresholds are binary, with one decimal: 1536 bytes gives "1.5 KB". Below 1024, and for negative
// sizes, the raw count is shown without decimals.
QString StringHelper::formatSize(qint64 bytes)
{
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = 1024 * KiB;
    constexpr qint64 GiB = 1024 * MiB;
    if (bytes < KiB)
        return tr("%1 B").arg(bytes);
    if (bytes < MiB)
        return tr("%1 KB").arg(QString::number(double(bytes) / KiB, 'f', 1));
    if (bytes < GiB)
        return tr("%1 MB").arg(QString::number(double(bytes) / MiB, 'f', 1));
    return tr("%1 GB").arg(QString::number(double(bytes) / GiB, 'f', 1));
}

// Removes the first 's' with the character before it, then every other 's'. Example: "h:mm:ss AP"
// loses ":s" and becomes "h:mms AP", then loses the last 's' and becomes "h:mm AP".
QString StringHelper::timeFormatWithoutSeconds(const QString& format)
{
    QString result = format;
    const int seconds = result.indexOf(QLatin1Char('s'));
    if (seconds >= 0) {
        // The separator before the seconds goes with them.
        const int from = seconds > 0 ? seconds - 1 : 0;
        result.remove(from, seconds - from + 1);
        result.remove(QLatin1Char('s'));
    }
    return result;
}

QString StringHelper::formatTime(const QTime& time)
{
    const QString format = timeFormatWithoutSeconds(QLocale::system().timeFormat(QLocale::ShortFormat));
    return time.toString(format);
}

// The "%1 %2" pattern is translated in the QML::QmlHelper context, so a translation can reorder
// date and time. An invalid value gives an empty string.
QString StringHelper::formatDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return QCoreApplication::translate("QML::QmlHelper", "%1 %2", "Date and time")
        .arg(QLocale::system().toString(dateTime.date(), QLocale::NarrowFormat), formatTime(dateTime.time()));
}

QDateTime StringHelper::currentTimeAtUtcOffset(const QString& offset)
{
    return timeAtUtcOffset(offset, QDateTime::currentDateTimeUtc());
}

// Reads an optional sign and an "hh:mm" offset: "-05:30" applied to 12:00 UTC gives 06:30. An
// unreadable offset leaves the UTC time. The result is then relabelled as local time without
// conversion, so the shifted clock reading is shown as it is.
QDateTime StringHelper::timeAtUtcOffset(const QString& offset, const QDateTime& utcNow)
{
    QDateTime result = utcNow.toUTC();
    QString rest = offset;
    int sign = 1;
    if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('+'))) {
        if (rest.startsWith(QLatin1Char('-')))
            sign = -1;
        rest.remove(0, 1);
    }
    const QTime shift = QTime::fromString(rest, QStringLiteral("hh:mm"));
    if (shift.isValid()) {
        // The shift is the signed minutes times 60, so "+01:15" adds 4500 seconds.
        result = result.addSecs(qint64(sign) * (shift.hour() * 60 + shift.minute()) * 60);
    } else {
        LOG_WARNING() << "Unreadable UTC offset \"" << offset << "\": showing UTC time";
    }
    result.setTimeSpec(Qt::LocalTime);
    return result;
}

QString StringHelper::credentialsTypeName(int type)
{
    switch (type) {
    case 0: return tr("SIP");
    case 1: return tr("XMPP");
    case 2: return tr("Halcyra (Dapi)");
    default: return tr("Unknown credentials type");
    }
}

// Codes other than the four listed give an empty string rather than a fallback text.
QString StringHelper::videoSizeName(int code)
{
    switch (code) {
    case 12: return tr("Small");
    case 20: return tr("Medium");
    case 30: return tr("Large");
    case 31: return tr("HD");
    default: return QString();
    }
}

// Unlisted codes, 9 to 11 among them, give "Unknown service".
QString StringHelper::serviceName(int service)
{
    switch (service) {
    case 0: return tr("Communication Forwarding Unconditional");
    case 1: return tr("Communication Forwarding on not Logged in");
    case 2: return tr("Communication Forwarding on Busy");
    case 3: return tr("Communication Forwarding on not Reachable");
    case 4: return tr("Communication Forwarding on No Reply");
    case 5: return tr("Originating Identification Presentation");
    case 6: return tr("Originating Identification Restriction");
    case 7: return tr("Terminating Identification Presentation");
    case 8: return tr("Terminating Identification Restriction");
    case 12: return tr("Barring of All Incoming Calls");
    case 13: return tr("Barring of Incoming Calls - When Roaming");
    case 14: return tr("Barring of All Outgoing Calls");
    case 15: return tr("Barring of Outgoing International Calls");
    // The dash goes in through %1, so the translatable source string holds only ASCII.
    case 16: return tr("Barring of Outgoing International Calls %1 ex Home Country").arg(QChar(0x2013));
    case 17: return tr("Communication Waiting");
    case 18: return tr("Do Not Disturb");
    case 19: return tr("Orvanta Remote Office");
    default: return tr("Unknown service");
    }
}

// The code is shown as unsigned, so -1 appears as 4294967295. The same applies to the two share
// texts below.
QString StringHelper::shareInitiateErrorText(int code)
{
    return tr("Error initiating share. (%1)").arg(uint(code));
}

QString StringHelper::shareConnectErrorText(int code)
{
    // Only 409 has its own text; every other code gets the generic connect failure.
    if (code == 409)
        return tr("You are already in the share. Please log out from your other clients. (%1)").arg(uint(code));
    return tr("Unable to connect to share session. (%1)").arg(uint(code));
}

QString StringHelper::shareStartErrorText(int code)
{
    return tr("Error starting share. (%1)").arg(uint(code));
}

QString StringHelper::conferenceErrorText(int code)
{
    switch (code) {
    case 1: return tr("Please set your credentials");
    case 2: return tr("Authentication failed");
    case 3: return tr("Network error");
    case 100019:
        return tr("Client encountered an error when trying to add participant. Maximum active call count reached.");
    case 101002: return tr("Client encountered an error when trying locate participant. Call/Participant not found.");
    case 110649:
        return tr("Client encountered an error when trying to add participant. Maximum participant count reached.");
    default: return QString();
    }
}

// The message text goes into every variant, the fallback included.
QString StringHelper::messageFailureText(int code, const QString& text)
{
    switch (code) {
    case 400:
    case 404:
    case 484:
    case 604: return tr("Failed to send message: %1 (Contact doesn't exist)").arg(text);
    case 408: return tr("Failed to send message: %1 (Time out. Please try again later)").arg(text);
    case 480: return tr("Failed to send message: %1 (Contact temporarily unavailable)").arg(text);
    case 486:
    case 600:
    case 603: return tr("Failed to send message: %1 (Contact is busy)").arg(text);
    default: return tr("Failed to send message: %1 (Please try again later)").arg(text);
    }
}

// Several codes share one text, and every unlisted code gets the generic retry message.
QString StringHelper::callFailureText(int code)
{
    switch (code) {
    case 400:
    case 404:
    case 484:
    case 604: return tr("Please check the number and try again.");
    case 406:
    case 488:
    case 501: return tr("Request not acceptable.");
    case 408: return tr("Time out. Please try again later.");
    case 433: return tr("Anonymous calls are barred.");
    case 480:
    case 503: return tr("Contact unavailable.");
    case 486:
    case 600:
    case 603: return tr("Contact is busy.");
    case 487: return tr("The user you are calling is unavailable, please try again later.");
    case 504: return tr("Dialing failed.");
    default: return tr("Request could not be completed. Please try again later.");
    }
}

// Whole ranges are matched: any code from 400 to 499 gives the authentication text, any from 500
// to 599 the service text. Anything else, 0 included, gives the plain failure.
QString StringHelper::loginFailureText(int code)
{
    if (code >= 400 && code <= 499)
        return tr("Register Failed. Please check your authentication information and try again. If the problem still "
                  "exists, please contact the service provider");
    if (code >= 500 && code <= 599)
        return tr("Service is temporary having problems. Please try again later.");
    return tr("Login failed");
}

// A fresh map is built on each call. A key not listed gives an empty string through QMap::value.
QMap<int, QString> StringHelper::phoneTypeNames()
{
    QMap<int, QString> names;
    names.insert(279, tr("Work"));
    names.insert(281, tr("Mobile"));
    names.insert(282, tr("Personal"));
    return names;
}

// Text that might be rich text is HTML-escaped, and the search is escaped the same way so that it
// still matches; the inserted span tags then remain as markup. When the search does not occur, the
// escaped text is still returned.
QString StringHelper::modifyStyle(const QString& text, const QString& search, const QString& style)
{
    const bool html = Qt::mightBeRichText(text);
    QString result = html ? text.toHtmlEscaped() : text;
    if (search.isEmpty() || !text.contains(search, Qt::CaseInsensitive))
        return result;

    const QString needle = html ? search.toHtmlEscaped() : search;
    const QString span = QStringLiteral("<span style=\"%1\">%2</span>");
    int from = 0;
    for (;;) {
        const int at = result.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // Each occurrence keeps its own letter case.
        const QString wrapped = span.arg(style, result.mid(at, needle.size()));
        result.replace(at, needle.size(), wrapped);
        // The search resumes after the inserted span, so neither the wrapped match nor the style
        // is matched again. Highlighting "an" in "Banana" wraps two occurrences, once each.
        from = at + wrapped.size();
    }
    return result;
}

QString StringHelper::stripWhiteSpaceChars(const QString& name)
{
    // Each control character becomes one blank, so "a\r\nb" gives "a" and "b" with two blanks
    // between them. Only the ends are trimmed.
    static const QRegularExpression controls(QStringLiteral("[\\f\\n\\r\\t\\v]"));
    QString result = name;
    result.replace(controls, QStringLiteral(" "));
    return result.trimmed();
}

namespace {

// The text with whatever it opens closed (embeddings and overrides by
// U+202C, isolates by U+2069) at its end and at the end of each of its
// paragraphs, and without the pops of isolates it did not open; with
// `wrap`, each paragraph between U+2068 and U+2069 as well.
QString balanced(const QString& text, bool wrap)
{
    constexpr ushort firstStrongIsolate = 0x2068;
    constexpr ushort popIsolate = 0x2069;
    constexpr ushort popEmbedding = 0x202C;
    // What the text opened and has not closed yet: true for an isolate,
    // false for an embedding or override.
    std::vector<bool> open;
    QString out;
    out.reserve(text.size() + 2);
    // Closes the open controls innermost first, then ends the wrapping isolate. Runs at each
    // paragraph separator and at the end of the text.
    const auto closeAll = [&open, &out, wrap] {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            out += QChar(*it ? popIsolate : popEmbedding);
        open.clear();
        if (wrap)
            out += QChar(popIsolate);
    };
    if (wrap)
        out += QChar(firstStrongIsolate);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Embedding and override openers push false, and isolate openers (the first-strong one
        // included) push true.
        if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E) {
            open.push_back(false);
        } else if (u == 0x2066 || u == 0x2067 || u == firstStrongIsolate) {
            open.push_back(true);
        } else if (u == popEmbedding) {
            // A pop closes an embedding of the innermost isolate only.
            if (!open.empty() && !open.back())
                open.pop_back();
        } else if (u == popIsolate) {
            // Finds the innermost open isolate. std::prev of base() gives the forward iterator of
            // that element. The erase drops the isolate and every embedding opened inside it:
            // [isolate, embedding, embedding] ends empty.
            const auto isolate = std::find(open.rbegin(), open.rend(), true);
            // A pop without its isolate in the text would close one around
            // it: it goes.
            if (isolate == open.rend())
                continue;
            open.erase(std::prev(isolate.base()), open.end());
        } else if (c.direction() == QChar::DirB) {
            // A paragraph ends every direction: each one is closed, and set
            // apart, on its own.
            closeAll();
            out += c;
            if (wrap)
                out += QChar(firstStrongIsolate);
            continue;
        }
        out += c;
    }
    // With wrap, "ab" becomes U+2068 a b U+2069. A text ending inside an open isolate gets an
    // extra U+2069 before the final one.
    closeAll();
    return out;
}

} // namespace

// An empty name stays empty, with no isolate pair added.
QString StringHelper::isolate(const QString& name)
{
    if (name.isEmpty())
        return name;
    return balanced(name, true);
}

QString StringHelper::closeDirections(const QString& text)
{
    return balanced(text, false);
}

// A text of at most max units comes back unchanged. A longer one keeps max - 1 units plus an
// ellipsis, so "abcdef" with max 4 gives "abc…". If the cut would split a surrogate pair, one unit
// less is kept. A max of 1 or less leaves only the ellipsis.
QString StringHelper::start(const QString& text, int max)
{
    if (text.size() <= max)
        return text;
    int cut = qMax(0, max - 1);
    // A pair of surrogates stays whole.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace Utils
