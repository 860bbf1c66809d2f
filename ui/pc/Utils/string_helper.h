#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTime>
#include <QUrl>

namespace Utils {

// The user-facing texts that several windows share: error and service names,
// sizes, times, password expiry prompts, the forgotten-password address, and
// the helpers that highlight and clean contact and room names.
//
// All operations are static; the class exists for its translation context
// "Utils::StringHelper". Placeholders are filled after translation.
class StringHelper : public QObject
{
    Q_OBJECT

public:
    // "defaults/forgot_password_url" of the installation defaults, trimmed;
    // when it is not empty and a language is active, "lang=<code>" is added
    // to its query. Empty when the setting is empty.
    static QUrl forgotPasswordUrl();

    static QString passwordExpiryText(int days, bool neutralPrompt);

    // "%1 B" below 1024 bytes, else KB, MB or GB with one decimal.
    static QString formatSize(qint64 bytes);

    // The time in the system locale's short format, without seconds.
    static QString formatTime(const QTime& time);
    // The date in the locale's narrow format and the time as formatTime
    // gives it; empty for an invalid value.
    static QString formatDateTime(const QDateTime& dateTime);
    // A time format with its seconds removed: the character before the first
    // "s" goes with it, then every other "s" ("h:mm:ss AP" gives "h:mm AP").
    static QString timeFormatWithoutSeconds(const QString& format);

    // The wall-clock time now at a UTC offset such as "+02:00" or "-05:30",
    // marked as local time. An offset that does not read as hours and
    // minutes gives the UTC time (and a log line).
    static QDateTime currentTimeAtUtcOffset(const QString& offset);
    static QDateTime timeAtUtcOffset(const QString& offset, const QDateTime& utcNow);

    static QString credentialsTypeName(int type);
    static QString videoSizeName(int code);
    static QString serviceName(int service);

    static QString shareInitiateErrorText(int code);
    static QString shareConnectErrorText(int code);
    static QString shareStartErrorText(int code);
    static QString conferenceErrorText(int code);

    static QString messageFailureText(int code, const QString& text);
    static QString callFailureText(int code);
    static QString loginFailureText(int code);

    static QMap<int, QString> phoneTypeNames();

    // Wraps every case-insensitive occurrence of `search` in `text` in
    // <span style="<style>">...</span>, each occurrence keeping its own letter
    // case. Text that may be rich text is HTML-escaped first (the search text
    // too). Without a match the (escaped) text comes back unchanged.
    static QString modifyStyle(const QString& text, const QString& search, const QString& style);

    // Replaces form feeds, line breaks, carriage returns, tabs and vertical
    // tabs by a blank each and trims both ends. Other characters stay.
    static QString stripWhiteSpaceChars(const QString& name);

    // A name from outside for a text that holds other words too: between a
    // first-strong isolate (U+2068) and its pop (U+2069), so that its
    // direction (right-to-left letters, bidirectional controls) reaches
    // nothing around it. Whatever the text opens it closes before the pop
    // (embeddings and overrides by U+202C, isolates by U+2069), a pop of an
    // isolate the text did not open goes, and each paragraph of a text of
    // several is set apart on its own. Empty stays empty.
    static QString isolate(const QString& name);
    // The text with what isolate() does inside its isolate, without the
    // isolate: for a text already set apart that was cut.
    static QString closeDirections(const QString& text);

    // The start of a text from outside for a line that shows a little of it
    // (a message in a list, a status): at most `max` characters, a cut one
    // ending in "\u2026". Its work stays within `max` whatever the text's
    // length.
    static QString start(const QString& text, int max = 200);
};

} // namespace Utils
