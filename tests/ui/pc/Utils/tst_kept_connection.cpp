// The tested connections whose result is kept: the connection made, or,
// when it fails, an invalid one and the same record as the statement forms.

#include "Utils/kept_connection.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QRegularExpression>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using TestSupport::LogCapture;

// Emitted once after connecting and again after disconnecting, so the number of deliveries to pong
// shows which connections are live.
class TestKeptConnection : public QObject
{
    Q_OBJECT

signals:
    void ping();

private slots:
    void connections_data();
    void connections();

public slots:
    void pong() { ++m_Pongs; }

private:
    // Deliveries to pong; reset at the start of each row, so rows never see one another's counts.
    int m_Pongs = 0;
};

void TestKeptConnection::connections_data()
{
    // form picks the macro by its argument count and says how the signal and slot are named; made
    // is whether a valid connection must come back.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("record"); // empty: none

    QTest::newRow("receiver is this") << "3" << true << QString();
    QTest::newRow("sender and receiver") << "4" << true << QString();
    QTest::newRow("with a type") << "5" << true << QString();
    QTest::newRow("by name") << "4 by name" << true << QString();
    // A failed connection is recorded under the name of the check the macro ran, and that name
    // carries the argument count.
    QTest::newRow("no such signal") << "4 missing" << false << "___connect4_check___ failed";
    QTest::newRow("no such slot, receiver is this") << "3 missing" << false << "___connect3_check___ failed";
    // The second unique connection is there already: not a failure.
    QTest::newRow("unique, made twice") << "5 unique twice" << false << QString();
}

void TestKeptConnection::connections()
{
    QFETCH(QString, form);
    QFETCH(bool, made);
    QFETCH(QString, record);

    m_Pongs = 0;
    // Qt warns about a missing signal or slot on its own. The second unique connection fails
    // without that warning, so no warning is expected for it.
    if (!made && form != QLatin1String("5 unique twice"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QObject::connect: No such")));
    LogCapture log;
    QMetaObject::Connection connection;
    if (form == QLatin1String("3"))
        connection = CONNECTION3(this, &TestKeptConnection::ping, &TestKeptConnection::pong);
    else if (form == QLatin1String("4"))
        connection = CONNECTION4(this, &TestKeptConnection::ping, this, &TestKeptConnection::pong);
    else if (form == QLatin1String("5"))
        connection
            = CONNECTION5(this, &TestKeptConnection::ping, this, &TestKeptConnection::pong, Qt::DirectConnection);
    else if (form == QLatin1String("4 by name"))
        connection = CONNECTION4(this, SIGNAL(ping()), this, SLOT(pong()));
    else if (form == QLatin1String("4 missing"))
        connection = CONNECTION4(this, SIGNAL(noSuchSignal()), this, SLOT(pong()));
    else if (form == QLatin1String("3 missing"))
        connection = CONNECTION3(this, SIGNAL(ping()), SLOT(noSuchSlot()));
    else {
        // The first unique connection must succeed. The second one then meets an identical
        // connection that is already made.
        QVERIFY(CONNECTION5(this, &TestKeptConnection::ping, this, &TestKeptConnection::pong, Qt::UniqueConnection));
        connection
            = CONNECTION5(this, &TestKeptConnection::ping, this, &TestKeptConnection::pong, Qt::UniqueConnection);
    }

    QCOMPARE(bool(connection), made);
    emit ping();
    // A connection made delivers; the unique one was made once before.
    QCOMPARE(m_Pongs, made || form == QLatin1String("5 unique twice") ? 1 : 0);
    if (record.isEmpty()) {
        QCOMPARE(log.records().size(), 0);
    } else {
        QCOMPARE(log.records().size(), 1);
        const auto& r = log.records().first();
        // The record carries the error level, the logger's category, and the calling function and
        // file, so it points at where the macro was used in this test.
        QCOMPARE(r.level, quint16(ApacheLogger::EError));
        QCOMPARE(r.message, record);
        QCOMPARE(r.category, QByteArray("AppLogger"));
        QCOMPARE(r.function, QByteArray("TestKeptConnection::connections"));
        QVERIFY(QByteArray(r.file).endsWith("tst_kept_connection.cpp"));
    }
    // The kept connection is the one to disconnect.
    if (made) {
        // Disconnecting through the returned handle stops delivery: after another emit the count
        // stays at one.
        QVERIFY(QObject::disconnect(connection));
        emit ping();
        QCOMPARE(m_Pongs, 1);
    }
    // Drops every remaining connection between the fixture and itself, including the unique one
    // made first, so the next row starts with none.
    QObject::disconnect(this, nullptr, this, nullptr);
}

QTEST_MAIN(TestKeptConnection)
#include "tst_kept_connection.moc"
