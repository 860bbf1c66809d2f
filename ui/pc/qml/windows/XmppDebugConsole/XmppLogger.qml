import QtQuick 2.15
import Kavrel 1.0

// The console's logger: every stanza sent and received, as a signal.
QXmppLogger {
    loggingType: QXmppLogger.SignalLogging
    messageTypes: QXmppLogger.SentMessage | QXmppLogger.ReceivedMessage
}
