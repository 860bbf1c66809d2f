#include "libqml/components/xmppconsole/xmpp_debug_console.h"

#include "Utils/kept_connection.h"

#include "Dialogs/file_dialog.h"
#include "libqml/items/xmpp/xmpp_types.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/XmppDebugStream.h>
#include <Vyx/Controllers/XmppStanzas.h>

#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQuickItem>
#include <QShortcut>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace QML {

XmppDebugConsole::XmppDebugConsole(QObject* xmppClient, Utils::WindowOwner parent)
    : Window(false, parent)
    , m_Client(xmppClient)
{
    init();
    m_TypesAvailable = ensureXmppTypes();
    if (!m_TypesAvailable)
        LOG_ERROR() << "The XMPP console cannot show the traffic: the XMPP types did not load";
}

XmppDebugConsole::XmppDebugConsole(Vyx::Controllers::XmppDebugStream* stream, Utils::WindowOwner parent)
    : Window(true, parent)
    , m_Stream(stream)
{
    init();
}

void XmppDebugConsole::init()
{
    setObjectName(QStringLiteral("xmppDebugConsole"));
    setWindowTitle2(tr("Debug Console"));
    LOG_INFO() << "Xmpp debug console created";
    // Rows go to the document once per pass of the event loop: a burst of
    // stanzas is one insertion, cut to the rows the list keeps.
    m_FlushTimer = new QTimer(this);
    m_FlushTimer->setSingleShot(true);
    m_FlushTimer->setInterval(0);
    CONNECT4(m_FlushTimer, &QTimer::timeout, this, &XmppDebugConsole::flushRows);
    // Ctrl+Shift with C clears the list, T and B scroll to its top and
    // bottom, W closes the window.
    const struct
    {
        Qt::Key key;
        const char* function;
    } keys[] = {{Qt::Key_C, "clearRows"}, {Qt::Key_T, "scrollToTop"}, {Qt::Key_B, "scrollToBottom"}};
    for (const auto& key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key.key), this);
        const QByteArray function(key.function);
        auto run = [this, function] {
            if (QQuickItem* root = view()->rootObject())
                QMetaObject::invokeMethod(root, function.constData());
        };
        CONNECT4(shortcut, &QShortcut::activated, this, run);
    }
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), this);
    CONNECT4(close, &QShortcut::activated, this, &QWidget::close);
}

XmppDebugConsole::~XmppDebugConsole()
{
    LOG_INFO() << "Xmpp debug console destroyed";
    // The client keeps no logger of ours.
    if (m_Client && m_Logger && m_Client->property("logger").value<QObject*>() == m_Logger)
        m_Client->setProperty("logger", QVariant::fromValue(m_PreviousLogger.data()));
}

bool XmppDebugConsole::injectionAvailable() const
{
    return m_Stream && m_Attached;
}

Dialogs::FileDialog* XmppDebugConsole::scriptDialog() const
{
    return m_ScriptDialog.data();
}

bool XmppDebugConsole::connectAndShow()
{
    if (!m_Loaded) {
        m_Loaded = true;
        view()->rootContext()->setContextProperty(QStringLiteral("xmppConsole"), this);
        m_LoadedOk = loadQML(QStringLiteral("qrc:/windows/XmppDebugConsole/XmppDebugConsole.qml"));
        if (!m_LoadedOk)
            LOG_ERROR() << "The XMPP console's document did not load";
        // Connected once for the console's life: a console shown again
        // shows each row once and sends each stanza once.
        if (m_LoadedOk && m_Stream)
            connectStream();
    }
    const bool ready = m_LoadedOk && (!m_Stream || m_Attached);
    LOG_INFO() << "Xmpp debug console is " << (ready ? "ready." : "not ready") << " for action.";
    if (m_LoadedOk)
        showAndActivate();
    return ready;
}

bool XmppDebugConsole::connectStream()
{
    QQuickItem* root = view()->rootObject();
    Vyx::Controllers::XmppDebugStream* stream = m_Stream.data();
    if (!root || !stream)
        return false;
    // The document's own signals have no member-function pointers.
    const bool ok = CONNECTION4(root, SIGNAL(sendData(QString)), stream, SLOT(emulateSentData(QString)))
                    && CONNECTION4(root, SIGNAL(receiveData(QString)), stream, SLOT(emulateReceivedData(QString)))
                    && CONNECTION4(root, SIGNAL(scriptedData()), this, SLOT(openScript()))
                    && CONNECTION4(this, &XmppDebugConsole::runScritpData, stream,
                                   &Vyx::Controllers::XmppDebugStream::emulateScriptedData)
                    && CONNECTION4(stream, &Vyx::Controllers::XmppDebugStream::logMessage, this,
                                   &XmppDebugConsole::handleTrafficUpdate);
    if (!ok) {
        LOG_ERROR() << "The XMPP console's document does not offer Send, Receive and Run script";
        return false;
    }
    m_Attached = true;
    emit attachedChanged();
    return true;
}

void XmppDebugConsole::handleTrafficUpdate(int type, const QString& text)
{
    emit trafficUpdate(type, text);
    m_PendingRows.append(row(type, text));
    // Only the newest rows can show.
    if (m_PendingRows.size() >= 2 * MaxEntries)
        m_PendingRows.erase(m_PendingRows.begin(), m_PendingRows.end() - MaxEntries);
    if (!m_FlushTimer->isActive())
        m_FlushTimer->start();
}

