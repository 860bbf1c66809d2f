// A contact's ring tone in the running program, as alice uses it with the
// mouse: the ring signal chosen on Bob's card stays chosen when the card is
// opened again, Bob's next call rings with it while others' calls ring
// with her own ringer, "Use default ring signal" gives Bob her ringer
// back, and a WAVE file of hers chosen through "Select other..." rings too.

#include "Utils/Sounds/temporary_file_player.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "application/application.h"
#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"
#include "wave_writer.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Classic = QStringLiteral(":/sounds/ring_classic.wav");
const QString Chime = QStringLiteral(":/sounds/ring_chime.wav");

QString shownText(QML::ContactCard* card, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(card->view(), name);
    return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(name);
}

} // namespace

class TestContactRingToneE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    bool rowShown(const QString& name) const
    {
        const int row = rowOf(name);
        QQuickItem* item = row < 0 ? nullptr : TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(row));
        QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName")) : nullptr;
        return text && text->property("text").toString() == name;
    }
    Utils::WindowManagerCallHelper* callHelper() const
    {
        Utils::CommunicationsWindowManager* manager = m_Main ? m_Main->commsWindowManager() : nullptr;
        return manager ? manager->callHelper() : nullptr;
    }
    Vyx::Contacts::Contacts* mine() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client() ? m_App->client()->currentSession() : nullptr;
        return session ? session->contactsManager().data() : nullptr;
    }

    // The contact's row, right button, View Profile; the card that opens.
    QML::ContactCard* openCard(const QString& name)
    {
        QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList"));
        if (!QTest::qWaitFor([this, list, name] {
                const int row = rowOf(name);
                if (row >= 0 && list)
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
                return rowShown(name);
            })) {
            qWarning() << name << "is not in the list";
            return nullptr;
        }
        const QString rowName = QStringLiteral("contactRow%1").arg(rowOf(name));
        QString problem = TestSupport::clickItem(view(), rowName);
        if (problem.isEmpty())
            problem = TestSupport::clickItem(view(), rowName, Qt::RightButton);
        QMenu* menu = nullptr;
        if (problem.isEmpty()
            && !QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
            problem = QStringLiteral("no menu");
        if (problem.isEmpty())
            problem = TestSupport::clickMenuEntry(menu, QStringLiteral("View Profile"));
        QML::ContactCard* card = nullptr;
        if (problem.isEmpty() && !QTest::qWaitFor([&card] { return (card = shownCard()); }))
            problem = QStringLiteral("no card");
        if (!problem.isEmpty())
            qWarning() << problem;
        return card;
    }

    void closeCard(QML::ContactCard* card)
    {
        QPointer<QML::ContactCard> guard(card);
        card->close();
        QTRY_VERIFY(guard.isNull());
    }

    // The ring signals heard for a call from `address`.
    QStringList ringsOfACallFrom(const QString& address)
    {
        QStringList rings;
        const QMetaObject::Connection started
            = connect(callHelper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert, this,
                      [this, &rings] { rings << callHelper()->ringer()->file(); });
        if (play(QStringLiteral("incoming-call %1 as c1\nafter 1 s: hang-up c1\n").arg(address)))
            (void)QTest::qWaitFor([this] { return !m_Scenario->isRunning(); }, 15000);
        disconnect(started);
        (void)QTest::qWaitFor([this] { return !callHelper()->isRinging(); }, 10000);
        return rings;
    }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        QTRY_VERIFY(callHelper() && callHelper()->ringer());
        // Her own ringer: the theme's classic one.
        QTRY_COMPARE(callHelper()->ringer()->file(), Classic);
    }

    void cleanup() { m_Scenario.reset(); }

    void cleanupTestCase() { STEP_DONE(signOutAtTheEnd()); }

    // The card lists the ring signals under the choice; a click on one
    // chooses it, the card shows it again when reopened, and Bob's call
    // rings with it; Carol's rings with alice's own ringer.
    void ringToneChosenByMouse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("bobRings");
        QTest::newRow("Chime") << "ringToneRow3"
                               << "Chime" << Chime;
        QTest::newRow("Classic") << "ringToneRow2"
                                 << "Classic" << Classic;
        QTest::newRow("Chime again") << "ringToneRow3"
                                     << "Chime" << Chime;
        QTest::newRow("default ring signal") << "ringToneRow1"
                                             << "Use default ring signal" << Classic;
    }

    void ringToneChosenByMouse()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        QFETCH(QString, bobRings);
        QVERIFY(TestSupport::activate(m_Main));
        QML::ContactCard* card = openCard(QStringLiteral("Bob Baker"));
        QVERIFY(card);
        QAbstractItemModel* ringers = qobject_cast<QAbstractItemModel*>(
            card->view()->rootContext()->contextProperty(QStringLiteral("ringerModel")).value<QObject*>());
        QVERIFY(ringers);
        QAbstractItemModelTester tester(ringers, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ringers->rowCount(), 4);
        QTRY_VERIFY(TestSupport::findItem(card->view(), QStringLiteral("ringToneButton"))
                    && TestSupport::findItem(card->view(), QStringLiteral("ringToneButton"))->isVisible());
        // Folded until clicked.
        const auto entryShown = [card, entry] {
            QQuickItem* item = TestSupport::findItem(card->view(), entry);
            return item && item->isVisible();
        };
        QVERIFY(!entryShown());
        PRESS(card->view(), "ringToneButton");
        QTRY_VERIFY(entryShown());
        QStringList offered;
        for (int row = 0; row < 4; ++row) {
            QQuickItem* item = TestSupport::findItem(card->view(), QStringLiteral("ringToneRow%1").arg(row));
            QQuickItem* text = item && !item->childItems().isEmpty() ? item->childItems().first() : nullptr;
            offered << (text ? text->property("text").toString() : QString());
        }
        QCOMPARE(offered, (QStringList{"Select other...", "Use default ring signal", "Classic", "Chime"}));
        const QString pressed = TestSupport::clickItem(card->view(), entry);
        QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
        QTRY_COMPARE(shownText(card, QStringLiteral("ringToneChoice")), shown);
        // The list folds once a row is chosen.
        QTRY_VERIFY(!entryShown());
        closeCard(card);

        // Kept: the card opened again shows it.
        card = openCard(QStringLiteral("Bob Baker"));
        QVERIFY(card);
        QTRY_COMPARE(shownText(card, QStringLiteral("ringToneChoice")), shown);
        closeCard(card);

        QCOMPARE(ringsOfACallFrom(QStringLiteral("sip:bob@demo.tavo")), QStringList{bobRings});
        // Another caller rings with alice's own ringer, and her ringer is
        // back once Bob's call is over.
        QCOMPARE(ringsOfACallFrom(QStringLiteral("sip:carol@demo.tavo")), QStringList{Classic});
        QTRY_COMPARE(callHelper()->ringer()->file(), Classic);
    }

    // "Select other..." opens the file chooser; a WAVE file of alice's
    // typed there becomes Bob's ring tone and rings his call, a file that
    // is no sound is refused with a message and changes nothing.
    void ringToneOfAFileOfTheUsers_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a WAVE file
        QTest::addColumn<bool>("taken");
        QTest::newRow("WAVE file") << QByteArray() << true;
        QTest::newRow("markup posing as a sound") << QByteArray("<html><script>alert(1)</script>") << false;
    }

    void ringToneOfAFileOfTheUsers()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString path = folder.filePath(QStringLiteral("bob's ring.wav"));
        if (content.isEmpty()) {
            path = TestSupport::writePcmWave(path, QByteArray(3200, '\0'));
            QVERIFY(!path.isEmpty());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(TestSupport::activate(m_Main));
        QML::ContactCard* card = openCard(QStringLiteral("Bob Baker"));
        QVERIFY(card);
        // Chime first: a refused file leaves it.
        PRESS(card->view(), "ringToneButton");
        PRESS(card->view(), "ringToneRow3");
        QTRY_COMPARE(shownText(card, QStringLiteral("ringToneChoice")), QStringLiteral("Chime"));
        PRESS(card->view(), "ringToneButton");
        PRESS(card->view(), "ringToneRow0");
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = card->findChild<QFileDialog*>()) && chooser->isVisible());
        STEP_DONE(TestSupport::typeFileName(chooser, path));
        if (taken) {
            QTRY_COMPARE(shownText(card, QStringLiteral("ringToneChoice")), path);
        } else {
            QMessageBox* box = nullptr;
            QTRY_VERIFY(box = card->findChild<QMessageBox*>(QStringLiteral("refusedSoundFile")));
            QTRY_VERIFY(box->isVisible());
            QVERIFY(box->text().contains(QStringLiteral("cannot be used as a ring signal")));
            QPointer<QMessageBox> guard(box);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(guard.isNull());
            QCOMPARE(shownText(card, QStringLiteral("ringToneChoice")), QStringLiteral("Chime"));
        }
        closeCard(card);
        QCOMPARE(ringsOfACallFrom(QStringLiteral("sip:bob@demo.tavo")), QStringList{taken ? path : Chime});
        QTRY_COMPARE(callHelper()->ringer()->file(), Classic);
        // Back to her ringer for the next test.
        card = openCard(QStringLiteral("Bob Baker"));
        QVERIFY(card);
        PRESS(card->view(), "ringToneButton");
        PRESS(card->view(), "ringToneRow1");
        QTRY_COMPARE(shownText(card, QStringLiteral("ringToneChoice")), QStringLiteral("Use default ring signal"));
        closeCard(card);
    }

    // A contact who is not on the list (a directory result, a caller) has
    // no ring tone to choose; the card of a new contact offers none.
    void newContactCardOffersNoRingTone()
    {
        QVERIFY(TestSupport::activate(m_Main));
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = shownCard());
        QQuickItem* box = TestSupport::findItem(card->view(), QStringLiteral("contactCardRingTone"));
        QVERIFY(box);
        QVERIFY(!box->isVisible());
        closeCard(card);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestContactRingToneE2e>(argc, argv);
}

#include "tst_e2e_contact_ring_tone.moc"
