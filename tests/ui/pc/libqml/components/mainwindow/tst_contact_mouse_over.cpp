// The hover pop-up: what it says for each kind of history entry, for a
// contact (location, status; with Ctrl the IM address and the devices),
// for a participant's role; every text plain; a long name cut at 150; it
// hides 5 s after the last contact it was given (driven clock).

#include "Providers/Factory/factory.h"
#include "Utils/presence_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "Utils/qml_helper.h"
#include "Utils/string_helper.h"

#include "demo_session.h"
#include "driven_view_timer.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Presence/PresenceData.h>

#include <QQuickItem>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace V = Vyx::Backend::Vocabulary::Timeline;

// Tests the ContactMouseOver QML pop-up. init makes a fresh pop-up with a hand-driven timer for
// each row, and cleanup fails the row if the document logged any warning.
class TestContactMouseOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void historyEntryTexts_data();
    void historyEntryTexts();
    void contactTexts_data();
    void contactTexts();
    void ctrlAddsTheImAddressAndDevices();
    void roleLine_data();
    void roleLine();
    void hidesFiveSecondsAfterTheLastContact();
    void withoutFactoryNothingLoads();

private:
    QString text(const QString& name) const;
    bool shown(const QString& name) const;
    // Every text of the document is plain text.
    void verifyPlainTexts() const;
    Vyx::Contacts::IContact* contact(const QString& name);

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    // Reset first in cleanup, before m_Owner, so the pop-up never outlives the contacts and
    // entries it shows.
    std::unique_ptr<QML::ContactMouseOver> m_PopUp;
    // Handed to the pop-up. Tests move its time forward by hand instead of waiting in real time.
    DrivenViewTimer* m_Timer = nullptr;
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    // Parent of every contact and history entry a row makes, so they all go together in cleanup.
    std::unique_ptr<QObject> m_Owner;
};

void TestContactMouseOver::initTestCase()
{
    ApplicationInfo::initResources();
    // The default theme's resource file is registered too. The test fails if it cannot be loaded.
    QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
    // The presence helper is needed later to build the expected device texts.
    QVERIFY(m_Factory->getPresenceHelper());
}

// A new log capture, owner, timer and pop-up for each row. activate() must load the document and
// give a root object.
void TestContactMouseOver::init()
{
    m_Log = std::make_unique<TestSupport::LogCapture>();
    m_Owner = std::make_unique<QObject>();
    m_Timer = new DrivenViewTimer;
    m_PopUp = std::make_unique<QML::ContactMouseOver>(m_Factory, m_Theme, nullptr, m_Timer);
    QVERIFY(m_PopUp->activate());
    QVERIFY(m_PopUp->rootObject());
}

void TestContactMouseOver::cleanup()
{
    // The pop-up and the objects it shows are released before the log is checked, so warnings
    // raised during teardown count too.
    m_PopUp.reset();
    m_Owner.reset();
    // The document ran without a warning.
    QCOMPARE(
        m_Log->findAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("ContactMouseOver.qml")).size(),
        0);
    m_Log.reset();
}

