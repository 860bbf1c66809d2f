// The history button's badge: its count from the timeline and the
// message-waiting indication (as their area events arrive), and its
// pictures in the theme's colours.

#include "Utils/badge_handler.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Sessions/MessageWaiting.h>

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using Utils::BadgeHandler;

namespace {

// Builds a "new-comms" event for the timeline area with an empty object id and the count under
// "count". The count is a QVariant so the tests can also send values that are not integers.
Vyx::Backend::Event newComms(const QVariant& count)
{
    return Vyx::Backend::Event{
        QStringLiteral("timeline"), QStringLiteral("new-comms"), QString(), {{QStringLiteral("count"), count}}};
}

// Builds a "messages" event for the message-waiting area that carries both a voice and a video
// count. Only the voice count ever reaches the badge.
Vyx::Backend::Event messages(const QVariant& voice, const QVariant& video)
{
    return Vyx::Backend::Event{QStringLiteral("message-waiting"),
                               QStringLiteral("messages"),
                               QString(),
                               {{QStringLiteral("voice"), voice}, {QStringLiteral("video"), video}}};
}

} // namespace

// Each test builds its own timeline, message-waiting source and handler. Only m_Style is shared
// across the whole run.
class TestBadgeHandler : public QObject
{
    Q_OBJECT

    QML::Style m_Style;

private slots:
    // The badge is the timeline's communication count plus the voice-message count. Traced here: 3
    // + 2 = 5, then voice 0 gives 3 + 0 = 3, then the timeline's 4 gives 4 + 0 = 4. The change
    // signal fires only when that sum actually moves.
    void countsAddUp()
    {
        Vyx::Models::Timeline timeline;
        Vyx::Sessions::MessageWaiting waiting;
        timeline.handleEvent(newComms(3));
        // The timeline already holds 3 when the handler is built, so the handler reads the current
        // count at construction instead of waiting for the next event.
        BadgeHandler badge(&m_Style, &timeline, &waiting, QQuickImageProvider::Pixmap, nullptr);
        // Reading the value through the property system checks that badgeCount is exposed as a
        // property and not only as a method.
        QCOMPARE(badge.property("badgeCount").toInt(), 3);
        // The spy is made after construction, so any emission made while the handler was being
        // built is not counted.
        QSignalSpy changed(&badge, &BadgeHandler::badgeCountChanged);

        // 3 from the timeline plus voice 2 gives 5; the video count of 7 has no effect.
        waiting.handleEvent(messages(2, 7));
        QCOMPARE(badge.badgeCount(), 5);
        QCOMPARE(changed.count(), 1);
        // The same voice count again: nothing; the video count is not used.
        waiting.handleEvent(messages(2, 9));
        // Voice is still 2 and only the video count moved, so the sum stays 5 and nothing is
        // emitted.
        QCOMPARE(changed.count(), 1);
        waiting.handleEvent(messages(0, 7));
        // Voice drops to 0, so the badge returns to the timeline's 3.
        QCOMPARE(badge.badgeCount(), 3);
        QCOMPARE(changed.count(), 2);

        // A new count replaces the timeline's part rather than adding to it: 4 + 0 = 4, not 3 + 4.
        timeline.handleEvent(newComms(4));
        QCOMPARE(badge.badgeCount(), 4);
        QCOMPARE(changed.count(), 3);
    }

