// The main window's views on their own: the left pane's buttons (no history
// button for a session without the history area), a view shown by name in
// the document's "activeView" item and remembered for the next sign-in, and
// nothing without a document or with hostile names.

#include "Models/left_pane_buttons_model.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window_views.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using QML::MainWindowViews;

class TestMainWindowViews : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    QML::Style* m_Theme = nullptr;
    QTemporaryDir m_Folder;

    // A document with the views as the states of its "activeView" item.
    QUrl document()
    {
        QFile file(m_Folder.filePath(QStringLiteral("Views.qml")));
        if (!file.open(QIODevice::WriteOnly))
            return QUrl();
        file.write("import QtQuick 2.15\n"
                   "Item { width: 100; height: 100\n"
                   "  Item { objectName: \"activeView\"; state: \"contactsView\"\n"
                   "    states: [ State { name: \"contactsView\" }, State { name: \"roomsView\" },\n"
                   "              State { name: \"historyView\" }, State { name: \"dialpadView\" } ] } }\n");
        return QUrl::fromLocalFile(file.fileName());
    }

    static QString shown(QML::View& view)
    {
        auto* active = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("activeView"));
        return active ? active->state() : QString();
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        QVERIFY(m_Folder.isValid());
        m_Theme = new QML::Style(this);
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
    }

    void leftPaneButtonsFromTheConfiguration()
    {
        QObject window;
        QStringList made;
        MainWindowViews views(
            m_Demo.client->getConfig(), m_Demo.session, nullptr,
            [&made](const char* step) { made << QString::fromLatin1(step); }, &window);
        QCOMPARE(made, QStringList{QStringLiteral("left pane buttons model")});
        QVERIFY(views.buttonsModel());
        QVERIFY(views.buttonsSorted());
        QAbstractItemModelTester buttons(views.buttonsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester sorted(views.buttonsSorted(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(views.buttonsSorted()->rowCount(), views.buttonsModel()->rowCount());
        // Without a configuration or a session the models are still there.
        MainWindowViews none(
            nullptr, nullptr, nullptr, [](const char*) {}, &window);
        QVERIFY(none.buttonsModel());
        QAbstractItemModelTester empty(none.buttonsSorted(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void viewShownAndRemembered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("state");
        QTest::newRow("rooms") << "roomsView" << 1 << "roomsView";
        QTest::newRow("history") << "historyView" << 2 << "historyView";
        QTest::newRow("dial pad") << "dialpadView" << 3 << "dialpadView";
        // A name the document has no state for is passed on as it is (the
        // document warns and stays in its base state).
        QTest::newRow("unknown") << "<b>nothing</b>" << 9 << "<b>nothing</b>";
    }

    void viewShownAndRemembered()
    {
        QFETCH(QString, name);
        QFETCH(int, button);
        QFETCH(QString, state);
        QML::View view(m_Theme);
        view.setSource(document());
        QVERIFY(view.rootObject());
        MainWindowViews views(
            m_Demo.client->getConfig(), m_Demo.session, &view, [](const char*) {}, nullptr);
        views.showView(name, button);
        QCOMPARE(shown(view), state);
        QCOMPARE(views.buttonsModel()->lastActiveView(), button);
    }

    void withoutDocumentNothingIsShown()
    {
        QML::View view(m_Theme);
        MainWindowViews views(
            m_Demo.client->getConfig(), m_Demo.session, &view, [](const char*) {}, nullptr);
        const int before = views.buttonsModel()->lastActiveView();
        views.showView(QStringLiteral("roomsView"), 1);
        QCOMPARE(views.buttonsModel()->lastActiveView(), before);
        MainWindowViews noView(
            m_Demo.client->getConfig(), m_Demo.session, nullptr, [](const char*) {}, nullptr);
        noView.showView(QStringLiteral("roomsView"), 1);
        QCOMPARE(noView.buttonsModel()->lastActiveView(), before);
    }
};

QTEST_MAIN(TestMainWindowViews)
#include "tst_main_window_views.moc"
