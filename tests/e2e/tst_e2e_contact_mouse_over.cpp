// The main window's hover pop-up in the running program, asked for the way
// the lists ask (showContactMouseOver) with contacts and history entries
// from the service: it shows their data as plain text, without Ctrl no IM
// address and no device, and it goes when the window loses the focus.
// (The rows that ask for it on hover come with the contact list's
// documents. Qt's offscreen platform reports no held key, so Ctrl's lines
// and the 5 s on a driven clock are tested in tst_contact_mouse_over.)

#include "Utils/string_helper.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"

#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QCursor>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

class TestContactMouseOverE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    QString text(const QString& name) const
    {
        QQuickItem* item = TestSupport::findItem(m_Main->contactMouseOver(), name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    bool activateMain()
    {
        m_Main->activateWindow();
        QApplication::setActiveWindow(m_Main);
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == m_Main.data(); });
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        // The pop-up is made when first asked for, not with the window.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QML::ContactMouseOver*>(widget));
        QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
        QVERIFY(popUp);
        QVERIFY(!popUp->isVisible());
        QCOMPARE(m_Main->contactMouseOver(), popUp);
    }

    void cleanupTestCase() { STEP_DONE(signOutAtTheEnd()); }

    void contactsShowTheirData_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("line"); // a scenario line first (empty: none)
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");

        QTest::newRow("bob") << "sip:bob@demo.tavo"
                             << "location bob \"Room <4.12> & co\""
                             << "Bob Baker"
                             << "Room <4.12> & co";
        QTest::newRow("devices changed") << "sip:bob@demo.tavo"
                                         << "devices bob \"web:17:<b>busy</b>\""
                                         << "Bob Baker"
                                         << "Room <4.12> & co";
        QTest::newRow("carol") << "sip:carol@demo.tavo"
                               << ""
                               << "Carol Chen"
                               << "";
    }

    void contactsShowTheirData()
    {
        QFETCH(QString, address);
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, location);

        if (!line.isEmpty()) {
            QString error;
            QVERIFY2(Vyx::Service::Script(service()).run(line, nullptr, &error), qPrintable(error));
            QVERIFY(serviceIdle());
        }
        const Vyx::Contacts::ContactPtr person = contact(address);
        QVERIFY(person);
        QTRY_COMPARE(person->getPresence()->location(), location);
        QVERIFY(activateMain());
        QCursor::setPos(m_Main->geometry().center());
        m_Main->showContactMouseOver(QVariant::fromValue<QObject*>(person.data()));
        QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
        QVERIFY(popUp->isVisible());
        QVERIFY(!popUp->isExtended());
        QCOMPARE(text(QStringLiteral("mouseOverName")), name);
        // The place alone: the service names no time zone for it. The place
        // and the status text are set apart from what follows them.
        QCOMPARE(text(QStringLiteral("mouseOverLocation")), Utils::StringHelper::isolate(location));
        QCOMPARE(text(QStringLiteral("mouseOverStatus")),
                 Utils::StringHelper::isolate(person->getPresence()->statusText()));
        QCOMPARE(text(QStringLiteral("mouseOverJid")), QString());
        QVERIFY(!TestSupport::findItem(popUp, QStringLiteral("mouseOverDevice0")));
        m_Main->hideContactMouseOver();
        QVERIFY(!popUp->isVisible());
    }

    void historyEntryShowsItsKind()
    {
        Vyx::Models::TimelineFilter* history = m_Main->timelineFilter();
        QVERIFY(history);
        QTRY_VERIFY(history->rowCount() > 0);
        QObject* entry = history->index(0, 0).data(351).value<QObject*>();
        QVERIFY(qobject_cast<Vyx::Models::TimelineEntry*>(entry));
        QVERIFY(activateMain());
        m_Main->showContactMouseOver(QVariant::fromValue(entry));
        QML::ContactMouseOver* popUp = m_Main->contactMouseOver();
        QVERIFY(popUp->isVisible());
        QCOMPARE(popUp->timelineEntry(), entry);
        QVERIFY(!text(QStringLiteral("mouseOverTime")).isEmpty());
        QVERIFY(!text(QStringLiteral("mouseOverDescription")).isEmpty());
        QVERIFY(text(QStringLiteral("mouseOverLocation")).isEmpty());
        m_Main->hideContactMouseOver();
    }

    // A person resting the pointer on a history row: after 200 ms (driven
    // clock) the pop-up shows the row's entry; leaving the row hides it.
    void restingOnAHistoryRow()
    {
        QVERIFY(activateMain());
        PRESS(m_Main->view(), "historyButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("historyView"));
        QTRY_VERIFY(TestSupport::findItem(m_Main->view(), QStringLiteral("historyEntry1")));
        QQuickItem* row = TestSupport::findItem(m_Main->view(), QStringLiteral("historyEntry1"));
        const QObject* entry = row->property("entry").value<QObject*>();
        QVERIFY(entry);
        TestSupport::DrivenClock clock(m_Main->view()->engine());
        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseMove(m_Main->view(), centre);
        clock.advanceBy(150);
        QVERIFY(!m_Main->contactMouseOver()->isVisible());
        clock.advanceBy(100);
        QTRY_VERIFY(m_Main->contactMouseOver()->isVisible());
        QCOMPARE(m_Main->contactMouseOver()->timelineEntry(), entry);
        QVERIFY(!text(QStringLiteral("mouseOverDescription")).isEmpty());
        // Off the list: gone.
        QTest::mouseMove(m_Main->view(), QPoint(2, 2));
        clock.advanceBy(10);
        QTRY_VERIFY(!m_Main->contactMouseOver()->isVisible());
        PRESS(m_Main->view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
    }

    void goesWhenTheWindowLosesTheFocus()
    {
        QVERIFY(activateMain());
        m_Main->showContactMouseOver(
            QVariant::fromValue<QObject*>(contact(QStringLiteral("sip:bob@demo.tavo")).data()));
        QVERIFY(m_Main->contactMouseOver()->isVisible());
        QWidget other;
        other.show();
        other.activateWindow();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!m_Main->contactMouseOver()->isVisible());
        // Not the active window: the pop-up stays away.
        m_Main->showContactMouseOver(
            QVariant::fromValue<QObject*>(contact(QStringLiteral("sip:bob@demo.tavo")).data()));
        QVERIFY(!m_Main->contactMouseOver()->isVisible());
        other.close();
        QVERIFY(activateMain());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestContactMouseOverE2e>(argc, argv);
}

#include "tst_e2e_contact_mouse_over.moc"