// Returns the named item's text. A missing item gives "<no name>", so it fails a comparison
// visibly instead of matching an empty expectation.
QString TestContactMouseOver::text(const QString& name) const
{
    QQuickItem* item = TestSupport::findItem(m_PopUp.get(), name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// A missing item counts as not shown.
bool TestContactMouseOver::shown(const QString& name) const
{
    QQuickItem* item = TestSupport::findItem(m_PopUp.get(), name);
    return item && item->isVisible();
}

// Looks only at QQuickText items under the root and requires textFormat 0 on each one. Requiring
// at least 7 keeps the check from passing on an empty document.
void TestContactMouseOver::verifyPlainTexts() const
{
    const QList<QQuickItem*> items = m_PopUp->rootObject()->findChildren<QQuickItem*>();
    int texts = 0;
    for (QQuickItem* item : items) {
        if (qstrcmp(item->metaObject()->className(), "QQuickText") != 0)
            continue;
        ++texts;
        // On failure, the message names the item by its objectName.
        QVERIFY2(item->property("textFormat").toInt() == 0, qPrintable(item->objectName()));
    }
    QVERIFY(texts >= 7);
}

// Makes a contact with the given name, parented to m_Owner, so it lives until cleanup.
Vyx::Contacts::IContact* TestContactMouseOver::contact(const QString& name)
{
    auto* made = new Vyx::Contacts::IContact(900, m_Owner.get());
    made->setProperty(Vyx::Contacts::Properties::Name, name);
    return made;
}

void TestContactMouseOver::historyEntryTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("snippet");
    // Each row gives the entry's type, direction and snippet. In the expected description, %P and
    // %D are filled in by the test.
    QTest::addColumn<QString>("description"); // %P the phone, %D the duration

    QTest::newRow("missed call") << V::Value::Call << V::Value::Missed << ""
                                 << "Missed Call %P";
    QTest::newRow("outgoing call") << V::Value::Call << V::Value::Outgoing << ""
                                   << "Outgoing Call %P";
    QTest::newRow("incoming call") << V::Value::Call << V::Value::Incoming << ""
                                   << "Incoming Call %P";
    // A message's start is set apart from what follows it (U+2068 ... U+2069).
    QTest::newRow("chat") << V::Value::Chat << V::Value::Incoming << "See you at 3"
                          << "\u2068See you at 3\u2069";
    // Markup in a snippet comes through unchanged and is shown as text, since every text is plain.
    QTest::newRow("chat with markup") << V::Value::Chat << V::Value::Incoming
                                      << "<b>bold</b> <img src=x onerror=alert(1)> &amp;"
                                      << "\u2068<b>bold</b> <img src=x onerror=alert(1)> &amp;\u2069";
    // The stray closing isolate at the start is dropped, and a U+202C is added before the closing
    // U+2069, so the right-to-left override ends inside the snippet.
    QTest::newRow("chat with a right-to-left override")
        << V::Value::Chat << V::Value::Incoming << "\u2069evil\u202Egnp.exe"
        << "\u2068evil\u202Egnp.exe\u202C\u2069";
    // Voice and video lines show the entry's duration as formatted by the QML helper.
    QTest::newRow("voice message") << V::Value::Voice << V::Value::Incoming << ""
                                   << "Voice, %D";
    QTest::newRow("video message") << V::Value::Video << V::Value::Incoming << ""
                                   << "Video, %D";
    QTest::newRow("fax") << V::Value::Fax << V::Value::Incoming << ""
                         << "Fax";
}

void TestContactMouseOver::historyEntryTexts()
{
    QFETCH(QString, type);
    QFETCH(QString, direction);
    QFETCH(QString, snippet);
    QFETCH(QString, description);

    // Parented to m_Owner. update must accept the whole field map.
    auto* entry = new Vyx::Models::TimelineEntry(QStringLiteral("e1"), m_Owner.get());
    const QDateTime time = QDateTime::fromString(QStringLiteral("2026-03-04T10:20:00"), Qt::ISODate);
    // The party address carries the phone number that replaces %P. A duration of 65 is expected to
    // show as the helper's formatting of 65000 ms.
    QVERIFY(entry->update({{V::Field::Type, type},
                           {V::Field::Direction, direction},
                           {V::Field::Party, QStringLiteral("sip:+15550102@demo.tavo")},
                           {V::Field::Name, QStringLiteral("Bob Baker")},
                           {Vyx::Backend::Keys::Time, time.toMSecsSinceEpoch()},
                           {V::Field::Duration, 65},
                           {V::Field::Snippet, snippet}}));
    m_PopUp->setTimelineEntry(entry);
    m_PopUp->setContact(contact(QStringLiteral("Bob Baker")));

    QML::QmlHelper* helper = m_PopUp->qmlHelper();
    // The expected text is built with the same helper the pop-up uses, so it follows whatever
    // format that helper produces.
    description.replace(QLatin1String("%P"), QStringLiteral("+15550102"));
    description.replace(QLatin1String("%D"), helper->formatHistoryEntryDurationinMsecs(65000));
    QCOMPARE(text(QStringLiteral("mouseOverName")), QStringLiteral("Bob Baker"));
    QVERIFY(shown(QStringLiteral("mouseOverTime")));
    QCOMPARE(text(QStringLiteral("mouseOverTime")), helper->formatDateTime(time));
    QVERIFY(shown(QStringLiteral("mouseOverDescription")));
    QCOMPARE(text(QStringLiteral("mouseOverDescription")), description);
    // A history entry shows no location and no status.
    QVERIFY(!shown(QStringLiteral("mouseOverLocation")));
    QVERIFY(!shown(QStringLiteral("mouseOverStatus")));
    QVERIFY(!shown(QStringLiteral("mouseOverRole")));
    verifyPlainTexts();
}

void TestContactMouseOver::contactTexts_data()
{
    QTest::addColumn<bool>("hasContact");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("status");
    // Besides the contact's fields, each row gives the name the pop-up is expected to show.
    QTest::addColumn<QString>("shownName");

    const QString huge(10000, QLatin1Char('N'));
    QTest::newRow("name, location and status") << true << "Bob Baker"
                                               << "Berlin office"
                                               << "In a meeting"
                                               << "Bob Baker";
    // With no location, the location line holds only the local time.
    QTest::newRow("no location: the time alone") << true << "Bob Baker"
                                                 << ""
                                                 << "Lunch"
                                                 << "Bob Baker";
    QTest::newRow("no status") << true << "Bob Baker"
                               << "Home"
                               << ""
                               << "Bob Baker";
    // With no contact, or a contact whose name is empty, the name line reads "Unknown".
    QTest::newRow("no contact") << false << ""
                                << ""
                                << ""
                                << "Unknown";
    QTest::newRow("empty name") << true << ""
                                << ""
                                << ""
                                << "Unknown";
    // A name longer than 150 characters is cut to 150 with "..." added. 150 characters stay whole,
    // and 151 become 150 plus "...".
    QTest::newRow("150 characters stay whole") << true << QString(150, QLatin1Char('a')) << ""
                                               << "" << QString(150, QLatin1Char('a'));
    QTest::newRow("151 characters are cut") << true << QString(151, QLatin1Char('a')) << ""
                                            << "" << QString(150, QLatin1Char('a')) + QStringLiteral("...");
    QTest::newRow("10,000 characters are cut at 150") << true << huge << ""
                                                      << "" << QString(150, QLatin1Char('N')) + QStringLiteral("...");
    // Markup in the name, location and status is shown literally.
    QTest::newRow("markup stays text") << true << "<b>Bob</b> <i>x</i>"
                                       << "<a href=\"x\">here</a>"
                                       << "<script>alert(1)</script>"
                                       << "<b>Bob</b> <i>x</i>";
    // Control characters and a right-to-left override in the name are kept as they stand.
    QTest::newRow("control characters") << true << QStringLiteral("Bob\u0001\u202E") << QStringLiteral("A\tB")
                                        << QStringLiteral("x\ny") << QStringLiteral("Bob\u0001\u202E");
}

void TestContactMouseOver::contactTexts()
{
    QFETCH(bool, hasContact);
    QFETCH(QString, name);
    QFETCH(QString, location);
    QFETCH(QString, status);
    QFETCH(QString, shownName);

    Vyx::Contacts::IContact* person = hasContact ? contact(name) : nullptr;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-04T08:15:00Z"), Qt::ISODate);
    if (person) {
        // Sets the status text with state 10. The presence clock is then pinned to a fixed UTC
        // instant, so the shown time is known.
        person->getPresence()->update(10, status, false);
        person->getPresence()->setClock([now] { return now; });
        person->getPresence()->setDetails(location, now.toMSecsSinceEpoch(), {});
        // The person's place is in UTC+01:00: the line gives the time there.
        QVariantMap place = person->getPresence()->getLocationInfo();
        place.insert(QStringLiteral("timeZone"), QStringLiteral("+01:00"));
        person->getPresence()->setLocationInfo(place);
    }
    // No timeline entry, so the pop-up shows the contact view.
    m_PopUp->setTimelineEntry(nullptr);
    m_PopUp->setContact(person);

    QCOMPARE(text(QStringLiteral("mouseOverName")), shownName);
    QVERIFY(!shown(QStringLiteral("mouseOverTime")));
    QVERIFY(!shown(QStringLiteral("mouseOverDescription")));
    QCOMPARE(shown(QStringLiteral("mouseOverLocation")), hasContact);
    if (hasContact) {
        // The fixed instant is 08:15 UTC. With the place at +01:00, the expected time is 09:15.
        const QString time = m_PopUp->qmlHelper()->formatTime(QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
        // The location and the status text are set apart from what follows them.
        QCOMPARE(text(QStringLiteral("mouseOverLocation")),
                 location.isEmpty() ? time : Utils::StringHelper::isolate(location) + QLatin1Char(' ') + time);
    }
    QCOMPARE(shown(QStringLiteral("mouseOverStatus")), !status.isEmpty());
    // Compared even when the status is empty, against the isolated empty string.
    QCOMPARE(text(QStringLiteral("mouseOverStatus")), Utils::StringHelper::isolate(status));
    // Without Ctrl no IM address and no device.
    QVERIFY(!shown(QStringLiteral("mouseOverJid")));
    QVERIFY(!shown(QStringLiteral("mouseOverDevices")));
    // The frame holds the name.
    QVERIFY(m_PopUp->rootObject()->width() >= 200);
    // The frame is at least as wide as the name line needs.
    QVERIFY(m_PopUp->rootObject()->width()
            >= TestSupport::findItem(m_PopUp.get(), QStringLiteral("mouseOverName"))->implicitWidth());
    verifyPlainTexts();
}

void TestContactMouseOver::ctrlAddsTheImAddressAndDevices()
{
    Vyx::Contacts::IContact* bob = contact(QStringLiteral("Bob Baker"));
    bob->setProperty(Vyx::Contacts::Properties::Jid, QStringLiteral("bob@demo.tavo"));
    bob->getPresence()->update(17, QStringLiteral("Busy"), false);
    // Three devices are given. The third has an empty resource, and no mouseOverDevice2 is
    // expected for it.
    bob->getPresence()->setDetails(
        QString(), 0,
        {QVariantMap{{"resource", "desk"}, {"state", 10}, {"status", "At my desk"}},
         QVariantMap{{"resource", "<b>laptop</b>"}, {"state", 17}, {"status", "<i>In a meeting</i>"}},
         QVariantMap{{"resource", ""}, {"state", 10}, {"status", "no resource: left out"}}});
    m_PopUp->setContact(bob);
    // On screen, so that its columns are laid out.
    m_PopUp->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_PopUp.get()));
    QVERIFY(!shown(QStringLiteral("mouseOverJid")));
    // The text column (beside the picture, which may be the taller).
    QQuickItem* column = TestSupport::findItem(m_PopUp.get(), QStringLiteral("mouseOverName"))->parentItem();
    QVERIFY(column);
    // The column's height before extending, compared with its height afterwards.
    const qreal plainHeight = column->height();

    QSignalSpy extended(m_PopUp.get(), &QML::ContactMouseOver::extendedChanged);
    // Set twice, but only the real change emits extendedChanged.
    m_PopUp->setExtended(true);
    m_PopUp->setExtended(true);
    QCOMPARE(extended.count(), 1);
    QVERIFY(shown(QStringLiteral("mouseOverJid")));
    QCOMPARE(text(QStringLiteral("mouseOverJid")), QStringLiteral("bob@demo.tavo"));
    QVERIFY(shown(QStringLiteral("mouseOverDevices")));
    Utils::PresenceHelper* presence = m_Factory->getPresenceHelper();
    // Each device line is the isolated resource, a colon, the presence helper's availability text,
    // and the isolated status in parentheses. Markup in them stays literal.
    QCOMPARE(text(QStringLiteral("mouseOverDevice0")), QStringLiteral("\u2068desk\u2069: %1 (\u2068At my desk\u2069)")
                                                           .arg(presence->availabilityText(10, true, false)));
    QCOMPARE(text(QStringLiteral("mouseOverDevice1")),
             QStringLiteral("\u2068<b>laptop</b>\u2069: %1 (\u2068<i>In a meeting</i>\u2069)")
                 .arg(presence->availabilityText(17, true, false)));
    QVERIFY(!TestSupport::findItem(m_PopUp.get(), QStringLiteral("mouseOverDevice2")));
    // Extending must grow the text column by at least 3 * 13. The test waits, because the layout
    // settles over event-loop turns.
    QTRY_VERIFY(column->height() >= plainHeight + 3 * 13);
    QVERIFY(m_PopUp->rootObject()->height() >= column->height());
    // The pop-up grew with its document.
    QTRY_COMPARE(m_PopUp->height(), qCeil(m_PopUp->rootObject()->height()));

    // The devices change while it shows.
    bob->getPresence()->setDetails(QString(), 0, {QVariantMap{{"resource", "phone"}, {"state", 5}, {"status", ""}}});
    // The device lines follow presence updates while the pop-up shows. One device is left, and its
    // empty status gives "()".
    QTRY_COMPARE(text(QStringLiteral("mouseOverDevice0")),
                 QStringLiteral("\u2068phone\u2069: %1 ()").arg(presence->availabilityText(5, true, false)));
    QVERIFY(!TestSupport::findItem(m_PopUp.get(), QStringLiteral("mouseOverDevice1")));
    verifyPlainTexts();

    // Switching extended off hides the address and the devices again.
    m_PopUp->setExtended(false);
    QVERIFY(!shown(QStringLiteral("mouseOverJid")));
    QVERIFY(!shown(QStringLiteral("mouseOverDevices")));
}