void XmppDebugConsole::setFilters(bool privateStorage, bool vcard, bool disco, bool pubsub)
{
    m_Filters[0] = privateStorage;
    m_Filters[1] = vcard;
    m_Filters[2] = disco;
    m_Filters[3] = pubsub;
}

QPair<int, QString> XmppDebugConsole::row(int type, const QString& text) const
{
    using Stream = Vyx::Controllers::XmppDebugStream;
    if (type != Stream::ReceivedMessage && type != Stream::SentMessage)
        return {type, text};
    // The first filter that matches, in this order, names the row.
    if (m_Filters[0] && text.contains(QLatin1String("private-storage"), Qt::CaseInsensitive))
        return {Stream::InformationMessage, QStringLiteral("Dropped private-storage stanza.")};
    if (m_Filters[1] && text.contains(QLatin1String("vcard-temp"), Qt::CaseInsensitive))
        return {Stream::InformationMessage, QStringLiteral("Dropped vcard stanza.")};
    if (m_Filters[2]
        && (text.contains(QLatin1String("disco#info"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("disco#items"), Qt::CaseInsensitive)))
        return {Stream::InformationMessage, QStringLiteral("Dropped disco#info & disco#items stanzas.")};
    if (m_Filters[3] && text.contains(QLatin1String("jabber.org/protocol/pubsub"), Qt::CaseInsensitive))
        return {Stream::InformationMessage, QStringLiteral("Dropped pubsub stanza.")};
    return {type, text};
}

void XmppDebugConsole::flushRows()
{
    if (m_PendingRows.size() > MaxEntries)
        m_PendingRows.erase(m_PendingRows.begin(), m_PendingRows.end() - MaxEntries);
    QVariantList rows;
    rows.reserve(m_PendingRows.size());
    for (const auto& pending : qAsConst(m_PendingRows))
        rows.append(QVariantMap{{QStringLiteral("kind"), pending.first}, {QStringLiteral("text"), pending.second}});
    m_PendingRows.clear();
    emit rowsAdded(rows);
}

QString XmppDebugConsole::formatStanza(const QString& xml)
{
    if (xml.size() > MaxTreeLength)
        return xml;
    QString tree;
    QXmlStreamReader reader(xml);
    QXmlStreamWriter writer(&tree);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction: return xml;
        case QXmlStreamReader::StartElement:
            if (++depth > Vyx::Controllers::XmppStanzas::MaxDepth)
                return xml;
            writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            writer.writeCurrentToken(reader);
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument: break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                writer.writeCurrentToken(reader);
            break;
        default: writer.writeCurrentToken(reader);
        }
    }
    if (reader.hasError())
        return xml;
    return tree.trimmed();
}

void XmppDebugConsole::attachLogger(QObject* logger)
{
    if (!m_Client || !logger) {
        LOG_WARNING() << "XMPP console: " << (m_Client ? "no logger" : "no XMPP client");
        return;
    }
    const QVariant previous = m_Client->property("logger");
    if (!previous.isValid()) {
        LOG_WARNING() << "XMPP console: the client has no logger to replace";
        return;
    }
    if (previous.value<QObject*>() != logger)
        m_PreviousLogger = previous.value<QObject*>();
    if (!m_Client->setProperty("logger", QVariant::fromValue(logger))) {
        LOG_WARNING() << "XMPP console: the client refused the logger";
        return;
    }
    m_Logger = logger;
    if (!m_Attached) {
        m_Attached = true;
        emit attachedChanged();
    }
}

void XmppDebugConsole::closeOnSignOut()
{
    LOG_INFO() << "App signed out, closing debug window.";
    hide();
    deleteLater();
}

void XmppDebugConsole::openScript()
{
    LOG_DEBUG() << "Open script";
    if (m_ScriptDialog)
        m_ScriptDialog->deleteLater();
    auto* dialog = new Dialogs::FileDialog(this, Dialogs::FileDialog::OpenFile, QString());
    m_ScriptDialog = dialog;
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, this, &XmppDebugConsole::runScript);
    CONNECT4(dialog, &Dialogs::FileDialog::fileSelected, dialog, &QObject::deleteLater);
    dialog->start();
}

void XmppDebugConsole::runScript(const QString& file)
{
    LOG_DEBUG() << "run script: " << file;
    const QFileInfo info(file);
    auto refuse = [this](const QString& why) {
        LOG_ERROR() << why;
        handleTrafficUpdate(Vyx::Controllers::XmppDebugStream::WarningMessage, why);
    };
    if (!info.isFile() || info.size() == 0) {
        refuse(QStringLiteral("Not file or size 0"));
        return;
    }
    // Refused before it is read: a script is a few stanzas.
    if (info.size() > Vyx::Controllers::XmppStanzas::MaxTextBytes) {
        refuse(QStringLiteral("Script file too large: more than %1 bytes")
                   .arg(Vyx::Controllers::XmppStanzas::MaxTextBytes));
        return;
    }
    QFile script(info.absoluteFilePath());
    if (!script.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("Failed to open script file."));
        return;
    }
    // Every byte, a zero one included (the stanzas' reading refuses it).
    const QByteArray bytes = script.read(Vyx::Controllers::XmppStanzas::MaxTextBytes + 1);
    const QString content = QString::fromUtf8(bytes.constData(), bytes.size());
    script.close();
    if (content.isEmpty()) {
        refuse(QStringLiteral("Empty script file."));
        return;
    }
    emit runScritpData(info.fileName(), content);
}

} // namespace QML
