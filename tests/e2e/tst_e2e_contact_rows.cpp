// The contact list in the running program, as alice uses it with the mouse
// and the keyboard: resting the pointer on a contact row for 200 ms shows
// the hover pop-up (less shows none); a double click on the avatar asks for
// the contact card instead of calling (the card itself is not asserted:
// the request reaching the window is); the Directory view lists the whole
// directory and the search bar narrows it; a group she closes is still
// closed after she signs out and in again; a call coming in opens the
// Active communications above the list while the pointer rests on a row,
// and the pop-up names the contact now under the pointer.

#include "application/application.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"

#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include "Utils/selection_handler_base.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Models/ContactListModel.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

class TestContactRowsE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    // The group row of the group of that name (-1: none).
    int groupRowOf(const QString& name) const
    {
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            auto* group = qobject_cast<Vyx::Contacts::IGroup*>(
                m->index(row, 0).data(Vyx::Models::ContactListModel::GroupRole).value<QObject*>());
            if (m->index(row, 0).data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 0 && group
                && group->getName() == name)
                return row;
        }
        return -1;
    }
    QQuickItem* row(const QString& name) const { return TestSupport::findItem(view(), name); }
    QString itemText(const QString& rowName, const QString& child) const
    {
        QQuickItem* item = row(rowName) ? TestSupport::findVisualChild(row(rowName), child) : nullptr;
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // The names the Directory view's rows show, in order.
    QStringList shownNames() const
    {
        QStringList names;
        QAbstractItemModel* m = model();
        for (int r = 0; m && r < m->rowCount(); ++r)
            if (m->index(r, 0).data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 1)
                names << m->index(r, 0).data().toString();
        return names;
    }
    // The name of the contact row under the pointer ("" when none is).
    QString nameUnderPointer() const
    {
        const QPointF at = view()->mapFromGlobal(QCursor::pos());
        QAbstractItemModel* m = model();
        for (int r = 0; m && r < m->rowCount(); ++r) {
            QQuickItem* item = row(QStringLiteral("contactRow%1").arg(r));
            if (item && item->isVisible()
                && item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).contains(at)) {
                auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                    m->index(r, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
                return contact ? contact->getDisplayName() : QString();
            }
        }
        return QString();
    }
    // The name of the contact the hover pop-up shows.
    QString shownName() const
    {
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(m_Main->contactMouseOver()->contact());
        return contact ? contact->getDisplayName() : QStringLiteral("<none>");
    }
    bool waitForBob() const
    {
        return QTest::qWaitFor([this] {
            const int bob = rowOf(QStringLiteral("Bob Baker"));
            return bob >= 0 && row(QStringLiteral("contactRow%1").arg(bob));
        });
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QVERIFY(model());
        QVERIFY(waitForBob());
    }

    void init()
    {
        QVERIFY(TestSupport::activate(m_Main));
        if (m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        // The pointer away from every row.
        QTest::mouseMove(view(), QPoint(1, 1));
        QTRY_VERIFY(!m_Main->contactMouseOver()->isVisible());
    }

    void cleanupTestCase() { STEP_DONE(signOutAtTheEnd()); }

    void restingOnARow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("restMs");
        QTest::addColumn<bool>("shown");
        QTest::newRow("bob, 250 ms") << "Bob Baker" << 250 << true;
        QTest::newRow("carol, 250 ms") << "Carol Chen" << 250 << true;
        QTest::newRow("bob, 150 ms") << "Bob Baker" << 150 << false;
        // One frame (10 ms) short of the 200: a timer started between two
        // frames counts from the frame before.
        QTest::newRow("bob, 180 ms") << "Bob Baker" << 180 << false;
    }

    // The pointer resting on a contact row: after 200 ms the pop-up shows
    // that contact; sooner it shows nothing; leaving the row hides it.
    void restingOnARow()
    {
        QFETCH(QString, name);
        QFETCH(int, restMs);
        QFETCH(bool, shown);
        QQuickItem* target = row(QStringLiteral("contactRow%1").arg(rowOf(name)));
        QVERIFY(target);
        TestSupport::DrivenClock clock(view()->engine());
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseMove(view(), centre);
        clock.advanceBy(restMs);
        if (!shown) {
            QVERIFY(!m_Main->contactMouseOver()->isVisible());
            // The rest of the 200 ms brings it.
            clock.advanceBy(200 - restMs + 20);
        }
        QTRY_VERIFY(m_Main->contactMouseOver()->isVisible());
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(m_Main->contactMouseOver()->contact());
        QVERIFY(contact);
        QCOMPARE(contact->getDisplayName(), name);
        // Off the list: gone.
        QTest::mouseMove(view(), QPoint(1, 1));
        clock.advanceBy(10);
        QTRY_VERIFY(!m_Main->contactMouseOver()->isVisible());
    }

    // A contact without a photo: resting on the row shows the pop-up with
    // the default picture, cropped to 50 x 50 in its one-pixel frame.
    void popUpShowsTheDefaultPicture()
    {
        const int carol = rowOf(QStringLiteral("Carol Chen"));
        QQuickItem* target = row(QStringLiteral("contactRow%1").arg(carol));
        QVERIFY(target);
        auto* person = qobject_cast<Vyx::Contacts::IContact*>(
            model()->index(carol, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
        QVERIFY(person && person->getPresence());
        QCOMPARE(person->getPresence()->avatar(), QString());
        TestSupport::DrivenClock clock(view()->engine());
        QTest::mouseMove(view(), target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        clock.advanceBy(250);
        QTRY_VERIFY(m_Main->contactMouseOver()->isVisible());
        QQuickItem* picture = TestSupport::findItem(m_Main->contactMouseOver(), QStringLiteral("mouseOverPicture"));
        QVERIFY(picture);
        QTRY_VERIFY(picture->isVisible());
        QCOMPARE(picture->width(), 52.0);
        QCOMPARE(picture->height(), 52.0);
        QTest::mouseMove(view(), QPoint(1, 1));
        clock.advanceBy(10);
        QTRY_VERIFY(!m_Main->contactMouseOver()->isVisible());
    }

    // The row's second line: the place (and the time there when it has a
    // time zone), or else the status text.
    void secondLineShowsThePlaceOrTheStatusText()
    {
        // The contact's own texts come set apart (U+2068 ... U+2069).
        const auto isolated = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
        const auto details = [this] {
            return itemText(QStringLiteral("contactRow%1").arg(rowOf(QStringLiteral("Bob Baker"))),
                            QStringLiteral("contactDetails"));
        };
        QVERIFY(play(QStringLiteral("presence bob 10 \"Back at <b>two</b>\"\nlocation bob\n")));
        QTRY_VERIFY(!m_Scenario->isRunning());
        QTRY_COMPARE(details(), isolated(QStringLiteral("Back at <b>two</b>")));
        QVERIFY(play(QStringLiteral("location bob Lisbon\n")));
        QTRY_COMPARE(details(), isolated(QStringLiteral("Lisbon")));
        QVERIFY(play(QStringLiteral("location bob\n")));
        QTRY_COMPARE(details(), isolated(QStringLiteral("Back at <b>two</b>")));
    }

    // Moving on to another row before 200 ms starts the time again.
    void movingOnStartsAgain()
    {
        QQuickItem* bob = row(QStringLiteral("contactRow%1").arg(rowOf("Bob Baker")));
        QQuickItem* carol = row(QStringLiteral("contactRow%1").arg(rowOf("Carol Chen")));
        QVERIFY(bob && carol);
        TestSupport::DrivenClock clock(view()->engine());
        QTest::mouseMove(view(), bob->mapToScene(QPointF(bob->width() / 2, bob->height() / 2)).toPoint());
        clock.advanceBy(150);
        QTest::mouseMove(view(), carol->mapToScene(QPointF(carol->width() / 2, carol->height() / 2)).toPoint());
        clock.advanceBy(150);
        QVERIFY(!m_Main->contactMouseOver()->isVisible());
        clock.advanceBy(70);
        QTRY_VERIFY(m_Main->contactMouseOver()->isVisible());
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(m_Main->contactMouseOver()->contact());
        QVERIFY(contact);
        QCOMPARE(contact->getDisplayName(), QStringLiteral("Carol Chen"));
    }

    void doubleClicks_data()
    {
        QTest::addColumn<QString>("where"); // "avatar" or "name"
        QTest::addColumn<int>("cardRequests");
        QTest::addColumn<int>("windows");
        QTest::newRow("avatar: the contact card") << "avatar" << 1 << 0;
        QTest::newRow("name: a call") << "name" << 0 << 1;
    }

    // A double click on bob's avatar asks for his contact card (action 15)
    // and calls nobody; on his name it calls him.
    void doubleClicks()
    {
        QFETCH(QString, where);
        QFETCH(int, cardRequests);
        QFETCH(int, windows);
        QSignalSpy requested(m_Main.data(), &QML::MainWindow::contactCardRequested);
        QQuickItem* target = row(QStringLiteral("contactRow%1").arg(rowOf("Bob Baker")));
        QVERIFY(target);
        QQuickItem* avatar = TestSupport::findVisualChild(target, QStringLiteral("contactAvatar"));
        QVERIFY(avatar && avatar->isVisible());
        const QPoint at = where == QLatin1String("avatar")
                              ? avatar->mapToScene(QPointF(avatar->width() / 2, avatar->height() / 2)).toPoint()
                              : target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        const int before = commsWindows().size();
        QTest::mouseMove(view(), at);
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(requested.count() + commsWindows().size() - before, cardRequests + windows);
        QCOMPARE(requested.count(), cardRequests);
        if (cardRequests > 0) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(requested.first().first().value<QObject*>());
            QVERIFY(contact);
            QCOMPARE(contact->getDisplayName(), QStringLiteral("Bob Baker"));
        }
        QCOMPARE(commsWindows().size() - before, windows);
        for (QPointer<QML::CommunicationsWindow> window : commsWindows()) {
            QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QStringLiteral("In call"), 10000);
            QVERIFY(TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                           QStringLiteral("toolbarButton_call"))
                        .isEmpty());
            QTRY_COMPARE(window->stateText(), QStringLiteral("Call ended"));
            QVERIFY(window->close());
            QTRY_VERIFY(window.isNull());
        }
    }

    void directoryViewFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found"); // whether some people hold it
        QTest::newRow("a name") << "rosa" << true;
        QTest::newRow("capitals") << "BERGER" << true;
        QTest::newRow("markup") << "<b>" << false;
        QTest::newRow("brackets") << "(" << false;
    }

    // The left pane's directory button shows the whole directory; typing
    // narrows it to the people holding the text; clearing brings back all.
    void directoryViewFilters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QAbstractItemModel* directory = m_Main->directoryModel();
        QVERIFY(directory);
        QTRY_COMPARE_WITH_TIMEOUT(directory->rowCount(), 10000, 20000);
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        PRESS(view(), "directoryButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("directoryView"));
        QTRY_COMPARE(shownNames().size(), 10000);
        // The list shows directory people, under the group row "Directory".
        QTRY_VERIFY(row(QStringLiteral("groupRow0")));
        QVERIFY(itemText(QStringLiteral("groupRow0"), QStringLiteral("groupTitle"))
                    .startsWith(QStringLiteral("Directory (10000)")));
        QTRY_VERIFY(row(QStringLiteral("contactRow1")));
        QCOMPARE(itemText(QStringLiteral("contactRow1"), QStringLiteral("contactName")),
                 directory->index(0, 0).data().toString().toHtmlEscaped());

        QStringList expected;
        for (int r = 0; r < directory->rowCount(); ++r) {
            const QString name = directory->index(r, 0).data().toString();
            if (name.contains(typed, Qt::CaseInsensitive))
                expected << name;
        }
        QVERIFY(expected.size() < 10000);
        QCOMPARE(!expected.isEmpty(), found);
        PRESS(view(), "searchField");
        QTest::keyClicks(view(), typed);
        QTRY_COMPARE(shownNames(), expected);
        QVERIFY(itemText(QStringLiteral("groupRow0"), QStringLiteral("groupTitle"))
                    .startsWith(QStringLiteral("Directory (%1)").arg(expected.size())));
        QTest::keyClick(view(), Qt::Key_Escape);
        QTRY_COMPARE(shownNames().size(), 10000);
    }

    // Closed as alice, the group stays closed when she signs in again (and
    // opens again with a click).
    void closedGroupSurvivesSigningInAgain()
    {
        const QString friends = QStringLiteral("Friends");
        int header = groupRowOf(friends);
        QVERIFY(header >= 0);
        QTRY_VERIFY(row(QStringLiteral("contactRow%1").arg(header + 1)));
        QVERIFY(row(QStringLiteral("contactRow%1").arg(header + 1))->isVisible());
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("groupRow%1").arg(header)).isEmpty());
        QTRY_VERIFY(!row(QStringLiteral("contactRow%1").arg(header + 1))->isVisible());
        QVERIFY(serviceIdle());

        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QVERIFY(waitForBob());
        header = groupRowOf(friends);
        QVERIFY(header >= 0);
        QTRY_VERIFY(row(QStringLiteral("groupRow%1").arg(header)));
        QTRY_COMPARE(itemText(QStringLiteral("groupRow%1").arg(header), QStringLiteral("groupArrow")),
                     QStringLiteral("\u25BA"));
        QVERIFY(!row(QStringLiteral("contactRow%1").arg(header + 1))
                || !row(QStringLiteral("contactRow%1").arg(header + 1))->isVisible());

        // Opened again: it shows its contacts, and stays open for the next sign-in.
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("groupRow%1").arg(header)).isEmpty());
        QTRY_VERIFY(row(QStringLiteral("contactRow%1").arg(header + 1))
                    && row(QStringLiteral("contactRow%1").arg(header + 1))->isVisible());
        QCOMPARE(itemText(QStringLiteral("groupRow%1").arg(header), QStringLiteral("groupArrow")),
                 QStringLiteral("\u25BC"));
        QVERIFY(serviceIdle());
    }

    void popUpNamesTheRowUnderAStillPointer_data()
    {
        QTest::addColumn<int>("restMs"); // on the row before the list moves
        QTest::newRow("pop-up shown before the list moves") << 300;
        QTest::newRow("pop-up not yet shown") << 100;
    }

    // The pointer rests still on a contact row while a call comes in and
    // the Active communications open above the list, pushing the rows
    // down under the pointer: the pop-up names the contact now under the
    // pointer, never the one that was there. Run on a desktop (a real X
    // server and a window manager) too, where the pointer is the server's.
    void popUpNamesTheRowUnderAStillPointer()
    {
        QFETCH(int, restMs);
        QQuickItem* strip = row(QStringLiteral("activeCommsContainer"));
        QVERIFY(strip);
        QTRY_COMPARE(strip->height(), 0.0);
        // Grace's row: the strip's rows bring Frank's, above hers, under
        // the pointer.
        QQuickItem* grace = row(QStringLiteral("contactRow%1").arg(rowOf(QStringLiteral("Grace Green"))));
        QVERIFY(grace);
        const QPoint centre = grace->mapToScene(QPointF(grace->width() / 2, grace->height() / 2)).toPoint();
        TestSupport::DrivenClock clock(view()->engine());
        QCursor::setPos(view()->mapToGlobal(centre));
        QTRY_COMPARE(nameUnderPointer(), QStringLiteral("Grace Green"));
        clock.advanceBy(restMs);
        if (restMs < 200) {
            QVERIFY(!m_Main->contactMouseOver()->isVisible());
        } else {
            QTRY_VERIFY(m_Main->contactMouseOver()->isVisible());
            QCOMPARE(shownName(), QStringLiteral("Grace Green"));
        }

        // Declined from the strip at the end, the call leaves it.
        auto decline = qScopeGuard([this] { TestSupport::clickItem(view(), QStringLiteral("declineButton")); });
        QVERIFY(play(QStringLiteral("incoming-call bob as c1\n")));
        QTRY_VERIFY(strip->height() > 0);
        // The call's pop-up takes no focus on a desktop; the offscreen
        // platform gives it the focus: the main window is active again.
        QVERIFY(TestSupport::activate(m_Main));
        // The rows settle where the strip leaves them: Frank's under the
        // pointer.
        QTRY_COMPARE(nameUnderPointer(), QStringLiteral("Frank Fischer"));
        // What the pop-up shows as time goes on, resting there: Frank.
        const auto shownAfterAWhile = [&] {
            clock.advanceBy(20);
            return m_Main->contactMouseOver()->isVisible() ? shownName() : QString();
        };
        QTRY_COMPARE(shownAfterAWhile(), QStringLiteral("Frank Fischer"));
        QCOMPARE(nameUnderPointer(), QStringLiteral("Frank Fischer"));
        decline.dismiss();
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("declineButton")).isEmpty());
        QTRY_COMPARE(strip->height(), 0.0);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestContactRowsE2e>(argc, argv);
}

#include "tst_e2e_contact_rows.moc"
