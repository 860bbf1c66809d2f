#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVariant>

namespace QML {

class ChatPageBridge;
class PageScripts;

// The root of the chat pane's document. The transcript model's four page
// signals arrive at its slots (the communications window's chat binding
// joins them), which hand the value over in the page
// bridge's `lastMessage` and run the page function that reads it:
//
//   addMessage(messageHtml, prepend)        "addMessage(true|false);"
//   ftStateChanged(id, innerHtml)           "updateFt(<id>);"
//   ftProgressChanged(id, percent, bytes)   "setFtProgress(<id>, <percent>, <bytes>);"
//   contactNameChanged(contactId, newName)  "changeName(<id>);"
//
// Ids and texts that go into a script are string literals with every
// character that could end them escaped; a percent that is not a finite
// number becomes 0. Written in C++ because every message passes here: it
// runs no script engine of the document's own.
class ChatPane : public QQuickItem
{
    Q_OBJECT
    // The web view item that shows the page (a QML::PageScripts, which runs
    // the scripts) and the page's bridge object; null until the transcript
    // is loaded, and the functions do nothing until then.
    Q_PROPERTY(QObject* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QML::ChatPageBridge* bridge READ bridge WRITE setBridge NOTIFY bridgeChanged)

public:
    explicit ChatPane(QQuickItem* parent = nullptr);

    QObject* page() const { return m_Page; }
    void setPage(QObject* page);
    ChatPageBridge* bridge() const;
    void setBridge(ChatPageBridge* bridge);

    // A JavaScript string literal (with its quotes) that reads back as
    // `text`, safe inside any script text.
    static QString scriptLiteral(const QString& text);

public slots:
    void addMessage(const QString& messageHtml, bool prepend);
    void ftStateChanged(const QString& id, const QString& innerHtml);
    void ftProgressChanged(const QString& id, double percent, const QString& bytes);
    void contactNameChanged(const QString& contactId, const QString& newName);

signals:
    void pageChanged();
    void bridgeChanged();

private:
    bool handOver(const QVariant& value);
    void run(const QString& script);

    QPointer<QObject> m_Page;
    PageScripts* m_Scripts = nullptr;
    QPointer<QObject> m_Bridge;
};

} // namespace QML