    // Rows of values that are not a usable non-negative count: negative, text, control characters,
    // empty, invalid, and a 100000-digit number.
    void hostileEventsChangeNothing_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("negative") << QVariant(-3);
        QTest::newRow("text") << QVariant(QStringLiteral("<script>alert(1)</script>"));
        QTest::newRow("control characters") << QVariant(QStringLiteral("\x01\x02"));
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("missing") << QVariant();
        QTest::newRow("huge") << QVariant(QString(100000, QLatin1Char('9')));
    }

    void hostileEventsChangeNothing()
    {
        QFETCH(QVariant, value);
        Vyx::Models::Timeline timeline;
        Vyx::Sessions::MessageWaiting waiting;
        timeline.handleEvent(newComms(1));
        waiting.handleEvent(messages(1, 0));
        BadgeHandler badge(&m_Style, &timeline, &waiting, QQuickImageProvider::Pixmap, nullptr);
        // The voice count of 1 sent before construction is not picked up: the handler reads the
        // timeline at construction but takes voice counts only from events that arrive afterwards,
        // so the badge starts at 1.
        QCOMPARE(badge.badgeCount(), 1);
        waiting.handleEvent(messages(1, 0));
        // The same event sent again after construction now counts: 1 + 1 = 2.
        QCOMPARE(badge.badgeCount(), 2);
        QSignalSpy changed(&badge, &BadgeHandler::badgeCountChanged);

        // Each bad value goes through all three routes: the timeline, the message-waiting source,
        // and the onMessages slot called directly.
        timeline.handleEvent(newComms(value));
        waiting.handleEvent(messages(value, 0));
        badge.onMessages(value, value);
        // An event kind the timeline does not know must not reset its count.
        timeline.handleEvent(Vyx::Backend::Event{QStringLiteral("timeline"), QStringLiteral("unknown"), QString(), {}});
        // Bad values are ignored, not turned into 0, so the badge keeps its last good total of 2
        // and emits nothing.
        QCOMPARE(badge.badgeCount(), 2);
        QCOMPARE(changed.count(), 0);
    }

    void anotherSenderChangesNothing()
    {
        Vyx::Models::Timeline timeline;
        timeline.handleEvent(newComms(2));
        // No message-waiting source is given here; the handler works from the timeline alone.
        BadgeHandler badge(&m_Style, &timeline, nullptr, QQuickImageProvider::Pixmap, nullptr);
        QObject other;
        // The handler's communicationCountChanged slot is connected to an unrelated object's
        // signal. Calls from any sender other than the handler's own timeline must leave the badge
        // alone.
        connect(&other, &QObject::objectNameChanged, &badge, &BadgeHandler::communicationCountChanged);
        QSignalSpy changed(&badge, &BadgeHandler::badgeCountChanged);
        other.setObjectName(QStringLiteral("x"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(badge.badgeCount(), 2);
    }

    // Destroying the handler emits badgeCountChanged with the count already at 0. `last` starts at
    // -1, so reading 0 afterwards proves the emission happened during deletion.
    void goingAwayClearsTheCount()
    {
        Vyx::Models::Timeline timeline;
        timeline.handleEvent(newComms(2));
        auto* badge = new BadgeHandler(&m_Style, &timeline, nullptr, QQuickImageProvider::Pixmap, nullptr);
        int last = -1;
        connect(badge, &BadgeHandler::badgeCountChanged, this, [badge, &last] { last = badge->badgeCount(); });
        delete badge;
        QCOMPARE(last, 0);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::newRow("badge 18") << QStringLiteral("infoBadge") << QSize(18, 18);
        QTest::newRow("active 18") << QStringLiteral("infoBadgeActive") << QSize(18, 18);
        QTest::newRow("badge 36") << QStringLiteral("infoBadge") << QSize(36, 36);
    }

    // requestPixmap reports the size it drew through the out parameter and returns a picture of
    // that size.
    void pictures()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        BadgeHandler badge(&m_Style, nullptr, nullptr, QQuickImageProvider::Pixmap, nullptr);
        QSize size;
        const QImage image = badge.requestPixmap(id, &size, requested).toImage();
        QCOMPARE(size, requested);
        QCOMPARE(image.size(), requested);
        // Transparent outside the triangle, the fill colour inside it, drawn
        // at the same place whatever the canvas.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // This pixel near the top middle lies above the shape, so it must stay fully transparent.
        QCOMPARE(qAlpha(image.pixel(9, 1)), 0);
        // The fill colour is the style's colour looked up under the same id as the picture, so
        // "infoBadge" and "infoBadgeActive" each take their own colour.
        QCOMPARE(QColor(image.pixel(9, 12)).name(), m_Style.color(id).name());
        // On the 36-pixel canvas the shape is not scaled, so the lower-right area stays empty.
        if (requested.width() > 18)
            QCOMPARE(qAlpha(image.pixel(30, 30)), 0);
        // The outline is the active colour (red; smoothed at its edges).
        const QColor edge(image.pixel(9, 17));
        // The outline pixel is blended with its surroundings at the edge. A margin of 60 between
        // red and green still identifies it as the red active colour.
        QVERIFY2(edge.red() > edge.green() + 60, qPrintable(edge.name()));
    }

    // Expected sizes: an unknown id still yields 18x18, an empty or negative request falls back to
    // 18x18, and a huge request is capped at 512x512.
    void otherRequests_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("unknown id") << QStringLiteral("../../etc/passwd") << QSize(18, 18) << QSize(18, 18);
        QTest::newRow("no size") << QStringLiteral("infoBadge") << QSize() << QSize(18, 18);
        QTest::newRow("huge") << QStringLiteral("infoBadge") << QSize(100000, 100000) << QSize(512, 512);
        QTest::newRow("negative") << QStringLiteral("infoBadge") << QSize(-5, -5) << QSize(18, 18);
    }

    void otherRequests()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        BadgeHandler badge(&m_Style, nullptr, nullptr, QQuickImageProvider::Pixmap, nullptr);
        QSize size;
        const QPixmap pixmap = badge.requestPixmap(id, &size, requested);
        // The reported size must always match the returned pixmap, whatever was requested.
        QCOMPARE(size, pixmap.size());
        QCOMPARE(size, expected);
    }

    // The main window hands the handler its own theme: the pictures take
    // that theme's colours, not those of the instance.
    void picturesInGivenTheme()
    {
        QML::Style given;
        // Only the given style carries #123456, so that colour appearing in the picture proves
        // which style the handler used.
        given.setColor(QStringLiteral("infoBadge"), QStringLiteral("#123456"));
        // Made after `given`, it is the instance from here on (for the run).
        auto* application = new QML::Style(this);
        // instance() returns the style built most recently, which is `application`, not `given`.
        QCOMPARE(QML::Style::instance(), application);
        QVERIFY(application->color(QStringLiteral("infoBadge")) != QColor(QStringLiteral("#123456")));

        // The handler draws with the style passed to it, not with the instance.
        BadgeHandler badge(&given, nullptr, nullptr, QQuickImageProvider::Pixmap, nullptr);
        QSize size;
        const QImage image = badge.requestPixmap(QStringLiteral("infoBadge"), &size, QSize(18, 18)).toImage();
        QCOMPARE(QColor(image.pixel(9, 12)).name(), QStringLiteral("#123456"));
    }
};

QTEST_MAIN(TestBadgeHandler)
#include "tst_badge_handler.moc"
