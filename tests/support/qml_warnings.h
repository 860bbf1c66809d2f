#pragma once

// Keeps the warnings Qt writes about one QML document while it lives, so
// that a test fails on any of them ("Unable to assign [undefined]",
// TypeError, binding loop):
//
//     TestSupport::QmlWarnings warnings(QStringLiteral("ChatWidget.qml"));
//     loadTheDocument();
//     QVERIFY2(warnings.list().isEmpty(), qPrintable(warnings.text()));
//
// Every message still reaches the handler that was there before. One
// capture at a time.

#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace TestSupport {

class QmlWarnings
{
public:
    explicit QmlWarnings(const QString& document)
        : m_Document(document)
    {
        Q_ASSERT(!s_Active);
        s_Active = this;
        m_Previous = qInstallMessageHandler(&QmlWarnings::handle);
    }
    ~QmlWarnings()
    {
        qInstallMessageHandler(m_Previous);
        s_Active = nullptr;
    }
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;

    const QStringList& list() const { return m_Warnings; }
    QString text() const { return m_Warnings.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QmlWarnings* self = s_Active;
        if (!self)
            return;
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(self->m_Document))
            self->m_Warnings << message;
        if (self->m_Previous)
            self->m_Previous(type, context, message);
    }

    inline static QmlWarnings* s_Active = nullptr;
    QString m_Document;
    QStringList m_Warnings;
    QtMessageHandler m_Previous = nullptr;
};

} // namespace TestSupport
