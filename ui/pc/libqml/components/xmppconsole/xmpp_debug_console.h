#pragma once

#include "libqml/window/qml_window.h"

#include <QPair>
#include <QPointer>
#include <QVariantList>

class QTimer;

namespace Dialogs {
class FileDialog;
}
namespace Vyx::Controllers {
class XmppDebugStream;
}

namespace QML {

// The XMPP console ("Debug Console"): the stanzas of the session's XMPP
// traffic as they pass, for developers, and stanzas they type sent (Send),
// fed to the client as received (Receive) or read from a script file (Run
// script). The traffic and the injection go through the session's debug
// stream (Vyx::Controllers::XmppDebugStream), whichever back end runs; a
// QXmppClient given instead gets the document's logger (the XMPP library
// is loaded on demand, never linked). The document is loaded and the
// stream connected once, however often the console is shown. Closing hides
// the window; a sign-out closes it for good.
class XmppDebugConsole : public Window
{
    Q_OBJECT
    Q_PROPERTY(bool xmppTypesAvailable READ xmppTypesAvailable CONSTANT)
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
    Q_PROPERTY(bool injectionAvailable READ injectionAvailable NOTIFY attachedChanged)
    Q_PROPERTY(int maxEntries READ maxEntries CONSTANT)

public:
    // How many rows the console keeps; older ones go.
    static constexpr int MaxEntries = 2000;
    // The longest stanza shown as a tree; a longer one shows as it came.
    static constexpr int MaxTreeLength = 64 * 1024;

    // `xmppClient`: a QXmppClient (any object with a writable "logger").
    XmppDebugConsole(QObject* xmppClient, Utils::WindowOwner parent);
    // Over the session's debug stream.
    XmppDebugConsole(Vyx::Controllers::XmppDebugStream* stream, Utils::WindowOwner parent);
    ~XmppDebugConsole() override;

    // Loads the document and connects the stream (the first time only),
    // then shows. True when the traffic and the injection are connected.
    bool connectAndShow();

    bool xmppTypesAvailable() const { return m_TypesAvailable; }
    bool attached() const { return m_Attached; }
    bool injectionAvailable() const;
    int maxEntries() const { return MaxEntries; }

    // The file dialog of Run script while it stands (tests place its chooser).
    Dialogs::FileDialog* scriptDialog() const;

    // A stanza as an indented tree of elements and text; anything that is
    // not plain well-formed XML (a declaration, an entity, an error, more
    // than MaxTreeLength) as it came.
    Q_INVOKABLE static QString formatStanza(const QString& xml);

    // Called by the document with its logger.
    Q_INVOKABLE void attachLogger(QObject* logger);
    // The document's filters: a received or sent stanza that one of them
    // matches becomes an information row.
    Q_INVOKABLE void setFilters(bool privateStorage, bool vcard, bool disco, bool pubsub);
    // The row a stanza of that type becomes under the filters: the type and
    // the text shown.
    QPair<int, QString> row(int type, const QString& text) const;

signals:
    void attachedChanged();
    void trafficUpdate(int message_type, const QString& text);
    void runScritpData(const QString& name, const QString& data);
    // The rows that came since the last pass of the event loop ({kind,
    // text} each, the newest MaxEntries at most), for the document.
    void rowsAdded(const QVariantList& rows);

public slots:
    void handleTrafficUpdate(int type, const QString& text);
    // The session ends: the console goes (later, never inside a signal of
    // the client that is signing out).
    void closeOnSignOut();
    void openScript();
    void runScript(const QString& file);

private:
    void init();
    bool connectStream();
    void flushRows();

    QPointer<QObject> m_Client;
    QPointer<Vyx::Controllers::XmppDebugStream> m_Stream;
    QPointer<QObject> m_Logger;
    QPointer<QObject> m_PreviousLogger;
    QPointer<Dialogs::FileDialog> m_ScriptDialog;
    bool m_TypesAvailable = false;
    bool m_Loaded = false;
    bool m_LoadedOk = false;
    bool m_Attached = false;
    // Private storage, vCard, disco, pubsub.
    bool m_Filters[4] = {true, true, true, true};
    QList<QPair<int, QString>> m_PendingRows;
    QTimer* m_FlushTimer = nullptr;
};

} // namespace QML
