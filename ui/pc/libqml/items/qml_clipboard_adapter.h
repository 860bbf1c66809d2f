#pragma once

#include <QObject>
#include <QString>

class QClipboard;

// The system clipboard for documents: copying a text, reading it back, and
// reading it cleaned for the number fields and dial pads:
//
//     QmlClipboardAdapter { id: clipboard }
//     field.insert(field.cursorPosition, clipboard.getDialpadText())
class QmlClipboardAdapter : public QObject
{
    Q_OBJECT

public:
    explicit QmlClipboardAdapter(QObject* parent = nullptr);

    // Puts the text on the clipboard, then on the selection (where the
    // platform has one).
    Q_INVOKABLE void setText(const QString& text);
    // The clipboard's text as it stands.
    Q_INVOKABLE QString getText() const;
    // The clipboard's text as a dial pad takes it: digits and "+", with
    // allowDtmf also "#", "*" and "," (a pause); a "+" only as the first
    // character.
    Q_INVOKABLE QString getDialpadText(bool allowDtmf) const;
    Q_INVOKABLE QString getDialpadText() const;
    // The clipboard's text, trimmed, as a number (digits, "+", "#", "*" and
    // "-"; a "+" only first) or, when it starts with "sip:", "sips:" or
    // "tel:" (lower case), as an address of ASCII letters, digits and
    // "@.+;=:-".
    Q_INVOKABLE QString getPhoneNumberOrTelUri() const;

    // The cleaning rules themselves, on a given text.
    static QString dialpadText(const QString& text, bool allowDtmf);
    static QString phoneNumberOrTelUri(const QString& text);

private:
    QClipboard* m_Clipboard;
};
