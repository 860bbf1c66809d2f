// The main window's relays on their own: the count of waiting voice mails
// reaches the document's root item (hostile values included), nothing
// without a document, and the voice-mail check without the communications
// windows does nothing.

#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window_relays.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Sessions/MessageWaiting.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using QML::MainWindowRelays;

class TestMainWindowRelays : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Theme = nullptr;
    QTemporaryDir m_Folder;

    QUrl document()
    {
        QFile file(m_Folder.filePath(QStringLiteral("Count.qml")));
        if (!file.open(QIODevice::WriteOnly))
            return QUrl();
        file.write("import QtQuick 2.15\nItem { property var voiceMailMessagesCount: 0 }\n");
        return QUrl::fromLocalFile(file.fileName());
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        QVERIFY(m_Folder.isValid());
        m_Theme = new QML::Style(this);
    }

    void countReachesTheDocument_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::newRow("none") << QVariant(0);
        QTest::newRow("three") << QVariant(3);
        QTest::newRow("negative") << QVariant(-1);
        QTest::newRow("huge") << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("text") << QVariant(QStringLiteral("<b>7</b>"));
        QTest::newRow("nothing") << QVariant();
    }

    void countReachesTheDocument()
    {
        QFETCH(QVariant, count);
        QML::View view(m_Theme);
        view.setSource(document());
        QVERIFY(view.rootObject());
        Vyx::Sessions::MessageWaiting waiting;
        MainWindowRelays relays(nullptr, &waiting, &view, nullptr);
        emit waiting.messages(count, QVariant(1));
        QCOMPARE(view.rootObject()->property("voiceMailMessagesCount"), count);
    }

    void withoutDocumentOrServicesNothingHappens()
    {
        QML::View view(m_Theme);
        Vyx::Sessions::MessageWaiting waiting;
        MainWindowRelays relays(nullptr, &waiting, &view, nullptr);
        emit waiting.messages(QVariant(2), QVariant());
        QVERIFY(!view.rootObject());
        MainWindowRelays bare(nullptr, nullptr, nullptr, nullptr);
        QSignalSpy rooms(&bare, &MainWindowRelays::roomsListRequested);
        bare.onMessages(QVariant(1), QVariant());
        bare.checkVoiceMails();
        QVERIFY(rooms.isEmpty());
    }
};

QTEST_MAIN(TestMainWindowRelays)
#include "tst_main_window_relays.moc"
