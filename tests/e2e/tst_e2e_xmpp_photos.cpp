// Pictures in the program against a real XMPP server (prosody on loopback,
// started by the test) with the independent client (python3-slixmpp, not
// our code: tests/platform/vyx/xmpp/peer_client.py) as a roster contact of
// the user, who signs in through the login window by keys:
// - the contact's picture, published once in its vCard and once as its
//   avatar, is drawn in the contact's row, in the hover pop-up and on the
//   contact card: the rendered pixels there have the picture's colour, not
//   the grey placeholder's;
// - the user's own picture, chosen with Change Profile Photo from the own
//   picture's menu and the file chooser, is drawn in the main window and
//   read by the other client in the user's vCard and avatar, with the
//   colour it had; Clear Profile Photo takes it away from both.

#include "xmpp_test_setup.h"
#include "e2e_sign_in.h"
#include "xmpp_windows.h"
#include "driven_clock.h"
#include "prosody_fixture.h"
#include "ui_driver.h"

#include "libqml/components/contactcard/contact_card.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Settings.h>

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QQmlContext>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray picture(QRgb colour, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether two colours are the same but for what scaling and blending leave.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
}

QString colourName(QRgb colour)
{
    return QColor(colour).name();
}

// The colour drawn at the centre of `item` in the view's rendered picture
// (transparent black when the item is not there).
QRgb drawnAt(QQuickWidget* view, QQuickItem* item)
{
    if (!view || !item || !item->isVisible() || item->width() <= 2 || item->height() <= 2)
        return 0;
    const QImage shot = view->grab().toImage();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPoint at = (centre * shot.devicePixelRatio()).toPoint();
    return shot.valid(at) ? shot.pixel(at) : 0;
}

} // namespace

