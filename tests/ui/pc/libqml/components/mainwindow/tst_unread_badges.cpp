// The history button's badge on its own, over a signed-in demo session:
// owned here until given to an engine as its "badge" image provider, then
// the engine's; given once, and never to no engine.

#include "Utils/badge_handler.h"
#include "libqml/components/mainwindow/unread_badges.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <QQmlEngine>
#include <QtTest>

#include <memory>

using QML::UnreadBadges;

class TestUnreadBadges : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    QML::Style* m_Theme = nullptr;

private slots:
    void initTestCase()
    {
        m_Theme = new QML::Style(this);
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
    }

    void badgeGoesToTheEngine_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("signed in") << true;
        QTest::newRow("no session") << false;
    }

    void badgeGoesToTheEngine()
    {
        QFETCH(bool, session);
        QObject window;
        auto* badges = new UnreadBadges(m_Theme, session ? m_Demo.session->timeline() : nullptr,
                                        session ? m_Demo.session->messageWaiting() : nullptr, &window);
        QPointer<Utils::BadgeHandler> badge = badges->badgeHandler();
        QVERIFY(badge);
        QCOMPARE(badge->parent(), badges);
        QVERIFY(!badges->giveTo(nullptr));
        QCOMPARE(badge->parent(), badges);
        {
            QQmlEngine engine;
            QVERIFY(badges->giveTo(&engine));
            QVERIFY(!badge->parent());
            QCOMPARE(engine.imageProvider(QStringLiteral("badge")), static_cast<QQmlImageProviderBase*>(badge.data()));
        }
        // The engine took it with itself.
        QVERIFY(!badge);
        QVERIFY(!badges->badgeHandler());
        QQmlEngine another;
        QVERIFY(!badges->giveTo(&another));
        QVERIFY(!another.imageProvider(QStringLiteral("badge")));
    }

    void badgeGoesWithTheWindowUntilGiven()
    {
        QPointer<Utils::BadgeHandler> badge;
        {
            QObject window;
            auto* badges
                = new UnreadBadges(m_Theme, m_Demo.session->timeline(), m_Demo.session->messageWaiting(), &window);
            badge = badges->badgeHandler();
            QVERIFY(badge);
        }
        QVERIFY(!badge);
    }
};

QTEST_MAIN(TestUnreadBadges)
#include "tst_unread_badges.moc"