void TestContactMouseOver::roleLine_data()
{
    QTest::addColumn<int>("affiliation");
    // The row labels name the affiliation values as they stand. An empty role means no role line
    // is shown.
    QTest::addColumn<QString>("role"); // empty: no role line

    QTest::newRow("none") << 0 << "";
    QTest::newRow("pending") << 2 << "pending chat";
    QTest::newRow("guest") << 4 << "";
    QTest::newRow("member") << 5 << "";
    QTest::newRow("administrator") << 6 << "moderator";
    QTest::newRow("owner") << 7 << "owner";
    QTest::newRow("out of range") << 99 << "";
}

void TestContactMouseOver::roleLine()
{
    QFETCH(int, affiliation);
    QFETCH(QString, role);
    m_PopUp->setContact(contact(QStringLiteral("Bob Baker")));
    // A fresh pop-up starts at affiliation 0 with no role line.
    QCOMPARE(m_PopUp->affiliation(), 0);
    QVERIFY(!shown(QStringLiteral("mouseOverRole")));
    QSignalSpy changed(m_PopUp.get(), &QML::ContactMouseOver::affiliationChanged);
    // Set twice. Values other than 0 emit affiliationChanged once. 0 equals the current value, so
    // it emits nothing.
    m_PopUp->setAffiliation(affiliation);
    m_PopUp->setAffiliation(affiliation);
    QCOMPARE(changed.count(), affiliation == 0 ? 0 : 1);
    QCOMPARE(shown(QStringLiteral("mouseOverRole")), !role.isEmpty());
    // Compared even when hidden. The item exists and reads empty when there is no role.
    QCOMPARE(text(QStringLiteral("mouseOverRole")), role);
}

