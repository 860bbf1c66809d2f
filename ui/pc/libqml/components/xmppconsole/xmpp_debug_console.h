#pragma once

#include "libqml/window/qml_window.h"

#include <QPointer>

namespace QML {

// The XMPP console: the stanzas an XMPP client sends and receives, as they
// pass, for developers. The document makes the logger (QXmppLogger of
// "Kavrel", in the library loaded on demand) and the console hands it to
// the client (its property "logger"), so the program itself never links the
// XMPP library. Closing hides the window; a sign-out closes it for good.
class XmppDebugConsole : public Window
{
    Q_OBJECT
    Q_PROPERTY(bool xmppTypesAvailable READ xmppTypesAvailable CONSTANT)
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
    Q_PROPERTY(int maxEntries READ maxEntries CONSTANT)

public:
    // How many stanzas the console keeps; older ones go.
    static constexpr int MaxEntries = 2000;

    // `xmppClient`: a QXmppClient (any object with a writable "logger").
    XmppDebugConsole(QObject* xmppClient, QWidget* parent);
    ~XmppDebugConsole() override;

    // Loads the document once, hands its logger to the client, and shows.
    void connectAndShow();

    bool xmppTypesAvailable() const { return m_TypesAvailable; }
    bool attached() const { return m_Attached; }
    int maxEntries() const { return MaxEntries; }

    // Called by the document with its logger.
    Q_INVOKABLE void attachLogger(QObject* logger);

public slots:
    // The session ends: the console goes (later, never inside a signal of
    // the client that is signing out).
    void closeOnSignOut();

signals:
    void attachedChanged();

private:
    QPointer<QObject> m_Client;
    QPointer<QObject> m_Logger;
    QPointer<QObject> m_PreviousLogger;
    bool m_TypesAvailable = false;
    bool m_Loaded = false;
    bool m_Attached = false;
};

} // namespace QML