class TestXmppPhotosE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    QAbstractItemModel* contactModel(QML::MainWindow* main) const
    {
        return qobject_cast<QAbstractItemModel*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
    }

    // The rendered row of the contact at `address`, brought into view; null
    // while the list has none.
    QQuickItem* rowOf(QML::MainWindow* main, const QString& address) const
    {
        QAbstractItemModel* model = contactModel(main);
        for (int row = 0; model && row < model->rowCount(); ++row) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                model->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (!contact || contact->getJid().compare(address, Qt::CaseInsensitive) != 0)
                continue;
            if (QQuickItem* list = TestSupport::findItem(main->view(), QStringLiteral("contactList")))
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
            return TestSupport::findItem(main->view(), QStringLiteral("contactRow%1").arg(row));
        }
        return nullptr;
    }

    QRgb drawnInRow(QML::MainWindow* main, const QString& address) const
    {
        QQuickItem* row = rowOf(main, address);
        return drawnAt(main->view(),
                       row ? TestSupport::findVisualChild(row, QStringLiteral("contactAvatar")) : nullptr);
    }

    // The menu that a right click on the item `name` of the main window
    // opens, or null.
    static QMenu* rightClickMenu(QML::MainWindow* main, const QString& name)
    {
        if (!TestSupport::clickItem(main->view(), name, Qt::RightButton).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // A new pair of accounts, each on the other's roster: the user and
    // the contact.
    bool makePair(QString* user, QString* contact)
    {
        ++m_Pairs;
        *user = QStringLiteral("user%1").arg(m_Pairs);
        *contact = QStringLiteral("peer%1").arg(m_Pairs);
        QString why;
        const bool made = m_Server.registerUser(*user, QStringLiteral("pw"), &why)
                          && m_Server.registerUser(*contact, QStringLiteral("pw"), &why)
                          && m_Server.writeRoster(*user, {{jid(*contact), QStringLiteral("Peer"), {}}}, &why)
                          && m_Server.writeRoster(*contact, {{jid(*user), QString(), {}}}, &why);
        if (!made)
            qWarning("%s", qPrintable(why));
        return made;
    }

    // The independent client signed in as `contact`, doing `action` with
    // the user at `party`.
    bool startPeer(QProcess& peer, const QString& contact, const QString& party, const QStringList& action)
    {
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(m_Python, QStringList{QStringLiteral(TAVO_XMPP_PEER_SCRIPT), QStringLiteral("photo"), jid(contact),
                                         QStringLiteral("pw"), m_Server.host(), QString::number(m_Server.clientPort()),
                                         m_Server.caFile(), jid(party)}
                                 + action);
        return peer.waitForStarted(10000);
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_Files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    QString m_Python;
    QString m_NoPeer;
    QTemporaryDir m_Files;
    int m_Pairs = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_Files.isValid());
        START_SERVER_OR_SKIP({});
        m_NoPeer = TestSupport::independentClientMissing(&m_Python);
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::pointProgramAt(m_Server));
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        if (!m_Running)
            QSKIP("no server");
        if (!m_NoPeer.isEmpty())
            QSKIP(qPrintable(m_NoPeer));
    }

    void cleanup()
    {
        if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menu->close();
        if (QFileDialog* chooser = TestSupport::shownWindow<QFileDialog>())
            chooser->reject();
        if (QML::ContactCard* card = shownCard())
            card->close();
        if (!m_App->mainWindow().isNull())
            QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    void cleanupTestCase() { m_Server.stop(); }

    void contactPictureDrawn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("vCard photo announced in the presence") << "vcard" << qRgb(20, 160, 60);
        QTest::newRow("published avatar") << "avatar" << qRgb(200, 40, 160);
    }

    // The contact's picture in its row, the hover pop-up and its card.
    void contactPictureDrawn()
    {
        QFETCH(QString, how);
        QFETCH(QRgb, colour);
        QString user;
        QString contact;
        QVERIFY(makePair(&user, &contact));
        const QString file = writeFile(how + QStringLiteral(".png"), picture(colour, 48));
        QVERIFY(!file.isEmpty());
        QProcess peer;
        QVERIFY(startPeer(peer, contact, user, {how, file}));
        QVERIFY2(peer.waitForReadyRead(20000) && peer.readLine().trimmed() == "published", "the peer did not publish");

        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, jid(user), QStringLiteral("pw"));
        QVERIFY(main);
        const QString address = jid(contact);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(main, address), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(near(drawnInRow(main, address), colour),
                                  qPrintable(QStringLiteral("the row draws %1, not %2")
                                                 .arg(colourName(drawnInRow(main, address)), colourName(colour))),
                                  20000);

        // Resting the pointer on the row brings the pop-up with the picture.
        QVERIFY(TestSupport::activate(main));
        {
            TestSupport::DrivenClock clock(main->view()->engine());
            QQuickItem* row = rowOf(main, address);
            QVERIFY(row);
            QTest::mouseMove(main->view(), TestSupport::centreOf(row));
            clock.advanceBy(1000);
            QML::ContactMouseOver* popUp = main->contactMouseOver();
            QTRY_VERIFY(popUp->isVisible());
            auto* shown = qobject_cast<Vyx::Contacts::IContact*>(popUp->contact());
            QVERIFY(shown);
            QCOMPARE(shown->getJid().toLower(), address);
            const auto inPopUp
                = [popUp] { return drawnAt(popUp, TestSupport::findItem(popUp, QStringLiteral("mouseOverPicture"))); };
            QTRY_VERIFY2(
                near(inPopUp(), colour),
                qPrintable(
                    QStringLiteral("the pop-up draws %1, not %2").arg(colourName(inPopUp()), colourName(colour))));
            QTest::mouseMove(main->view(), QPoint(1, 1));
            clock.advanceBy(10);
            QTRY_VERIFY(!popUp->isVisible());
        }

        // The card, from View Profile in the row's menu.
        QQuickItem* row = rowOf(main, address);
        QVERIFY(row);
        const QString selected = TestSupport::clickItem(main->view(), row->objectName());
        QVERIFY2(selected.isEmpty(), qPrintable(selected));
        QMenu* menu = rightClickMenu(main, row->objectName());
        QVERIFY(menu);
        const QString viewed = TestSupport::clickMenuEntry(menu, QStringLiteral("View Profile"));
        QVERIFY2(viewed.isEmpty(), qPrintable(viewed));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(card = shownCard(), 10000);
        const auto onCard = [card] {
            return drawnAt(card->view(), TestSupport::findItem(card->view(), QStringLiteral("contactCardAvatarImage")));
        };
        QTRY_VERIFY2(
            near(onCard(), colour),
            qPrintable(QStringLiteral("the card draws %1, not %2").arg(colourName(onCard()), colourName(colour))));
        card->close();
        QTRY_VERIFY(!shownCard());
        peer.kill();
        peer.waitForFinished(5000);
    }

    // The own picture chosen from its menu reaches the other client with
    // its colour; cleared, that client reads none.
    void ownPictureChangedAndCleared()
    {
        QString user;
        QString contact;
        QVERIFY(makePair(&user, &contact));
        const QRgb colour = qRgb(250, 200, 0);
        const QString file = writeFile(QStringLiteral("me.png"), picture(colour, 40));
        QVERIFY(!file.isEmpty());
        QPointer<QML::MainWindow> main = TestSupport::signInByKeys(m_App, jid(user), QStringLiteral("pw"));
        QVERIFY(main);
        const auto ownDrawn = [main] {
            return drawnAt(main->view(), TestSupport::findItem(main->view(), QStringLiteral("ownAvatar")));
        };
        QTRY_VERIFY(
            TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), QStringLiteral("ownAvatar")))
                .isEmpty());
        QVERIFY(!near(ownDrawn(), colour));

        QMenu* menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(menu = rightClickMenu(main, QStringLiteral("ownAvatar")), 10000);
        const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Change Profile Photo"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY(chooser = TestSupport::shownWindow<QFileDialog>());
        QTest::keyClicks(chooser->focusWidget(), file);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!TestSupport::shownWindow<QFileDialog>());
        QTRY_VERIFY2_WITH_TIMEOUT(near(ownDrawn(), colour), qPrintable(colourName(ownDrawn())), 10000);

        // The other client reads the picture from the server, both ways.
        const QString read = m_Files.filePath(QStringLiteral("read-by-peer"));
        QProcess peer;
        QVERIFY(startPeer(peer, contact, user, {QStringLiteral("read"), read}));
        QVERIFY(peer.waitForFinished(50000));
        const QByteArray told = peer.readAll();
        QVERIFY2(!told.contains("vcard none") && !told.contains("avatar none"), told.constData());
        for (const char* kind : {".vcard", ".avatar"}) {
            QFile bytes(read + QLatin1String(kind));
            QVERIFY2(bytes.open(QIODevice::ReadOnly), kind);
            const QImage image = QImage::fromData(bytes.readAll());
            QVERIFY2(!image.isNull(), kind);
            const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
            QVERIFY2(near(centre, colour), qPrintable(QLatin1String(kind) + QLatin1Char(' ') + colourName(centre)));
        }

        // Cleared from the same menu: gone from the window and the server.
        QTRY_VERIFY_WITH_TIMEOUT(menu = rightClickMenu(main, QStringLiteral("ownAvatar")), 10000);
        const QString cleared = TestSupport::clickMenuEntry(menu, QStringLiteral("Clear Profile Photo"));
        QVERIFY2(cleared.isEmpty(), qPrintable(cleared));
        QTRY_VERIFY_WITH_TIMEOUT(!near(ownDrawn(), colour), 10000);
        QProcess again;
        QVERIFY(startPeer(again, contact, user, {QStringLiteral("read-none")}));
        QVERIFY(again.waitForFinished(50000));
        const QByteArray none = again.readAll();
        QVERIFY2(none.contains("vcard none") && none.contains("avatar none"), none.constData());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppPhotosE2E>(argc, argv);
}

#include "tst_e2e_xmpp_photos.moc"