void TestContactMouseOver::hidesFiveSecondsAfterTheLastContact()
{
    Vyx::Contacts::IContact* bob = contact(QStringLiteral("Bob Baker"));
    QSignalSpy changed(m_PopUp.get(), &QML::ContactMouseOver::contactChanged);
    m_PopUp->setContact(bob);
    m_PopUp->show();
    QCOMPARE(changed.count(), 1);
    // The hide countdown is driven by the timer. At 4999 ms the pop-up still shows, and at 5000 ms
    // it is hidden.
    m_Timer->advanceBy(4999);
    QVERIFY(m_PopUp->isVisible());
    m_Timer->advanceBy(1);
    QVERIFY(!m_PopUp->isVisible());

    // The same contact again: nothing announced, the 5 s start anew.
    m_PopUp->show();
    m_PopUp->setContact(bob);
    m_Timer->advanceBy(3000);
    // Giving the same contact again after 3000 ms restarts the 5 s without a new contactChanged.
    // The pop-up hides 5000 ms after this call, not after the first.
    m_PopUp->setContact(bob);
    QCOMPARE(changed.count(), 1);
    m_Timer->advanceBy(4999);
    QVERIFY(m_PopUp->isVisible());
    m_Timer->advanceBy(1);
    QVERIFY(!m_PopUp->isVisible());
}

void TestContactMouseOver::withoutFactoryNothingLoads()
{
    // Made without a factory and without a driven timer.
    QML::ContactMouseOver lonely(nullptr, m_Theme, nullptr);
    TestSupport::LogCapture log;
    QVERIFY(!lonely.activate());
    QVERIFY(!lonely.rootObject());
    // activate() fails, leaves no root object, and logs exactly one error-level assertion message.
    QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EError,
                              QStringLiteral("failed. Returning from failed assertion with return value")),
             1);
}

QTEST_MAIN(TestContactMouseOver)
#include "tst_contact_mouse_over.moc"
