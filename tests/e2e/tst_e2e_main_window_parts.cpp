// Parts of the main window in the running program, used as a person does:
// the dial pad view folds the active communications to the calls, and the
// contacts view opens them again as the header left them; the contacts view
// sorts as the user last chose (also the own contacts found); a call taken
// on another device brings the window back from the background; the
// server's banner at the foot, with its strip that loads it again; and a
// picture file dropped on the own picture.

#include "application/application.h"
#include "application/program.h"
#include "Models/active_comms_model.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

namespace {

const QString Alice = QStringLiteral("alice@demo.tavo");
const QString SortKey = QStringLiteral("contactlist/sort");
// The server's banner: shown, its address, its height.
const int BannerShown = 402;
const int BannerAddress = 403;
const int BannerHeight = 404;
// The windows of calls come forward themselves.
const int CallsBringTheirWindows = 81;

} // namespace

class TestMainWindowPartsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMainWindowPartsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> m_Main;
    QTemporaryDir m_Folder;

    QQuickWidget* view() const { return m_Main ? m_Main->view() : nullptr; }

    QString headerText() const
    {
        QQuickItem* text = TestSupport::findItem(view(), QStringLiteral("activeCommsHeaderText"));
        return text ? text->property("text").toString() : QStringLiteral("no header");
    }

    QPointer<QML::MainWindow> signedIn()
    {
        m_Main = signInAlice();
        if (m_Main && !QTest::qWaitFor([this] { return m_Main && m_Main->isActivationDone(); }, 30000))
            return nullptr;
        return m_Main;
    }

    // Clicks a left pane button and waits for its view.
    bool show(const QString& button, const QString& view)
    {
        const QString problem = TestSupport::clickItem(this->view(), button);
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return false;
        }
        return QTest::qWaitFor([this, view] { return m_Main && m_Main->activeView() == view; });
    }

    // The names of the contact list's contact rows, top down.
    QStringList shownNames() const
    {
        QStringList names;
        QAbstractItemModel* model = m_Main ? m_Main->contactListModel() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                model->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact)
                names << contact->getName();
        }
        return names;
    }

    // Whether `first` shows above `second` (both shown).
    bool above(const QString& first, const QString& second) const
    {
        const QStringList names = shownNames();
        const int a = names.indexOf(first);
        const int b = names.indexOf(second);
        return a >= 0 && b >= 0 && a < b;
    }

    Vyx::Presence::PresenceData* ownPresence() const
    {
        Vyx::Sessions::SessionManagerBase* s = m_App->client() ? m_App->client()->currentSession() : nullptr;
        return s && s->contactsManager() ? s->contactsManager()->ownContact()->getPresence() : nullptr;
    }

    static QWidget* shownBox(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == name)
                return w;
        return nullptr;
    }

    QMap<int, QVariant>& aliceConfiguration() { return service()->dataAccount(Alice)->configuration; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        QVERIFY(hangUpEverything());
        for (int id : {BannerShown, BannerAddress, BannerHeight, CallsBringTheirWindows})
            aliceConfiguration().remove(id);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("avatarRefused"))
                w->close();
        if (m_Main) {
            m_Main->showNormal();
            QCOMPARE(TestSupport::signOutFrom(m_Main, m_App), QString());
        }
        QTRY_VERIFY(!m_App->mainWindow());
        Vyx::Service::Script(service()).setPresence(QStringLiteral("alice"), 10, QString());
        QVERIFY(serviceIdle());
    }

    // A call rings and a chat came in: the first call opened the list. The
    // dial pad shows only the call; the contacts view shows both again
    // only when the header last opened the list.
    void dialPadFoldsTheListAndContactsOpensItAsTheHeaderLeftIt_data()
    {
        QTest::addColumn<bool>("headerOpened");
        QTest::newRow("opened by the first call") << false;
        QTest::newRow("closed and opened by the header") << true;
    }

    void dialPadFoldsTheListAndContactsOpensItAsTheHeaderLeftIt()
    {
        QFETCH(bool, headerOpened);
        QVERIFY(signedIn());
        QAbstractItemModelTester tester(m_Main->activeCommsFilter(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (1)"));
        QVERIFY(play(QStringLiteral("message sip:frank@demo.tavo \"Lunch at noon?\"\n")));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (2)"));
        if (headerOpened) {
            PRESS(view(), "activeCommsHeader");
            QTRY_COMPARE(headerText(), QStringLiteral("Active (1 of 2)"));
            PRESS(view(), "activeCommsHeader");
            QTRY_COMPARE(headerText(), QStringLiteral("Active (2)"));
        }

        QVERIFY(show(QStringLiteral("dialpadButton"), QStringLiteral("dialpadView")));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (1 of 2)"));
        QCOMPARE(m_Main->activeCommsFilter()->rowCount(), 1);

        QVERIFY(show(QStringLiteral("contactsButton"), QStringLiteral("contactsView")));
        QTRY_COMPARE(headerText(), headerOpened ? QStringLiteral("Active (2)") : QStringLiteral("Active (1 of 2)"));
        QCOMPARE(m_Main->activeCommsFilter()->isOpen(), headerOpened);
        // The history view does the same as the contacts view.
        QVERIFY(show(QStringLiteral("dialpadButton"), QStringLiteral("dialpadView")));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (1 of 2)"));
        QVERIFY(show(QStringLiteral("historyButton"), QStringLiteral("historyView")));
        QTRY_COMPARE(m_Main->activeCommsFilter()->isOpen(), headerOpened);
    }

    // The sort chosen elsewhere (another window of the program wrote it)
    // shows when the contacts view comes back; the own contacts found sort
    // the same way.
    void contactsViewSortsAsTheUserLastChose_data()
    {
        QTest::addColumn<QString>("before"); // the setting at sign-in
        QTest::addColumn<QString>("chosen"); // written while signed in
        QTest::addColumn<QString>("top");    // of the two, the one shown first
        QTest::addColumn<QString>("below");
        QTest::newRow("by first name") << "last name"
                                       << "first name"
                                       << "Amy Zorn"
                                       << "Zed Adams";
        QTest::newRow("by last name") << "first name"
                                      << "last name"
                                      << "Zed Adams"
                                      << "Amy Zorn";
        // Anything but "first name" sorts by last name.
        QTest::newRow("unknown value") << "first name"
                                       << "<b>middle</b>\n"
                                       << "Zed Adams"
                                       << "Amy Zorn";
    }

    void contactsViewSortsAsTheUserLastChose()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, top);
        QFETCH(QString, below);
        Vyx::Settings(Vyx::Settings::User).setValue(SortKey, before);
        QVERIFY(signedIn());
        QVERIFY(play(QStringLiteral("@alice contact-added \"Zed Adams\" zed@example.org\n"
                                    "@alice contact-added \"Amy Zorn\" amy@example.org\n")));
        QTRY_VERIFY(above(below, top));

        Vyx::Settings(Vyx::Settings::User).setValue(SortKey, chosen);
        QVERIFY(show(QStringLiteral("dialpadButton"), QStringLiteral("dialpadView")));
        // Nothing changes before the contacts view shows again.
        QVERIFY(above(below, top));
        QVERIFY(show(QStringLiteral("contactsButton"), QStringLiteral("contactsView")));
        QTRY_VERIFY(above(top, below));

        // Both hold a "z": the own contacts found, in the same order.
        TYPE_INTO(view(), "searchInput", "z");
        QTRY_VERIFY(m_Main->isSearching());
        QTRY_VERIFY(above(top, below));
        QVERIFY(!shownNames().contains(QStringLiteral("Bob Baker")));
        QTest::keyClick(view(), Qt::Key_Escape);
        QTRY_VERIFY(!m_Main->isSearching());

        // Gone while signed in: nothing.
        for (const QString& name : {QStringLiteral("zed@example.org"), QStringLiteral("amy@example.org")})
            if (Vyx::Contacts::ContactPtr contact = this->contact(name))
                m_App->client()->currentSession()->contactsManager()->removeContact(contact);
    }

    // Another device of the user took a call: the program comes forward,
    // the main window too unless calls bring only their own windows.
    void callTakenElsewhereBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("callsBringTheirWindows");
        QTest::newRow("the main window comes forward") << false;
        QTest::newRow("value 81: only the call's window") << true;
    }

    void callTakenElsewhereBringsTheWindowBack()
    {
        QFETCH(bool, callsBringTheirWindows);
        if (callsBringTheirWindows)
            aliceConfiguration()[CallsBringTheirWindows] = true;
        QVERIFY(signedIn());
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_VERIFY(activeCommRow(QStringLiteral("sip:bob@demo.tavo")));
        // The person puts the main window away.
        m_Main->showMinimized();
        QTRY_VERIFY(m_Main->isMinimized());
        QVERIFY(!m_Main->isActiveWindow());
        const QString call = alicesCalls().value(0).id;
        QVERIFY(!call.isEmpty());
        QVERIFY(play(QStringLiteral("background-activate %1\n").arg(call)));
        if (callsBringTheirWindows) {
            // The call's window came forward; the main window stays away.
            QTRY_VERIFY(QApplication::activeWindow()
                        && QApplication::activeWindow()->objectName() == QLatin1String("CommunicationsWindow"));
            QVERIFY(m_Main->isMinimized());
        } else {
            // The main window comes back, and the call's window, told after
            // it, ends above it and active.
            QTRY_VERIFY(!m_Main->isMinimized());
            QVERIFY(m_Main->isVisible());
            QTRY_VERIFY(QApplication::activeWindow()
                        && QApplication::activeWindow()->objectName() == QLatin1String("CommunicationsWindow"));
            QVERIFY(!m_Main->isMinimized());
        }
    }

    // The server's banner: its page shows once loaded; a page that does not
    // load leaves the strip, whose click loads it again.
    void bannerShowsItsPageOrTheStripThatReloadsIt_data()
    {
        QTest::addColumn<bool>("pageThere");
        QTest::addColumn<int>("height");
        QTest::newRow("page there") << true << 40;
        QTest::newRow("page missing, then there") << false << 30;
    }

    void bannerShowsItsPageOrTheStripThatReloadsIt()
    {
        QFETCH(bool, pageThere);
        QFETCH(int, height);
        const QString file = m_Folder.filePath(QStringLiteral("banner-%1.html").arg(height));
        QFile::remove(file);
        const auto writePage = [&file] {
            QFile page(file);
            return page.open(QIODevice::WriteOnly)
                   && page.write("<html><body style='margin:0'><b>Company news</b></body></html>") > 0;
        };
        if (pageThere)
            QVERIFY(writePage());
        aliceConfiguration()[BannerShown] = true;
        aliceConfiguration()[BannerAddress] = QUrl::fromLocalFile(file).toString();
        aliceConfiguration()[BannerHeight] = height;
        QVERIFY(signedIn());
        QQuickItem* banner = TestSupport::findItem(view(), QStringLiteral("banner"));
        QVERIFY(banner);
        QTRY_COMPARE(banner->height(), qreal(height));
        QVERIFY(banner->isVisible());
        // At the very bottom, under the left pane and the bottom bar.
        QQuickItem* root = view()->rootObject();
        QCOMPARE(banner->mapToScene(QPointF(0, banner->height())).y(), root->height());
        QQuickItem* leftPane = TestSupport::findItem(view(), QStringLiteral("leftPane"));
        QCOMPARE(leftPane->mapToScene(QPointF(0, leftPane->height())).y(), root->height() - height);

        QQuickItem* strip = TestSupport::findItem(view(), QStringLiteral("bannerFailure"));
        QQuickItem* page = TestSupport::findItem(view(), QStringLiteral("bannerPageLoader"));
        QVERIFY(strip && page);
        if (!pageThere) {
            QTRY_VERIFY(strip->isVisible());
            QVERIFY(!page->isVisible());
            QCOMPARE(TestSupport::findItem(view(), QStringLiteral("bannerFailureText"))->property("text").toString(),
                     QStringLiteral("Failed to load banner, click here to refresh"));
            // Clicked while still missing: the strip stays.
            PRESS(view(), "bannerFailure");
            QTRY_VERIFY(strip->isVisible());
            QVERIFY(writePage());
            PRESS(view(), "bannerFailure");
        }
        QTRY_VERIFY(page->isVisible());
        QVERIFY(!strip->isVisible());
        QCOMPARE(page->height(), qreal(height));
    }

    // Without a complete banner configuration nothing shows and the left
    // pane reaches the foot.
    void noBannerWithoutItsConfiguration_data()
    {
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QVariant>("height");
        const QVariant none;
        const QString page = QStringLiteral("file:///nowhere/banner.html");
        QTest::newRow("none") << none << none << none;
        QTest::newRow("not shown") << QVariant(false) << QVariant(page) << QVariant(40);
        QTest::newRow("no address") << QVariant(true) << QVariant(QString()) << QVariant(40);
        QTest::newRow("height 0") << QVariant(true) << QVariant(page) << QVariant(0);
        QTest::newRow("negative height") << QVariant(true) << QVariant(page) << QVariant(-40);
        QTest::newRow("height as text") << QVariant(true) << QVariant(page) << QVariant(QStringLiteral("tall"));
    }

    void noBannerWithoutItsConfiguration()
    {
        QFETCH(QVariant, shown);
        QFETCH(QVariant, address);
        QFETCH(QVariant, height);
        if (shown.isValid())
            aliceConfiguration()[BannerShown] = shown;
        if (address.isValid())
            aliceConfiguration()[BannerAddress] = address;
        if (height.isValid())
            aliceConfiguration()[BannerHeight] = height;
        QVERIFY(signedIn());
        QQuickItem* banner = TestSupport::findItem(view(), QStringLiteral("banner"));
        QVERIFY(banner);
        QCOMPARE(banner->height(), 0.0);
        QVERIFY(!banner->isVisible());
        QQuickItem* root = view()->rootObject();
        QQuickItem* leftPane = TestSupport::findItem(view(), QStringLiteral("leftPane"));
        QCOMPARE(leftPane->mapToScene(QPointF(0, leftPane->height())).y(), root->height());
    }

    // A file dropped on the own picture while online: a picture becomes
    // the user's; anything else is refused on screen and the picture stays.
    void droppedPictureBecomesTheOwnPicture_data()
    {
        QTest::addColumn<QString>("file"); // written in the test's folder; "" none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("url");  // dropped; "%1" the file's address
        QTest::addColumn<bool>("taken");   // the drop area takes the drag
        QTest::addColumn<bool>("changed"); // the own picture is the file's

        // Each picture differs from the one before it.
        const auto pngOf = [](Qt::GlobalColor colour) {
            QByteArray png;
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(colour);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        };
        const QByteArray png = pngOf(Qt::red);
        QTest::newRow("PNG picture") << "me.png" << png << "%1" << true << true;
        QTest::newRow("name with blanks and markup")
            << "<i> me & 'you' #1.png" << pngOf(Qt::blue) << "%1" << true << true;
        QTest::newRow("text, not a picture") << "notes.png" << QByteArray("hello\n") << "%1" << true << false;
        QTest::newRow("empty file") << "empty.png" << QByteArray() << "%1" << true << false;
        QTest::newRow("missing file") << QString() << QByteArray() << "file:///nowhere/missing.png" << true << false;
        QTest::newRow("web address") << QString() << QByteArray() << "http://example.org/me.png" << true << false;
        QTest::newRow("script address") << QString() << QByteArray() << "javascript:alert(1)" << true << false;
    }

    void droppedPictureBecomesTheOwnPicture()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, url);
        QFETCH(bool, taken);
        QFETCH(bool, changed);
        QVERIFY(signedIn());
        QVERIFY(m_Main->isOwnPresenceExpanded());
        QTRY_VERIFY(ownPresence() && ownPresence()->online());
        const QString before = ownPresence()->avatar();

        QString path;
        if (!file.isEmpty()) {
            path = m_Folder.filePath(file);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QMimeData mime;
        mime.setUrls({QUrl(url.arg(QUrl::fromLocalFile(path).toString()))});
        bool accepted = false;
        const QString problem = TestSupport::dropOnItem(view(), QStringLiteral("ownAvatar"), &mime, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(accepted, taken);
        if (changed) {
            QTRY_VERIFY(ownPresence()->avatar() != before);
            QVERIFY(ownPresence()->avatar().startsWith(QLatin1String("data:image/png")));
            QVERIFY(!shownBox(QStringLiteral("avatarRefused")));
        } else {
            QTRY_VERIFY(shownBox(QStringLiteral("avatarRefused")));
            QVERIFY(serviceIdle());
            QCOMPARE(ownPresence()->avatar(), before);
        }
    }

    // A drag without a file is not taken, and the picture stays.
    void dragWithoutFileIsNotTaken()
    {
        QVERIFY(signedIn());
        QTRY_VERIFY(ownPresence() && ownPresence()->online());
        const QString before = ownPresence()->avatar();
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), QByteArray());
        bool accepted = true;
        const QString problem = TestSupport::dropOnItem(view(), QStringLiteral("ownAvatar"), &mime, &accepted);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!accepted);
        QVERIFY(serviceIdle());
        QCOMPARE(ownPresence()->avatar(), before);
        QVERIFY(!shownBox(QStringLiteral("avatarRefused")));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMainWindowPartsE2E>(argc, argv);
}

#include "tst_e2e_main_window_parts.moc"
