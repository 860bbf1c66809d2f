// The removal of a card's contact from the list, over a signed-in demo
// session: asked first unless the user turned the question off, removed and
// the card closed on Yes, nothing on No, the question gone with the card
// (nothing removed), and the name the question shows cut to 30 characters.

#include "Dialogs/message_window.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/contactcard/contact_card_removal.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include "demo_session.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using QML::ContactCardRemoval;

namespace {

// User setting that turns the removal question on or off. cleanup removes it so no row inherits
// the previous row's value.
const QString ConfirmKey = QStringLiteral("settings/confirmations/removeContact");
// Id looked up in the signed-in demo session's contact list.
constexpr int BobId = 2;

// Finds the question by its object name among top-level widgets. It returns null when none is
// shown, which removedAsAnswered compares against asked.
Dialogs::MessageWindow* shownQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->objectName() == QLatin1String("confirmCardDeletion"))
                return box;
    return nullptr;
}

} // namespace

class TestContactCardRemoval : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Theme = nullptr;

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
    }

    void cleanup()
    {
        // Deletes any message window a row left open, so shownQuestion in the next row cannot find
        // a stale one.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
                delete box;
        Vyx::Settings(Vyx::Settings::User).remove(ConfirmKey);
    }

    void removedAsAnswered_data()
    {
        QTest::addColumn<bool>("asked"); // the user's setting
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removed");
        // With the question turned off, request removes at once and the answer is unused.
        QTest::newRow("question turned off") << false << "" << true;
        QTest::newRow("yes") << true << "yes" << true;
        QTest::newRow("no") << true << "no" << false;
        // The card is deleted while the question is open.
        QTest::newRow("card closed first") << true << "close" << false;
    }

    void removedAsAnswered()
    {
        QFETCH(bool, asked);
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(demo.session);
        const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = demo.session->contactsManager();
        const Vyx::Contacts::ContactPtr bob = contacts->getContact(BobId);
        QVERIFY(bob);
        Vyx::Settings(Vyx::Settings::User).setValue(ConfirmKey, asked);
        QPointer<QML::Window> card = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
        card->show();
        // The removal is parented to the card, checked below, so deleting the card also takes the
        // removal and its question. The lambda hands back bob on each call.
        auto* removal = new ContactCardRemoval(
            contacts, [bob] { return bob.data(); }, nullptr, card);
        QCOMPARE(removal->parent(), card.data());
        removal->request();
        // Held as QPointer so the "close" row can wait for the question to disappear.
        QPointer<Dialogs::MessageWindow> question = shownQuestion();
        QCOMPARE(bool(question), asked);
        if (asked) {
            QCOMPARE(question->text(),
                     QStringLiteral("Are you sure you want to remove %1 from your contact list?").arg(bob->getName()));
            if (answer == QLatin1String("close")) {
                // Deleting the card removes the question; nothing is removed from the list.
                delete card.data();
                QTRY_VERIFY(question.isNull());
            } else {
                QPushButton* button = question->buttonBox()->button(
                    answer == QLatin1String("yes") ? QDialogButtonBox::Yes : QDialogButtonBox::No);
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        // Removal goes through the service scheduler, so the scheduler is drained before the list
        // is checked.
        demo.service->scheduler()->runUntilIdle();
        QCOMPARE(contacts->getContact(BobId).isNull(), removed);
        // Only the "close" row loses the card. Otherwise the card is hidden exactly when the
        // contact was removed.
        if (card)
            QCOMPARE(card->isVisible(), !removed);
        delete card.data();
    }

    void nameShownIsCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "Bob Baker"
                               << "Bob Baker";
        QTest::newRow("30 characters") << QString(30, QLatin1Char('b')) << QString(30, QLatin1Char('b'));
        // 31 characters are cut to the first 30 plus "...". 30 characters pass unchanged.
        QTest::newRow("31 characters") << QString(31, QLatin1Char('b')) << QString(30, QLatin1Char('b')) + "...";
        QTest::newRow("empty") << QString() << QString();
    }

    void nameShownIsCut()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // A contact made only to carry a name; no contacts list is passed.
        Vyx::Contacts::IContact contact(12, nullptr);
        contact.setProperty(Vyx::Contacts::Properties::Name, name);
        QML::Window card(false, Utils::WindowContext(nullptr, m_Theme));
        ContactCardRemoval removal(
            {}, [&contact] { return &contact; }, nullptr, &card);
        QCOMPARE(removal.contactName(), shown);
        // No contact getter at all gives an empty name rather than a failure.
        ContactCardRemoval nobody({}, {}, nullptr, &card);
        QCOMPARE(nobody.contactName(), QString());
    }
};

QTEST_MAIN(TestContactCardRemoval)
#include "tst_contact_card_removal.moc"
