#pragma once

// An independent SIP user agent for tests: Debian's baresip on 127.0.0.1,
// with a configuration folder of its own (config, accounts, contacts) in
// the test's private home. Its one account registers with digest
// credentials at a registrar (the kamailio fixture), which it also uses as
// its outbound proxy. It plays a sine tone of toneHz() (440 Hz unless set:
// far from the 1000 Hz tone the calls tests play, and no harmonic of it)
// into its calls (its "ausine" source), speaks G.711 (both laws) and Opus
// unless told which, answers incoming calls by itself unless told
// otherwise, and writes what it decoded in each call to a WAV file of its
// own (heardFiles(); the "sndfile" recorder, which holds nothing of its own
// tone). The test scripts it over its TCP control port (commands
// such as "dial", "hangup", "hold", "resume", "accept") and waits on the
// events it reports there (CALL_RINGING, CALL_ESTABLISHED, CALL_CLOSED,
// CALL_DTMF_START...), never on fixed delays:
//
//     TestSupport::BaresipPeer peer;
//     peer.setAccount("dave", "dave-secret", registrar.domain(), registrar.host(), registrar.port());
//     QString why;
//     if (!TestSupport::BaresipPeer::isAvailable(&why))
//         QSKIP(qPrintable(why));
//     QVERIFY2(peer.start(&why), qPrintable(why));
//     QVERIFY(peer.command("dial", "sip:alice@tavo.test", &why));
//     QTRY_VERIFY(peer.has("CALL_ESTABLISHED"));
//
// Events arrive while the test's event loop runs (QTRY_*, qWaitFor). The
// destructor stops baresip (by its process id) and removes the folder, also
// when the test failed; a killed test takes baresip with it (it gets
// SIGTERM when its parent dies).

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;
class QTcpSocket;

namespace TestSupport {

class BaresipPeer
{
public:
    // One event baresip reported on its control port.
    struct Event
    {
        QString type;      // "CALL_ESTABLISHED", "CALL_CLOSED", "CALL_DTMF_START", "REGISTER_OK"...
        QString callId;    // the call's SIP Call-ID (empty for events of no call)
        QString direction; // "incoming" or "outgoing"
        QString peer;      // the far party's address ("sip:alice@tavo.test")
        QString param;     // the event's detail: a reason, a tone...
    };

    BaresipPeer();
    ~BaresipPeer();
    BaresipPeer(const BaresipPeer&) = delete;
    BaresipPeer& operator=(const BaresipPeer&) = delete;

    // The account of the next start(): sip:user@domain, registered with
    // `password` at registrarHost:registrarPort over UDP. User names of
    // letters, digits, '.', '_' and '-'; passwords without quotes,
    // semicolons, backslashes or line breaks.
    void setAccount(const QString& user, const QString& password, const QString& domain, const QString& registrarHost,
                    quint16 registrarPort);
    // The tone it plays, 10 to 20000 Hz (440 unless set).
    void setToneHz(int hz) { m_ToneHz = hz; }
    int toneHz() const { return m_ToneHz; }
    // The codecs it offers and accepts, in its order, as baresip names them
    // ("pcmu", "pcma", "opus/48000/2"); empty: every codec it has loaded
    // (G.711 and Opus).
    void setCodecs(const QStringList& codecs) { m_Codecs = codecs; }
    // Whether incoming calls are answered by themselves (on unless set) or
    // wait for the command "accept".
    void setAutoAnswer(bool on) { m_AutoAnswer = on; }

    // Whether baresip and the modules it needs are installed; false with
    // what is missing in `why`.
    static bool isAvailable(QString* why);

    // Writes the configuration and starts baresip; true once it takes
    // commands and its account is registered. False with the reason in
    // `why` where baresip, its modules or a free port are missing, or it
    // did not come up or register within 20 s (it is then stopped).
    bool start(QString* why);
    // Stops baresip (SIGTERM: it unregisters, then SIGKILL) and waits for
    // it; the folder stays until the fixture goes.
    void stop();
    bool isRunning() const;

    // Sends a command of its control port ("dial" with "sip:bob@tavo.test",
    // "hangup", "hold", "resume", "accept", "sndcode" with "1"...) and
    // waits for its answer (the event loop runs meanwhile); false, with the
    // reason in `why`, when baresip refused it or did not answer within 10 s.
    // `output` gets the text it answered.
    bool command(const QString& name, const QString& params = QString(), QString* why = nullptr,
                 QString* output = nullptr);

    // Every event so far, in their order; those of one type.
    QList<Event> events() const { return m_Events; }
    QList<Event> events(const QString& type) const;
    bool has(const QString& type) const { return !events(type).isEmpty(); }
    // Whether the account's registration holds now (asked of baresip).
    bool isRegistered();

    QString user() const { return m_User; }
    // Its address: "sip:user@domain".
    QString address() const;
    // Its SIP port on 127.0.0.1 (UDP and TCP; TLS on the next one) and
    // its control port.
    quint16 sipPort() const { return m_SipPort; }
    quint16 controlPort() const { return m_ControlPort; }
    QString folder() const;
    // What it heard in its calls, one WAV file per call, oldest first; the
    // recorder completes a file's header when its call ends. Its files are
    // named by the second they began in, and a hold or resume begins a new
    // one (which takes the last one's name within the same second): check
    // what it heard in calls without them.
    QStringList heardFiles() const;
    // How many seconds of sound the newest of them holds so far (0: none).
    double heardSeconds() const;
    // Everything baresip logged so far.
    QString logText() const;

    // The whole netstrings at the start of `buffer` ("<length>:<bytes>,"),
    // taken out of it; what is left is the start of the next. Anything else
    // (a length of no digits or over 1 MiB, no comma after the bytes)
    // empties the buffer and sets `broken`.
    static QList<QByteArray> takeNetstrings(QByteArray* buffer, bool* broken);

private:
    // Whether the account and the settings can be written as they are.
    bool checkAccount(QString* why) const;
    bool writeConfiguration(QString* why) const;
    // Takes free ports, writes the configuration and starts baresip.
    bool launch(QString* why);
    bool connectControl(QString* why);
    bool waitForRegistration(QString* why);
    // What baresip says of the account's registration: "OK", "ERR" (refused),
    // "zzz" (under way) or "" (it did not say).
    QString registration();
    void readControl();
    void take(const QByteArray& message);
    QString path(const QString& name) const;

    QString m_User;
    QString m_Password;
    QString m_Domain;
    QString m_RegistrarHost;
    quint16 m_RegistrarPort = 0;
    int m_ToneHz = 440;
    QStringList m_Codecs;
    bool m_AutoAnswer = true;

    std::unique_ptr<QTemporaryDir> m_Dir;
    std::unique_ptr<QProcess> m_Process;
    std::unique_ptr<QTcpSocket> m_Control;
    QByteArray m_Buffer;
    QList<Event> m_Events;
    // The answers to commands not yet taken, by their token: whether
    // baresip took the command, and the text it answered.
    QHash<QString, QPair<bool, QString>> m_Answers;
    int m_NextToken = 0;
    quint16 m_SipPort = 0;
    quint16 m_ControlPort = 0;
};

} // namespace TestSupport
